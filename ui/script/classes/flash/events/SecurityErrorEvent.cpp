// flash.events.SecurityErrorEvent: an error event whose clone and toString are not implemented.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/TextEvent.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace SecurityErrorEventMembers {

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"SECURITY_ERROR", "securityError", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace SecurityErrorEventMembers

const ClassTypeDesc SecurityErrorEventClass::TypeDesc{SealedClass, "SecurityErrorEvent", "flash.events", &ErrorEventClass::TypeDesc,
                                        ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(SecurityErrorEventClass, instance::ErrorEvent, SecurityErrorEventMembers);

} // namespace Vantorium::Wqo
