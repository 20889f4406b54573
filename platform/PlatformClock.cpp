#include "platform/PlatformClock.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

namespace Platform {

int64_t MonotonicNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double MonotonicSeconds() { return double(MonotonicNanoseconds()) * 1e-9; }

void SleepMilliseconds(uint32_t milliseconds)
{
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec req{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    timespec rem{};
    while (nanosleep(&req, &rem) == -1 && errno == EINTR) req = rem;
}

} // namespace Platform
