#include "ui/script/classes/toplevel/DateClock.h"

namespace Vantorium::Wqo {

namespace {

class SystemDateClock : public DateClock {
public:
    int64_t NowMilliseconds() override { return Platform::UnixMilliseconds(); }
    bool GetZone(Platform::TimeZoneInfo& out) override { return Platform::GetTimeZoneInfo(out); }
};

SystemDateClock SystemClock;
DateClock* InstalledClock = nullptr;

} // namespace

DateClock& DateClock::Current() { return InstalledClock ? *InstalledClock : SystemClock; }

void DateClock::Install(DateClock* clock) { InstalledClock = clock; }

int32_t OffsetFromBiasMinutes(int64_t biasMinutes)
{
    constexpr int64_t Day = 24 * 60;
    if (biasMinutes > Day) biasMinutes = Day;
    if (biasMinutes < -Day) biasMinutes = -Day;
    return int32_t(-biasMinutes * 60000);
}

void GetSystemTimeAndOffset(double& now, int32_t& standardOffset)
{
    DateClock& clock = DateClock::Current();
    now = double(clock.NowMilliseconds());
    Platform::TimeZoneInfo zone; // a zone that cannot be read counts as UTC
    clock.GetZone(zone);
    standardOffset = OffsetFromBiasMinutes(zone.biasMinutes);
}

} // namespace Vantorium::Wqo
