// flash.display.InterpolationMethod: the colour spaces a gradient interpolates in.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DrawingClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace InterpolationMethodMembers {

constexpr EventConstant Constants[] = {{"LINEAR_RGB", "linearRGB", 0}, {"RGB", "rgb", 0}};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, InterpolationMethodClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace InterpolationMethodMembers

const ClassTypeDesc InterpolationMethodClass::TypeDesc{FinalClass, "InterpolationMethod", "flash.display", &ObjectClass::TypeDesc,
                                                 ClassTypeDesc::NoInterfaces};
ORV_DRAWING_ENUMERATION(InterpolationMethod, InterpolationMethodMembers);

} // namespace Vantorium::Wqo
