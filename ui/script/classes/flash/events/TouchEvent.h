// instance::TouchEvent: a touch point with its identifier, pressure, contact size and related
// object; the local point and size are derived from the stage values on first access.
#pragma once

#include "ui/script/classes/flash/events/GestureEvent.h"

namespace Vantorium::Wqo::instance {

class TouchEvent : public Event, public ModifierFlags {
public:
    TouchEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : Event(collector, traits) {}

    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override;
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    ScriptClass* GetEventClass() override;
    void ToString(ScriptValue& result) override;
    // The local point and the contact size (a vector: no translation).
    void DeriveLocal();

    ScriptPtr<ScriptObject> RelatedObject;
    double LocalX = 0, LocalY = 0;
    double SizeX = 0, SizeY = 0;
    double StageX = 0, StageY = 0;
    double Pressure = 1.0;
    int32_t TouchPointID = 0;
    uint8_t IsPrimaryTouchPoint = 0;
    uint8_t LocalDerived = 0;

protected:
    void CopyFieldsTo(Event& clone) const override;
};

} // namespace Vantorium::Wqo::instance
