// flash.display.MorphShape: the script type of the player's morph shapes; it has no members of its own, and
// scripts cannot make one.
#include "ui/script/classes/flash/display/Shape.h"
#include "ui/script/classes/flash/events/EventSupport.h"

namespace Vantorium::Wqo {

const ClassTypeDesc MorphShapeClass::TypeDesc{FinalClass, "MorphShape", "flash.display", &DisplayObjectClass::TypeDesc,
                                              ClassTypeDesc::NoInterfaces};
const ClassRegistration MorphShapeClass::Registration{
    &MorphShapeClass::TypeDesc,
    DisplayClassFactory<MorphShapeClass::Registration, instance::DisplayObject, instance::DisplayObject::Type_MorphShape>,
    0,
    0,
    0,
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

} // namespace Vantorium::Wqo
