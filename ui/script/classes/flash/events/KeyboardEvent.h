// instance::KeyboardEvent: a key event keeps a copy of the key fields of the player record it
// came from (code, 32-bit character, key code, character, nesting, controller, modifiers, wheel)
// and the key location, derived from the modifier bits on first read (-1: not yet derived).
#pragma once

#include "ui/script/classes/flash/events/Event.h"

namespace Vantorium::Wqo::instance {

class KeyboardEvent : public Event {
public:
    KeyboardEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : Event(collector, traits) {}

    // Bubbles unless the script says otherwise; the further arguments go through the setters.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    const char* GetClassName() const override { return "KeyboardEvent"; }
    ScriptClass* GetEventClass() override;
    void ToString(ScriptValue& result) override;
    // The stored location, derived first when it is negative: 0 without Shift, Control and Alt,
    // else 2 for a right-hand key and 1 otherwise.
    uint32_t GetKeyLocation();

    uint32_t Code = 0;
    uint32_t CharCode32 = 0;
    uint32_t KeyCode = 0;
    uint8_t AsciiCode = 0;
    uint8_t NestingIndex = 0;
    int8_t ControllerIndex = -1;
    uint8_t Modifiers = 0;
    int8_t WheelDelta = 0;
    int32_t KeyLocation = -1;

protected:
    void CopyFieldsTo(Event& clone) const override;
};

} // namespace Vantorium::Wqo::instance

namespace Vantorium::Wqo {

struct KeyboardEventClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

} // namespace Vantorium::Wqo
