// flash.display.SpreadMethod: what a gradient does past its ends (accepted, no effect).
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DrawingClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace SpreadMethodMembers {

constexpr EventConstant Constants[] = {{"PAD", "pad", 0}, {"REFLECT", "reflect", 0}, {"REPEAT", "repeat", 0}};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, SpreadMethodClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace SpreadMethodMembers

const ClassTypeDesc SpreadMethodClass::TypeDesc{FinalClass, "SpreadMethod", "flash.display", &ObjectClass::TypeDesc,
                                          ClassTypeDesc::NoInterfaces};
ORV_DRAWING_ENUMERATION(SpreadMethod, SpreadMethodMembers);

} // namespace Vantorium::Wqo
