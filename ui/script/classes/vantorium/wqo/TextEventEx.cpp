// vantorium.wqo.TextEventEx: a text event (link clicks and, with the extensions switch on, link
// hovers) that also names the controller and the button; its clone keeps the text and both.
#include "ui/script/classes/flash/events/TextEvent.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class TextEventEx : public TextEvent {
public:
    TextEventEx(ScriptCycleCollector* collector, ScriptTraits* traits) : TextEvent(collector, traits) {}
    ScriptClass* GetEventClass() override { return GetVM().GetCachedClass(ScriptVM::CachedClass::TextEventEx); }

    uint32_t ControllerIdx = 0;
    uint32_t ButtonIdx = 0;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        TextEvent::CopyFieldsTo(clone);
        if (auto* to = dynamic_cast<TextEventEx*>(&clone)) {
            to->ControllerIdx = ControllerIdx;
            to->ButtonIdx = ButtonIdx;
        }
    }
};

} // namespace instance

namespace TextEventExMembers {

using instance::TextEventEx;

constexpr EventConstant Constants[] = {{"LINK_MOUSE_OVER", "linkMouseOver", 0}, {"LINK_MOUSE_OUT", "linkMouseOut", 0}};
constexpr ConstantRows ConstantSlots(Constants);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry Slots[] = {
    {"controllerIdx", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(TextEventEx, ControllerIdx)), 0, SlotMemberEntry::Type_UInt, false)},
    {"buttonIdx", nullptr, SlotMemberEntry::Pack(uint32_t(offsetof(TextEventEx, ButtonIdx)), 0, SlotMemberEntry::Type_UInt, false)},
};
#pragma GCC diagnostic pop

} // namespace TextEventExMembers

const ClassTypeDesc TextEventExClass::TypeDesc{FinalClass, "TextEventEx", "vantorium.wqo", &TextEventClass::TypeDesc,
                                               ClassTypeDesc::NoInterfaces};
const ClassRegistration TextEventExClass::Registration{
    &TypeDesc,
    NativeEventFactory<TextEventExClass::Registration, instance::TextEventEx,
                       EventClassObject::Make<TextEventExMembers::Constants, std::size(TextEventExMembers::Constants)>>,
    0,
    uint8_t(std::size(TextEventExMembers::Constants)),
    0,
    uint8_t(std::size(TextEventExMembers::Slots)),
    nullptr,
    TextEventExMembers::ConstantSlots.Rows,
    nullptr,
    TextEventExMembers::Slots};

bool EventDispatcherClass::CreateTextEvent(ScriptVM& vm, ScriptPtr<ScriptObject>& out, const ASString& type,
                                           bool bubbles, bool cancelable, const ASString& text, unsigned controller,
                                           unsigned button)
{
    out.Reset();
    const bool extended = vm.GetExtendedEvents();
    ScriptClass* eventClass =
        vm.GetCachedClass(extended ? ScriptVM::CachedClass::TextEventEx : ScriptVM::CachedClass::TextEvent);
    ScriptValue args[3];
    args[0] = ScriptValue(type);
    args[1].SetBool(bubbles);
    args[2].SetBool(cancelable);
    if (!eventClass || !vm.ConstructInstance(out, eventClass, 3, args)) return false;
    if (auto* made = dynamic_cast<instance::TextEvent*>(out.Get())) made->Text = text;
    if (auto* ex = dynamic_cast<instance::TextEventEx*>(out.Get())) {
        ex->ControllerIdx = controller;
        ex->ButtonIdx = button;
    }
    return true;
}

} // namespace Vantorium::Wqo
