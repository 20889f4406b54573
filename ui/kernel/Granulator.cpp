#include "ui/kernel/Granulator.h"

#include "ui/kernel/HeapAlign.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace Vantorium {

struct Granulator::DescBlock {
    DescBlock* Prev;
    DescBlock* Next;
    uint64_t UsedDescs;
    uint64_t Reserved[5];
};
static_assert(sizeof(Granulator::DescBlock) == 64);
static_assert(sizeof(Granulator::SegmentDesc) == 64);

namespace {

using SegmentDesc = Granulator::SegmentDesc;

struct SegTreeTraits {
    static uint64_t Key(const RadixNode* n) { return reinterpret_cast<const SegmentDesc*>(n)->Seg.SegStart; }
};
using SegTree = RadixTree<SegTreeTraits, false>;

unsigned Log2Of(uint64_t v)
{
    unsigned s = 0;
    while ((uint64_t(1) << (s + 1)) <= v && s < 63) ++s;
    return s;
}

SegmentDesc* DescOfSegment(FreeRangeSegment* segment)
{
    return reinterpret_cast<SegmentDesc*>(reinterpret_cast<uintptr_t>(segment) - offsetof(SegmentDesc, Seg));
}

// While free, a descriptor's two child words link it into the circular free list.
SegmentDesc* FreePrev(SegmentDesc* d) { return reinterpret_cast<SegmentDesc*>(d->Node.Child[0]); }
SegmentDesc* FreeNext(SegmentDesc* d) { return reinterpret_cast<SegmentDesc*>(d->Node.Child[1]); }
void SetFreePrev(SegmentDesc* d, SegmentDesc* v) { d->Node.Child[0] = reinterpret_cast<RadixNode*>(v); }
void SetFreeNext(SegmentDesc* d, SegmentDesc* v) { d->Node.Child[1] = reinterpret_cast<RadixNode*>(v); }

} // namespace

void Granulator::Init(SysAllocPaged* allocator, uint64_t unit, uint64_t granularity, uint64_t descBlockSize)
{
    pSysAlloc = allocator;
    Ranges.Init(unit);
    DescBlocks = nullptr;
    FreeDescs = nullptr;
    SegTree.Root = nullptr;
    Footprint = 0;
    DescBlockSize = descBlockSize;
    DescsPerBlock = (descBlockSize - sizeof(DescBlock)) / sizeof(SegmentDesc);
    SysAllocInfo info;
    allocator->GetInfo(&info);
    SysMinAlign = info.MinAlignment ? info.MinAlignment : 1;
    SysAlignCap = info.LargestAlignment ? info.LargestAlignment : uint64_t(1) << 63;
    SysCanRealloc = info.CanReallocInPlace;
    const uint64_t step = info.Granularity > 4096 ? info.Granularity : 4096;
    Granularity = AlignUpTo(granularity ? granularity : step, step);
}

void Granulator::PushFreeDesc(SegmentDesc* d)
{
    if (!FreeDescs) {
        SetFreePrev(d, d);
        SetFreeNext(d, d);
        FreeDescs = d;
        return;
    }
    SegmentDesc* last = FreePrev(FreeDescs);
    SetFreePrev(d, last);
    SetFreeNext(d, FreeDescs);
    SetFreeNext(last, d);
    SetFreePrev(FreeDescs, d);
}

void Granulator::UnlinkFreeDesc(SegmentDesc* d)
{
    SegmentDesc* next = FreeNext(d);
    if (next == d) {
        FreeDescs = nullptr;
    } else {
        SegmentDesc* prev = FreePrev(d);
        SetFreeNext(prev, next);
        SetFreePrev(next, prev);
        if (FreeDescs == d) FreeDescs = next;
    }
    d->Node = RadixNode{nullptr, {nullptr, nullptr}};
}

bool Granulator::AddSegment(uint64_t size, uint64_t alignment)
{
    const uint64_t unit = Ranges.GetUnit();
    const uint64_t k = alignment > SysMinAlign ? alignment : SysMinAlign;
    const uint64_t kOrUnit = k > unit ? k : unit;
    const uint64_t g = SysAlignCap < kOrUnit ? SysAlignCap : kOrUnit;
    const uint64_t h = g < unit ? unit : 0;
    const uint64_t l = k > SysAlignCap ? k : 0;
    const uint64_t n = FreeDescs ? 0 : DescBlockSize;
    if (size > (uint64_t(1) << 48) || k > (uint64_t(1) << 40)) return false;
    const uint64_t z = AlignUpTo(AlignUpTo(AlignUpTo(size + n + (l > h ? l : 0), k), Granularity) + h, unit);
    void* block = pSysAlloc->Alloc(z, g);
    if (!block) return false;
    const uintptr_t m = reinterpret_cast<uintptr_t>(block);
    const uintptr_t q = AlignUpTo(m, unit);
    const uintptr_t e = (m + z) / unit * unit;
    if (n) {
        auto* d = reinterpret_cast<DescBlock*>(q);
        std::memset(d, 0, DescBlockSize);
        d->Prev = nullptr;
        d->Next = DescBlocks;
        if (DescBlocks) DescBlocks->Prev = d;
        DescBlocks = d;
        auto* descs = reinterpret_cast<SegmentDesc*>(d + 1);
        for (uint64_t i = 0; i < DescsPerBlock; ++i) {
            descs[i].pDescBlock = d;
            PushFreeDesc(&descs[i]);
        }
    }
    SegmentDesc* desc = FreePrev(FreeDescs);
    UnlinkFreeDesc(desc);
    ++desc->pDescBlock->UsedDescs;
    desc->Seg.SegStart = q + n;
    desc->Seg.SegSize = e - desc->Seg.SegStart;
    desc->UseCount = 0;
    desc->AlignShift = Log2Of(g);
    desc->HeadBytes = uint32_t(q - m);
    SegTree::Insert(&SegTree, &desc->Node);
    Ranges.AddSegment(&desc->Seg);
    Footprint += z;
    return true;
}

void* Granulator::Alloc(uint64_t size, uint64_t alignment)
{
    FreeRangeSegment* owner = nullptr;
    void* block = Ranges.Alloc(size, alignment, &owner);
    for (int attempt = 0; !block && attempt < 2; ++attempt) {
        if (!AddSegment(size, alignment)) return nullptr;
        block = Ranges.Alloc(size, alignment, &owner);
    }
    if (!block) return nullptr;
    ++DescOfSegment(owner)->UseCount;
    return block;
}

Granulator::SegmentDesc* Granulator::SegmentOf(const void* address) const
{
    return reinterpret_cast<SegmentDesc*>(SegTree::UpperBound(&SegTree, reinterpret_cast<uintptr_t>(address)));
}

bool Granulator::CarriesDescBlock(const SegmentDesc* s) const
{
    return s->Seg.SegStart == reinterpret_cast<uintptr_t>(s->pDescBlock) + DescBlockSize;
}

uintptr_t Granulator::SystemBlockOf(const SegmentDesc* s) const
{
    return s->Seg.SegStart - (CarriesDescBlock(s) ? DescBlockSize : 0) - s->HeadBytes;
}

uint64_t Granulator::SystemSizeOf(const SegmentDesc* s) const
{
    const uint64_t tail = s->HeadBytes ? Ranges.GetUnit() - s->HeadBytes : 0;
    return s->HeadBytes + (CarriesDescBlock(s) ? DescBlockSize : 0) + s->Seg.SegSize + tail;
}

bool Granulator::Free(void* block, uint64_t size, uint64_t alignment)
{
    SegmentDesc* s = SegmentOf(block);
    if (!s) return false;
    Ranges.Free(&s->Seg, block, size, alignment);
    if (--s->UseCount == 0) return ReleaseSegment(s);
    return true;
}

bool Granulator::ReleaseSegment(SegmentDesc* s)
{
    bool result = true;
    DescBlock* d = s->pDescBlock;
    if (!CarriesDescBlock(s)) {
        const uintptr_t m = SystemBlockOf(s);
        const uint64_t z = SystemSizeOf(s);
        const uint64_t alignment = uint64_t(1) << s->AlignShift;
        SegTree::Remove(&SegTree, &s->Node);
        Ranges.RemoveSegment(&s->Seg);
        PushFreeDesc(s);
        --d->UsedDescs;
        Footprint -= z;
        result = pSysAlloc->Free(reinterpret_cast<void*>(m), z, alignment);
    }
    if (d->UsedDescs != 1) return result;
    // Only the carrier's own descriptor is left in the block: the carrier goes when it is empty.
    auto* carrier = reinterpret_cast<SegmentDesc*>(SegTree::Find(&SegTree, reinterpret_cast<uintptr_t>(d) + DescBlockSize));
    if (!carrier || carrier->UseCount != 0) return result;
    const uintptr_t m = SystemBlockOf(carrier);
    const uint64_t z = SystemSizeOf(carrier);
    const uint64_t alignment = uint64_t(1) << carrier->AlignShift;
    SegTree::Remove(&SegTree, &carrier->Node);
    Ranges.RemoveSegment(&carrier->Seg);
    auto* descs = reinterpret_cast<SegmentDesc*>(d + 1);
    for (uint64_t i = 0; i < DescsPerBlock; ++i)
        if (&descs[i] != carrier) UnlinkFreeDesc(&descs[i]);
    if (d->Prev) d->Prev->Next = d->Next;
    else DescBlocks = d->Next;
    if (d->Next) d->Next->Prev = d->Prev;
    Footprint -= z;
    return pSysAlloc->Free(reinterpret_cast<void*>(m), z, alignment);
}

bool Granulator::ReallocInPlace(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment)
{
    const uint64_t unit = Ranges.GetUnit();
    const uint64_t a = alignment > unit ? alignment : unit;
    SegmentDesc* s = SegmentOf(block);
    if (!s) return false;
    const int r = Ranges.ReallocInPlace(&s->Seg, block, oldSize, newSize, a);
    // Resizing the system block needs a block that starts on a unit (no head bytes).
    if (!SysCanRealloc || s->HeadBytes != 0) return r == FreeRangeAllocator::Realloc_Done || r == FreeRangeAllocator::Realloc_ShrunkToEnd;
    if (r == FreeRangeAllocator::Realloc_Done) return true;
    if (r == FreeRangeAllocator::Realloc_Impossible) return false;
    const uintptr_t m = SystemBlockOf(s);
    const uint64_t z = SystemSizeOf(s);
    const uint64_t systemAlignment = uint64_t(1) << s->AlignShift;
    const uint64_t offset = reinterpret_cast<uintptr_t>(block) - m;
    const uint64_t newEnd = AlignUpTo(AlignUpTo(offset + newSize, a), Granularity);
    const uint64_t oldEnd = AlignUpTo(AlignUpTo(offset + oldSize, a), Granularity);
    if (r == FreeRangeAllocator::Realloc_ShrunkToEnd) {
        if (newEnd >= oldEnd || newEnd >= z) return true;
        if (!Ranges.CutSegmentAt(&s->Seg, m + newEnd)) return true;
        if (pSysAlloc->ReallocInPlace(reinterpret_cast<void*>(m), z, newEnd, systemAlignment)) Footprint = Footprint + newEnd - z;
        else Ranges.ExtendSegment(&s->Seg, z - newEnd);
        return true;
    }
    uint64_t grown = newEnd;
    while (grown <= oldEnd) grown += Granularity;
    if (grown <= z) return false;
    if (!pSysAlloc->ReallocInPlace(reinterpret_cast<void*>(m), z, grown, systemAlignment)) return false;
    Footprint = Footprint + grown - z;
    Ranges.ExtendSegment(&s->Seg, grown - z);
    return Ranges.ReallocInPlace(&s->Seg, block, oldSize, newSize, a) == FreeRangeAllocator::Realloc_Done;
}

void Granulator::VisitSegments(MemoryHeap::SegVisitor* visitor, unsigned segmentCategory, unsigned freePageCategory) const
{
    SegTree::Visit(&SegTree, [&](RadixNode* n) {
        const auto* s = reinterpret_cast<const SegmentDesc*>(n);
        const uintptr_t start = AlignUpTo(s->Seg.SegStart - (CarriesDescBlock(s) ? DescBlockSize : 0), 4096);
        const uintptr_t end = (s->Seg.SegStart + s->Seg.SegSize) & ~uintptr_t(4095);
        if (end > start) visitor->Visit(segmentCategory, nullptr, start, end - start);
    });
    Ranges.VisitFreePages(visitor, freePageCategory);
}

void Granulator::ReleaseAll()
{
    // Segments without a descriptor block first: the carriers hold every descriptor.
    for (bool carriers = false;; ) {
        SegmentDesc* found = nullptr;
        SegTree::Visit(&SegTree, [&](RadixNode* n) {
            auto* s = reinterpret_cast<SegmentDesc*>(n);
            if (!found && CarriesDescBlock(s) == carriers) found = s;
        });
        if (!found) {
            if (carriers) break;
            carriers = true;
            continue;
        }
        const uintptr_t m = SystemBlockOf(found);
        const uint64_t z = SystemSizeOf(found);
        const uint64_t alignment = uint64_t(1) << found->AlignShift;
        SegTree::Remove(&SegTree, &found->Node);
        pSysAlloc->Free(reinterpret_cast<void*>(m), z, alignment);
    }
    Ranges.Init(Ranges.GetUnit());
    DescBlocks = nullptr;
    FreeDescs = nullptr;
    Footprint = 0;
}

namespace HeapPT {

SysAllocGranulator::SysAllocGranulator(SysAllocPaged* allocator)
{
    Engine.Init(allocator, 4096, 4096, 8192);
    SysAllocInfo info;
    allocator->GetInfo(&info);
    SysDirectThreshold = info.SysDirectThreshold;
    HeapGranularityCap = info.HeapGranularityCap;
    SysMinAlign = info.MinAlignment ? info.MinAlignment : 1;
    SysAlignCap = info.LargestAlignment ? info.LargestAlignment : uint64_t(1) << 63;
}

void SysAllocGranulator::GetInfo(SysAllocInfo* info) const
{
    info->MinAlignment = 0;
    info->LargestAlignment = 0;
    info->Granularity = 0;
    info->SysDirectThreshold = SysDirectThreshold;
    info->HeapGranularityCap = HeapGranularityCap;
    info->CanReallocInPlace = true;
}

void* SysAllocGranulator::AllocDirect(uint64_t size, uint64_t alignment, uint64_t* grantedSize, uint64_t* grantedAlignment)
{
    const uint64_t k = alignment > SysMinAlign ? alignment : SysMinAlign;
    const uint64_t g = SysAlignCap < k ? SysAlignCap : k;
    const uint64_t room = alignment > 4096 ? alignment : 4096;
    // An allocator that cannot align gets room to align inside the block.
    if (g < room) size += room;
    *grantedSize = size;
    *grantedAlignment = g;
    void* block = Engine.GetSysAlloc()->Alloc(size, g);
    if (block) DirectFootprint += size;
    return block;
}

bool SysAllocGranulator::FreeDirect(void* block, uint64_t size, uint64_t alignment)
{
    DirectFootprint -= size;
    return Engine.GetSysAlloc()->Free(block, size, alignment);
}

SysAllocWrapper::SysAllocWrapper(SysAllocPaged* source) : Front(source), Source(source), Target(source)
{
    SysAllocInfo info;
    source->GetInfo(&info);
    if (info.Granularity != 0) {
        Target = &Front;
        SysGranularity = info.Granularity;
    }
    SysMinAlign = info.MinAlignment > 1 ? info.MinAlignment : 1;
}

void SysAllocWrapper::GetInfo(SysAllocInfo* info) const
{
    *info = SysAllocInfo{};
    Target->GetInfo(info);
}

void* SysAllocWrapper::Alloc(uint64_t size, uint64_t alignment)
{
    UsedSize += size;
    return Target->Alloc(size, alignment);
}

bool SysAllocWrapper::Free(void* block, uint64_t size, uint64_t alignment)
{
    UsedSize -= size;
    return Target->Free(block, size, alignment);
}

bool SysAllocWrapper::ReallocInPlace(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment)
{
    UsedSize = UsedSize + newSize - oldSize;
    return Target->ReallocInPlace(block, oldSize, newSize, alignment);
}

void* SysAllocWrapper::AllocDirect(uint64_t size, uint64_t alignment, uint64_t* grantedSize, uint64_t* grantedAlignment)
{
    UsedSize += size;
    return Target->AllocDirect(size, alignment, grantedSize, grantedAlignment);
}

bool SysAllocWrapper::FreeDirect(void* block, uint64_t size, uint64_t alignment)
{
    UsedSize -= size;
    return Target->FreeDirect(block, size, alignment);
}

} // namespace HeapPT
} // namespace Vantorium
