// Thread: runs a function or an overridden Run on a system thread. A thread is a Waitable that is
// signalled once it has finished; the kernel keeps a set of the running threads so that its stop
// can wait for all of them. While it runs, the thread holds a reference on its own object, which
// it releases when it finishes (after which its wait handlers run).
//
// Linux offers no suspension of a running thread: a thread is created held at a start gate, gets
// its priority there and is let go at once. Priorities above normal usually need privileges and
// are then kept without effect.
#pragma once

#include "ui/kernel/HashSet.h"
#include "ui/kernel/Waitable.h"

#include <atomic>
#include <cstdint>

namespace Platform {
struct Thread;
} // namespace Platform

namespace Vantorium {

class Thread : public Waitable, public AcquireInterface {
public:
    using ThreadFn = int32_t (*)(Thread* thread, void* userHandle);

    enum ThreadState { NotRunning = 0, Running = 1, Suspended = 2 };
    enum ThreadPriority {
        CriticalPriority = 0,
        HighestPriority = 1,
        AboveNormalPriority = 2,
        NormalPriority = 3,
        BelowNormalPriority = 4,
        LowestPriority = 5,
        IdlePriority = 6,
    };
    enum : uint32_t { Flag_Started = 0x1, Flag_Finished = 0x2, Flag_StartRequest = 0x8 };

    explicit Thread(uint64_t stackSize = 0x20000, int32_t processor = -1);
    Thread(ThreadFn function, void* userHandle, uint64_t stackSize = 0x20000, int32_t processor = -1);
    ~Thread() override;

    bool IsSignaled() const override { return (ThreadFlags.load() & Flag_Finished) != 0; }
    AcquireInterface* GetAcquireInterface() override { return this; }
    bool CanAcquire() override { return IsSignaled(); }
    bool TryAcquire() override { return IsSignaled(); }
    bool TryAcquireCommit() override { return true; }
    bool TryAcquireCancel() override { return true; }

    // Calls ThreadFunction with the thread and UserHandle; 0 without one.
    virtual int32_t Run();
    virtual void OnExit();
    // State 0 starts nothing (false). A thread that is still running is first waited for.
    virtual bool Start(ThreadState state = Running);
    // Called on the thread itself: OnExit, finishes as at the end of the thread, then ends it.
    [[noreturn]] virtual void Exit(int32_t exitCode);

    void SetThreadFunction(ThreadFn function, void* userHandle);
    void SetPriority(int32_t priority) { Priority = priority; }
    int32_t GetPriority() const { return Priority; }
    int32_t GetExitCode() const { return ExitCode; }
    uint64_t GetThreadId() const { return IdValue.load(); }
    uint32_t GetThreadFlags() const { return ThreadFlags.load(); }
    bool IsFinished() const { return IsSignaled(); }

    // Waits until every kernel thread has finished, then drops the thread list.
    static void FinishAllThreads();
    static bool Sleep(uint32_t seconds);

private:
    static void ThreadProcedure(void* argument);
    void Finish();

    ThreadFn ThreadFunction = nullptr;
    void* UserHandle = nullptr;
    std::atomic<uint32_t> ThreadFlags{0};
    std::atomic<int32_t> SuspendCount{0};
    uint64_t StackSize;
    int32_t Processor;
    int32_t Priority = NormalPriority;
    Platform::Thread* ThreadHandle = nullptr;
    std::atomic<uint64_t> IdValue{0};
    int32_t ExitCode = 0;
};

// The calling thread's system-wide id.
uint64_t GetCurrentThreadId();

// The set of running threads' addresses: hash p xor (p >> 6); an address may be stored twice.
struct ThreadAddressHash {
    uint64_t operator()(uintptr_t p) const { return p ^ (p >> 6); }
};

class ThreadSet : public HashSet<uintptr_t, ThreadAddressHash> {
public:
    ThreadSet() : HashSet(nullptr, 2) {}
    static bool Add(ThreadSet& set, const void* owner, const void* address);
    static void Remove(ThreadSet& set, const void* address);
};

} // namespace Vantorium
