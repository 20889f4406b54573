// flash.events.SyncEvent: an event whose own members are not implemented.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/Event.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace SyncEventMembers {

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "changeList", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "changeList", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"SYNC", "sync", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace SyncEventMembers

const ClassTypeDesc SyncEventClass::TypeDesc{SealedClass, "SyncEvent", "flash.events", &EventClass::TypeDesc,
                                        ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(SyncEventClass, instance::Event, SyncEventMembers);

} // namespace Vantorium::Wqo
