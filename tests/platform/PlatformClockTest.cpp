#include "platform/PlatformClock.h"

#include <gtest/gtest.h>

TEST(PlatformClock, NeverGoesBackwardsAndSleepsAtLeastAsAsked)
{
    const int64_t a = Platform::MonotonicNanoseconds();
    Platform::SleepMilliseconds(2);
    const int64_t b = Platform::MonotonicNanoseconds();
    EXPECT_GE(b - a, 2000000);
}
