// ActionQueue: the data of the movie root's queue of pending actions: seven FIFO levels of
// entries (each with its first entry, the entry new ones are linked after, and its last), a change
// counter that moves whenever an entry leaves a level (it starts at 1), and a pool of at most 50
// free entries for reuse. The movie root fills and runs it; ActionQueueIterator drains a level.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

struct ActionNode {
    ActionNode* pNext = nullptr;
};

class ActionQueue {
public:
    static constexpr unsigned LevelCount = 7;
    static constexpr size_t MaxFreeNodes = 50;

    struct Level {
        ActionNode* pFirst = nullptr;
        ActionNode* pInsertAfter = nullptr;
        ActionNode* pLast = nullptr;
    };

    ActionQueue() = default;
    // Frees the pooled entries; entries still in levels belong to their producer.
    ~ActionQueue();
    ActionQueue(const ActionQueue&) = delete;
    ActionQueue& operator=(const ActionQueue&) = delete;

    // An entry leaves for good: what it holds is released (the movie root's hook), then it joins
    // the pool, or is freed through the global heap when the pool is full.
    void RecycleNode(ActionNode* node);
    // A pooled entry, or null when the pool is empty.
    ActionNode* TakeFreeNode();

    Level Levels[LevelCount];
    uint32_t ChangeCount = 1;
    ActionNode* pFreeNodes = nullptr;
    size_t FreeNodeCount = 0;
    // Releases what an entry refers to before it is pooled; none by default.
    void (*ReleaseNodeContents)(ActionNode* node) = nullptr;
};

} // namespace Vantorium::Wqo
