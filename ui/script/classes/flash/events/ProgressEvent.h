// instance::ProgressEvent: an event with two unsigned 64-bit byte counts, which its callers set
// after the factory made it and scripts read and write as Numbers (or give as the fourth and
// fifth constructor arguments).
#pragma once

#include "ui/script/classes/flash/events/Event.h"

namespace Vantorium::Wqo::instance {

class ProgressEvent : public Event {
public:
    ProgressEvent(ScriptCycleCollector* collector, ScriptTraits* traits) : Event(collector, traits) {}

    void InitInstance(unsigned argc, const ScriptValue* argv) override;
    ScriptClass* GetEventClass() override;
    void ToString(ScriptValue& result) override;
    // A Number as a count: truncated toward zero; negatives wrap modulo 2^64; NaN and values
    // outside (-2^63, 2^64) give 2^63. Every case is tested before converting, so no double
    // outside the integer range is ever converted.
    static uint64_t CountFromNumber(double value);

    uint64_t BytesLoaded = 0;
    uint64_t BytesTotal = 0;

protected:
    void CopyFieldsTo(Event& clone) const override;
};

} // namespace Vantorium::Wqo::instance

namespace Vantorium::Wqo {

struct ProgressEventClass {
    static const ClassTypeDesc TypeDesc;
    static const ClassRegistration Registration;
};

} // namespace Vantorium::Wqo
