// flash.filters.GradientGlowFilter: a glow coloured by a gradient (GradientFamily).
#include "ui/script/classes/flash/filters/GradientFamily.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace GradientGlowFilterMembers {

class Instance final : public GradientFamily::Instance {
public:
    Instance(ScriptCycleCollector* collector, ScriptTraits* traits)
        : GradientFamily::Instance(collector, traits, Render::FilterKind_GradientGlow)
    {
    }
};

} // namespace GradientGlowFilterMembers

const ClassTypeDesc GradientGlowFilterClass::TypeDesc{FinalClass, "GradientGlowFilter", "flash.filters",
                                                      &BitmapFilterClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration GradientGlowFilterClass::Registration{
    &TypeDesc,
    NativeEventFactory<GradientGlowFilterClass::Registration, GradientGlowFilterMembers::Instance, ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(GradientFamily::Methods)),
    0,
    nullptr,
    nullptr,
    GradientFamily::Methods,
    nullptr};

} // namespace Vantorium::Wqo
