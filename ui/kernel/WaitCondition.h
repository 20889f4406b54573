// WaitCondition: a condition variable over a Mutex. Each waiting thread queues a node with an
// event of its own (FIFO); Notify wakes the oldest waiter, NotifyAll every waiter. A thread that
// times out after its node was already woken returns false: the notification is spent.
#pragma once

#include "ui/kernel/Lock.h"

#include <cstdint>

namespace Vantorium {

class Mutex;

class WaitCondition {
public:
    WaitCondition();
    ~WaitCondition();
    WaitCondition(const WaitCondition&) = delete;
    WaitCondition& operator=(const WaitCondition&) = delete;

    // The mutex must be held by the caller (false at once when it is not taken). Releases every
    // level of it while waiting and takes them all again before returning.
    bool Wait(Mutex* mutex, uint32_t delay = 0xFFFFFFFFu);
    void Notify();
    void NotifyAll();

    struct WaiterNode;

private:
    void Wake(WaiterNode* node);

    Lock QueueLock{0};
    WaiterNode* pQueueHead = nullptr;
    WaiterNode* pQueueTail = nullptr;
};

} // namespace Vantorium
