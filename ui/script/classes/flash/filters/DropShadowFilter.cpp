// flash.filters.DropShadowFilter: a blurred shadow cast distance pixels away at angle degrees;
// it can be drawn inside the object, knock the object out or hide it.
#include "ui/render/image/ShadowFilter.h"
#include "ui/script/classes/flash/filters/BlurFamily.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace DropShadowFilterMembers {

using namespace BlurFamily;

constexpr Argument Arguments[] = {
    {Prop::Distance, 4}, {Prop::Angle, 45},   {Prop::Color, 0},   {Prop::Alpha, 1}, {Prop::BlurX, 4},
    {Prop::BlurY, 4},    {Prop::Strength, 1}, {Prop::Quality, 1}, {Prop::Inner, 0}, {Prop::Knockout, 0},
};

class Instance final : public instance::BitmapFilter {
public:
    Instance(ScriptCycleCollector* collector, ScriptTraits* traits) : BitmapFilter(collector, traits)
    {
        Render::BlurFilterParams params;
        params.Mode = Render::FilterKind_Shadow;
        params.BlurX = params.BlurY = 80;
        params.Color = 0xFF000000u;
        AdoptFilter(new (collector->GetHeap()) Render::ShadowFilter(params, 0.7853982f, 4));
    }
    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        if (Render::BlurFilterImpl* f = GetBlurFilter())
            BlurFamily::Construct(*GetCollector()->GetVM(), *f, Arguments, std::size(Arguments), argc, argv);
    }
};

void CloneThunk(ORV_EVENT_THUNK_ARGS)
{
    BlurFamily::Clone(vm, thisValue, result, Arguments, std::size(Arguments),
                      Mode_Inner | Mode_Knockout | Mode_HideObject);
}

constexpr MethodThunkEntry Methods[] = {
    {Get<Prop::Alpha>, nullptr, "alpha", nullptr, RowGetter},
    {Set<Prop::Alpha>, nullptr, "alpha", nullptr, RowSetter},
    {Get<Prop::Angle>, nullptr, "angle", nullptr, RowGetter},
    {Set<Prop::Angle>, nullptr, "angle", nullptr, RowSetter},
    {Get<Prop::BlurX>, nullptr, "blurX", nullptr, RowGetter},
    {Set<Prop::BlurX>, nullptr, "blurX", nullptr, RowSetter},
    {Get<Prop::BlurY>, nullptr, "blurY", nullptr, RowGetter},
    {Set<Prop::BlurY>, nullptr, "blurY", nullptr, RowSetter},
    {Get<Prop::Color>, nullptr, "color", nullptr, RowGetter},
    {Set<Prop::Color>, nullptr, "color", nullptr, RowSetter},
    {Get<Prop::Distance>, nullptr, "distance", nullptr, RowGetter},
    {Set<Prop::Distance>, nullptr, "distance", nullptr, RowSetter},
    {Get<Prop::HideObject>, nullptr, "hideObject", nullptr, RowGetter},
    {Set<Prop::HideObject>, nullptr, "hideObject", nullptr, RowSetter},
    {Get<Prop::Inner>, nullptr, "inner", nullptr, RowGetter},
    {Set<Prop::Inner>, nullptr, "inner", nullptr, RowSetter},
    {Get<Prop::Knockout>, nullptr, "knockout", nullptr, RowGetter},
    {Set<Prop::Knockout>, nullptr, "knockout", nullptr, RowSetter},
    {Get<Prop::Quality>, nullptr, "quality", nullptr, RowGetter},
    {Set<Prop::Quality>, nullptr, "quality", nullptr, RowSetter},
    {Get<Prop::Strength>, nullptr, "strength", nullptr, RowGetter},
    {Set<Prop::Strength>, nullptr, "strength", nullptr, RowSetter},
    {CloneThunk, &BitmapFilterClass::TypeDesc, "clone", nullptr, RowClone},
};

} // namespace DropShadowFilterMembers

const ClassTypeDesc DropShadowFilterClass::TypeDesc{FinalClass, "DropShadowFilter", "flash.filters",
                                                    &BitmapFilterClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration DropShadowFilterClass::Registration{
    &TypeDesc,
    NativeEventFactory<DropShadowFilterClass::Registration, DropShadowFilterMembers::Instance, ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(DropShadowFilterMembers::Methods)),
    0,
    nullptr,
    nullptr,
    DropShadowFilterMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
