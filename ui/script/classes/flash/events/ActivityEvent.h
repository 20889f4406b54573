// instance::ActivityEvent: an event with an activating flag, the fourth constructor argument;
// it clones as its own class with the flag. FullScreenEvent extends it with a flag of its own,
// which that argument sets instead.
#pragma once

#include "ui/script/classes/flash/events/Event.h"

#include <cstdint>

namespace Vantorium::Wqo::instance {

class ActivityEvent : public Event {
public:
    ActivityEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : Event(collector, traits) {}
    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    ScriptClass* GetEventClass() override;
    void ToString(ScriptValue& result) override;

    uint8_t Activating = 0;

protected:
    void CopyFieldsTo(Event& clone) const override
    {
        if (auto* to = dynamic_cast<ActivityEvent*>(&clone)) to->Activating = Activating;
    }
    // The flag the fourth argument sets (FullScreenEvent's argument is its own flag).
    virtual uint8_t& ConstructedFlag() { return Activating; }
};

} // namespace Vantorium::Wqo::instance
