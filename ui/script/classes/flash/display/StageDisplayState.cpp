// flash.display.StageDisplayState: the stage's display states, as constants of a final class.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DisplayEnumerations.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace StageDisplayStateMembers {

constexpr EventConstant Constants[] = {
    {"FULL_SCREEN", "fullScreen", 0},
    {"FULL_SCREEN_INTERACTIVE", "fullScreenInteractive", 0},
    {"NORMAL", "normal", 0},
};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, StageDisplayStateClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace StageDisplayStateMembers

const ClassTypeDesc StageDisplayStateClass::TypeDesc{FinalClass, "StageDisplayState", "flash.display", &ObjectClass::TypeDesc,
                                         ClassTypeDesc::NoInterfaces};
const ClassRegistration StageDisplayStateClass::Registration{&TypeDesc,
                                                 StageDisplayStateMembers::Factory,
                                                 0,
                                                 uint8_t(std::size(StageDisplayStateMembers::Constants)),
                                                 0,
                                                 0,
                                                 nullptr,
                                                 StageDisplayStateMembers::ConstantSlots.Rows,
                                                 nullptr,
                                                 nullptr};

} // namespace Vantorium::Wqo
