// Block managers inside the page-table heap's segments. A manager works in units of 2^UnitShift
// bytes; no block, busy or free, is smaller than 32 bytes (smaller rests stay with the block they
// would have split from). Free blocks carry their bookkeeping in their own bytes (ring links, the
// segment, the size, a footer with the size; tree links for more than 128 units), filed by size:
// - FreeBlockBins: rings of exactly 1-64 and 65-128 units under mask words, and 64 size trees for
//   larger blocks (two per power of two), so every search is a mask scan and one radix walk;
// - UnitMarksManager: medium blocks, with 2-bit marks per unit in the segment descriptor recording
//   each busy block's size and alignment;
// - BoundaryBitManager: the bookkeeper's blocks, one bit per unit marking the two ends of each
//   busy block (the caller supplies the size when freeing).
// Managers never allocate. Free block bytes are read and written through MetaLoad/MetaStore, since
// free blocks are poisoned in a sanitizer build.
#pragma once

#include "ui/kernel/HeapSegment.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/RadixTree.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace Vantorium {

class FreeBlockBins {
public:
    struct BlockHeader {
        BlockHeader* RingNext;
        BlockHeader* RingPrev;
        HeapSegment* Segment;
        uint32_t SizeSmall; // the size in units up to 64, else 65
        uint32_t Reserved;
        uint64_t SizeLarge; // the size above 64 units
        RadixNode TreeNode; // above 128 units
        uint64_t TreeIndex;
    };

    void Init();
    // Files a block whose size and segment are written.
    void Insert(BlockHeader* block);
    void Remove(BlockHeader* block);
    // The smallest free block of at least n units, taken out; null when none.
    BlockHeader* Take(uint64_t n);
    // The first block that holds n units at an address aligned to alignment (moved on by one
    // alignment step while the part before it would be under 32 bytes), taken out.
    BlockHeader* TakeAligned(uint64_t n, unsigned unitShift, uint64_t alignment);
    // Merges a block with its free neighbours and files the result.
    void Merge(BlockHeader* block, uint64_t n, unsigned unitShift, bool leftFree, bool rightFree);

    uint64_t GetFreeUnits() const { return FreeUnits; }
    // Calls visit(block, units) for every free block, level by level.
    template <typename F> void ForEach(F&& visit) const;

    // The block's size in units, and writing a free block's sizes, segment and footer.
    static uint64_t SizeOf(const BlockHeader* block);
    static void WriteBlock(BlockHeader* block, uint64_t n, unsigned unitShift, HeapSegment* segment);
    static HeapSegment* SegmentOf(const BlockHeader* block) { return MetaLoad(&block->Segment); }
    // Where an aligned block would start in a free block at x (see TakeAligned).
    static uintptr_t AlignedStart(uintptr_t x, uint64_t alignment);
    static unsigned TreeIndexOf(uint64_t n);

private:
    BlockHeader* TakeFromRing(BlockHeader** head, uint64_t* mask, unsigned bit);
    BlockHeader* BestFitInTrees(uint64_t n) const;

    uint64_t Mask1 = 0;
    BlockHeader* Lists1[64] = {};
    uint64_t Mask2 = 0;
    BlockHeader* Lists2[64] = {};
    uint64_t Mask3 = 0;
    RadixTreeHead Trees[64];
    uint64_t FreeUnits = 0;
};

// The medium blocks of one heap, over all its medium segments.
class UnitMarksManager {
public:
    void Init(unsigned unitShift);
    unsigned GetUnitShift() const { return UnitShift; }
    uint64_t GetFreeUnits() const { return Bins.GetFreeUnits(); }

    void AddSegment(HeapSegment* segment);
    void RemoveSegment(HeapSegment* segment);
    // size is a multiple of the unit; null when no free block fits.
    void* Alloc(uint64_t size, HeapSegment** segment);
    void* AllocAligned(uint64_t size, uint64_t alignment, HeapSegment** segment);
    void Free(HeapSegment* segment, void* block);
    // The same block resized (keeping its alignment), or null when it cannot grow in place.
    void* ResizeInPlace(HeapSegment* segment, void* block, uint64_t newSize);
    uint64_t BlockSize(HeapSegment* segment, const void* block) const;
    unsigned BlockAlignShift(HeapSegment* segment, const void* block) const;
    const FreeBlockBins& GetBins() const { return Bins; }

    // Marks of a busy block of n units at u with alignment code a.
    static void MarkBusy(uint32_t* marks, uint64_t u, uint64_t n, unsigned a);
    static uint64_t DecodeSize(const uint32_t* marks, uint64_t u);
    static unsigned DecodeAlign(const uint32_t* marks, uint64_t u, uint64_t n);
    static unsigned Mark(const uint32_t* marks, uint64_t u) { return (marks[u >> 4] >> (2 * (u & 15))) & 3; }
    static void SetMark(uint32_t* marks, uint64_t u, unsigned v)
    {
        uint32_t& w = marks[u >> 4];
        w = (w & ~(uint32_t(3) << (2 * (u & 15)))) | (uint32_t(v) << (2 * (u & 15)));
    }

private:
    uint64_t UnitOf(HeapSegment* segment, const void* address) const
    {
        return (reinterpret_cast<uintptr_t>(address) - segment->Data) >> UnitShift;
    }
    // Makes [address, address + n units) a filed free block of the segment with clear end marks.
    void AddFree(HeapSegment* segment, uintptr_t address, uint64_t n);

    unsigned UnitShift = 4;
    uint64_t UnitMask = 15;
    FreeBlockBins Bins;
};

// The bookkeeper's blocks: 32-byte units, boundary bits after each segment's fixed fields.
class BoundaryBitManager {
public:
    static constexpr unsigned UnitShift = 5;

    void Init() { Bins.Init(); }
    uint64_t GetFreeUnits() const { return Bins.GetFreeUnits(); }
    void AddSegment(HeapSegment* segment);
    void RemoveSegment(HeapSegment* segment);
    void* Alloc(uint64_t size, HeapSegment** segment);
    void Free(HeapSegment* segment, void* block, uint64_t size);
    const FreeBlockBins& GetBins() const { return Bins; }

private:
    FreeBlockBins Bins;
};

// The names the renderer's shared helpers know these by: the free-run lists and the run allocator
// behind the bookkeeping heap.
using FreeRunLists = FreeBlockBins;
using PageBlockAllocator = BoundaryBitManager;

struct FreeBlockTreeTraits {
    static FreeBlockBins::BlockHeader* Block(const RadixNode* n)
    {
        return reinterpret_cast<FreeBlockBins::BlockHeader*>(reinterpret_cast<uintptr_t>(n) -
                                                             offsetof(FreeBlockBins::BlockHeader, TreeNode));
    }
    static uint64_t Key(const RadixNode* n) { return FreeBlockBins::SizeOf(Block(n)); }
    static RadixNode* RingNext(RadixNode* n) { return &MetaLoad(&Block(n)->RingNext)->TreeNode; }
    static RadixNode* RingPrev(RadixNode* n) { return &MetaLoad(&Block(n)->RingPrev)->TreeNode; }
    static void SetRingNext(RadixNode* n, RadixNode* v) { MetaStore(&Block(n)->RingNext, Block(v)); }
    static void SetRingPrev(RadixNode* n, RadixNode* v) { MetaStore(&Block(n)->RingPrev, Block(v)); }
};
using FreeBlockTree = RadixTree<FreeBlockTreeTraits, true>;

template <typename F> void FreeBlockBins::ForEach(F&& visit) const
{
    for (unsigned k = 0; k < 64; ++k) {
        for (BlockHeader* const* head : {&Lists1[k], &Lists2[k]}) {
            if (!*head) continue;
            BlockHeader* b = *head;
            do {
                BlockHeader* next = MetaLoad(&b->RingNext);
                visit(b, SizeOf(b));
                b = next;
            } while (b != *head);
        }
        FreeBlockTree::Visit(&Trees[k], [&](RadixNode* n) { visit(FreeBlockTreeTraits::Block(n), SizeOf(FreeBlockTreeTraits::Block(n))); });
    }
}

} // namespace Vantorium
