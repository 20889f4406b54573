// flash.display.JointStyle: the line joint names of Graphics.lineStyle.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DrawingClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace JointStyleMembers {

constexpr EventConstant Constants[] = {{"BEVEL", "bevel", 0}, {"MITER", "miter", 0}, {"ROUND", "round", 0}};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, JointStyleClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace JointStyleMembers

const ClassTypeDesc JointStyleClass::TypeDesc{FinalClass, "JointStyle", "flash.display", &ObjectClass::TypeDesc,
                                        ClassTypeDesc::NoInterfaces};
ORV_DRAWING_ENUMERATION(JointStyle, JointStyleMembers);

} // namespace Vantorium::Wqo
