#include "ui/player/TaskManager.h"

#include "ui/kernel/Thread.h"

namespace Vantorium::Wqo {

namespace {

int32_t RunTask(Thread*, void* user)
{
    auto* task = static_cast<Task*>(user);
    task->Execute();
    task->Release();
    return 0;
}

} // namespace

TaskManager::~TaskManager() { WaitAll(); }

bool TaskManager::AddTask(Task* task)
{
    if (!task) return false;
    task->AddRef();
    auto* thread = new Thread(&RunTask, task);
    if (!thread) {
        task->Release();
        return false;
    }
    {
        Lock::Locker guard(&TaskLock);
        if (!Threads.PushBack(thread)) {
            thread->Release();
            task->Release();
            return false;
        }
    }
    if (!thread->Start()) {
        task->Release();
        return false;
    }
    return true;
}

void TaskManager::WaitAll()
{
    for (;;) {
        Thread* thread = nullptr;
        {
            Lock::Locker guard(&TaskLock);
            if (Threads.GetSize() == 0) return;
            thread = Threads[Threads.GetSize() - 1];
            Threads.Resize(Threads.GetSize() - 1);
        }
        // A task may drop the last reference to its manager on its own thread: that thread is
        // not waited for by itself.
        if ((thread->GetThreadFlags() & Thread::Flag_Started) && thread->GetThreadId() != GetCurrentThreadId())
            thread->Wait();
        thread->Release();
    }
}

} // namespace Vantorium::Wqo
