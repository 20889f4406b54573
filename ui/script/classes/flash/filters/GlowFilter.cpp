// flash.filters.GlowFilter: a blurred coloured halo around or inside the object.
#include "ui/render/image/GlowFilter.h"
#include "ui/script/classes/flash/filters/BlurFamily.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace GlowFilterMembers {

using namespace BlurFamily;

constexpr Argument Arguments[] = {
    {Prop::Color, 0xFF0000}, {Prop::Alpha, 1},   {Prop::BlurX, 6}, {Prop::BlurY, 6},
    {Prop::Strength, 2},     {Prop::Quality, 1}, {Prop::Inner, 0}, {Prop::Knockout, 0},
};

class Instance final : public instance::BitmapFilter {
public:
    Instance(ScriptCycleCollector* collector, ScriptTraits* traits) : BitmapFilter(collector, traits)
    {
        Render::BlurFilterParams params;
        params.Mode = Render::FilterKind_Glow;
        params.BlurX = params.BlurY = 120;
        params.Strength = 2;
        params.Color = 0xFFFF0000u;
        AdoptFilter(new (collector->GetHeap()) Render::GlowFilter(params));
    }
    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        if (Render::BlurFilterImpl* f = GetBlurFilter())
            BlurFamily::Construct(*GetCollector()->GetVM(), *f, Arguments, std::size(Arguments), argc, argv);
    }
};

void CloneThunk(ORV_EVENT_THUNK_ARGS)
{
    BlurFamily::Clone(vm, thisValue, result, Arguments, std::size(Arguments), Mode_Inner | Mode_Knockout);
}

constexpr MethodThunkEntry Methods[] = {
    {Get<Prop::Alpha>, nullptr, "alpha", nullptr, RowGetter},
    {Set<Prop::Alpha>, nullptr, "alpha", nullptr, RowSetter},
    {Get<Prop::BlurX>, nullptr, "blurX", nullptr, RowGetter},
    {Set<Prop::BlurX>, nullptr, "blurX", nullptr, RowSetter},
    {Get<Prop::BlurY>, nullptr, "blurY", nullptr, RowGetter},
    {Set<Prop::BlurY>, nullptr, "blurY", nullptr, RowSetter},
    {Get<Prop::Color>, nullptr, "color", nullptr, RowGetter},
    {Set<Prop::Color>, nullptr, "color", nullptr, RowSetter},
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

} // namespace GlowFilterMembers

const ClassTypeDesc GlowFilterClass::TypeDesc{FinalClass, "GlowFilter", "flash.filters", &BitmapFilterClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration GlowFilterClass::Registration{
    &TypeDesc,
    NativeEventFactory<GlowFilterClass::Registration, GlowFilterMembers::Instance, ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(GlowFilterMembers::Methods)),
    0,
    nullptr,
    nullptr,
    GlowFilterMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
