#include "KernelTestSupport.h"

#include "ui/kernel/Event.h"
#include "ui/kernel/HashSet.h"
#include "ui/kernel/Thread.h"

#include <atomic>
#include <set>

using Vantorium::Thread;

using KernelThread = KernelTest;

namespace {

struct Gate {
    Vantorium::Event Go{false, false};
    std::atomic<int> Runs{0};
};

int32_t WaitForGate(Thread*, void* data)
{
    auto* gate = static_cast<Gate*>(data);
    ++gate->Runs;
    gate->Go.Wait();
    return 42;
}

int sDestroyedThreads = 0;

class ExitingThread : public Thread {
public:
    ~ExitingThread() override { ++sDestroyedThreads; }
    int32_t Run() override
    {
        Exit(7);
        return 0; // not reached
    }
};

void CountFinish(void* data) { ++*static_cast<std::atomic<int>*>(data); }

} // namespace

TEST(HighestSetBit, ByteWiseLookups)
{
    EXPECT_EQ(Vantorium::HighestSetBit(0), 0u);
    EXPECT_EQ(Vantorium::HighestSetBit(1), 0u);
    EXPECT_EQ(Vantorium::HighestSetBit(0x100), 8u);
    EXPECT_EQ(Vantorium::HighestSetBit(0x1FF), 8u);
    EXPECT_EQ(Vantorium::HighestSetBit(~0ull), 63u);
}

TEST_F(KernelThread, ThreadSetKeepsChainsInsideItsTable)
{
    Vantorium::ThreadSet set;
    EXPECT_TRUE(set.SetCapacity(9));
    EXPECT_EQ(set.GetCapacity(), 16u);
    EXPECT_TRUE(set.SetCapacity(3));
    EXPECT_EQ(set.GetCapacity(), 8u);
    set.SetCapacity(0);
    Vantorium::ThreadSet::Remove(set, reinterpret_cast<void*>(0x1000)); // no table: ignored
    // Addresses that share home entries, added and removed in mixed order.
    std::multiset<uintptr_t> expect;
    for (uintptr_t i = 1; i <= 40; ++i) {
        const uintptr_t p = (i % 7) * 0x40 + (i / 7) * 0x1000;
        Vantorium::ThreadSet::Add(set, nullptr, reinterpret_cast<void*>(p));
        expect.insert(p);
    }
    Vantorium::ThreadSet::Add(set, nullptr, reinterpret_cast<void*>(0x40)); // stored a second time
    expect.insert(0x40);
    EXPECT_EQ(set.GetSize(), expect.size());
    EXPECT_EQ(set.GetCapacity(), 64u); // doubled while entries x 5 > capacity x 4
    for (uintptr_t i = 1; i <= 40; i += 3) {
        const uintptr_t p = (i % 7) * 0x40 + (i / 7) * 0x1000;
        Vantorium::ThreadSet::Remove(set, reinterpret_cast<void*>(p));
        expect.erase(expect.find(p));
    }
    std::multiset<uintptr_t> seen;
    set.ForEach([&](uintptr_t p) { seen.insert(p); });
    EXPECT_EQ(seen, expect);
    for (uintptr_t p : expect) EXPECT_NE(set.Find(p), nullptr);
}

TEST_F(KernelThread, StartsRunsAndSignalsWhenFinished)
{
    Gate gate;
    auto* thread = new Thread(&WaitForGate, &gate);
    EXPECT_FALSE(thread->Start(Thread::NotRunning));
    EXPECT_EQ(gate.Runs.load(), 0);
    thread->SetPriority(Thread::BelowNormalPriority);
    ASSERT_TRUE(thread->Start());
    while (gate.Runs.load() == 0) std::this_thread::yield();
    EXPECT_FALSE(thread->IsSignaled());
    EXPECT_NE(thread->GetThreadId(), Vantorium::GetCurrentThreadId());
    gate.Go.SetEvent();
    EXPECT_TRUE(thread->Wait());
    EXPECT_EQ(thread->GetExitCode(), 42);
    EXPECT_TRUE(thread->TryAcquire());
    // A finished thread can run again.
    ASSERT_TRUE(thread->Start());
    EXPECT_TRUE(thread->Wait());
    EXPECT_EQ(gate.Runs.load(), 2);
    thread->Release();
}

TEST_F(KernelThread, ThreadWithoutFunctionExitsWithZero)
{
    auto* thread = new Thread();
    ASSERT_TRUE(thread->Start());
    EXPECT_TRUE(thread->Wait());
    EXPECT_EQ(thread->GetExitCode(), 0);
    thread->Release();
}

TEST_F(KernelThread, ReleasedWhileRunningItGoesWhenItFinishes)
{
    Gate gate;
    auto* thread = new Thread(&WaitForGate, &gate);
    std::atomic<int> finished{0};
    thread->AddWaitHandler(&CountFinish, &finished);
    ASSERT_TRUE(thread->Start());
    thread->Release(); // only the running thread holds it now
    gate.Go.SetEvent();
    Thread::FinishAllThreads();
    EXPECT_EQ(finished.load(), 1);
}

TEST_F(KernelThread, ExitEndsTheThreadAsItsEndWould)
{
    sDestroyedThreads = 0;
    auto* thread = new ExitingThread();
    ASSERT_TRUE(thread->Start());
    EXPECT_TRUE(thread->Wait());
    EXPECT_EQ(thread->GetExitCode(), 7);
    thread->Release();
    EXPECT_EQ(sDestroyedThreads, 1);
}

TEST_F(KernelThread, FinishAllThreadsWaitsForEveryThread)
{
    Thread::FinishAllThreads(); // no list yet: returns at once
    Gate gate;
    auto* a = new Thread(&WaitForGate, &gate);
    auto* b = new Thread(&WaitForGate, &gate, 0x10000, 0);
    ASSERT_TRUE(a->Start());
    ASSERT_TRUE(b->Start());
    while (gate.Runs.load() < 2) std::this_thread::yield();
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.Go.SetEvent();
    });
    Thread::FinishAllThreads();
    EXPECT_TRUE(a->IsFinished());
    EXPECT_TRUE(b->IsFinished());
    opener.join();
    a->Release();
    b->Release();
}

TEST_F(KernelThread, StartInAnotherStateRunsAndIsWaitedForBeforeARestart)
{
    Gate gate;
    auto* thread = new Thread(&WaitForGate, &gate);
    ASSERT_TRUE(thread->Start(Thread::Suspended));
    while (gate.Runs.load() == 0) std::this_thread::yield();
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.Go.SetEvent();
    });
    // The first run has not finished: the restart waits for it rather than run twice at once.
    ASSERT_TRUE(thread->Start());
    EXPECT_TRUE(thread->Wait());
    EXPECT_EQ(gate.Runs.load(), 2);
    opener.join();
    thread->Release();
}
