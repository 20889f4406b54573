#include "platform/PlatformTime.h"

#include <time.h>

namespace Platform {

namespace {

constexpr int kProbeMonths[] = {0, 6}; // January and July

bool BreakDown(time_t seconds, tm& out)
{
    tzset(); // localtime_r alone need not pick up a changed TZ
    return localtime_r(&seconds, &out) != nullptr;
}

// Offset east of UTC in seconds and the daylight flag of the local zone at a point in time.
bool ZoneAt(time_t seconds, long& offset, bool& daylight)
{
    tm t{};
    if (!BreakDown(seconds, t)) return false;
    offset = t.tm_gmtoff;
    daylight = t.tm_isdst > 0;
    return true;
}

} // namespace

int64_t UnixMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

namespace {

bool FromUnixMilliseconds(int64_t milliseconds, bool utc, LocalDateTime& out)
{
    int64_t seconds = milliseconds / 1000;
    int64_t rest = milliseconds % 1000;
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    tm t{};
    const time_t point = time_t(seconds);
    if (utc ? gmtime_r(&point, &t) == nullptr : !BreakDown(point, t)) return false;
    out.year = t.tm_year + 1900;
    out.month = t.tm_mon + 1;
    out.day = t.tm_mday;
    out.dayOfWeek = t.tm_wday;
    out.hour = t.tm_hour;
    out.minute = t.tm_min;
    out.second = t.tm_sec > 59 ? 59 : t.tm_sec; // a leap second reads as :59
    out.millisecond = int(rest);
    return true;
}

} // namespace

bool LocalDateTimeFromUnixMilliseconds(int64_t milliseconds, LocalDateTime& out)
{
    return FromUnixMilliseconds(milliseconds, false, out);
}

bool UtcDateTimeFromUnixMilliseconds(int64_t milliseconds, LocalDateTime& out)
{
    return FromUnixMilliseconds(milliseconds, true, out);
}

bool GetLocalDateTime(LocalDateTime& out) { return LocalDateTimeFromUnixMilliseconds(UnixMilliseconds(), out); }

bool GetTimeZoneInfo(TimeZoneInfo& out)
{
    const time_t now = time_t(UnixMilliseconds() / 1000);
    long nowOffset = 0;
    bool nowDaylight = false;
    if (!ZoneAt(now, nowOffset, nowDaylight)) return false;

    // Mid-January and mid-July of this year find both offsets in either hemisphere.
    tm t{};
    if (!BreakDown(now, t)) return false;
    long standard = nowDaylight ? 0 : nowOffset;
    bool haveStandard = !nowDaylight;
    long daylight = nowDaylight ? nowOffset : 0;
    bool haveDaylight = nowDaylight;
    for (const int month : kProbeMonths) {
        tm probe{};
        probe.tm_year = t.tm_year;
        probe.tm_mon = month;
        probe.tm_mday = 15;
        probe.tm_hour = 12;
        probe.tm_isdst = -1;
        const time_t at = mktime(&probe);
        long offset = 0;
        bool isDaylight = false;
        if (at == time_t(-1) || !ZoneAt(at, offset, isDaylight)) continue;
        if (isDaylight && !haveDaylight) {
            daylight = offset;
            haveDaylight = true;
        } else if (!isDaylight && !haveStandard) {
            standard = offset;
            haveStandard = true;
        }
    }
    if (!haveStandard) standard = daylight; // no standard time found: call the zone's one offset standard
    // The zone files flag Irish winter time as the daylight period, an hour behind; the bias
    // convention has daylight time ahead of standard time, so the two trade places.
    if (haveStandard && haveDaylight && daylight < standard) {
        const long summer = standard;
        standard = daylight;
        daylight = summer;
        nowDaylight = !nowDaylight;
    }

    out.biasMinutes = int32_t(-standard / 60);
    out.standardBiasMinutes = 0;
    out.daylightBiasMinutes = haveDaylight ? int32_t(-(daylight - standard) / 60) : 0;
    out.state = !haveDaylight || !haveStandard ? TimeZoneState::Unknown
                : nowDaylight ? TimeZoneState::Daylight
                              : TimeZoneState::Standard;
    return true;
}

} // namespace Platform
