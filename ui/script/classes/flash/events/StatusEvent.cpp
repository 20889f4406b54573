// flash.events.StatusEvent: an event whose own members are not implemented.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/Event.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace StatusEventMembers {

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "code", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "code", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "level", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "level", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"STATUS", "status", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace StatusEventMembers

const ClassTypeDesc StatusEventClass::TypeDesc{SealedClass, "StatusEvent", "flash.events", &EventClass::TypeDesc,
                                        ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(StatusEventClass, instance::Event, StatusEventMembers);

} // namespace Vantorium::Wqo
