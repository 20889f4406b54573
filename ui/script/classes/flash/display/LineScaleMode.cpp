// flash.display.LineScaleMode: how a line's width follows its object's scale.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DrawingClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace LineScaleModeMembers {

constexpr EventConstant Constants[] = {{"HORIZONTAL", "horizontal", 0}, {"NONE", "none", 0}, {"NORMAL", "normal", 0}, {"VERTICAL", "vertical", 0}};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, LineScaleModeClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace LineScaleModeMembers

const ClassTypeDesc LineScaleModeClass::TypeDesc{FinalClass, "LineScaleMode", "flash.display", &ObjectClass::TypeDesc,
                                           ClassTypeDesc::NoInterfaces};
ORV_DRAWING_ENUMERATION(LineScaleMode, LineScaleModeMembers);

} // namespace Vantorium::Wqo
