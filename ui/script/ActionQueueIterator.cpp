#include "ui/script/ActionQueueIterator.h"

#include "ui/script/ActionQueue.h"

namespace Vantorium::Wqo {

ActionQueueIterator::ActionQueueIterator(ActionQueue& queue, unsigned level)
    : SeenCount(queue.ChangeCount), Queue(queue), LevelIndex(level), pCurrent(queue.Levels[level].pFirst)
{
}

ActionNode* ActionQueueIterator::Next()
{
    ActionQueue::Level& level = Queue.Levels[LevelIndex];
    // Entries leave from the front only, so the level's first entry is the next one whenever the
    // counter moved or the cursor ran off the end (the running action may have queued more).
    if (Queue.ChangeCount != SeenCount || !pCurrent) {
        SeenCount = Queue.ChangeCount;
        pCurrent = level.pFirst;
    }
    ActionNode* taken = pCurrent;
    if (taken) {
        ActionNode* next = taken->pNext;
        if (level.pInsertAfter == taken) level.pInsertAfter = next;
        level.pFirst = next;
        pCurrent = next;
    }
    if (!level.pFirst) {
        level.pInsertAfter = nullptr;
        level.pLast = nullptr;
    }
    if (pHandedOut) {
        pHandedOut->pNext = nullptr;
        Queue.RecycleNode(pHandedOut);
        SeenCount = ++Queue.ChangeCount;
    }
    pHandedOut = taken;
    return taken;
}

} // namespace Vantorium::Wqo
