// Sleeping and the high-resolution counter. The counter is the system's monotonic clock in
// nanoseconds, so its frequency is 1e9 ticks per second; the frequency is cached on first use.
#pragma once

#include <cstdint>

// Sleeps at least this many milliseconds; 0 yields the processor.
void QelSleep(uint32_t milliseconds);
int64_t QelGetPerformanceCounter();
int64_t QelGetPerformanceFrequency();
