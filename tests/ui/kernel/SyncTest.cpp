#include "KernelTestSupport.h"

#include "ui/kernel/Event.h"
#include "ui/kernel/Lock.h"
#include "ui/kernel/Mutex.h"
#include "ui/kernel/Semaphore.h"
#include "ui/kernel/WaitCondition.h"

#include <atomic>
#include <thread>
#include <vector>

using Vantorium::Event;
using Vantorium::Mutex;
using Vantorium::Semaphore;
using Vantorium::WaitCondition;
using Vantorium::WaitInfinite;

using KernelSync = KernelTest;

namespace {

// Spins (yielding) until the condition holds; the conditions tested here always come true.
template <typename F> void WaitUntil(F&& condition)
{
    while (!condition()) std::this_thread::yield();
}

void CountCall(void* data) { ++*static_cast<int*>(data); }

} // namespace

TEST(KernelLock, IsReEnteredAndFreeOnlyAfterEveryLeave)
{
    Vantorium::Lock lock;
    lock.Enter();
    lock.Enter();
    lock.Leave();
    std::atomic<bool> got{false};
    std::thread other([&] {
        lock.Enter();
        got = true;
        lock.Leave();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(got.load());
    lock.Leave();
    other.join();
    EXPECT_TRUE(got.load());
}

TEST(KernelLock, KeepsThreadsThatEnterAgainOutOfEachOthersSections)
{
    // Each section reads, yields and writes back a plain counter: two threads inside at once lose
    // increments. The inner entry is the re-entry a heap makes when its root lock is taken under it.
    constexpr int Threads = 4;
    constexpr int Rounds = 2000;
    Vantorium::Lock lock;
    int64_t counter = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < Rounds; ++i) {
                Vantorium::Lock::Locker outer(&lock);
                Vantorium::Lock::Locker inner(&lock);
                const int64_t seen = counter;
                if (i % 64 == 0) std::this_thread::yield();
                counter = seen + 1;
            }
        });
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(counter, int64_t(Threads) * Rounds);
    // Free again for this thread, and for another.
    lock.Enter();
    lock.Leave();
    std::thread last([&] { Vantorium::Lock::Locker guard(&lock); ++counter; });
    last.join();
    EXPECT_EQ(counter, int64_t(Threads) * Rounds + 1);
}

TEST_F(KernelSync, WaitConditionNeedsAHeldMutexAndRestoresItsLevels)
{
    Mutex mutex;
    WaitCondition condition;
    EXPECT_FALSE(condition.Wait(&mutex, WaitInfinite)); // not held: no wait at all
    mutex.DoLock();
    mutex.DoLock();
    mutex.DoLock();
    std::atomic<bool> inside{false};
    std::thread notifier([&] {
        mutex.DoLock(); // possible only while the waiter has let every level go
        inside = true;
        condition.Notify();
        mutex.Unlock();
    });
    EXPECT_TRUE(condition.Wait(&mutex, WaitInfinite));
    EXPECT_TRUE(inside.load());
    EXPECT_EQ(mutex.GetLockCount(), 3u);
    notifier.join();
    EXPECT_FALSE(condition.Wait(&mutex, 10)); // nobody notifies: times out
    EXPECT_EQ(mutex.GetLockCount(), 3u);
    for (int i = 0; i < 3; ++i) mutex.Unlock();
    EXPECT_TRUE(mutex.IsSignaled());
    mutex.Unlock(); // one release too many changes nothing
    EXPECT_EQ(mutex.GetLockCount(), 0u);
}

TEST_F(KernelSync, MutexAcquireInterfaceProbesWithoutBlocking)
{
    Mutex mutex(true, true);
    EXPECT_EQ(mutex.GetAcquireInterface(), static_cast<Vantorium::AcquireInterface*>(&mutex));
    mutex.DoLock();
    // The holder of a recursive mutex gets the already-locked interface.
    EXPECT_TRUE(mutex.CanAcquire());
    EXPECT_NE(mutex.GetAcquireInterface(), static_cast<Vantorium::AcquireInterface*>(&mutex));
    EXPECT_EQ(mutex.GetLockCount(), 1u);
    bool otherCan = true;
    std::thread([&] { otherCan = mutex.CanAcquire() || mutex.TryAcquire(); }).join();
    EXPECT_FALSE(otherCan);
    int handlerCalls = 0;
    EXPECT_TRUE(mutex.AddWaitHandler(&CountCall, &handlerCalls));
    EXPECT_TRUE(mutex.TryAcquire());
    mutex.Unlock();
    EXPECT_EQ(handlerCalls, 0); // not the last level
    EXPECT_TRUE(mutex.TryAcquireCancel());
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_TRUE(mutex.RemoveWaitHandler(&CountCall, &handlerCalls));
    EXPECT_FALSE(mutex.RemoveWaitHandler(&CountCall, &handlerCalls));

    Mutex plain(false);
    plain.DoLock();
    EXPECT_FALSE(plain.TryAcquire());
    plain.Unlock();
    EXPECT_TRUE(plain.TryAcquire());
    plain.Unlock();
}

TEST_F(KernelSync, PulseWakesEveryWaiterAndOneConsumesIt)
{
    Event event;
    std::atomic<int> returned{0};
    std::atomic<int> waiting{0};
    auto waiter = [&] {
        ++waiting;
        if (event.Wait(WaitInfinite)) ++returned;
    };
    std::thread a(waiter), b(waiter);
    WaitUntil([&] { return waiting.load() == 2; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.PulseEvent();
    WaitUntil([&] { return returned.load() >= 1; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(returned.load(), 1); // the other waits again
    EXPECT_FALSE(event.IsSignaled());
    event.SetEvent();
    a.join();
    b.join();
    EXPECT_EQ(returned.load(), 2);
    EXPECT_TRUE(event.Wait(0)); // set: stays signalled
    EXPECT_TRUE(event.IsSignaled());
    event.ResetEvent();
    EXPECT_FALSE(event.Wait(0));
    EXPECT_FALSE(event.Wait(15)); // nobody signals: false after the delay
    event.PulseEvent();
    EXPECT_TRUE(event.TryAcquire());
    EXPECT_TRUE(event.TryAcquireCommit()); // the commit consumes the pulse
    EXPECT_FALSE(event.IsSignaled());
}

TEST_F(KernelSync, SemaphoreUnitsAreTakenAndGivenBack)
{
    Semaphore one(1, true);
    EXPECT_TRUE(one.IsSignaled());
    EXPECT_TRUE(one.TryAcquire());
    EXPECT_FALSE(one.TryAcquire());
    EXPECT_FALSE(one.IsSignaled());
    int calls = 0;
    one.AddWaitHandler(&CountCall, &calls);
    EXPECT_TRUE(one.TryAcquireCancel());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(one.TryAcquire());
    Semaphore none(0);
    EXPECT_FALSE(none.TryAcquire());
    Semaphore backToZero(2);
    backToZero.TryAcquireCancel();
    EXPECT_EQ(backToZero.GetValue(), 0);
}

TEST_F(KernelSync, GenericWaitFollowsTheObjectThroughItsHandlers)
{
    Semaphore semaphore(1, true);
    semaphore.TryAcquire();
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        semaphore.TryAcquireCancel();
    });
    EXPECT_TRUE(semaphore.Waitable::Wait(WaitInfinite));
    releaser.join();
    semaphore.TryAcquire();
    EXPECT_FALSE(semaphore.Waitable::Wait(15));
    // Without handler support the generic wait cannot follow the object.
    Semaphore bare(1, false);
    EXPECT_TRUE(bare.Waitable::Wait(WaitInfinite));
    bare.TryAcquire();
    EXPECT_FALSE(bare.Waitable::Wait(WaitInfinite));
}

TEST_F(KernelSync, HandlersAreRemovedOneEntryAtATime)
{
    Event event(false, true);
    int calls = 0;
    event.AddWaitHandler(&CountCall, &calls);
    event.AddWaitHandler(&CountCall, &calls);
    for (int i = 0; i < 40; ++i) event.AddWaitHandler(&CountCall, &calls); // grows the list
    event.SetEvent();
    EXPECT_EQ(calls, 42);
    for (int i = 0; i < 41; ++i) EXPECT_TRUE(event.RemoveWaitHandler(&CountCall, &calls));
    calls = 0;
    event.SetEvent();
    EXPECT_EQ(calls, 1);
    Event bare;
    EXPECT_FALSE(bare.AddWaitHandler(&CountCall, &calls));
}
