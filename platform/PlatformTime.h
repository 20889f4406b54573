// Wall-clock time, local calendar time and the local time zone.
// The zone comes from the TZ environment variable or the system's zone file (tzset rules);
// biases follow the usual convention UTC = local + bias, in minutes.
#pragma once

#include <cstdint>

namespace Platform {

struct LocalDateTime {
    int year = 0;
    int month = 0;     // 1..12
    int day = 0;       // 1..31
    int dayOfWeek = 0; // 0 Sunday .. 6 Saturday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Milliseconds since 1970-01-01 00:00:00 UTC.
int64_t UnixMilliseconds();

// The local calendar time now, or at a point given in milliseconds since the epoch.
// False (record untouched) when the system cannot convert it.
bool GetLocalDateTime(LocalDateTime& out);
bool LocalDateTimeFromUnixMilliseconds(int64_t milliseconds, LocalDateTime& out);
// The same in UTC, whatever the local zone.
bool UtcDateTimeFromUnixMilliseconds(int64_t milliseconds, LocalDateTime& out);

enum class TimeZoneState : int {
    Unknown = 0,  // the zone has no daylight saving time
    Standard = 1, // in standard time now
    Daylight = 2, // in daylight saving time now
};

struct TimeZoneInfo {
    int32_t biasMinutes = 0;         // standard time: UTC = local + bias
    int32_t standardBiasMinutes = 0; // added to bias during standard time (always 0 here)
    int32_t daylightBiasMinutes = 0; // added to bias during daylight time (-60 for a one-hour shift)
    TimeZoneState state = TimeZoneState::Unknown;
};

// The local zone as it stands now. False (record untouched) when the clock cannot be read.
bool GetTimeZoneInfo(TimeZoneInfo& out);

} // namespace Platform
