// flash.filters.BlurFilter: a blur of blurX by blurY pixels, quality passes.
#include "ui/render/image/BlurFilter.h"
#include "ui/script/classes/flash/filters/BlurFamily.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace BlurFilterMembers {

using namespace BlurFamily;

constexpr Argument Arguments[] = {
    {Prop::BlurX, 4},
    {Prop::BlurY, 4},
    {Prop::QualityShort, 1},
};

class Instance final : public instance::BitmapFilter {
public:
    Instance(ScriptCycleCollector* collector, ScriptTraits* traits) : BitmapFilter(collector, traits)
    {
        Render::BlurFilterParams params;
        params.Mode = Render::FilterKind_Blur;
        params.BlurX = params.BlurY = 80;
        params.Color = 0xFF000000u;
        AdoptFilter(new (collector->GetHeap()) Render::BlurFilter(params));
    }
    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        if (Render::BlurFilterImpl* f = GetBlurFilter())
            BlurFamily::Construct(*GetCollector()->GetVM(), *f, Arguments, std::size(Arguments), argc, argv);
    }
};

void CloneThunk(ORV_EVENT_THUNK_ARGS) { BlurFamily::Clone(vm, thisValue, result, Arguments, std::size(Arguments), 0); }

constexpr MethodThunkEntry Methods[] = {
    {Get<Prop::BlurX>, nullptr, "blurX", nullptr, RowGetter},
    {Set<Prop::BlurX>, nullptr, "blurX", nullptr, RowSetter},
    {Get<Prop::BlurY>, nullptr, "blurY", nullptr, RowGetter},
    {Set<Prop::BlurY>, nullptr, "blurY", nullptr, RowSetter},
    {Get<Prop::Quality>, nullptr, "quality", nullptr, RowGetter},
    {Set<Prop::Quality>, nullptr, "quality", nullptr, RowSetter},
    {CloneThunk, &BitmapFilterClass::TypeDesc, "clone", nullptr, RowClone},
};

} // namespace BlurFilterMembers

const ClassTypeDesc BlurFilterClass::TypeDesc{FinalClass, "BlurFilter", "flash.filters", &BitmapFilterClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration BlurFilterClass::Registration{
    &TypeDesc,
    NativeEventFactory<BlurFilterClass::Registration, BlurFilterMembers::Instance, ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(BlurFilterMembers::Methods)),
    0,
    nullptr,
    nullptr,
    BlurFilterMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
