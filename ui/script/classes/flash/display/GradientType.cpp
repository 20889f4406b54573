// flash.display.GradientType: the gradient kinds of the gradient fills and lines.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DrawingClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace GradientTypeMembers {

constexpr EventConstant Constants[] = {{"LINEAR", "linear", 0}, {"RADIAL", "radial", 0}};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, GradientTypeClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace GradientTypeMembers

const ClassTypeDesc GradientTypeClass::TypeDesc{FinalClass, "GradientType", "flash.display", &ObjectClass::TypeDesc,
                                          ClassTypeDesc::NoInterfaces};
ORV_DRAWING_ENUMERATION(GradientType, GradientTypeMembers);

} // namespace Vantorium::Wqo
