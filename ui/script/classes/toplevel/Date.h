// instance::Date: a Date object: the standard offset captured when it was made, whether it follows
// the system's zone (only a date made without arguments does, until setTime or the time setter),
// and its time value. A following date asks the zone on every local operation, so while the system
// is in daylight time every value it holds shows the daylight offset; any other date shows its
// captured standard offset only.
#pragma once

#include "ui/script/ScriptInstance.h"
#include "ui/script/classes/toplevel/DateMath.h"

#include <cstdint>

namespace Vantorium::Wqo::instance {

class Date : public ScriptInstance {
public:
    // Memory of sizeof(Date) from AllocObject: offset 0, not following, time value 0.
    Date(ScriptCycleCollector* collector, ScriptTraits* traits) : ScriptInstance(collector, traits) {}

    // The constructor: now with no argument, a parsed string or a number with one, components
    // with more. Stops with the VM's pending exception when a conversion raised one.
    void InitInstance(unsigned argc, const ScriptValue* argv) override;

    int32_t GetLocalOffset() const;
    double GetTimeValue() const { return TimeValue; }
    int32_t GetCapturedOffset() const { return CapturedOffset; }
    bool FollowsSystemZone() const { return FollowSystemZone; }

    // Method-form setters: components from argv[0] on, starting at first (date: year, month,
    // date; time: hours, minutes, seconds, milliseconds); result gets the stored time value.
    void SetDateFields(ScriptValue& result, unsigned argc, const ScriptValue* argv, int first, int32_t offset);
    void SetTimeFields(ScriptValue& result, unsigned argc, const ScriptValue* argv, int first, int32_t offset);
    // Property-form setters, the value already a Number; the new time value.
    double SetDateField(int index, double value, int32_t offset);
    double SetTimeField(int index, double value, int32_t offset);
    double SetTime(double value);

private:
    int32_t CapturedOffset = 0;
    bool FollowSystemZone = false;
    double TimeValue = 0.0;
};

} // namespace Vantorium::Wqo::instance

namespace Vantorium::Wqo {

// The time value of the components year, month[, date, hours, minutes, seconds, milliseconds]
// at the given offset, years 0-99 meaning 1900-1999. A missing year or month, or a component
// outside the 32-bit range, gives NaN. 0 when a conversion raised a script exception.
double MakeDateFromComponents(ScriptVM& vm, unsigned argc, const ScriptValue* argv, int32_t offset);

} // namespace Vantorium::Wqo
