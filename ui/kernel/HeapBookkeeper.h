// HeapBookkeeper: the allocator of the page-table heap's own records (heap objects, segment
// descriptors, allocator-slot wrappers and their table): 32-byte units in bookkeeper segments taken
// from the root allocator and registered in the page table like any segment. Its callers hold the
// root lock.
#pragma once

#include "ui/kernel/FreeBlockBins.h"

#include <cstdint>

namespace Vantorium {

class HeapPageTable;
class SysAllocPaged;

class HeapBookkeeper {
public:
    void Init(SysAllocPaged* allocator, HeapPageTable* pageTable);
    // At least 32 bytes, a multiple of 32; null when no segment can be had.
    void* Alloc(uint64_t bytes);
    // bytes as given to Alloc.
    void Free(void* block, uint64_t bytes);
    // Returns every segment still held (used at kernel stop).
    void ReleaseAll();

    uint64_t GetFootprint() const { return Footprint; }
    uint64_t GetUsedSize() const { return Footprint - Blocks.GetFreeUnits() * 32; }
    // Calls visit(segment) for every bookkeeper segment.
    template <typename F> void ForEachSegment(F&& visit) const
    {
        for (HeapSegment* s = Segments; s; s = s->Next) visit(s);
    }
    const BoundaryBitManager& GetBlocks() const { return Blocks; }

    // Bytes before a segment's data: the fixed fields and one boundary bit per 32-byte unit.
    static uint64_t HeaderSize(uint64_t segmentSize);

private:
    void ReleaseSegment(HeapSegment* segment);

    SysAllocPaged* pAlloc = nullptr;
    HeapPageTable* pPageTable = nullptr;
    uint64_t Granularity = 0x8000;
    HeapSegment* Segments = nullptr;
    BoundaryBitManager Blocks;
    uint64_t Footprint = 0;
};

using BookkeepingHeap = HeapBookkeeper;

} // namespace Vantorium
