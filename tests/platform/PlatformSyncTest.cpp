#include "platform/PlatformSync.h"

#include <gtest/gtest.h>

#include <thread>

TEST(PlatformSync, RecursiveMutexIsHeldUntilTheLastUnlock)
{
    Platform::MutexStorage m;
    ASSERT_TRUE(Platform::MutexInit(&m));
    Platform::MutexLock(&m);
    EXPECT_TRUE(Platform::MutexTryLock(&m)); // the owner may enter again
    Platform::MutexUnlock(&m);
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = Platform::MutexTryLock(&m); }).join();
    EXPECT_FALSE(otherGotIt);
    Platform::MutexUnlock(&m);
    std::thread([&] {
        otherGotIt = Platform::MutexTryLock(&m);
        if (otherGotIt) Platform::MutexUnlock(&m);
    }).join();
    EXPECT_TRUE(otherGotIt);
    Platform::MutexDestroy(&m);
}

TEST(PlatformSync, SemaphoreRefusesBadCountsAndTheCeiling)
{
    Platform::SemaphoreStorage s;
    EXPECT_FALSE(Platform::SemaphoreInit(&s, 3, 2));
    EXPECT_FALSE(Platform::SemaphoreInit(&s, 0, 0));
    ASSERT_TRUE(Platform::SemaphoreInit(&s, 1, 3));
    EXPECT_FALSE(Platform::SemaphoreRelease(&s, 0));
    EXPECT_FALSE(Platform::SemaphoreRelease(&s, -1));
    EXPECT_FALSE(Platform::SemaphoreRelease(&s, 3)); // 1 + 3 passes the ceiling: nothing added
    EXPECT_TRUE(Platform::SemaphoreRelease(&s, 2));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Platform::SemaphoreWait(&s));
    Platform::SemaphoreDestroy(&s);
}

TEST(PlatformSync, ManualResetEventReleasesEveryWaiterUntilReset)
{
    Platform::EventStorage e;
    ASSERT_TRUE(Platform::EventInit(&e, false));
    EXPECT_FALSE(Platform::EventTryWait(&e));
    bool results[2] = {};
    std::thread a([&] { results[0] = Platform::EventWait(&e); });
    std::thread b([&] { results[1] = Platform::EventWait(&e); });
    Platform::EventSet(&e);
    a.join();
    b.join();
    EXPECT_TRUE(results[0]);
    EXPECT_TRUE(results[1]);
    EXPECT_TRUE(Platform::EventTryWait(&e));
    Platform::EventReset(&e);
    EXPECT_FALSE(Platform::EventTryWait(&e));
    Platform::EventDestroy(&e);

    ASSERT_TRUE(Platform::EventInit(&e, true));
    EXPECT_TRUE(Platform::EventTryWait(&e));
    Platform::EventDestroy(&e);
}

TEST(PlatformSync, TimedEventWaitAndSemaphoreTryWait)
{
    Platform::EventStorage e;
    ASSERT_TRUE(Platform::EventInit(&e, false));
    EXPECT_FALSE(Platform::EventWaitFor(&e, 10)); // nobody sets it
    std::thread setter([&] { Platform::EventSet(&e); });
    EXPECT_TRUE(Platform::EventWaitFor(&e, 60000));
    setter.join();
    Platform::EventDestroy(&e);

    Platform::SemaphoreStorage s;
    ASSERT_TRUE(Platform::SemaphoreInit(&s, 1, 1));
    EXPECT_TRUE(Platform::SemaphoreTryWait(&s));
    EXPECT_FALSE(Platform::SemaphoreTryWait(&s));
    EXPECT_TRUE(Platform::SemaphoreRelease(&s, 1));
    EXPECT_TRUE(Platform::SemaphoreTryWait(&s));
    Platform::SemaphoreDestroy(&s);
}
