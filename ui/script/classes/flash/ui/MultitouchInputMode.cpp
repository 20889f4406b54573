// flash.ui.MultitouchInputMode: the names of the touch input modes ("mixed" has none).
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/ui/UIClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace MultitouchInputModeMembers {

constexpr EventConstant Constants[] = {{"GESTURE", "gesture", 0}, {"NONE", "none", 0}, {"TOUCH_POINT", "touchPoint", 0}};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, MultitouchInputModeClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace MultitouchInputModeMembers

const ClassTypeDesc MultitouchInputModeClass::TypeDesc{FinalClass, "MultitouchInputMode", "flash.ui", &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration MultitouchInputModeClass::Registration{&TypeDesc,
                                              MultitouchInputModeMembers::Factory,
                                              0,
                                              uint8_t(std::size(MultitouchInputModeMembers::Constants)),
                                              0,
                                              0,
                                              nullptr,
                                              MultitouchInputModeMembers::ConstantSlots.Rows,
                                              nullptr,
                                              nullptr};

} // namespace Vantorium::Wqo
