#include "ui/kernel/Thread.h"

#include "platform/PlatformClock.h"
#include "platform/PlatformThread.h"
#include "ui/kernel/Lock.h"
#include "ui/kernel/Mutex.h"
#include "ui/kernel/WaitCondition.h"

#include <new>

namespace Vantorium {

bool ThreadSet::Add(ThreadSet& set, const void* owner, const void* address)
{
    return set.HashSet::Add(reinterpret_cast<uintptr_t>(address));
}

void ThreadSet::Remove(ThreadSet& set, const void* address)
{
    set.HashSet::Remove(reinterpret_cast<uintptr_t>(address));
}

namespace {

// The process-wide list of running threads, made on the first start.
struct ThreadList {
    ThreadSet Threads;
    Mutex ThreadMutex{true, false};
    WaitCondition ThreadsEmpty;
    uint64_t RootThreadId = GetCurrentThreadId();
};

ThreadList* sThreadList = nullptr;
Lock sThreadListMaking{0};

ThreadList* GetThreadList()
{
    Lock::Locker guard(&sThreadListMaking);
    if (!sThreadList && GlobalHeap) {
        const AllocLabel label(2);
        void* block = GlobalHeap->Alloc(sizeof(ThreadList), &label);
        if (block) sThreadList = new (block) ThreadList();
    }
    return sThreadList;
}

bool AddToThreadList(Thread* thread)
{
    ThreadList* list = GetThreadList();
    if (!list) return false;
    Mutex::Locker guard(&list->ThreadMutex);
    return ThreadSet::Add(list->Threads, list, thread);
}

void RemoveFromThreadList(const void* thread)
{
    ThreadList* list = sThreadList;
    if (!list) return;
    Mutex::Locker guard(&list->ThreadMutex);
    ThreadSet::Remove(list->Threads, thread);
    if (list->Threads.IsEmpty()) list->ThreadsEmpty.Notify();
}

// The platform's scale: 1 idle .. 4 normal .. 7 time critical.
int PlatformPriority(int32_t priority)
{
    static constexpr int kLevels[7] = {7, 6, 5, 4, 3, 2, 1};
    return priority >= 0 && priority < 7 ? kLevels[priority] : 4;
}

} // namespace

uint64_t GetCurrentThreadId() { return Platform::CurrentThreadId(); }

Thread::Thread(uint64_t stackSize, int32_t processor) : Waitable(true), StackSize(stackSize), Processor(processor) {}

Thread::Thread(ThreadFn function, void* userHandle, uint64_t stackSize, int32_t processor)
    : Waitable(true), ThreadFunction(function), UserHandle(userHandle), StackSize(stackSize), Processor(processor)
{
}

Thread::~Thread()
{
    if (ThreadHandle) Platform::ThreadClose(ThreadHandle);
}

void Thread::SetThreadFunction(ThreadFn function, void* userHandle)
{
    ThreadFunction = function;
    UserHandle = userHandle;
}

int32_t Thread::Run() { return ThreadFunction ? ThreadFunction(this, UserHandle) : 0; }

void Thread::OnExit() {}

bool Thread::Start(ThreadState state)
{
    if (state == NotRunning) return false;
    // A thread that has not finished (also one started in another state, which clears its
    // request bit when it runs) is waited for before it runs again.
    const uint32_t flags = ThreadFlags.load();
    const bool unfinished = ThreadHandle && !(flags & Flag_Finished);
    if (SuspendCount.load() > 0 || (flags & Flag_Started) || unfinished) {
        if (!Waitable::Wait(WaitInfinite)) return false;
    }
    if (ThreadHandle) {
        Platform::ThreadClose(ThreadHandle);
        ThreadHandle = nullptr;
    }
    AddRef();
    if (!AddToThreadList(this)) {
        Release();
        return false;
    }
    ExitCode = 0;
    SuspendCount.store(0);
    ThreadFlags.store(state == Running ? Flag_Started : Flag_StartRequest);
    Platform::Thread* handle =
        Platform::ThreadCreate(&ThreadProcedure, this, true, size_t(StackSize & 0xFFFFFFFFu));
    if (!handle) {
        ThreadFlags.store(0);
        RemoveFromThreadList(this);
        Release();
        return false;
    }
    ThreadHandle = handle;
    Platform::ThreadSetPriority(handle, PlatformPriority(Priority));
    Platform::ThreadResume(handle);
    return true;
}

void Thread::ThreadProcedure(void* argument)
{
    auto* t = static_cast<Thread*>(argument);
    if (t->Processor != -1) Platform::SetCurrentThreadAffinity(uint64_t(uint32_t(t->Processor)));
    t->IdValue.store(GetCurrentThreadId());
    // A start in another state than running asks for no suspension here: a running thread cannot
    // be suspended on this system.
    if (t->ThreadFlags.load() & Flag_StartRequest) t->ThreadFlags.fetch_and(~uint32_t(Flag_StartRequest));
    t->ExitCode = t->Run();
    t->Finish();
}

void Thread::Finish()
{
    HandlerArray* handlers = HoldHandlers();
    const void* address = this;
    uint32_t flags = ThreadFlags.load();
    while (!ThreadFlags.compare_exchange_weak(flags, (flags & ~uint32_t(Flag_Started)) | Flag_Finished)) {
    }
    // The running thread's reference: this may destroy the object.
    Release();
    CallHandlers(handlers);
    DropHandlers(handlers);
    RemoveFromThreadList(address);
}

void Thread::Exit(int32_t exitCode)
{
    OnExit();
    ExitCode = exitCode;
    Finish();
    Platform::ExitCurrentThread();
}

void Thread::FinishAllThreads()
{
    ThreadList* list;
    {
        Lock::Locker guard(&sThreadListMaking);
        list = sThreadList;
    }
    if (!list) return;
    list->ThreadMutex.DoLock();
    while (!list->Threads.IsEmpty()) list->ThreadsEmpty.Wait(&list->ThreadMutex, WaitInfinite);
    list->ThreadMutex.Unlock();
    {
        Lock::Locker guard(&sThreadListMaking);
        sThreadList = nullptr;
    }
    list->~ThreadList();
    GlobalHeap->Free(list);
}

bool Thread::Sleep(uint32_t seconds)
{
    Platform::SleepMilliseconds(seconds * 1000);
    return true;
}

} // namespace Vantorium

