#include "sdk/core/QelSync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

TEST(QelSpinLock, SerialisesIncrementsAcrossThreads)
{
    QelSpinLock lock;
    int64_t counter = 0; // plain: only the lock keeps it consistent
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                lock.Acquire();
                ++counter;
                lock.Release();
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(counter, 80000);
}

TEST(QelSpinLockStack, LastInFirstOutThroughTheItemsFirstBytes)
{
    QelSpinLockStack stack;
    EXPECT_EQ(stack.Pop(), nullptr);
    // Items need not be pointer-aligned: only their first 8 bytes are used.
    alignas(8) unsigned char storage[3 * 8 + 1];
    void* items[3] = {storage + 1, storage + 9, storage + 17};
    for (void* item : items) stack.Push(item);
    EXPECT_EQ(stack.Pop(), items[2]);
    EXPECT_EQ(stack.Pop(), items[1]);
    stack.Push(items[2]);
    EXPECT_EQ(stack.Pop(), items[2]);
    EXPECT_EQ(stack.Pop(), items[0]);
    EXPECT_EQ(stack.Pop(), nullptr);
}

TEST(QelSpinLockStack, ConcurrentPushAndPopLoseNothing)
{
    constexpr int kThreads = 4, kItems = 2000;
    std::vector<uint64_t> items(kThreads * kItems);
    QelSpinLockStack stack;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kItems; ++i) {
                stack.Push(&items[size_t(t * kItems + i)]);
                if (i % 2) stack.Push(stack.Pop());
            }
        });
    for (auto& th : threads) th.join();
    std::vector<bool> seen(items.size(), false);
    int popped = 0;
    while (void* p = stack.Pop()) {
        const size_t index = size_t(static_cast<uint64_t*>(p) - items.data());
        ASSERT_LT(index, items.size());
        EXPECT_FALSE(seen[index]);
        seen[index] = true;
        ++popped;
    }
    EXPECT_EQ(popped, kThreads * kItems);
}

TEST(QelCriticalSection, IsReentrantAndExcludesOtherThreads)
{
    QelCriticalSection section(true); // entered by this thread at construction
    section.Enter();
    section.Leave();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        EXPECT_TRUE(section.SpinEnter());
        entered.store(true);
        section.Leave();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(entered.load()); // still held once
    section.Leave();
    other.join();
    EXPECT_TRUE(entered.load());
}

TEST(QelSemaphore, CountsAndCeiling)
{
    QelSemaphore s;
    EXPECT_TRUE(s.Wait(0));
    EXPECT_FALSE(s.Wait(-1));
    EXPECT_FALSE(s.Signal(0));
    EXPECT_TRUE(s.Signal(3));
    EXPECT_TRUE(s.Wait(3));
    EXPECT_TRUE(s.Signal(0x7fffffff));
    EXPECT_FALSE(s.Signal(1)); // would pass the ceiling of 0x7fffffff
    EXPECT_TRUE(s.Wait(1));
    EXPECT_TRUE(s.Signal(1));
}

TEST(QelSemaphore, WaitForSeveralSignalsFromAnotherThread)
{
    QelSemaphore s;
    std::thread waiter([&] { EXPECT_TRUE(s.Wait(3)); });
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.Signal(1));
    waiter.join();
    EXPECT_TRUE(s.Signal(1)); // the waiter took exactly three
    EXPECT_TRUE(s.Wait(1));
}

TEST(QelEvent, ManualResetStaysSetUntilReset)
{
    QelEvent e;
    EXPECT_FALSE(e.IsSet());
    std::thread waiter([&] { EXPECT_TRUE(e.Wait()); });
    EXPECT_TRUE(e.Set());
    waiter.join();
    EXPECT_TRUE(e.IsSet());
    EXPECT_TRUE(e.Wait());
    EXPECT_TRUE(e.Reset());
    EXPECT_FALSE(e.IsSet());
}
