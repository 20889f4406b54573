#include "ui/kernel/FreeRangeAllocator.h"

#include "ui/kernel/HeapAlign.h"
#include "ui/kernel/HeapPoison.h"

#include <cstddef>

namespace Vantorium {

// Written into the first bytes of every free range.
struct FreeRangeAllocator::RangeNode {
    RangeNode* RingNext;
    RangeNode* RingPrev;
    RadixNode SizeNode;
    RadixNode AddressNode;
    FreeRangeSegment* Owner;
    uint64_t SizeUnits;
};

namespace {

using RangeNode = FreeRangeAllocator::RangeNode;

RangeNode* FromSizeNode(const RadixNode* n)
{
    return reinterpret_cast<RangeNode*>(reinterpret_cast<uintptr_t>(n) - offsetof(RangeNode, SizeNode));
}

RangeNode* FromAddressNode(const RadixNode* n)
{
    return reinterpret_cast<RangeNode*>(reinterpret_cast<uintptr_t>(n) - offsetof(RangeNode, AddressNode));
}

struct RangeSizeTraits {
    static uint64_t Key(const RadixNode* n) { return MetaLoad(&FromSizeNode(n)->SizeUnits); }
    static RadixNode* RingNext(RadixNode* n) { return &MetaLoad(&FromSizeNode(n)->RingNext)->SizeNode; }
    static RadixNode* RingPrev(RadixNode* n) { return &MetaLoad(&FromSizeNode(n)->RingPrev)->SizeNode; }
    static void SetRingNext(RadixNode* n, RadixNode* v) { MetaStore(&FromSizeNode(n)->RingNext, FromSizeNode(v)); }
    static void SetRingPrev(RadixNode* n, RadixNode* v) { MetaStore(&FromSizeNode(n)->RingPrev, FromSizeNode(v)); }
};

struct RangeAddressTraits {
    static uint64_t Key(const RadixNode* n) { return reinterpret_cast<uintptr_t>(FromAddressNode(n)); }
};

using SizeTree = RadixTree<RangeSizeTraits, true>;
using AddressTree = RadixTree<RangeAddressTraits, false>;

uintptr_t RangeStart(const RangeNode* r) { return reinterpret_cast<uintptr_t>(r); }

} // namespace

void FreeRangeAllocator::Init(uint64_t unit)
{
    UnitShift = 0;
    while ((uint64_t(1) << UnitShift) < unit) ++UnitShift;
    Unit = uint64_t(1) << UnitShift;
    UnitMask = Unit - 1;
    BySize.Root = ByAddress.Root = nullptr;
    FreeUnits = 0;
}

FreeRangeAllocator::RangeNode* FreeRangeAllocator::InsertRange(FreeRangeSegment* owner, uintptr_t start, uint64_t bytes)
{
    auto* r = reinterpret_cast<RangeNode*>(start);
    MetaStore(&r->Owner, owner);
    MetaStore(&r->SizeUnits, bytes >> UnitShift);
    SizeTree::Insert(&BySize, &r->SizeNode);
    AddressTree::Insert(&ByAddress, &r->AddressNode);
    FreeUnits += bytes >> UnitShift;
    return r;
}

void FreeRangeAllocator::RemoveRange(RangeNode* r)
{
    SizeTree::Remove(&BySize, &r->SizeNode);
    AddressTree::Remove(&ByAddress, &r->AddressNode);
    FreeUnits -= MetaLoad(&r->SizeUnits);
}

// The free range starting exactly at address, or null.
FreeRangeAllocator::RangeNode* FreeRangeAllocator::RangeAt(uintptr_t address) const
{
    RadixNode* n = AddressTree::Find(&ByAddress, address);
    return n ? FromAddressNode(n) : nullptr;
}

// The free range with the highest start at or below address, or null.
FreeRangeAllocator::RangeNode* FreeRangeAllocator::RangeBefore(uintptr_t address) const
{
    RadixNode* n = AddressTree::UpperBound(&ByAddress, address);
    return n ? FromAddressNode(n) : nullptr;
}

void FreeRangeAllocator::AddSegment(FreeRangeSegment* segment)
{
    if (segment->SegSize >= Unit) InsertRange(segment, segment->SegStart, segment->SegSize & ~UnitMask);
}

void* FreeRangeAllocator::Alloc(uint64_t size, uint64_t alignment, FreeRangeSegment** owner)
{
    const uint64_t a = alignment > Unit ? alignment : Unit;
    const uint64_t s = AlignUpPow2(size > Unit ? size : Unit, a);
    const uint64_t n = s >> UnitShift;
    RadixNode* best = SizeTree::LowerBound(&BySize, n);
    if (!best) return nullptr;
    RangeNode* r = nullptr;
    uintptr_t x = 0;
    if (UnitMask + 1 >= a) {
        r = FromSizeNode(RangeSizeTraits::RingPrev(best));
        x = RangeStart(r);
    } else {
        while (best && !r) {
            RadixNode* member = best;
            do {
                member = RangeSizeTraits::RingPrev(member);
                RangeNode* candidate = FromSizeNode(member);
                const uintptr_t start = RangeStart(candidate);
                uintptr_t at = AlignUpPow2(start, a);
                while (at - start > 0 && at - start < 128) at += a;
                if (start + (MetaLoad(&candidate->SizeUnits) << UnitShift) >= at + s) {
                    r = candidate;
                    x = at;
                    break;
                }
            } while (member != best);
            if (!r) best = SizeTree::LowerBound(&BySize, RangeSizeTraits::Key(best) + 1);
        }
        if (!r) return nullptr;
    }
    FreeRangeSegment* segment = MetaLoad(&r->Owner);
    const uintptr_t start = RangeStart(r);
    const uintptr_t end = start + (MetaLoad(&r->SizeUnits) << UnitShift);
    RemoveRange(r);
    if (x > start) InsertRange(segment, start, x - start);
    if (end > x + s) InsertRange(segment, x + s, end - (x + s));
    if (owner) *owner = segment;
    return reinterpret_cast<void*>(x);
}

void FreeRangeAllocator::Free(FreeRangeSegment* owner, void* block, uint64_t size, uint64_t alignment)
{
    const uint64_t a = alignment > Unit ? alignment : Unit;
    uintptr_t start = reinterpret_cast<uintptr_t>(block);
    uintptr_t end = start + AlignUpPow2(size > Unit ? size : Unit, a);
    if (RangeNode* left = RangeBefore(start)) {
        if (MetaLoad(&left->Owner) == owner && RangeStart(left) + (MetaLoad(&left->SizeUnits) << UnitShift) == start) {
            start = RangeStart(left);
            RemoveRange(left);
        }
    }
    if (RangeNode* right = RangeAt(end)) {
        if (MetaLoad(&right->Owner) == owner) {
            end += MetaLoad(&right->SizeUnits) << UnitShift;
            RemoveRange(right);
        }
    }
    InsertRange(owner, start, end - start);
}

int FreeRangeAllocator::ReallocInPlace(FreeRangeSegment* owner, void* block, uint64_t oldSize, uint64_t newSize,
                                       uint64_t alignment)
{
    const uint64_t a = alignment > Unit ? alignment : Unit;
    const uintptr_t p = reinterpret_cast<uintptr_t>(block);
    const uint64_t o = AlignUpPow2(oldSize, a), n = AlignUpPow2(newSize, a);
    const uintptr_t segmentEnd = owner->SegStart + owner->SegSize;
    if (o == n) return Realloc_Done;
    if (n < o) {
        Free(owner, reinterpret_cast<void*>(p + n), o - n, a);
        RangeNode* tail = RangeBefore(p + n);
        const bool toEnd = tail && RangeStart(tail) + (MetaLoad(&tail->SizeUnits) << UnitShift) == segmentEnd;
        return toEnd ? Realloc_ShrunkToEnd : Realloc_Done;
    }
    RangeNode* next = RangeAt(p + o);
    if (next && MetaLoad(&next->Owner) == owner) {
        const uintptr_t nextEnd = p + o + (MetaLoad(&next->SizeUnits) << UnitShift);
        if (nextEnd >= p + n) {
            RemoveRange(next);
            if (nextEnd > p + n) InsertRange(owner, p + n, nextEnd - (p + n));
            return Realloc_Done;
        }
        return nextEnd == segmentEnd ? Realloc_AtSegmentEnd : Realloc_Impossible;
    }
    return p + o == segmentEnd ? Realloc_AtSegmentEnd : Realloc_Impossible;
}

void FreeRangeAllocator::ExtendSegment(FreeRangeSegment* owner, uint64_t bytes)
{
    const uintptr_t oldEnd = owner->SegStart + owner->SegSize;
    RangeNode* last = RangeBefore(oldEnd - 1);
    if (last && MetaLoad(&last->Owner) == owner &&
        RangeStart(last) + (MetaLoad(&last->SizeUnits) << UnitShift) == oldEnd) {
        const uintptr_t start = RangeStart(last);
        const uint64_t grown = (MetaLoad(&last->SizeUnits) << UnitShift) + bytes;
        RemoveRange(last);
        InsertRange(owner, start, grown);
    } else {
        InsertRange(owner, oldEnd, bytes);
    }
    owner->SegSize += bytes;
}

bool FreeRangeAllocator::CutSegmentAt(FreeRangeSegment* owner, uintptr_t address)
{
    RangeNode* r = RangeBefore(address);
    if (!r || MetaLoad(&r->Owner) != owner) return false;
    const uintptr_t start = RangeStart(r);
    const uintptr_t end = start + (MetaLoad(&r->SizeUnits) << UnitShift);
    if (address >= end) return false;
    RemoveRange(r);
    if (address > start) InsertRange(owner, start, address - start);
    owner->SegSize -= end - address;
    return true;
}

void FreeRangeAllocator::RemoveSegment(FreeRangeSegment* owner)
{
    if (RangeNode* r = RangeAt(owner->SegStart))
        if (MetaLoad(&r->Owner) == owner) RemoveRange(r);
}

void FreeRangeAllocator::VisitFree(MemoryHeap::HeapVisitor* visitor, unsigned category) const
{
    SizeTree::Visit(&BySize, [&](RadixNode* n) {
        RangeNode* r = FromSizeNode(n);
        visitor->Visit(MetaLoad(&r->Owner), RangeStart(r), MetaLoad(&r->SizeUnits) << UnitShift, category);
    });
}

void FreeRangeAllocator::VisitFreePages(MemoryHeap::SegVisitor* visitor, unsigned category) const
{
    SizeTree::Visit(&BySize, [&](RadixNode* n) {
        RangeNode* r = FromSizeNode(n);
        const uintptr_t start = AlignUpPow2(RangeStart(r), 4096);
        const uintptr_t end = (RangeStart(r) + (MetaLoad(&r->SizeUnits) << UnitShift)) & ~uintptr_t(4095);
        if (end >= start + 4096) visitor->Visit(category, nullptr, start, end - start);
    });
}

} // namespace Vantorium
