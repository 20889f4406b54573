#include "sdk/core/QelSystemClock.h"

#include "platform/PlatformClock.h"

void QelSleep(uint32_t milliseconds) { Platform::SleepMilliseconds(milliseconds); }

int64_t QelGetPerformanceCounter() { return Platform::MonotonicNanoseconds(); }

// The counter reads nanoseconds, a rate fixed by the clock itself, so there is nothing to query.
int64_t QelGetPerformanceFrequency() { return 1000000000; }
