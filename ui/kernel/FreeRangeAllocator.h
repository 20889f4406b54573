// FreeRangeAllocator: hands out aligned ranges of whole units (a power of two of at least 256
// bytes) from a set of segments, best fit by size, and merges freed ranges with their neighbours
// of the same segment. It keeps no memory of its own: each free range carries its node in its
// first bytes, filed twice, by size (a multi radix tree) and by address (a unique one). Ranges of
// different segments never merge, even when adjacent in memory.
#pragma once

#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/RadixTree.h"

#include <cstdint>

namespace Vantorium {

// The part of a client's segment record the allocator reads.
struct FreeRangeSegment {
    uintptr_t SegStart;
    uint64_t SegSize;
};

class FreeRangeAllocator {
public:
    // Results of ReallocInPlace.
    enum : int { Realloc_Done = 0, Realloc_ShrunkToEnd = 1, Realloc_Impossible = 2, Realloc_AtSegmentEnd = 3 };

    void Init(uint64_t unit);
    uint64_t GetUnit() const { return Unit; }
    uint64_t GetFreeUnits() const { return FreeUnits; }

    // The whole segment becomes one free range.
    void AddSegment(FreeRangeSegment* segment);
    // Null when no free range can hold the aligned block.
    void* Alloc(uint64_t size, uint64_t alignment, FreeRangeSegment** owner);
    void Free(FreeRangeSegment* owner, void* block, uint64_t size, uint64_t alignment);
    int ReallocInPlace(FreeRangeSegment* owner, void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment);
    // The segment grows at its end by bytes, which become free.
    void ExtendSegment(FreeRangeSegment* owner, uint64_t bytes);
    // The free range holding address ends the segment there; false when no such range is the owner's.
    bool CutSegmentAt(FreeRangeSegment* owner, uintptr_t address);
    // Removes the segment's single free range (the segment is wholly free).
    void RemoveSegment(FreeRangeSegment* owner);

    void VisitFree(MemoryHeap::HeapVisitor* visitor, unsigned category) const;
    void VisitFreePages(MemoryHeap::SegVisitor* visitor, unsigned category) const;

    struct RangeNode;

private:
    RangeNode* InsertRange(FreeRangeSegment* owner, uintptr_t start, uint64_t bytes);
    void RemoveRange(RangeNode* range);
    RangeNode* RangeAt(uintptr_t address) const;
    RangeNode* RangeBefore(uintptr_t address) const;

    uint64_t UnitShift = 0;
    uint64_t Unit = 0;
    uint64_t UnitMask = 0;
    RadixTreeHead BySize;
    RadixTreeHead ByAddress;
    uint64_t FreeUnits = 0;
};

} // namespace Vantorium
