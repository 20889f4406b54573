// flash.events.ActivityEvent: an event whose own members are not implemented; it clones as a plain Event.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/Event.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace ActivityEventMembers {

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "activating", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "activating", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"ACTIVITY", "activity", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace ActivityEventMembers

const ClassTypeDesc ActivityEventClass::TypeDesc{SealedClass, "ActivityEvent", "flash.events", &EventClass::TypeDesc,
                                        ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(ActivityEventClass, instance::Event, ActivityEventMembers);

} // namespace Vantorium::Wqo
