#include "ui/kernel/WaitCondition.h"

#include "platform/PlatformSync.h"
#include "ui/kernel/Mutex.h"

namespace Vantorium {

// A waiter's node lives on its own stack for the length of its wait; the waker signals it under
// QueueLock, and the waiter takes QueueLock before the node goes, so no waker still touches it.
struct WaitCondition::WaiterNode {
    Platform::EventStorage Signal;
    WaiterNode* pNext = nullptr;
    WaiterNode* pPrev = nullptr;
    bool Queued = false;
};

WaitCondition::WaitCondition() = default;

WaitCondition::~WaitCondition() = default;

void WaitCondition::Wake(WaiterNode* node)
{
    pQueueHead = node->pNext;
    if (pQueueHead) pQueueHead->pPrev = nullptr;
    else pQueueTail = nullptr;
    node->pNext = node->pPrev = nullptr;
    node->Queued = false;
    Platform::EventSet(&node->Signal);
}

bool WaitCondition::Wait(Mutex* mutex, uint32_t delay)
{
    if (!mutex || mutex->LockCount == 0) return false;
    WaiterNode node;
    if (!Platform::EventInit(&node.Signal, false)) return false;
    {
        Lock::Locker guard(&QueueLock);
        node.pPrev = pQueueTail;
        if (pQueueTail) pQueueTail->pNext = &node;
        else pQueueHead = &node;
        pQueueTail = &node;
        node.Queued = true;
    }

    // Let the mutex go completely, remembering how deep it was taken.
    const uint32_t levels = mutex->LockCount;
    mutex->LockCount = 0;
    if (mutex->Recursive)
        for (uint32_t i = 0; i < levels; ++i) mutex->UnlockSystem();
    else mutex->UnlockSystem();
    mutex->CallWaitHandlers();

    bool signalled = delay == 0xFFFFFFFFu ? Platform::EventWait(&node.Signal)
                                          : Platform::EventWaitFor(&node.Signal, delay);
    {
        Lock::Locker guard(&QueueLock);
        if (!signalled && node.Queued) {
            if (node.pPrev) node.pPrev->pNext = node.pNext;
            else pQueueHead = node.pNext;
            if (node.pNext) node.pNext->pPrev = node.pPrev;
            else pQueueTail = node.pPrev;
            node.Queued = false;
        }
    }

    for (uint32_t i = 0; i < levels; ++i) mutex->DoLock();
    Platform::EventDestroy(&node.Signal);
    return signalled;
}

void WaitCondition::Notify()
{
    Lock::Locker guard(&QueueLock);
    if (pQueueHead) Wake(pQueueHead);
}

void WaitCondition::NotifyAll()
{
    Lock::Locker guard(&QueueLock);
    while (pQueueHead) Wake(pQueueHead);
}

} // namespace Vantorium
