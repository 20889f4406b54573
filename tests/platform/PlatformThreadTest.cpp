#include "platform/PlatformClock.h"
#include "platform/PlatformThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct GateProbe {
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};
    std::atomic<bool> done{false};
};

void CountRun(void* arg)
{
    static_cast<GateProbe*>(arg)->runs.fetch_add(1);
}

// Runs until the test lets it go, so the test can act on a thread that is surely running.
void RunUntilReleased(void* arg)
{
    auto* probe = static_cast<GateProbe*>(arg);
    probe->runs.fetch_add(1);
    while (!probe->release.load()) Platform::SleepMilliseconds(1);
    probe->done.store(true);
}

void WaitForRuns(const GateProbe& probe, int runs)
{
    while (probe.runs.load() < runs) Platform::SleepMilliseconds(1);
}

} // namespace

TEST(PlatformThread, GateHoldsTheProcedureUntilEveryHoldIsRemoved)
{
    GateProbe probe;
    Platform::Thread* t = Platform::ThreadCreate(&CountRun, &probe, true);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(Platform::ThreadSuspend(t)); // a second hold while still at the gate
    EXPECT_TRUE(Platform::ThreadResume(t));
    Platform::SleepMilliseconds(5);
    EXPECT_EQ(probe.runs.load(), 0);
    EXPECT_FALSE(Platform::ThreadHasEnded(t));
    EXPECT_TRUE(Platform::ThreadResume(t));
    Platform::ThreadJoin(t);
    EXPECT_EQ(probe.runs.load(), 1);
    EXPECT_TRUE(Platform::ThreadHasEnded(t));
    EXPECT_TRUE(Platform::ThreadResume(t)); // nothing left to remove is still a success
    EXPECT_TRUE(Platform::ThreadClose(t));
}

TEST(PlatformThread, RunningThreadCannotBeSuspendedAndIsDetachedOnClose)
{
    GateProbe probe;
    Platform::Thread* t = Platform::ThreadCreate(&RunUntilReleased, &probe, false);
    ASSERT_NE(t, nullptr);
    WaitForRuns(probe, 1);
    EXPECT_FALSE(Platform::ThreadSuspend(t));
    EXPECT_FALSE(Platform::ThreadClose(t));
    // The detached thread still runs to its end with its own state.
    probe.release.store(true);
    while (!probe.done.load()) Platform::SleepMilliseconds(1);
}

TEST(PlatformThread, ClosingAHeldThreadCancelsItBeforeItRuns)
{
    GateProbe probe;
    Platform::Thread* t = Platform::ThreadCreate(&CountRun, &probe, true);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(Platform::ThreadClose(t));
    EXPECT_EQ(probe.runs.load(), 0);
}

TEST(PlatformThread, PriorityLevelIsKeptAndOutOfScaleIsRefused)
{
    GateProbe probe;
    Platform::Thread* t = Platform::ThreadCreate(&RunUntilReleased, &probe, true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Platform::ThreadGetPriority(t), 4);
    EXPECT_FALSE(Platform::ThreadSetPriority(t, 0));
    EXPECT_FALSE(Platform::ThreadSetPriority(t, 8));
    // Raising above normal usually lacks the privilege; the level is still kept.
    EXPECT_TRUE(Platform::ThreadSetPriority(t, 7));
    EXPECT_EQ(Platform::ThreadGetPriority(t), 7);
    EXPECT_TRUE(Platform::ThreadResume(t));
    WaitForRuns(probe, 1);
    EXPECT_TRUE(Platform::ThreadSetPriority(t, 3));
    EXPECT_EQ(Platform::ThreadGetPriority(t), 3);
    probe.release.store(true);
    Platform::ThreadJoin(t);
    EXPECT_TRUE(Platform::ThreadClose(t));
    EXPECT_EQ(Platform::ThreadGetPriority(nullptr), 0);
    EXPECT_FALSE(Platform::ThreadSetPriority(nullptr, 4));
}

TEST(PlatformThread, NullProcedureOrHandleFails)
{
    EXPECT_EQ(Platform::ThreadCreate(nullptr, nullptr, false), nullptr);
    EXPECT_FALSE(Platform::ThreadSuspend(nullptr));
    EXPECT_FALSE(Platform::ThreadResume(nullptr));
    EXPECT_FALSE(Platform::ThreadHasEnded(nullptr));
    EXPECT_FALSE(Platform::ThreadClose(nullptr));
}

namespace {

struct ExitProbe {
    std::atomic<int> before{0};
    std::atomic<int> after{0};
    std::atomic<int> unwound{0};
    std::atomic<uint64_t> id{0};
};

struct UnwindMark {
    ExitProbe* probe;
    ~UnwindMark() { ++probe->unwound; }
};

void RunAndExit(void* argument)
{
    auto* probe = static_cast<ExitProbe*>(argument);
    probe->id = Platform::CurrentThreadId();
    UnwindMark mark{probe};
    ++probe->before;
    Platform::ExitCurrentThread();
    ++probe->after; // not reached
}

} // namespace

TEST(PlatformThread, ExitUnwindsAndCountsAsEnded)
{
    ExitProbe probe;
    Platform::Thread* t = Platform::ThreadCreate(&RunAndExit, &probe, false, 256 * 1024);
    ASSERT_NE(t, nullptr);
    Platform::ThreadJoin(t);
    EXPECT_TRUE(Platform::ThreadHasEnded(t));
    EXPECT_EQ(probe.before.load(), 1);
    EXPECT_EQ(probe.after.load(), 0);
    EXPECT_EQ(probe.unwound.load(), 1);
    EXPECT_NE(probe.id.load(), Platform::CurrentThreadId());
    EXPECT_NE(probe.id.load(), 0u);
    EXPECT_TRUE(Platform::ThreadClose(t));
}

TEST(PlatformThread, AffinityNeedsAnAvailableProcessor)
{
    EXPECT_FALSE(Platform::SetCurrentThreadAffinity(0));
    bool pinned = false;
    // Every processor allowed: whichever ones the machine lets this process use.
    std::thread([&] { pinned = Platform::SetCurrentThreadAffinity(~uint64_t(0)); }).join();
    EXPECT_TRUE(pinned);
}
