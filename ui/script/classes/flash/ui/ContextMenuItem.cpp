// flash.ui.ContextMenuItem: an item of a menu that is never shown. Every member goes to the shared
// not-implemented body, so nothing set is kept.
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/ui/UIClasses.h"

#include <iterator>

namespace Vantorium::Wqo {

namespace ContextMenuItemMembers {

constexpr MethodThunkEntry Methods[] = {
    {InterfaceMethodNotImplemented, nullptr, "caption", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "caption", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "separatorBefore", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "separatorBefore", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "visible", nullptr, RowGetter},
    {InterfaceMethodNotImplemented, nullptr, "visible", nullptr, RowSetter},
    {InterfaceMethodNotImplemented, nullptr, "clone", nullptr, RowMethod(0, 0)},
};

} // namespace ContextMenuItemMembers

const ClassTypeDesc ContextMenuItemClass::TypeDesc{FinalClass, "ContextMenuItem", "flash.ui",
                                                   &EventDispatcherClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration ContextMenuItemClass::Registration{
    &TypeDesc,
    NativeEventFactory<ContextMenuItemClass::Registration, instance::EventDispatcher, ScriptClass::MakePlain>,
    0,
    0,
    uint8_t(std::size(ContextMenuItemMembers::Methods)),
    0,
    nullptr,
    nullptr,
    ContextMenuItemMembers::Methods,
    nullptr};

} // namespace Vantorium::Wqo
