// flash.ui.ContextMenuBuiltInItems: which built-in items a context menu would show: eight Boolean
// fields, all true in a new instance, that nothing reads.
#include "ui/script/classes/Object.h"
#include "ui/script/classes/ObjectClass.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/flash/ui/UIClasses.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class ContextMenuBuiltInItems : public Object {
public:
    ContextMenuBuiltInItems(ScriptCycleCollector* collector, ScriptTraits* traits) : Object(collector, traits) {}
    uint8_t ForwardAndBack = 1, Loop = 1, Play = 1, Print = 1, Quality = 1, Rewind = 1, Save = 1, Zoom = 1;
};

} // namespace instance

namespace ContextMenuBuiltInItemsMembers {

using instance::ContextMenuBuiltInItems;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ORV_BOOL_SLOT(Name, Field)                                                                                     \
    {Name, nullptr,                                                                                                    \
     SlotMemberEntry::Pack(uint32_t(offsetof(ContextMenuBuiltInItems, Field)), 0, SlotMemberEntry::Type_Boolean, false)}
constexpr SlotMemberEntry Slots[] = {
    ORV_BOOL_SLOT("forwardAndBack", ForwardAndBack), ORV_BOOL_SLOT("loop", Loop),
    ORV_BOOL_SLOT("play", Play),                     ORV_BOOL_SLOT("print", Print),
    ORV_BOOL_SLOT("quality", Quality),               ORV_BOOL_SLOT("rewind", Rewind),
    ORV_BOOL_SLOT("save", Save),                     ORV_BOOL_SLOT("zoom", Zoom),
};
#undef ORV_BOOL_SLOT
#pragma GCC diagnostic pop

} // namespace ContextMenuBuiltInItemsMembers

const ClassTypeDesc ContextMenuBuiltInItemsClass::TypeDesc{FinalClass, "ContextMenuBuiltInItems", "flash.ui",
                                                           &ObjectClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration ContextMenuBuiltInItemsClass::Registration{
    &TypeDesc,
    NativeEventFactory<ContextMenuBuiltInItemsClass::Registration, instance::ContextMenuBuiltInItems,
                       ScriptClass::MakePlain>,
    0,
    0,
    0,
    uint8_t(std::size(ContextMenuBuiltInItemsMembers::Slots)),
    nullptr,
    nullptr,
    nullptr,
    ContextMenuBuiltInItemsMembers::Slots};

} // namespace Vantorium::Wqo
