#include "ui/kernel/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using Vantorium::Timer;

TEST(KernelTimer, TicksStayMonotonicAcrossTheMillisecondWrap)
{
    Timer::InitializeTimerSystem();
    const uint64_t before = Timer::UpdateTicks(0xFFFFFFF0u);
    const uint64_t after = Timer::UpdateTicks(0x10u);
    EXPECT_EQ(after - before, 32u * 1000u);
    // Further readings after the wrap keep counting on top of it.
    EXPECT_EQ(Timer::UpdateTicks(0x20u) - after, 16u * 1000u);
    Timer::ShutdownTimerSystem();
}

TEST(KernelTimer, RawTicksAreMicroseconds)
{
    const uint64_t start = Timer::GetRawTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t end = Timer::GetRawTicks();
    EXPECT_GE(end - start, 20000u);
}
