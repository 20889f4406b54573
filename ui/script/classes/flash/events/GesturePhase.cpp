// flash.events.GesturePhase: the names of a gesture's phases, as String constants of a final
// class.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace GesturePhaseMembers {

constexpr EventConstant Constants[] = {
    {"ALL", "all", 0},
    {"BEGIN", "begin", 0},
    {"END", "end", 0},
    {"UPDATE", "update", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, GesturePhaseClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace GesturePhaseMembers

const ClassTypeDesc GesturePhaseClass::TypeDesc{FinalClass, "GesturePhase", "flash.events", &ObjectClass::TypeDesc,
                                                ClassTypeDesc::NoInterfaces};
const ClassRegistration GesturePhaseClass::Registration{&TypeDesc,
                                                        GesturePhaseMembers::Factory,
                                                        0,
                                                        uint8_t(std::size(GesturePhaseMembers::Constants)),
                                                        0,
                                                        0,
                                                        nullptr,
                                                        GesturePhaseMembers::ConstantSlots.Rows,
                                                        nullptr,
                                                        nullptr};

} // namespace Vantorium::Wqo
