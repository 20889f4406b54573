#include "ui/kernel/FreeBlockBins.h"

#include "ui/kernel/HeapPoison.h"

namespace Vantorium {
namespace {

using BlockHeader = FreeBlockBins::BlockHeader;

unsigned FloorLog2(uint64_t v) { return 63 - unsigned(__builtin_clzll(v)); }

// The walk inside tree t starts below the two leading bits of its sizes.
unsigned TreeShift(unsigned t) { return 59 - t / 2; }

BlockHeader* RingNextOf(const BlockHeader* b) { return MetaLoad(&b->RingNext); }
BlockHeader* RingPrevOf(const BlockHeader* b) { return MetaLoad(&b->RingPrev); }
void SetRingNextOf(BlockHeader* b, BlockHeader* v) { MetaStore(&b->RingNext, v); }
void SetRingPrevOf(BlockHeader* b, BlockHeader* v) { MetaStore(&b->RingPrev, v); }

BlockHeader* BlockAt(uintptr_t address) { return reinterpret_cast<BlockHeader*>(address); }
uintptr_t AddressOf(const BlockHeader* b) { return reinterpret_cast<uintptr_t>(b); }

} // namespace

unsigned FreeBlockBins::TreeIndexOf(uint64_t n)
{
    if (n < 64) return 0;
    const unsigned top = FloorLog2(n);
    const unsigned t = 2 * FloorLog2(n / 64) + unsigned((n >> (top - 1)) & 1);
    return t < 63 ? t : 63;
}

uint64_t FreeBlockBins::SizeOf(const BlockHeader* block)
{
    const uint32_t small = MetaLoad(&block->SizeSmall);
    return small <= 64 ? small : MetaLoad(&block->SizeLarge);
}

void FreeBlockBins::WriteBlock(BlockHeader* block, uint64_t n, unsigned unitShift, HeapSegment* segment)
{
    const uint32_t small = n <= 64 ? uint32_t(n) : 65;
    MetaStore(&block->Segment, segment);
    MetaStore(&block->SizeSmall, small);
    const uintptr_t end = AddressOf(block) + (n << unitShift);
    MetaStore(reinterpret_cast<uint32_t*>(end - 4), small);
    if (n > 64) {
        MetaStore(&block->SizeLarge, n);
        MetaStore(reinterpret_cast<uint64_t*>(end - 16), n);
    }
}

uintptr_t FreeBlockBins::AlignedStart(uintptr_t x, uint64_t alignment)
{
    uintptr_t at = (x + alignment - 1) & ~uintptr_t(alignment - 1);
    while (at - x > 0 && at - x < 32) at += alignment;
    return at;
}

void FreeBlockBins::Init()
{
    Mask1 = Mask2 = Mask3 = 0;
    for (unsigned k = 0; k < 64; ++k) {
        Lists1[k] = Lists2[k] = nullptr;
        Trees[k].Root = nullptr;
    }
    FreeUnits = 0;
}

void FreeBlockBins::Insert(BlockHeader* block)
{
    const uint64_t n = SizeOf(block);
    if (n <= 128) {
        const unsigned bit = unsigned(n <= 64 ? n - 1 : n - 65);
        BlockHeader** head = n <= 64 ? &Lists1[bit] : &Lists2[bit];
        uint64_t* mask = n <= 64 ? &Mask1 : &Mask2;
        if (*head) {
            // Just before the head, and the new head.
            BlockHeader* prev = RingPrevOf(*head);
            SetRingNextOf(block, *head);
            SetRingPrevOf(block, prev);
            SetRingNextOf(prev, block);
            SetRingPrevOf(*head, block);
        } else {
            SetRingNextOf(block, block);
            SetRingPrevOf(block, block);
        }
        *head = block;
        *mask |= uint64_t(1) << bit;
    } else {
        const unsigned t = TreeIndexOf(n);
        MetaStore(&block->TreeIndex, uint64_t(t));
        FreeBlockTree::Insert(&Trees[t], &block->TreeNode, TreeShift(t));
        Mask3 |= uint64_t(1) << t;
    }
    FreeUnits += n;
}

void FreeBlockBins::Remove(BlockHeader* block)
{
    const uint64_t n = SizeOf(block);
    if (n <= 128) {
        const unsigned bit = unsigned(n <= 64 ? n - 1 : n - 65);
        BlockHeader** head = n <= 64 ? &Lists1[bit] : &Lists2[bit];
        BlockHeader* next = RingNextOf(block);
        if (next == block) {
            *head = nullptr;
            (n <= 64 ? Mask1 : Mask2) &= ~(uint64_t(1) << bit);
        } else {
            BlockHeader* prev = RingPrevOf(block);
            SetRingNextOf(prev, next);
            SetRingPrevOf(next, prev);
            if (*head == block) *head = prev;
        }
    } else {
        const unsigned t = unsigned(MetaLoad(&block->TreeIndex));
        FreeBlockTree::Remove(&Trees[t], &block->TreeNode);
        if (!Trees[t].Root) Mask3 &= ~(uint64_t(1) << t);
    }
    FreeUnits -= n;
}

FreeBlockBins::BlockHeader* FreeBlockBins::TakeFromRing(BlockHeader** head, uint64_t* mask, unsigned bit)
{
    BlockHeader* taken = *head;
    Remove(taken);
    return taken;
}

// The best-fitting ring's tree node for n units: the lower bound in n's tree, else the smallest
// block of the next non-empty tree above.
FreeBlockBins::BlockHeader* FreeBlockBins::BestFitInTrees(uint64_t n) const
{
    const unsigned t = n >= 64 ? TreeIndexOf(n) : 0;
    if (Trees[t].Root)
        if (RadixNode* node = FreeBlockTree::LowerBound(&Trees[t], n, TreeShift(t))) return FreeBlockTreeTraits::Block(node);
    if (t == 63) return nullptr;
    const uint64_t above = Mask3 >> (t + 1);
    if (!above) return nullptr;
    const unsigned next = t + 1 + unsigned(__builtin_ctzll(above));
    RadixNode* node = FreeBlockTree::First(&Trees[next]);
    return node ? FreeBlockTreeTraits::Block(node) : nullptr;
}

FreeBlockBins::BlockHeader* FreeBlockBins::Take(uint64_t n)
{
    if (n == 0) n = 1;
    if (n <= 64) {
        const uint64_t bits = Mask1 >> (n - 1);
        if (bits) {
            const unsigned k = unsigned(__builtin_ctzll(bits) + (n - 1));
            return TakeFromRing(&Lists1[k], &Mask1, k);
        }
    }
    if (n <= 128) {
        const unsigned start = n > 64 ? unsigned(n - 65) : 0;
        const uint64_t bits = Mask2 >> start;
        if (bits) {
            const unsigned k = unsigned(__builtin_ctzll(bits)) + start;
            return TakeFromRing(&Lists2[k], &Mask2, k);
        }
    }
    BlockHeader* node = BestFitInTrees(n);
    if (!node) return nullptr;
    BlockHeader* taken = RingPrevOf(node);
    Remove(taken);
    return taken;
}

FreeBlockBins::BlockHeader* FreeBlockBins::TakeAligned(uint64_t n, unsigned unitShift, uint64_t alignment)
{
    if (n == 0) n = 1;
    auto fits = [&](const BlockHeader* b) {
        const uintptr_t x = AddressOf(b);
        return x + (SizeOf(b) << unitShift) >= AlignedStart(x, alignment) + (n << unitShift);
    };
    for (int level = 0; level < 2; ++level) {
        if (level == 0 && n > 64) continue;
        if (level == 1 && n > 128) break;
        const uint64_t mask = level == 0 ? Mask1 : Mask2;
        BlockHeader* const* lists = level == 0 ? Lists1 : Lists2;
        const unsigned start = level == 0 ? unsigned(n - 1) : (n > 64 ? unsigned(n - 65) : 0);
        for (unsigned k = start; k < 64; ++k) {
            if (!(mask & (uint64_t(1) << k))) continue;
            BlockHeader* b = lists[k];
            do {
                if (fits(b)) {
                    Remove(b);
                    return b;
                }
                b = RingNextOf(b);
            } while (b != lists[k]);
        }
    }
    for (uint64_t want = n; want != 0;) {
        BlockHeader* node = BestFitInTrees(want);
        if (!node) return nullptr;
        BlockHeader* b = node;
        do {
            b = RingPrevOf(b);
            if (fits(b)) {
                Remove(b);
                return b;
            }
        } while (b != node);
        want = SizeOf(node) + 1;
    }
    return nullptr;
}

void FreeBlockBins::Merge(BlockHeader* block, uint64_t n, unsigned unitShift, bool leftFree, bool rightFree)
{
    HeapSegment* segment = SegmentOf(block);
    uintptr_t start = AddressOf(block);
    if (leftFree) {
        const uint32_t small = MetaLoad(reinterpret_cast<const uint32_t*>(start - 4));
        const uint64_t left = small <= 64 ? small : MetaLoad(reinterpret_cast<const uint64_t*>(start - 16));
        start -= left << unitShift;
        Remove(BlockAt(start));
        n += left;
    }
    if (rightFree) {
        BlockHeader* right = BlockAt(start + (n << unitShift));
        const uint64_t size = SizeOf(right);
        Remove(right);
        n += size;
    }
    WriteBlock(BlockAt(start), n, unitShift, segment);
    Insert(BlockAt(start));
}

// ---- Unit marks (medium blocks) ----

void UnitMarksManager::Init(unsigned unitShift)
{
    UnitShift = unitShift;
    UnitMask = (uint64_t(1) << unitShift) - 1;
    Bins.Init();
}

void UnitMarksManager::MarkBusy(uint32_t* marks, uint64_t u, uint64_t n, unsigned a)
{
    if (n == 1) {
        SetMark(marks, u, 1);
        return;
    }
    if (n == 2) {
        SetMark(marks, u, 2);
    } else if (n <= 5) {
        SetMark(marks, u, 3);
        SetMark(marks, u + 1, unsigned(n - 3));
    } else if (n <= 7) {
        SetMark(marks, u, 3);
        SetMark(marks, u + 1, 3);
        SetMark(marks, u + 2, 0);
        SetMark(marks, u + 3, 0);
        SetMark(marks, u + 4, unsigned(n - 6));
    } else if (n <= 37) {
        const unsigned v = unsigned(n - 6);
        SetMark(marks, u, 3);
        SetMark(marks, u + 1, 3);
        SetMark(marks, u + 2, (v >> 4) & 1);
        SetMark(marks, u + 3, (v >> 2) & 3);
        SetMark(marks, u + 4, v & 3);
    } else {
        SetMark(marks, u, 3);
        SetMark(marks, u + 1, 3);
        SetMark(marks, u + 2, 3);
        marks[(2 * u + 37) / 32] = uint32_t(n);
    }
    if (n <= 7) {
        SetMark(marks, u + n - 1, a + 1);
    } else {
        const unsigned v = 2 * a + 1;
        SetMark(marks, u + n - 3, v >> 4);
        SetMark(marks, u + n - 2, (v >> 2) & 3);
        SetMark(marks, u + n - 1, v & 3);
    }
}

uint64_t UnitMarksManager::DecodeSize(const uint32_t* marks, uint64_t u)
{
    const unsigned m0 = Mark(marks, u);
    if (m0 < 3) return m0;
    const unsigned m1 = Mark(marks, u + 1);
    if (m1 < 3) return m1 + 3;
    const unsigned m2 = Mark(marks, u + 2);
    if (m2 == 3) return marks[(2 * u + 37) / 32];
    return 16 * m2 + 4 * Mark(marks, u + 3) + Mark(marks, u + 4) + 6;
}

unsigned UnitMarksManager::DecodeAlign(const uint32_t* marks, uint64_t u, uint64_t n)
{
    if (n <= 7) return n == 1 ? 0 : Mark(marks, u + n - 1) - 1;
    return 8 * Mark(marks, u + n - 3) + 2 * Mark(marks, u + n - 2) + (Mark(marks, u + n - 1) >> 1);
}

void UnitMarksManager::AddFree(HeapSegment* segment, uintptr_t address, uint64_t n)
{
    uint32_t* marks = segment->Marks();
    const uint64_t u = UnitOf(segment, reinterpret_cast<void*>(address));
    SetMark(marks, u, 0);
    SetMark(marks, u + n - 1, 0);
    FreeBlockBins::WriteBlock(BlockAt(address), n, UnitShift, segment);
    Bins.Insert(BlockAt(address));
}

void UnitMarksManager::AddSegment(HeapSegment* segment)
{
    const uint64_t n = segment->DataSize >> UnitShift;
    if (n) AddFree(segment, segment->Data, n);
}

void UnitMarksManager::RemoveSegment(HeapSegment* segment) { Bins.Remove(BlockAt(segment->Data)); }

void* UnitMarksManager::Alloc(uint64_t size, HeapSegment** segment)
{
    uint64_t n = size >> UnitShift;
    BlockHeader* b = Bins.Take(n);
    if (!b) return nullptr;
    HeapSegment* seg = FreeBlockBins::SegmentOf(b);
    const uint64_t m = FreeBlockBins::SizeOf(b);
    const uintptr_t x = AddressOf(b);
    if (((m - n) << UnitShift) >= 32) AddFree(seg, x + (n << UnitShift), m - n);
    else n = m;
    MarkBusy(seg->Marks(), UnitOf(seg, b), n, 0);
    UnpoisonMemory(b, n << UnitShift);
    *segment = seg;
    return b;
}

void* UnitMarksManager::AllocAligned(uint64_t size, uint64_t alignment, HeapSegment** segment)
{
    uint64_t n = size >> UnitShift;
    BlockHeader* b = Bins.TakeAligned(n, UnitShift, alignment);
    if (!b) return nullptr;
    HeapSegment* seg = FreeBlockBins::SegmentOf(b);
    const uint64_t m = FreeBlockBins::SizeOf(b);
    const uintptr_t x = AddressOf(b);
    const uintptr_t at = FreeBlockBins::AlignedStart(x, alignment);
    const uintptr_t end = x + (m << UnitShift);
    if (at > x) AddFree(seg, x, (at - x) >> UnitShift);
    if (end - (at + (n << UnitShift)) >= 32) AddFree(seg, at + (n << UnitShift), (end - (at + (n << UnitShift))) >> UnitShift);
    else n = (end - at) >> UnitShift;
    unsigned a = 0;
    while ((uint64_t(1) << (UnitShift + a)) < alignment) ++a;
    MarkBusy(seg->Marks(), UnitOf(seg, reinterpret_cast<void*>(at)), n, a);
    UnpoisonMemory(reinterpret_cast<void*>(at), n << UnitShift);
    *segment = seg;
    return reinterpret_cast<void*>(at);
}

void UnitMarksManager::Free(HeapSegment* segment, void* block)
{
    uint32_t* marks = segment->Marks();
    const uint64_t u = UnitOf(segment, block);
    const uint64_t n = DecodeSize(marks, u);
    SetMark(marks, u, 0);
    SetMark(marks, u + n - 1, 0);
    PoisonMemory(block, n << UnitShift);
    const bool leftFree = reinterpret_cast<uintptr_t>(block) > segment->Data && Mark(marks, u - 1) == 0;
    const uintptr_t end = reinterpret_cast<uintptr_t>(block) + (n << UnitShift);
    const bool rightFree = end < segment->Data + segment->DataSize && Mark(marks, u + n) == 0;
    auto* b = static_cast<BlockHeader*>(block);
    FreeBlockBins::WriteBlock(b, n, UnitShift, segment);
    if (leftFree || rightFree) {
        Bins.Merge(b, n, UnitShift, leftFree, rightFree);
        // The merged block's ends are free ends already; the freed block's ends were cleared.
    } else {
        Bins.Insert(b);
    }
}

void* UnitMarksManager::ResizeInPlace(HeapSegment* segment, void* block, uint64_t newSize)
{
    uint32_t* marks = segment->Marks();
    const uintptr_t p = reinterpret_cast<uintptr_t>(block);
    const uint64_t u = UnitOf(segment, block);
    const uint64_t n = DecodeSize(marks, u);
    const unsigned a = DecodeAlign(marks, u, n);
    const uint64_t step = uint64_t(1) << (UnitShift + a);
    const uint64_t bytes = (newSize + step - 1) & ~(step - 1);
    uint64_t target = bytes >> UnitShift;
    if (target == 0) target = 1;
    if (target == n) return block;
    const uintptr_t end = p + (n << UnitShift);
    const bool nextFree = end < segment->Data + segment->DataSize && Mark(marks, u + n) == 0;
    const uint64_t next = nextFree ? FreeBlockBins::SizeOf(BlockAt(end)) : 0;
    if (target > n) {
        if (!nextFree || n + next < target) return nullptr;
        Bins.Remove(BlockAt(end));
        const uint64_t rest = n + next - target;
        if ((rest << UnitShift) >= 32) AddFree(segment, p + (target << UnitShift), rest);
        else target = n + next;
        UnpoisonMemory(reinterpret_cast<void*>(end), (target - n) << UnitShift);
    } else {
        const uint64_t total = n - target + next;
        if ((total << UnitShift) < 32) return block;
        if (nextFree) Bins.Remove(BlockAt(end));
        PoisonMemory(reinterpret_cast<void*>(p + (target << UnitShift)), (n - target) << UnitShift);
        AddFree(segment, p + (target << UnitShift), total);
    }
    MarkBusy(marks, u, target, a);
    return block;
}

uint64_t UnitMarksManager::BlockSize(HeapSegment* segment, const void* block) const
{
    return DecodeSize(segment->Marks(), UnitOf(segment, block));
}

unsigned UnitMarksManager::BlockAlignShift(HeapSegment* segment, const void* block) const
{
    const uint64_t u = UnitOf(segment, block);
    return UnitShift + DecodeAlign(segment->Marks(), u, DecodeSize(segment->Marks(), u));
}

// ---- Boundary bits (bookkeeper blocks) ----

namespace {

// Unit u of a bookkeeper segment counts from the segment's own start.
uint32_t* BoundaryBits(HeapSegment* segment) { return segment->Marks(); }
uint64_t BoundaryUnit(HeapSegment* segment, uintptr_t address)
{
    return (address - reinterpret_cast<uintptr_t>(segment)) >> BoundaryBitManager::UnitShift;
}
bool BoundaryBit(HeapSegment* segment, uint64_t u) { return (BoundaryBits(segment)[u >> 5] >> (u & 31)) & 1; }
void SetBoundaryBit(HeapSegment* segment, uint64_t u, bool on)
{
    uint32_t& w = BoundaryBits(segment)[u >> 5];
    w = on ? (w | (uint32_t(1) << (u & 31))) : (w & ~(uint32_t(1) << (u & 31)));
}

} // namespace

void BoundaryBitManager::AddSegment(HeapSegment* segment)
{
    const uint64_t n = segment->DataSize >> UnitShift;
    if (!n) return;
    FreeBlockBins::WriteBlock(BlockAt(segment->Data), n, UnitShift, segment);
    Bins.Insert(BlockAt(segment->Data));
}

void BoundaryBitManager::RemoveSegment(HeapSegment* segment) { Bins.Remove(BlockAt(segment->Data)); }

void* BoundaryBitManager::Alloc(uint64_t size, HeapSegment** segment)
{
    uint64_t n = size >> UnitShift;
    BlockHeader* b = Bins.Take(n);
    if (!b) return nullptr;
    HeapSegment* seg = FreeBlockBins::SegmentOf(b);
    const uint64_t m = FreeBlockBins::SizeOf(b);
    if (m > n) {
        BlockHeader* rest = BlockAt(AddressOf(b) + (n << UnitShift));
        FreeBlockBins::WriteBlock(rest, m - n, UnitShift, seg);
        Bins.Insert(rest);
    }
    const uint64_t u = BoundaryUnit(seg, AddressOf(b));
    SetBoundaryBit(seg, u, true);
    SetBoundaryBit(seg, u + n - 1, true);
    *segment = seg;
    return b;
}

void BoundaryBitManager::Free(HeapSegment* segment, void* block, uint64_t size)
{
    const uint64_t n = size >> UnitShift;
    const uintptr_t p = reinterpret_cast<uintptr_t>(block);
    const uint64_t u = BoundaryUnit(segment, p);
    SetBoundaryBit(segment, u, false);
    SetBoundaryBit(segment, u + n - 1, false);
    const bool leftFree = p > segment->Data && !BoundaryBit(segment, u - 1);
    const uintptr_t end = p + (n << UnitShift);
    const bool rightFree = end < segment->Data + segment->DataSize && !BoundaryBit(segment, u + n);
    auto* b = static_cast<BlockHeader*>(block);
    FreeBlockBins::WriteBlock(b, n, UnitShift, segment);
    if (leftFree || rightFree) Bins.Merge(b, n, UnitShift, leftFree, rightFree);
    else Bins.Insert(b);
}

} // namespace Vantorium
