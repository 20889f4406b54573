// flash.display.AVM1Movie: the script type of the player's movies written for the old script
// engine; it has no members of its own, and scripts cannot make one.
#include "ui/script/classes/flash/display/Shape.h"
#include "ui/script/classes/flash/events/EventSupport.h"

namespace Vantorium::Wqo {

const ClassTypeDesc AVM1MovieClass::TypeDesc{SealedClass, "AVM1Movie", "flash.display", &DisplayObjectClass::TypeDesc,
                                             ClassTypeDesc::NoInterfaces};
const ClassRegistration AVM1MovieClass::Registration{
    &AVM1MovieClass::TypeDesc,
    DisplayClassFactory<AVM1MovieClass::Registration, instance::DisplayObject, instance::DisplayObject::Type_AVM1Movie>,
    0,
    0,
    0,
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

} // namespace Vantorium::Wqo
