// flash.events.FullScreenEvent: an activity event whose own members are not implemented.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/Event.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace FullScreenEventMembers {

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "fullScreen", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"FULL_SCREEN", "fullScreen", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace FullScreenEventMembers

const ClassTypeDesc FullScreenEventClass::TypeDesc{SealedClass, "FullScreenEvent", "flash.events", &ActivityEventClass::TypeDesc,
                                        ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(FullScreenEventClass, instance::Event, FullScreenEventMembers);

} // namespace Vantorium::Wqo
