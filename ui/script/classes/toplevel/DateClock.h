// DateClock: where Date reads the current time and the local zone. The system clock and zone come
// from the platform layer; tests install a fixed clock and zone for the whole process (Date code
// runs on the movie's one thread, and so do the tests that replace it).
#pragma once

#include "platform/PlatformTime.h"

#include <cstdint>

namespace Vantorium::Wqo {

class DateClock {
public:
    virtual ~DateClock() = default;
    // Milliseconds since 1970-01-01 00:00:00 UTC.
    virtual int64_t NowMilliseconds() = 0;
    // The zone as it stands now; false leaves the record as it was.
    virtual bool GetZone(Platform::TimeZoneInfo& out) = 0;

    // The clock in use: the system's unless one was installed.
    static DateClock& Current();
    // Installs a clock (null: the system's again); the caller keeps it alive while installed.
    static void Install(DateClock* clock);
};

// The current time value and the local standard-time offset (milliseconds added to UTC).
void GetSystemTimeAndOffset(double& now, int32_t& standardOffset);

// Offsets from zone biases in minutes, held to a day either way so no product overflows.
int32_t OffsetFromBiasMinutes(int64_t biasMinutes);

} // namespace Vantorium::Wqo
