// flash.filters.BevelFilter: a highlight and a shadow colour at angle degrees, distance pixels
// apart; its type is "inner" or "outer" ("full" is not drawn by the renderer).
#include "ui/render/image/BevelFilter.h"
#include "ui/script/classes/flash/filters/BlurFamily.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace BevelFilterMembers {

using namespace BlurFamily;

constexpr Argument Arguments[] = {
    {Prop::Distance, 4},       {Prop::Angle, 45},    {Prop::HighlightColor, 0xFFFFFF},
    {Prop::HighlightAlpha, 1}, {Prop::Color, 0},     {Prop::Alpha, 1},
    {Prop::BlurX, 4},          {Prop::BlurY, 4},     {Prop::Strength, 1},
    {Prop::Quality, 1},        {Prop::BevelType, 0}, {Prop::Knockout, 0},
};

class Instance final : public instance::BitmapFilter {
public:
    Instance(ScriptCycleCollector* collector, ScriptTraits* traits) : BitmapFilter(collector, traits)
    {
        Render::BlurFilterParams params;
        params.Mode = 0xA3;
        params.BlurX = params.BlurY = 80;
        params.Color = 0xFFFFFFFFu;  // highlight
        params.Color2 = 0xFF000000u; // shadow
        AdoptFilter(new (collector->GetHeap()) Render::BevelFilter(params, 0.7853982f, 4));
    }
    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        if (Render::BlurFilterImpl* f = GetBlurFilter())
            BlurFamily::Construct(*GetCollector()->GetVM(), *f, Arguments, std::size(Arguments), argc, argv);
    }
};

void TypeGet(ORV_EVENT_THUNK_ARGS)
{
    if (const Render::BlurFilterImpl* f = FilterOf(vm, thisValue))
        result.AssignString(ASString(vm.GetStringManager()) = Read(*f, Prop::BevelType) != 0 ? "inner" : "outer");
}
void TypeSet(ORV_EVENT_THUNK_ARGS)
{
    ASString type(vm.GetStringManager());
    if (argc > 0 && !argv[0].ToString(type)) return;
    if (Render::BlurFilterImpl* f = FilterOf(vm, thisValue)) WriteBevelType(vm, *f, type);
}

void CloneThunk(ORV_EVENT_THUNK_ARGS) { BlurFamily::Clone(vm, thisValue, result, Arguments, std::size(Arguments), 0); }

constexpr MethodThunkEntry Methods[] = {
    {Get<Prop::Angle>, nullptr, "angle", nullptr, RowGetter},
    {Set<Prop::Angle>, nullptr, "angle", nullptr, RowSetter},
    {Get<Prop::BlurX>, nullptr, "blurX", nullptr, RowGetter},
    {Set<Prop::BlurX>, nullptr, "blurX", nullptr, RowSetter},
    {Get<Prop::BlurY>, nullptr, "blurY", nullptr, RowGetter},
    {Set<Prop::BlurY>, nullptr, "blurY", nullptr, RowSetter},
    {Get<Prop::Distance>, nullptr, "distance", nullptr, RowGetter},
    {Set<Prop::Distance>, nullptr, "distance", nullptr, RowSetter},
    {Get<Prop::HighlightAlpha>, nullptr, "highlightAlpha", nullptr, RowGetter},
    {Set<Prop::HighlightAlpha>, nullptr, "highlightAlpha", nullptr, RowSetter},
    {Get<Prop::HighlightColor>, nullptr, "highlightColor", nullptr, RowGetter},
    {Set<Prop::HighlightColor>, nullptr, "highlightColor", nullptr, RowSetter},
    {Get<Prop::Knockout>, nullptr, "knockout", nullptr, RowGetter},
    {Set<Prop::Knockout>, nullptr, "knockout", nullptr, RowSetter},
    {Get<Prop::Quality>, nullptr, "quality", nullptr, RowGetter},
    {Set<Prop::Quality>, nullptr, "quality", nullptr, RowSetter},
    {Get<Prop::Alpha>, nullptr, "shadowAlpha", nullptr, RowGetter},
    {Set<Prop::Alpha>, nullptr, "shadowAlpha", nullptr, RowSetter},
    {Get<Prop::Color>, nullptr, "shadowColor", nullptr, RowGetter},
    {Set<Prop::Color>, nullptr, "shadowColor", nullptr, RowSetter},
    {Get<Prop::Strength>, nullptr, "strength", nullptr, RowGetter},
    {Set<Prop::Strength>, nullptr, "strength", nullptr, RowSetter},
    {TypeGet, nullptr, "type", nullptr, RowGetter},
    {TypeSet, nullptr, "type", nullptr, RowSetter},
    {CloneThunk, &BitmapFilterClass::TypeDesc, "clone", nullptr, RowClone},
};

} // namespace BevelFilterMembers

const ClassTypeDesc BevelFilterClass::TypeDesc{FinalClass, "BevelFilter", "flash.filters", &BitmapFilterClass::TypeDesc,
                                               ClassTypeDesc::NoInterfaces};
const ClassRegistration BevelFilterClass::Registration{
    &TypeDesc,
    NativeEventFactory<BevelFilterClass::Registration, BevelFilterMembers::Instance, ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(BevelFilterMembers::Methods)),
    0,
    nullptr,
    nullptr,
    BevelFilterMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
