// flash.ui.ContextMenuClipboardItems: which clipboard items a context menu would offer: five
// Boolean fields (only selectAll true in a new instance) that nothing reads.
#include "ui/script/classes/Object.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/ui/UIClasses.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class ContextMenuClipboardItems : public Object {
public:
    ContextMenuClipboardItems(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}
    uint8_t Clear = 0, Copy = 0, Cut = 0, Paste = 0, SelectAll = 1;
};

} // namespace instance

namespace ContextMenuClipboardItemsMembers {

using instance::ContextMenuClipboardItems;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ORV_BOOL_SLOT(Name, Field)                                                                                     \
    {Name, nullptr,                                                                                                    \
     SlotMemberEntry::Pack(uint32_t(offsetof(ContextMenuClipboardItems, Field)), 0, SlotMemberEntry::Type_Boolean, false)}
constexpr SlotMemberEntry Slots[] = {
    ORV_BOOL_SLOT("clear", Clear), ORV_BOOL_SLOT("copy", Copy),           ORV_BOOL_SLOT("cut", Cut),
    ORV_BOOL_SLOT("paste", Paste), ORV_BOOL_SLOT("selectAll", SelectAll),
};
#undef ORV_BOOL_SLOT
#pragma GCC diagnostic pop

} // namespace ContextMenuClipboardItemsMembers

const ClassTypeDesc ContextMenuClipboardItemsClass::TypeDesc{FinalClass, "ContextMenuClipboardItems", "flash.ui",
                                                             &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration ContextMenuClipboardItemsClass::Registration{
    &TypeDesc,
    NativeEventFactory<ContextMenuClipboardItemsClass::Registration, instance::ContextMenuClipboardItems,
                       ScriptClass::MakePlain>,
    0,
    0,
    0,
    uint8_t(std::size(ContextMenuClipboardItemsMembers::Slots)),
    nullptr,
    nullptr,
    nullptr,
    ContextMenuClipboardItemsMembers::Slots};

} // namespace Vantorium::Wqo
