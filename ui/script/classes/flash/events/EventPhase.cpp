// flash.events.EventPhase: the three phase numbers as uint constants of a final class.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace EventPhaseMembers {

constexpr EventConstant Constants[] = {
    {"AT_TARGET", nullptr, 2},
    {"BUBBLING_PHASE", nullptr, 3},
    {"CAPTURING_PHASE", nullptr, 1},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, EventPhaseClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace EventPhaseMembers

const ClassTypeDesc EventPhaseClass::TypeDesc{FinalClass, "EventPhase", "flash.events", &ObjectClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration EventPhaseClass::Registration{&TypeDesc,
                                                      EventPhaseMembers::Factory,
                                                      0,
                                                      uint8_t(std::size(EventPhaseMembers::Constants)),
                                                      0,
                                                      0,
                                                      nullptr,
                                                      EventPhaseMembers::ConstantSlots.Rows,
                                                      nullptr,
                                                      nullptr};

} // namespace Vantorium::Wqo
