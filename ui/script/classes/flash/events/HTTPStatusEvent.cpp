// flash.events.HTTPStatusEvent: an event whose own members are not implemented.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/Event.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace HTTPStatusEventMembers {

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "responseHeaders", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "responseHeaders", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "responseURL", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "responseURL", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "status", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"HTTP_RESPONSE_STATUS", "httpResponseStatus", 0}, {"HTTP_STATUS", "httpStatus", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace HTTPStatusEventMembers

const ClassTypeDesc HTTPStatusEventClass::TypeDesc{SealedClass, "HTTPStatusEvent", "flash.events", &EventClass::TypeDesc,
                                        ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(HTTPStatusEventClass, instance::Event, HTTPStatusEventMembers);

} // namespace Vantorium::Wqo
