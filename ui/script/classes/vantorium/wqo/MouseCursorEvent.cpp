// vantorium.wqo.MouseCursorEvent: the cursor a mouse should show changed (dispatched at the stage
// while the extensions switch is on). Cancelable unless the constructor says otherwise: a
// listener that prevents the default keeps the host from hearing of the change. Its clone is a
// plain Event.
#include "ui/script/classes/flash/events/Event.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class MouseCursorEvent : public Event {
public:
    MouseCursorEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : Event(collector, traits) {}
    ~MouseCursorEvent() override
    {
        if (Cursor) Cursor->Release();
    }
    void InitInstance(unsigned argc, const ScriptValue* argv) override
    {
        Event::InitInstance(argc, argv);
        if (argc < 3 && !GetVM().IsExceptionPending()) SetFlag(Flag_Cancelable, true);
    }
    const char* GetClassName() const override { return "MouseCursorEvent"; }

    ASStringNode* Cursor = nullptr;
    uint32_t MouseIdx = 0;
};

} // namespace instance

namespace MouseCursorEventMembers {

using instance::MouseCursorEvent;

constexpr EventConstant Constants[] = {{"CURSOR_CHANGE", "mouseCursorChange", 0}};
constexpr ConstantRows ConstantSlots(Constants);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry Slots[] = {
    {"cursor", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(MouseCursorEvent, Cursor)), 0, SlotMemberEntry::Type_String, false)},
    {"mouseIdx", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(MouseCursorEvent, MouseIdx)), 0, SlotMemberEntry::Type_UInt, false)},
};
#pragma GCC diagnostic pop

} // namespace MouseCursorEventMembers

const ClassTypeDesc MouseCursorEventClass::TypeDesc{FinalClass, "MouseCursorEvent", "vantorium.wqo", &EventClass::TypeDesc,
                                                    ClassTypeDesc::NoInterfaces};
const ClassRegistration MouseCursorEventClass::Registration{
    &TypeDesc,
    NativeEventFactory<MouseCursorEventClass::Registration, instance::MouseCursorEvent,
                       EventClassObject::Make<MouseCursorEventMembers::Constants, std::size(MouseCursorEventMembers::Constants)>>,
    0,
    uint8_t(std::size(MouseCursorEventMembers::Constants)),
    0,
    uint8_t(std::size(MouseCursorEventMembers::Slots)),
    nullptr,
    MouseCursorEventMembers::ConstantSlots.Rows,
    nullptr,
    MouseCursorEventMembers::Slots};

} // namespace Vantorium::Wqo
