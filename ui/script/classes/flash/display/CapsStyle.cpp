// flash.display.CapsStyle: the line cap names of Graphics.lineStyle.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DrawingClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace CapsStyleMembers {

constexpr EventConstant Constants[] = {{"NONE", "none", 0}, {"ROUND", "round", 0}, {"SQUARE", "square", 0}};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, CapsStyleClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace CapsStyleMembers

const ClassTypeDesc CapsStyleClass::TypeDesc{FinalClass, "CapsStyle", "flash.display", &ObjectClass::TypeDesc,
                                       ClassTypeDesc::NoInterfaces};
ORV_DRAWING_ENUMERATION(CapsStyle, CapsStyleMembers);

} // namespace Vantorium::Wqo
