// ActionQueueIterator: drains one level of the action queue from the front, one entry per Next.
// Each call recycles the entry handed out before (the queue's counter moves) and takes the
// level's first entry, so whatever the running action queued, ran or put ahead of the waiting
// entries is seen. The caller recycles the entry handed out last when it stops before the
// level's end.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class ActionQueue;
struct ActionNode;

class ActionQueueIterator {
public:
    ActionQueueIterator(ActionQueue& queue, unsigned level);

    // The next entry of the level, or null at its end.
    ActionNode* Next();
    ActionNode* GetHandedOut() const { return pHandedOut; }

private:
    ActionQueue& Queue;
    uint32_t LevelIndex;
    ActionNode* pHandedOut = nullptr;
};

} // namespace Vantorium::Wqo
