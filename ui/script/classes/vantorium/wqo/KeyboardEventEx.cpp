// vantorium.wqo.KeyboardEventEx: a key event that also names the controller of its keyboard; its
// clone keeps the index.
#include "ui/script/classes/flash/events/KeyboardEvent.h"
#include "ui/script/classes/flash/events/EventSupport.h"
#include "ui/script/classes/vantorium/wqo/WqoClasses.h"

#include <cstddef>
#include <iterator>

namespace Vantorium::Wqo {

namespace instance {

class KeyboardEventEx : public KeyboardEvent {
public:
    KeyboardEventEx(ScriptCycleCollector* collector, ScriptTraits* traits) : KeyboardEvent(collector, traits) {}
    ScriptClass* GetEventClass() override { return GetVM().GetCachedClass(ScriptVM::CachedClass::KeyboardEventEx); }

    uint32_t ControllerIdx = 0;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        KeyboardEvent::CopyFieldsTo(clone);
        if (auto* to = dynamic_cast<KeyboardEventEx*>(&clone)) to->ControllerIdx = ControllerIdx;
    }
};

} // namespace instance

namespace KeyboardEventExMembers {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr SlotMemberEntry Slots[] = {
    {"controllerIdx", nullptr,
     SlotMemberEntry::Pack(uint32_t(offsetof(instance::KeyboardEventEx, ControllerIdx)), 0, SlotMemberEntry::Type_UInt, false)},
};
#pragma GCC diagnostic pop

} // namespace KeyboardEventExMembers

const ClassTypeDesc KeyboardEventExClass::TypeDesc{FinalClass, "KeyboardEventEx", "vantorium.wqo",
                                                   &KeyboardEventClass::TypeDesc, ClassTypeDesc::NoInterfaces};
const ClassRegistration KeyboardEventExClass::Registration{
    &TypeDesc,
    NativeEventFactory<KeyboardEventExClass::Registration, instance::KeyboardEventEx, ScriptClass::MakePlain>,
    0,
    0,
    0,
    uint8_t(std::size(KeyboardEventExMembers::Slots)),
    nullptr,
    nullptr,
    nullptr,
    KeyboardEventExMembers::Slots};

} // namespace Vantorium::Wqo
