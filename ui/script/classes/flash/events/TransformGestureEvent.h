// instance::TransformGestureEvent: a gesture with scale, rotation and an offset kept in stage
// space, whose local form is derived on first access.
#pragma once

#include "ui/script/classes/flash/events/GestureEvent.h"

namespace Vantorium::Wqo::instance {

class TransformGestureEvent : public GestureEvent {
public:
    TransformGestureEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : GestureEvent(collector, traits) {}

    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    void ToString(ScriptValue& result) override;
    void DeriveOffsets();

    double StageOffsetX = 0, StageOffsetY = 0;
    double LocalOffsetX = 0, LocalOffsetY = 0;
    double ScaleX = 1, ScaleY = 1;
    double Rotation = 0;
    uint8_t OffsetsDerived = 0;

protected:
    void CopyFieldsTo(Event& clone) const override;
    const char* GetQualifiedClassName() const override { return "flash.events.TransformGestureEvent"; }
};

} // namespace Vantorium::Wqo::instance
