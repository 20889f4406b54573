// Monotonic time for frame timing and timeouts.
#pragma once

#include <cstdint>

namespace Platform {

// Nanoseconds since an unspecified start; never goes backwards.
int64_t MonotonicNanoseconds();

// Seconds as a double, from the same clock.
double MonotonicSeconds();

// Sleeps the calling thread for at least this many milliseconds (0 yields).
void SleepMilliseconds(uint32_t milliseconds);

} // namespace Platform
