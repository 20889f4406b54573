#include "ui/script/ActionQueueIterator.h"

#include "ui/script/ActionQueue.h"

namespace Vantorium::Wqo {

ActionQueueIterator::ActionQueueIterator(ActionQueue& queue, unsigned level) : Queue(queue), LevelIndex(level) {}

ActionNode* ActionQueueIterator::Next()
{
    ActionQueue::Level& level = Queue.Levels[LevelIndex];
    // Entries leave from the front only, so the level's first entry is always the next one, also
    // when the running action queued more, put one ahead of those waiting or ran others.
    ActionNode* taken = level.pFirst;
    if (taken) {
        ActionNode* next = taken->pNext;
        if (level.pInsertAfter == taken) level.pInsertAfter = next;
        level.pFirst = next;
    }
    if (!level.pFirst) {
        level.pInsertAfter = nullptr;
        level.pLast = nullptr;
    }
    if (pHandedOut) {
        pHandedOut->pNext = nullptr;
        Queue.RecycleNode(pHandedOut);
        ++Queue.ChangeCount;
    }
    pHandedOut = taken;
    return taken;
}

} // namespace Vantorium::Wqo
