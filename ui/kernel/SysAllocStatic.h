// SysAllocStatic: a paged system allocator over up to four memory blocks the application owns
// (static storage, a reserved region). Each block, cut to whole 4096-byte units, is one segment of
// a free-range allocator. The blocks are taken at construction and never given back.
#pragma once

#include "ui/kernel/FreeRangeAllocator.h"
#include "ui/kernel/SysAlloc.h"

namespace Vantorium {

class SysAllocStatic : public SysAllocPaged {
public:
    static constexpr unsigned MaxBlocks = 4;

    // Up to four (address, size) pairs; a pair with a null address is skipped, a fifth ignored.
    SysAllocStatic(void* block1 = nullptr, uint64_t size1 = 0, void* block2 = nullptr, uint64_t size2 = 0,
                   void* block3 = nullptr, uint64_t size3 = 0, void* block4 = nullptr, uint64_t size4 = 0);

    // A block is added only while fewer than four are held.
    void AddBlock(void* block, uint64_t size);

    void GetInfo(SysAllocInfo* info) const override;
    void* Alloc(uint64_t size, uint64_t alignment) override;
    // False, and nothing changes, for an address outside the blocks.
    bool Free(void* block, uint64_t size, uint64_t alignment) override;
    bool ReallocInPlace(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment) override;
    uintptr_t GetBase() const override;
    uint64_t GetSize() const override;
    uint64_t GetFootprint() const override { return TotalSize; }
    uint64_t GetUsedSize() const override { return TotalSize - Allocator.GetFreeUnits() * Unit; }
    void VisitFreeRanges(MemoryHeap::HeapVisitor* visitor) override { Allocator.VisitFree(visitor, 1); }

private:
    struct BlockRecord {
        FreeRangeSegment Segment;
        uint64_t Counter;
    };

    BlockRecord* RecordOf(const void* address);

    uint64_t Unit = 4096;
    uint64_t BlockCount = 0;
    FreeRangeAllocator Allocator;
    BlockRecord Blocks[MaxBlocks] = {};
    uint64_t TotalSize = 0;
};

} // namespace Vantorium
