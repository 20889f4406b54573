// flash.filters.GradientBevelFilter: a bevel coloured by a gradient (GradientFamily).
#include "ui/script/classes/flash/filters/GradientFamily.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace GradientBevelFilterMembers {

class Instance final : public GradientFamily::Instance {
public:
    Instance(ScriptCycleCollector* collector, ScriptTraits* traits)
        : GradientFamily::Instance(collector, traits, Render::FilterKind_GradientBevel)
    {
    }
};

} // namespace GradientBevelFilterMembers

const ClassTypeDesc GradientBevelFilterClass::TypeDesc{FinalClass, "GradientBevelFilter", "flash.filters",
                                                      &BitmapFilterClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration GradientBevelFilterClass::Registration{
    &TypeDesc,
    NativeEventFactory<GradientBevelFilterClass::Registration, GradientBevelFilterMembers::Instance, ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(GradientFamily::Methods)),
    0,
    nullptr,
    nullptr,
    GradientFamily::Methods,
    nullptr};

} // namespace Vantorium::Wqo
