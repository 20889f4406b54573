// TaskManager: the loader's task manager state (type 21). Each task added runs on a kernel
// thread of its own; the manager waits for every task when it is destroyed or asked to.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/Lock.h"
#include "ui/player/StateBag.h"

namespace Vantorium {
class Thread;
}

namespace Vantorium::Wqo {

class Task : public RefCountBase<Task, 2> {
public:
    virtual void Execute() = 0;
};

class TaskManager : public State {
public:
    TaskManager() : State(StateBag::State_TaskManager) {}
    ~TaskManager() override;

    // Starts the task (the manager holds a reference until it ran); false when no thread starts.
    bool AddTask(Task* task);
    // Waits for every task added so far.
    void WaitAll();

private:
    Lock TaskLock;
    ArrayData<Thread*> Threads;
};

} // namespace Vantorium::Wqo
