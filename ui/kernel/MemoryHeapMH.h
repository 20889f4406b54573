// MemoryHeapMH: the multi-heap engine, used when the kernel starts over a non-paged SysAlloc (as
// the viewer does). Blocks of at most 512 bytes come from 4096-byte pages carved into 16-byte
// granules with 2-bit marks; larger blocks are separate system allocations with a trailer. A small
// block's page is found from tagged headers at its 4 KiB address frame, a large block's trailer
// from one address-keyed radix tree shared by every heap, so no per-heap search is needed.
//
// A destroyed heap's pages go back to the system allocator with it and its large blocks leave the
// shared tree, so no later lookup names a dead heap.
#pragma once

#include "ui/kernel/MemoryHeap.h"

namespace Vantorium {

class SysAlloc;

class MemoryHeapMH : public MemoryHeap {
public:
    void SetLimitHandler(LimitHandler* handler) override;
    void* Alloc(uint64_t size, uint64_t alignment, const AllocLabel* label) override;
    void* Alloc(uint64_t size, const AllocLabel* label = nullptr) override;
    void* Realloc(void* block, uint64_t newSize) override;
    void Free(void* block) override;
    MemoryHeap* GetOwnerHeap(const void* address) override;
    uint64_t GetUsableSize(const void* block) override;
    void* AllocSystemBlock(uint64_t size) override;
    void FreeSystemBlock(void* block, uint64_t size) override;
    uint64_t GetFootprint() override;
    uint64_t GetUsedSize() override;
    uint64_t GetRootStatistics(RootStatistics* stats) override;

    // Number of live blocks of this heap.
    uint64_t GetBlockCount();

    // The engine root over a system allocator: made by SysAlloc's start hook, destroyed by its
    // stop hook. HasRoot tells whether one exists.
    static bool CreateRoot(SysAlloc* allocator);
    static void DestroyRoot();
    static bool HasRoot();
    // Builds a heap without a parent in the root (the global heap); null on failure.
    static MemoryHeapMH* CreateRootHeap(const char* name, const HeapDesc& desc);

protected:
    MemoryHeapMH() = default;
    ~MemoryHeapMH() override = default;

    Lock* GetRootLock() override;
    MemoryHeap* BuildChildHeap(const char* name, const HeapDesc& desc) override;
    void DestroyByRoot() override;
    uint64_t ApplyLimit(uint64_t bytes) override;
    uint64_t GetGrowthOverLimit(const void* block, uint64_t newSize, MemoryHeap** owner, LimitHandler** handler) override;

private:
    // One system block holding the heap, its engine state and its name; under the root lock.
    static MemoryHeapMH* BuildHeap(const char* name, const HeapDesc& desc);

    friend struct MultiHeapAccess;
};

} // namespace Vantorium
