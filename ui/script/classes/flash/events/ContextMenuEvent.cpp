// flash.events.ContextMenuEvent: an event whose own members are not implemented.
#include "ui/script/classes/flash/events/EventClasses.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/events/Event.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace ContextMenuEventMembers {

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "contextMenuOwner", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "contextMenuOwner", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "mouseTarget", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "mouseTarget", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "clone", nullptr, RowMethod(0, 0)},
    {InterfaceMethodNotImplemented, nullptr, "toString", nullptr, RowMethod(0, 0)},
};

constexpr EventConstant Constants[] = {{"MENU_ITEM_SELECT", "menuItemSelect", 0}, {"MENU_SELECT", "menuSelect", 0}};
constexpr ConstantRows ConstantSlots(Constants);

} // namespace ContextMenuEventMembers

const ClassTypeDesc ContextMenuEventClass::TypeDesc{SealedClass, "ContextMenuEvent", "flash.events", &EventClass::TypeDesc,
                                        ClassTypeDesc::NoInterfaces};
ORV_EVENT_REGISTRATION(ContextMenuEventClass, instance::Event, ContextMenuEventMembers);

} // namespace Vantorium::Wqo
