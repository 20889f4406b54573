#include "ui/script/ActionQueue.h"

#include "ui/kernel/MemoryHeap.h"

namespace Vantorium::Wqo {

ActionQueue::~ActionQueue()
{
    while (pFreeNodes) {
        ActionNode* next = pFreeNodes->pNext;
        GlobalHeap->Free(pFreeNodes);
        pFreeNodes = next;
    }
}

void ActionQueue::RecycleNode(ActionNode* node)
{
    if (ReleaseNodeContents) ReleaseNodeContents(node);
    if (FreeNodeCount >= MaxFreeNodes) {
        GlobalHeap->Free(node);
        return;
    }
    node->pNext = pFreeNodes;
    pFreeNodes = node;
    ++FreeNodeCount;
}

ActionNode* ActionQueue::TakeFreeNode()
{
    ActionNode* node = pFreeNodes;
    if (!node) return nullptr;
    pFreeNodes = node->pNext;
    node->pNext = nullptr;
    --FreeNodeCount;
    return node;
}

} // namespace Vantorium::Wqo
