// instance::MouseEvent: a mouse event: wheel delta, related object, the local point in twips, the
// button mask and the Alt, Control and Shift flags (ctrlKey, controlKey and commandKey share one
// byte). The stage point is derived on every read from the target's world matrix; the player's
// factory sets the local point from the mouse's stage point through the inverse matrix.
#pragma once

#include "ui/script/classes/flash/events/Event.h"

namespace Vantorium::Wqo::instance {

class MouseEvent : public Event {
public:
    MouseEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : Event(collector, traits) {}

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    const char* GetClassName() const override { return "MouseEvent"; }
    ScriptClass* GetEventClass() override;
    void ToString(ScriptValue& result) override;

    // The local point of a stage point (twips); 0, 0 without a display-object target.
    void SetStagePoint(float x, float y);
    // The stage point in pixels (0, 0 without a display-object target).
    double GetStageX() const;
    double GetStageY() const;

    int32_t Delta = 0;
    ScriptPtr<ScriptObject> RelatedObject;
    double LocalX = 0;
    double LocalY = 0;
    uint32_t Buttons = 0;
    uint8_t AltKey = 0;
    uint8_t CtrlKey = 0;
    uint8_t ShiftKey = 0;

protected:
    void CopyFieldsTo(Event& clone) const override;
};

} // namespace Vantorium::Wqo::instance

namespace Vantorium::Wqo {

// The related object of a mouse event (nothing for other events).
void SetMouseRelatedObject(instance::Event& event, ScriptObject* related);

struct MouseEventClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

} // namespace Vantorium::Wqo
