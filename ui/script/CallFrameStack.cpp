#include "ui/script/CallFrameStack.h"

#include "ui/kernel/MemoryHeap.h"

#include <new>

namespace Vantorium::Wqo {

namespace {
constexpr uint32_t FrameStatId = 329;
}

CallFrameStack::CallFrameStack(MemoryHeap* heap) : pHeap(heap ? heap : GlobalHeap) {}

bool CallFrameStack::AddChunk(size_t index)
{
    if (index >= TableCapacity) {
        const size_t capacity = TableCapacity + TableGrowth;
        // The heap hears of the growth first, while it may still free memory.
        if (pChunks && !GlobalHeap->PrepareGrowth(pChunks, capacity * sizeof(CallFrame*))) return false;
        const AllocLabel label(FrameStatId);
        void* table = pChunks ? GlobalHeap->Realloc(pChunks, capacity * sizeof(CallFrame*))
                              : pHeap->Alloc(capacity * sizeof(CallFrame*), &label);
        if (!table) return false;
        pChunks = static_cast<CallFrame**>(table);
        TableCapacity = capacity;
    }
    const AllocLabel label(FrameStatId);
    void* chunk = pHeap->Alloc(FramesPerChunk * sizeof(CallFrame), &label);
    if (!chunk) return false;
    pChunks[index] = static_cast<CallFrame*>(chunk);
    ++ChunkCount;
    return true;
}

void CallFrameStack::Clear()
{
    while (FrameCount) Pop();
    for (size_t i = ChunkCount; i > 0; --i) GlobalHeap->Free(pChunks[i - 1]);
    if (pChunks) GlobalHeap->Free(pChunks);
    pChunks = nullptr;
    ChunkCount = TableCapacity = 0;
}

} // namespace Vantorium::Wqo
