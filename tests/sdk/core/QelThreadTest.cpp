#include "sdk/core/QelSync.h"
#include "sdk/core/QelSystemClock.h"
#include "sdk/core/QelThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Shared with a thread procedure; it outlives every thread that uses it.
struct ThreadProbe {
    QelEvent started;
    QelEvent release;
    std::atomic<int> runs{0};
    std::atomic<bool> done{false};
};

void RunOnce(void* arg)
{
    auto* probe = static_cast<ThreadProbe*>(arg);
    probe->runs.fetch_add(1);
    probe->started.Set();
}

void RunUntilReleased(void* arg)
{
    auto* probe = static_cast<ThreadProbe*>(arg);
    probe->runs.fetch_add(1);
    probe->started.Set();
    probe->release.Wait();
    probe->done.store(true);
}

// GetState turns 0 only after the procedure has returned; wait for it without a wall-clock limit.
void WaitForState(QelThread& thread, int state)
{
    while (thread.GetState() != state) QelSleep(1);
}

} // namespace

TEST(QelThread, WaitClosesTheHandleSoASecondWaitFails)
{
    ThreadProbe probe;
    QelThread thread(&RunOnce, &probe, false);
    EXPECT_TRUE(thread.Wait());
    EXPECT_EQ(probe.runs.load(), 1);
    EXPECT_FALSE(thread.Wait());
    EXPECT_EQ(thread.GetState(), 2);
    EXPECT_FALSE(thread.Terminate());
    EXPECT_FALSE(thread.Resume());
    EXPECT_EQ(thread.GetPriority(), 0);
    EXPECT_FALSE(thread.SetPriority(4));
}

TEST(QelThread, StateIsRunningUntilTheProcedureReturns)
{
    ThreadProbe probe;
    QelThread thread(&RunUntilReleased, &probe, false);
    ASSERT_TRUE(probe.started.Wait());
    EXPECT_EQ(thread.GetState(), 1);
    probe.release.Set();
    WaitForState(thread, 0);
    EXPECT_TRUE(probe.done.load());
    EXPECT_TRUE(thread.Terminate()); // an ended thread: the handle is closed, true
    EXPECT_EQ(thread.GetState(), 2);
}

TEST(QelThread, SuspendedThreadRunsOnlyAfterResume)
{
    ThreadProbe probe;
    QelThread thread(&RunOnce, &probe, true);
    EXPECT_EQ(thread.GetState(), 1);
    EXPECT_TRUE(thread.Suspend()); // still held: a second hold
    EXPECT_TRUE(thread.Resume());
    QelSleep(5);
    EXPECT_FALSE(probe.started.IsSet());
    EXPECT_TRUE(thread.Resume());
    EXPECT_TRUE(thread.Wait());
    EXPECT_EQ(probe.runs.load(), 1);
}

TEST(QelThread, SuspendOfARunningThreadFails)
{
    ThreadProbe probe;
    QelThread thread(&RunUntilReleased, &probe, false);
    ASSERT_TRUE(probe.started.Wait());
    EXPECT_FALSE(thread.Suspend());
    probe.release.Set();
    EXPECT_TRUE(thread.Wait());
}

TEST(QelThread, TerminateOfAHeldThreadCancelsIt)
{
    ThreadProbe probe;
    {
        QelThread thread(&RunOnce, &probe, true);
        EXPECT_TRUE(thread.Terminate());
        EXPECT_EQ(thread.GetState(), 2);
    }
    {
        QelThread dropped(&RunOnce, &probe, true); // the destructor cancels it the same way
    }
    EXPECT_EQ(probe.runs.load(), 0);
}

TEST(QelThread, TerminateOfARunningThreadReportsFalseAndLetsItFinish)
{
    ThreadProbe probe;
    {
        QelThread thread(&RunUntilReleased, &probe, false);
        ASSERT_TRUE(probe.started.Wait());
        EXPECT_FALSE(thread.Terminate());
        EXPECT_EQ(thread.GetState(), 2);
    } // the object and its record are gone; the thread does not use them
    probe.release.Set();
    while (!probe.done.load()) QelSleep(1);
}

TEST(QelThread, PriorityScale)
{
    ThreadProbe probe;
    QelThread thread(&RunUntilReleased, &probe, true);
    EXPECT_EQ(thread.GetPriority(), 4);
    EXPECT_FALSE(thread.SetPriority(0));
    EXPECT_FALSE(thread.SetPriority(8));
    EXPECT_EQ(thread.GetPriority(), 4);
    EXPECT_TRUE(thread.SetPriority(6));
    EXPECT_EQ(thread.GetPriority(), 6);
    EXPECT_TRUE(thread.Resume());
    ASSERT_TRUE(probe.started.Wait());
    EXPECT_TRUE(thread.SetPriority(2));
    EXPECT_EQ(thread.GetPriority(), 2);
    probe.release.Set();
    EXPECT_TRUE(thread.Wait());
}

TEST(QelThread, PriorityConstructorStartsUnlessAskedToStaySuspended)
{
    ThreadProbe probe;
    QelThread running(&RunOnce, &probe, 5, false);
    EXPECT_EQ(running.GetPriority(), 5);
    EXPECT_TRUE(running.Wait());
    EXPECT_EQ(probe.runs.load(), 1);

    QelThread held(&RunOnce, &probe, 3, true);
    EXPECT_EQ(held.GetPriority(), 3);
    QelSleep(5);
    EXPECT_EQ(probe.runs.load(), 1);
    EXPECT_TRUE(held.Resume());
    EXPECT_TRUE(held.Wait());
    EXPECT_EQ(probe.runs.load(), 2);

    // A priority off the scale is refused; the thread still starts at normal priority.
    QelThread offScale(&RunOnce, &probe, 9, false);
    EXPECT_EQ(offScale.GetPriority(), 4);
    EXPECT_TRUE(offScale.Wait());
    EXPECT_EQ(probe.runs.load(), 3);
}

TEST(QelThread, NullProcedureLeavesNoThread)
{
    QelThread thread(nullptr, nullptr, false);
    EXPECT_EQ(thread.GetState(), 2);
    EXPECT_FALSE(thread.Wait());
    EXPECT_FALSE(thread.Suspend());
}

TEST(QelSystemClock, CounterAdvancesAtItsFrequency)
{
    EXPECT_EQ(QelGetPerformanceFrequency(), 1000000000);
    const int64_t a = QelGetPerformanceCounter();
    QelSleep(2);
    EXPECT_GE(QelGetPerformanceCounter() - a, 2 * QelGetPerformanceFrequency() / 1000);
}
