// flash.display.PixelSnapping: the pixel-snapping names of Bitmap.
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/display/DrawingClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace PixelSnappingMembers {

constexpr EventConstant Constants[] = {{"ALWAYS", "always", 0}, {"AUTO", "auto", 0}, {"NEVER", "never", 0}};
constexpr ConstantRows ConstantSlots(Constants);

void Factory(ScriptVM& vm, ScriptTraits*& out)
{
    out = ScriptClassTraits::BuildNative(vm, PixelSnappingClass::Registration, vm.GetObjectTraits(),
                                         EventClassObject::Make<Constants, std::size(Constants)>);
}

} // namespace PixelSnappingMembers

const ClassTypeDesc PixelSnappingClass::TypeDesc{FinalClass, "PixelSnapping", "flash.display", &ObjectClass::TypeDesc,
                                           ClassTypeDesc::NoInterfaces};
ORV_DRAWING_ENUMERATION(PixelSnapping, PixelSnappingMembers);

} // namespace Vantorium::Wqo
