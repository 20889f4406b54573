// vantorium.wqo.MouseEventEx: a mouse event that also names the mouse, the button and the nesting
// index of the input that caused it. Its clone keeps the mouse index only.
#include "ui/script/classes/flash/events/MouseEvent.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class MouseEventEx : public MouseEvent {
public:
    MouseEventEx(ScriptCycleCollector* collector, ScriptTraits* traits) : MouseEvent(collector, traits) {}
    ScriptClass* GetEventClass() override { return GetVM().GetCachedClass(ScriptVM::CachedClass::MouseEventEx); }

    uint32_t MouseIdx = 0;
    uint32_t ButtonIdx = 0;
    uint32_t NestingIdx = 0;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        MouseEvent::CopyFieldsTo(clone);
        if (auto* to = dynamic_cast<MouseEventEx*>(&clone)) to->MouseIdx = MouseIdx;
    }
};

} // namespace instance

namespace MouseEventExMembers {

using instance::MouseEventEx;

constexpr EventConstant Constants[] = {{"LEFT_BUTTON", nullptr, 0}, {"RIGHT_BUTTON", nullptr, 1}, {"MIDDLE_BUTTON", nullptr, 2}};
constexpr ConstantRows ConstantSlots(Constants);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry Slots[] = {
    {"mouseIdx", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(MouseEventEx, MouseIdx)), 0, SlotMemberEntry::Type_UInt, false)},
    {"buttonIdx", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(MouseEventEx, ButtonIdx)), 0, SlotMemberEntry::Type_UInt, false)},
    {"nestingIdx", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(MouseEventEx, NestingIdx)), 0, SlotMemberEntry::Type_UInt, false)},
};
#pragma GCC diagnostic pop

} // namespace MouseEventExMembers

const ClassTypeDesc MouseEventExClass::TypeDesc{FinalClass, "MouseEventEx", "vantorium.wqo", &MouseEventClass::TypeDesc,
                                                ClassTypeDesc::NoInterfaces};
const ClassRegistration MouseEventExClass::Registration{
    &TypeDesc,
    NativeEventFactory<MouseEventExClass::Registration, instance::MouseEventEx,
                       EventClassObject::Make<MouseEventExMembers::Constants, std::size(MouseEventExMembers::Constants)>>,
    0,
    uint8_t(std::size(MouseEventExMembers::Constants)),
    0,
    uint8_t(std::size(MouseEventExMembers::Slots)),
    nullptr,
    MouseEventExMembers::ConstantSlots.Rows,
    nullptr,
    MouseEventExMembers::Slots};

} // namespace Vantorium::Wqo
