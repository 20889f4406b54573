// flash.ui.MouseCursor: the names of the cursors Mouse.cursor takes.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/ui/UIClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace MouseCursorMembers {

constexpr EventConstant Constants[] = {{"ARROW", "arrow", 0}, {"AUTO", "auto", 0}, {"BUTTON", "button", 0}, {"HAND", "hand", 0}, {"IBEAM", "ibeam", 0}};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, MouseCursorClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace MouseCursorMembers

const ClassTypeDesc MouseCursorClass::TypeDesc{FinalClass, "MouseCursor", "flash.ui", &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration MouseCursorClass::Registration{&TypeDesc,
                                              MouseCursorMembers::Factory,
                                              0,
                                              uint8_t(std::size(MouseCursorMembers::Constants)),
                                              0,
                                              0,
                                              nullptr,
                                              MouseCursorMembers::ConstantSlots.Rows,
                                              nullptr,
                                              nullptr};

} // namespace Vantorium::Wqo
