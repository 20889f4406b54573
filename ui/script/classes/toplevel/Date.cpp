#include "ui/script/classes/toplevel/Date.h"

#include "ui/player/ASString.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/toplevel/DateClock.h"
#include "ui/script/classes/toplevel/DateText.h"

#include <cmath>
#include <limits>

namespace Vantorium::Wqo {

namespace {

constexpr double InvalidTime = std::numeric_limits<double>::quiet_NaN();

} // namespace

double MakeDateFromComponents(ScriptVM& vm, unsigned argc, const ScriptValue* argv, int32_t offset)
{
    double parts[7] = {InvalidTime, InvalidTime, 1, 0, 0, 0, 0};
    const unsigned used = argc < 7 ? argc : 7;
    for (unsigned i = 0; i < used; ++i)
        if (!argv[i].ToNumber(parts[i])) return 0;
    if (argc < 2) return InvalidTime; // a missing year or month is undefined
    int32_t year32 = 0;
    if (DateMath::TruncateToInt32(parts[0], year32) && uint32_t(year32) <= 99) parts[0] += 1900;
    // Whole times of day; a NaN or infinite one makes the date invalid (MakeTime).
    for (unsigned i = 3; i < 7; ++i)
        if (std::isfinite(parts[i])) parts[i] = std::trunc(parts[i]);
    return DateMath::TimeClip(DateMath::MakeDay(parts[0], parts[1], parts[2]) * DateMath::msPerDay +
                              DateMath::MakeTime(parts[3], parts[4], parts[5], parts[6]) - offset);
}

namespace instance {

void Date::InitInstance(unsigned argc, const ScriptValue* argv)
{
    GetSystemTimeAndOffset(TimeValue, CapturedOffset);
    if (argc == 0) {
        FollowSystemZone = true;
        return;
    }
    ScriptVM& vm = *GetCollector()->GetVM();
    if (argc >= 2) {
        TimeValue = MakeDateFromComponents(vm, argc, argv, CapturedOffset);
        return;
    }
    ScriptValue primitive;
    if (!argv[0].ToPrimitive(vm.GetStringManager(), primitive, ScriptValue::Hint_String)) return;
    if (primitive.GetKind() == ScriptValue::Kind_String) {
        ASString text(vm.GetStringManager());
        if (!primitive.ToString(text)) return;
        TimeValue = ParseDateString(text.ToCStr()).ToTimeValue(CapturedOffset);
        return;
    }
    // An object that gives an object again is not converted once more.
    if (primitive.IsObjectKind() && primitive.GetObject()) {
        vm.ThrowTypeError(ScriptError(ScriptError::ObjectNotPrimitive, vm));
        return;
    }
    double number = InvalidTime;
    if (!primitive.ToNumber(number)) return;
    TimeValue = DateMath::TimeClip(number);
}

int32_t Date::GetLocalOffset() const
{
    if (!FollowSystemZone) return CapturedOffset;
    Platform::TimeZoneInfo zone;
    if (!DateClock::Current().GetZone(zone)) return CapturedOffset;
    int64_t bias = zone.biasMinutes;
    if (zone.state == Platform::TimeZoneState::Standard) bias += zone.standardBiasMinutes;
    else if (zone.state == Platform::TimeZoneState::Daylight) bias += zone.daylightBiasMinutes;
    return OffsetFromBiasMinutes(bias);
}

namespace {

// Replaces the components from `first` on (up to `fields` of them) with the arguments and answers
// the new time value; a conversion that raises leaves the time value as it was.
template <class Breakdown>
void ReplaceComponents(double& timeValue, Breakdown parts, int fields, ScriptValue& result, unsigned argc,
               const ScriptValue* argv, int first)
{
    if (argc > 0) {
        const unsigned count = argc < unsigned(fields - first) ? argc : unsigned(fields - first);
        for (unsigned i = 0; i < count; ++i) {
            double value = InvalidTime;
            if (!argv[i].ToNumber(value)) return;
            parts.Component(first + int(i)) = value;
        }
        timeValue = parts.ToTimeValue();
    }
    result.SetNumber(timeValue);
}

} // namespace

void Date::SetDateFields(ScriptValue& result, unsigned argc, const ScriptValue* argv, int first, int32_t offset)
{
    ReplaceComponents(TimeValue, DateMath::BreakDownDate(TimeValue, offset), 3, result, argc, argv, first);
}

void Date::SetTimeFields(ScriptValue& result, unsigned argc, const ScriptValue* argv, int first, int32_t offset)
{
    ReplaceComponents(TimeValue, DateMath::BreakDownTime(TimeValue, offset), 4, result, argc, argv, first);
}

double Date::SetDateField(int index, double value, int32_t offset)
{
    DateMath::DateBreakdown parts = DateMath::BreakDownDate(TimeValue, offset);
    parts.Component(index) = value;
    TimeValue = parts.ToTimeValue();
    return TimeValue;
}

double Date::SetTimeField(int index, double value, int32_t offset)
{
    DateMath::TimeBreakdown parts = DateMath::BreakDownTime(TimeValue, offset);
    parts.Component(index) = value;
    TimeValue = parts.ToTimeValue();
    return TimeValue;
}

double Date::SetTime(double value)
{
    TimeValue = DateMath::TimeClip(value);
    FollowSystemZone = false;
    return TimeValue;
}

} // namespace instance
} // namespace Vantorium::Wqo
