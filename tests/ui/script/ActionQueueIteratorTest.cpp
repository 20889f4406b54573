#include "ScriptTestSupport.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/script/ActionQueue.h"
#include "ui/script/ActionQueueIterator.h"

#include <new>
#include <vector>

using Vantorium::Wqo::ActionNode;
using Vantorium::Wqo::ActionQueue;
using Vantorium::Wqo::ActionQueueIterator;

namespace {

struct TaggedNode : ActionNode {
    int Tag;
};

// Appends an entry at the level's end, as the movie root inserts (the counter does not move).
TaggedNode* Append(ActionQueue& queue, unsigned level, int tag)
{
    auto* node = new (Vantorium::GlobalHeap->Alloc(sizeof(TaggedNode), nullptr)) TaggedNode();
    node->Tag = tag;
    ActionQueue::Level& l = queue.Levels[level];
    if (l.pLast) l.pLast->pNext = node;
    else l.pFirst = node;
    l.pLast = l.pInsertAfter = node;
    return node;
}

} // namespace

using ActionQueues = ScriptTest;

TEST_F(ActionQueues, DrainingALevelRecyclesEachEntryAndMovesTheCounter)
{
    ActionQueue queue;
    EXPECT_EQ(queue.ChangeCount, 1u);
    for (int tag : {1, 2, 3}) Append(queue, 3, tag);
    EXPECT_EQ(queue.ChangeCount, 1u) << "insertion does not move the counter";
    std::vector<int> order;
    ActionQueueIterator it(queue, 3);
    while (ActionNode* n = it.Next()) {
        order.push_back(static_cast<TaggedNode*>(n)->Tag);
        if (order.size() == 2) Append(queue, 3, 4); // queued by the running action
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(queue.ChangeCount, 5u) << "one move per recycled entry";
    EXPECT_EQ(queue.FreeNodeCount, 4u);
    EXPECT_EQ(queue.Levels[3].pFirst, nullptr);
    EXPECT_EQ(queue.Levels[3].pLast, nullptr);
    EXPECT_EQ(queue.Levels[3].pInsertAfter, nullptr);
}

TEST_F(ActionQueues, TheIteratorRestartsAfterAChangeElsewhere)
{
    ActionQueue queue;
    for (int tag : {1, 2, 3}) Append(queue, 2, tag);
    ActionQueueIterator it(queue, 2);
    ASSERT_EQ(static_cast<TaggedNode*>(it.Next())->Tag, 1);
    // Another walk takes entry 2 out and recycles it: the first iterator must not hand it out.
    {
        ActionQueueIterator other(queue, 2);
        ASSERT_EQ(static_cast<TaggedNode*>(other.Next())->Tag, 2);
        queue.RecycleNode(other.GetHandedOut());
        ++queue.ChangeCount;
    }
    EXPECT_EQ(static_cast<TaggedNode*>(it.Next())->Tag, 3);
    EXPECT_EQ(it.Next(), nullptr);
}

TEST_F(ActionQueues, AnEntryPutAheadOfTheWaitingOnesIsHandedOutNext)
{
    ActionQueue queue;
    for (int tag : {1, 2}) Append(queue, 3, tag);
    ActionQueueIterator it(queue, 3);
    ASSERT_EQ(static_cast<TaggedNode*>(it.Next())->Tag, 1);
    // The running action queues one in front of entry 2, as a goto's frame script goes ahead of
    // the frame's waiting exitFrame.
    auto* ahead = new (Vantorium::GlobalHeap->Alloc(sizeof(TaggedNode), nullptr)) TaggedNode();
    ahead->Tag = 9;
    ahead->pNext = queue.Levels[3].pFirst;
    queue.Levels[3].pFirst = ahead;
    std::vector<int> rest;
    while (ActionNode* n = it.Next()) rest.push_back(static_cast<TaggedNode*>(n)->Tag);
    EXPECT_EQ(rest, (std::vector<int>{9, 2}));
    EXPECT_EQ(queue.Levels[3].pFirst, nullptr);
}

TEST_F(ActionQueues, ThePoolKeepsFiftyEntries)
{
    ActionQueue queue;
    int released = 0;
    static int* counter;
    counter = &released;
    queue.ReleaseNodeContents = [](ActionNode*) { ++*counter; };
    for (int i = 0; i < 60; ++i) Append(queue, 0, i);
    ActionQueueIterator it(queue, 0);
    while (it.Next()) {
    }
    EXPECT_EQ(released, 60);
    EXPECT_EQ(queue.FreeNodeCount, 50u);
    ActionNode* reused = queue.TakeFreeNode();
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(queue.FreeNodeCount, 49u);
    Vantorium::GlobalHeap->Free(reused);
}
