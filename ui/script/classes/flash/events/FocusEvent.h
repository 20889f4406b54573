// instance::FocusEvent: the focus arrived, left, or is about to move by key or mouse: the Shift
// flag and key code of the key that moves it, the other interactive object of the change and the
// direction a script gave it ("none" until then).
#pragma once

#include "ui/script/classes/flash/events/Event.h"

namespace Vantorium::Wqo::instance {

class FocusEvent : public Event {
public:
    FocusEvent(ScriptCycleCollector* collector, ScriptTraits* traits);

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    const char* GetClassName() const override { return "FocusEvent"; }
    ScriptClass* GetEventClass() override;
    void ToString(ScriptValue& result) override;

    uint8_t ShiftKey = 0;
    uint32_t KeyCode = 0;
    ScriptPtr<ScriptObject> RelatedObject;
    ASString Direction;

protected:
    void CopyFieldsTo(Event& clone) const override;
};

} // namespace Vantorium::Wqo::instance

namespace Vantorium::Wqo {

struct FocusEventClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

} // namespace Vantorium::Wqo
