// instance::PressAndTapGestureEvent: a gesture with a tap point, whose local form is derived from
// a supplied stage point only.
#pragma once

#include "ui/script/classes/flash/events/GestureEvent.h"

namespace Vantorium::Wqo::instance {

class PressAndTapGestureEvent : public GestureEvent {
public:
    PressAndTapGestureEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : GestureEvent(collector, traits) {}

    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    void ToString(ScriptValue& result) override;
    void DeriveTap();

    double TapLocalX = 0, TapLocalY = 0;
    double TapStageX = 0, TapStageY = 0;
    uint8_t TapDerived = 0;
    uint8_t TapPointSupplied = 0;

protected:
    void CopyFieldsTo(Event& clone) const override;
    const char* GetQualifiedClassName() const override { return "flash.events.PressAndTapGestureEvent"; }
};

} // namespace Vantorium::Wqo::instance
