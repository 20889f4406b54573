// flash.filters.DisplacementMapFilterMode: the edge modes of a displacement map.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/filters/BitmapFilter.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace DisplacementMapFilterModeMembers {

constexpr EventConstant Constants[] = {
    {"CLAMP", "clamp", 0},
    {"COLOR", "color", 0},
    {"IGNORE", "ignore", 0},
    {"WRAP", "wrap", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, DisplacementMapFilterModeClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace DisplacementMapFilterModeMembers

const ClassTypeDesc DisplacementMapFilterModeClass::TypeDesc{FinalClass, "DisplacementMapFilterMode", "flash.filters",
                                                             &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration DisplacementMapFilterModeClass::Registration{
    &TypeDesc, DisplacementMapFilterModeMembers::Factory,
    0,         uint8_t(std::size(DisplacementMapFilterModeMembers::Constants)),
    0,         0,
    nullptr,   DisplacementMapFilterModeMembers::ConstantSlots.Rows,
    nullptr,   nullptr};

} // namespace Vantorium::Wqo
