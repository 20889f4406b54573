// MemoryHeapPT: the page-table heap, used when the kernel starts over a paged system allocator
// (SysAllocPaged). It takes memory in segments (multiples of 4 KiB, 4 KiB-aligned) and records in
// a five-level page table which segment every page belongs to, so any address finds its segment,
// and through it its heap, in five loads. A request is served as a tiny block (with
// HeapFlag_TinyBins: at most 8 units, from lists of equal blocks), a medium block (below the heap's
// LargeBlockThreshold, from medium segments with unit marks), a large block (its own segment) or a
// direct block (at or above the allocator's SysDirectThreshold, through AllocDirect). The engine's
// own records come from one bookkeeper, the page table's nodes from a granulator, both over the
// root allocator wrapper. Each heap keeps one empty segment of each kind for reuse.
#pragma once

#include "ui/kernel/MemoryHeap.h"

namespace Vantorium {

class SysAllocPaged;

class MemoryHeapPT : public MemoryHeap {
public:
    void CreateAllocatorSlot(unsigned slot, SysAllocPaged* allocator) override;
    // 0 when the slot was destroyed; -1 while it still holds memory (it is then kept).
    int32_t DestroyAllocatorSlot(unsigned slot) override;
    bool IsAllocatorSlotEmpty(unsigned slot) override;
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
    void VisitBlocks(HeapVisitor* visitor, unsigned flags) override;
    void VisitRootSegments(SegVisitor* visitor) override;
    void VisitHeapSegments(SegVisitor* visitor) override;
    void ReleaseCachedSegments() override;

    // The parameters the engine settled on at creation.
    struct EngineInfo {
        unsigned UnitShift;
        uint64_t SegmentGranularity;
        uint64_t SysGranularity;
        uint64_t LargeBlockThreshold;
        uint64_t SysDirectThreshold;
        uint64_t InitialReserve;
        bool TinyBinsOn;
        bool AdaptiveGranularity;
        bool CanReallocInPlace;
    };
    EngineInfo GetEngineInfo();
    // The kind of the segment holding a block: 0-7 tiny of Kind + 1 units, 9 large, 10 medium,
    // 11 direct; -1 when no heap of this engine owns the address.
    static int GetBlockKind(const void* block);
    // The heap's medium segment size for its next medium segment.
    uint64_t GetCurrentSegmentSize();

    static bool CreateRoot(SysAllocPaged* allocator);
    static void DestroyRoot();
    static bool HasRoot();
    static MemoryHeapPT* CreateRootHeap(const char* name, const HeapDesc& desc);

protected:
    MemoryHeapPT() = default;
    ~MemoryHeapPT() override = default;

    Lock* GetRootLock() override;
    MemoryHeap* BuildChildHeap(const char* name, const HeapDesc& desc) override;
    void DestroyByRoot() override;
    uint64_t ApplyLimit(uint64_t bytes) override;
    uint64_t GetGrowthOverLimit(const void* block, uint64_t newSize, MemoryHeap** owner, LimitHandler** handler) override;

private:
    static MemoryHeapPT* BuildHeap(const char* name, const HeapDesc& desc);

    friend struct PageHeapAccess;
};

} // namespace Vantorium
