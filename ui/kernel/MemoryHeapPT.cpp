#include "ui/kernel/MemoryHeapPT.h"

#include "ui/kernel/FreeBlockBins.h"
#include "ui/kernel/Granulator.h"
#include "ui/kernel/HeapAlign.h"
#include "ui/kernel/HeapBookkeeper.h"
#include "ui/kernel/HeapPageTable.h"
#include "ui/kernel/HeapPoison.h"
#include "ui/kernel/HeapSegment.h"

#include <cstring>
#include <new>

namespace Vantorium {

namespace PageHeapDetail {

// Free tiny blocks: word 0 next, word 1 previous, word 2 the segment.
struct TinyNode {
    TinyNode* Next;
    TinyNode* Prev;
    HeapSegment* Segment;
};

struct PageHeapEngine {
    MemoryHeapPT* Heap;
    SysAllocPaged* SegAlloc;
    HeapBookkeeper* Bookkeeper;
    unsigned UnitShift;
    uint64_t UnitMask;
    UnitMarksManager MediumBlocks;
    HeapSegment Segments; // list head: Prev/Next only
    TinyNode TinyLists[8];
    bool TinyBinsOn;
    bool AdaptiveGranularity;
    bool Valid;
    bool CanReallocInPlace;
    uint64_t SysGranularity;
    uint64_t SegmentGranularity;
    uint64_t InitialReserve;
    uint64_t LargeBlockThreshold;
    uint64_t SysDirectThreshold;
    uint64_t Footprint;
    uint64_t TinyFreeBytes;
    HeapSegment* CachedMedium;
    HeapSegment* CachedTiny;
    uint64_t Limit;
    MemoryHeap::LimitHandler* pLimitHandler;

    uint64_t Unit() const { return uint64_t(1) << UnitShift; }
    uint64_t UsedSize() const { return Footprint - (MediumBlocks.GetFreeUnits() << UnitShift) - TinyFreeBytes; }
};

struct PageHeapRoot {
    explicit PageHeapRoot(SysAllocPaged* allocator) : RootAlloc(allocator) {}

    HeapPT::SysAllocWrapper RootAlloc;
    Granulator PageMapGranulator;
    HeapBookkeeper Bookkeeper;
    Lock RootLock{0};
    HeapPT::SysAllocWrapper** AllocatorSlots = nullptr;
    uint64_t SlotCapacity = 0;
};

// Tiny list of an aligned request of s bytes: blocks of 1, 2, 4 or 8 units.
constexpr unsigned kAlignedTinyList[8] = {0, 1, 3, 3, 7, 7, 7, 7};

HeapPageTable sPageTable;
HeapPageTable* sPageTablePtr = nullptr;
alignas(PageHeapRoot) unsigned char sPageRootStorage[sizeof(PageHeapRoot)];
PageHeapRoot* sPageRoot = nullptr;

unsigned Log2Floor(uint64_t v) { return v ? 63 - unsigned(__builtin_clzll(v)) : 0; }

uint64_t DescriptorBytes(uint64_t markBytes) { return AlignUpTo(sizeof(HeapSegment) + markBytes, 32); }

HeapSegment* SegmentOf(const void* address)
{
    return sPageTablePtr ? sPageTablePtr->Find(reinterpret_cast<uintptr_t>(address)) : nullptr;
}

// ---- Tiny lists ----

TinyNode* TinyNext(TinyNode* n) { return MetaLoad(&n->Next); }
TinyNode* TinyPrev(TinyNode* n) { return MetaLoad(&n->Prev); }

void TinyUnlink(TinyNode* n)
{
    TinyNode* next = TinyNext(n);
    TinyNode* prev = TinyPrev(n);
    MetaStore(&prev->Next, next);
    MetaStore(&next->Prev, prev);
}

void TinyInsertAfter(TinyNode* at, TinyNode* n)
{
    TinyNode* next = TinyNext(at);
    MetaStore(&n->Next, next);
    MetaStore(&n->Prev, at);
    MetaStore(&next->Prev, n);
    MetaStore(&at->Next, n);
}

// ---- Segments (root lock held) ----

enum class LimitAnswer { Within, Retry, Refused };

// Before the engine takes more memory: the handler may free memory or raise the limit. Outside a
// growing reallocation a handler's answer only decides whether the caller tries again.
bool PassesLimit(PageHeapEngine* e, uint64_t needed, bool rootHeld, bool* retry)
{
    if (!e->Limit || !e->pLimitHandler || e->Limit >= needed + e->Footprint) return true;
    if (rootHeld) sPageRoot->RootLock.Leave();
    *retry = e->pLimitHandler->OnLimitExceeded(e->Heap, needed + e->Footprint - e->Limit);
    if (rootHeld) sPageRoot->RootLock.Enter();
    return e->pLimitHandler->ReallocDepth != 0;
}

HeapSegment* AllocateSegment(PageHeapEngine* e, uint32_t kind, uint64_t z, uint64_t alignment, uint64_t markBytes,
                             bool* retry)
{
    *retry = false;
    if (!PassesLimit(e, z, true, retry)) return nullptr;
    *retry = false;
    const uint64_t descSize = DescriptorBytes(markBytes);
    auto* s = static_cast<HeapSegment*>(e->Bookkeeper->Alloc(descSize));
    if (!s) return nullptr;
    std::memset(s, 0, descSize);
    s->DescSize = descSize;
    s->Kind = kind;
    s->AlignShift = Log2Floor(alignment);
    s->UseCount = 0;
    s->Heap = e->Heap;
    s->DataSize = z;
    if (z > 0) {
        void* data = e->SegAlloc->Alloc(z, alignment > 4096 ? alignment : 4096);
        if (!data) {
            e->Bookkeeper->Free(s, descSize);
            return nullptr;
        }
        s->Data = reinterpret_cast<uintptr_t>(data);
        if (!sPageTablePtr->Map(s->Data, z)) {
            e->SegAlloc->Free(data, z, alignment > 4096 ? alignment : 4096);
            e->Bookkeeper->Free(s, descSize);
            return nullptr;
        }
        sPageTablePtr->Set(s->Data, z, s);
        PoisonMemory(data, z);
    }
    s->Prev = e->Segments.Prev;
    s->Next = &e->Segments;
    e->Segments.Prev->Next = s;
    e->Segments.Prev = s;
    e->Footprint += z;
    *retry = true;
    return s;
}

void FreeSegment(PageHeapEngine* e, HeapSegment* s)
{
    if (e->pLimitHandler) e->pLimitHandler->OnSegmentFreed(e->Heap, s->DataSize);
    e->Footprint -= s->DataSize;
    UnpoisonMemory(reinterpret_cast<void*>(s->Data), s->DataSize);
    sPageTablePtr->Unmap(s->Data, s->DataSize);
    if (s->IsDirect()) {
        const uint64_t head = s->DirectHead();
        e->Footprint -= head;
        e->SegAlloc->FreeDirect(reinterpret_cast<void*>(s->Data - head), s->DataSize + head, uint64_t(1) << s->AlignShift);
    } else if (s->DataSize) {
        const uint64_t alignment = uint64_t(1) << s->AlignShift;
        e->SegAlloc->Free(reinterpret_cast<void*>(s->Data), s->DataSize, alignment > 4096 ? alignment : 4096);
    }
    s->Prev->Next = s->Next;
    s->Next->Prev = s->Prev;
    e->Bookkeeper->Free(s, s->DescSize);
}

// Removes an empty tiny segment's blocks from their list.
void DropTinyBlocks(PageHeapEngine* e, HeapSegment* s)
{
    const uint64_t block = uint64_t(s->Kind + 1) << e->UnitShift;
    for (uint64_t i = 0; i < s->DataSize / block; ++i) TinyUnlink(reinterpret_cast<TinyNode*>(s->Data + i * block));
    e->TinyFreeBytes -= s->DataSize;
}

void ReleaseEmptySegment(PageHeapEngine* e, HeapSegment* s)
{
    const bool tiny = s->Kind <= HeapSegment::Kind_TinyLast;
    HeapSegment*& cached = tiny ? e->CachedTiny : e->CachedMedium;
    auto drop = [&](HeapSegment* segment) {
        if (tiny) DropTinyBlocks(e, segment);
        else e->MediumBlocks.RemoveSegment(segment);
        FreeSegment(e, segment);
    };
    if (cached && cached != s && cached->UseCount == 0) drop(cached);
    cached = nullptr;
    if (e->UsedSize() != 0 && (tiny || 4 * e->SegmentGranularity >= s->DataSize)) {
        cached = s;
    } else if (e->Footprint >= e->InitialReserve + s->DataSize) {
        drop(s);
    }
}

uint64_t CurrentMediumSegmentSize(const PageHeapEngine* e)
{
    const uint64_t g = e->SegmentGranularity;
    if (!e->AdaptiveGranularity) return g;
    const uint64_t x = AlignUpTo((e->UsedSize() + 16) / 16, g);
    const uint64_t p = x ? uint64_t(1) << Log2Floor(x) : 0;
    const uint64_t larger = p > g ? p : g;
    return larger < 4 * g ? larger : 4 * g;
}

// The data size of a medium segment made for a block of size bytes.
uint64_t MediumSegmentSize(const PageHeapEngine* e, uint64_t size, uint64_t alignment, uint64_t granularity)
{
    if (alignment < e->Unit()) alignment = e->Unit();
    const uint64_t slack = alignment <= 4096 ? alignment : 2 * alignment;
    return AlignUpTo((size + slack - 1) / alignment * alignment, granularity);
}

bool GetMediumSegment(PageHeapEngine* e, uint64_t size, uint64_t alignment, uint64_t granularity, bool* retry)
{
    const uint64_t z = MediumSegmentSize(e, size, alignment, granularity);
    const uint64_t units = (z + e->Unit() - 1) >> e->UnitShift;
    Lock::Locker guard(&sPageRoot->RootLock);
    HeapSegment* s = AllocateSegment(e, HeapSegment::Kind_Medium, z, 4096, 4 * ((units + 15) / 16), retry);
    if (!s) return false;
    e->MediumBlocks.AddSegment(s);
    return true;
}

// The data size of a tiny segment of blocks of that size.
uint64_t TinySegmentSize(uint64_t block) { return block <= 1024 ? 4096 : AlignUpTo(4 * block, 4096); }

// The data size of a large segment for size bytes at that alignment.
uint64_t LargeSegmentSize(const PageHeapEngine* e, uint64_t size, uint64_t alignment)
{
    return e->SysGranularity * ((AlignUpTo(size, alignment) + e->SysGranularity - 1) / e->SysGranularity);
}

// ---- Allocation paths (heap lock held) ----

void* TinyAlloc(PageHeapEngine* e, unsigned k)
{
    TinyNode& list = e->TinyLists[k];
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (TinyNext(&list) != &list) {
            auto* block = TinyPrev(&list);
            TinyUnlink(block);
            HeapSegment* s = MetaLoad(&block->Segment);
            ++s->UseCount;
            e->TinyFreeBytes -= uint64_t(k + 1) << e->UnitShift;
            UnpoisonMemory(block, uint64_t(k + 1) << e->UnitShift);
            return block;
        }
        // Carve a tiny segment: its blocks go to the list's front in address order.
        const uint64_t block = uint64_t(k + 1) << e->UnitShift;
        const uint64_t z = TinySegmentSize(block);
        bool retry = false;
        HeapSegment* s;
        {
            Lock::Locker guard(&sPageRoot->RootLock);
            s = AllocateSegment(e, k, z, 4096, 0, &retry);
        }
        if (!s) {
            if (!retry) return nullptr;
            continue;
        }
        for (uint64_t i = 0; i < s->DataSize / block; ++i) {
            auto* node = reinterpret_cast<TinyNode*>(s->Data + i * block);
            MetaStore(&node->Segment, s);
            TinyInsertAfter(&list, node);
        }
        e->TinyFreeBytes += s->DataSize;
    }
    return nullptr;
}

void* MediumAlloc(PageHeapEngine* e, uint64_t size, uint64_t alignment)
{
    for (;;) {
        HeapSegment* s = nullptr;
        void* block = alignment ? e->MediumBlocks.AllocAligned(size, alignment, &s) : e->MediumBlocks.Alloc(size, &s);
        if (block) {
            ++s->UseCount;
            return block;
        }
        bool retry = false;
        if (!GetMediumSegment(e, size, alignment, CurrentMediumSegmentSize(e), &retry)) {
            if (!retry) return nullptr;
            if (!GetMediumSegment(e, size, alignment, e->SegmentGranularity, &retry) && !retry) return nullptr;
        }
    }
}

void* DirectAlloc(PageHeapEngine* e, uint64_t size, uint64_t alignment, bool* retry)
{
    *retry = false;
    if (!PassesLimit(e, size, false, retry)) return nullptr;
    *retry = false;
    Lock::Locker guard(&sPageRoot->RootLock);
    const uint64_t descSize = DescriptorBytes(0);
    auto* s = static_cast<HeapSegment*>(e->Bookkeeper->Alloc(descSize));
    if (!s) return nullptr;
    std::memset(s, 0, descSize);
    uint64_t grantedSize = 0, grantedAlignment = 0;
    void* raw = e->SegAlloc->AllocDirect(size, alignment, &grantedSize, &grantedAlignment);
    if (!raw) {
        e->Bookkeeper->Free(s, descSize);
        return nullptr;
    }
    const uint64_t a = alignment > 4096 ? alignment : 4096;
    const uintptr_t data = AlignUpTo(reinterpret_cast<uintptr_t>(raw), a);
    const uint64_t head = data - reinterpret_cast<uintptr_t>(raw);
    s->DescSize = descSize;
    s->Kind = HeapSegment::Kind_Large;
    s->AlignShift = Log2Floor(grantedAlignment ? grantedAlignment : 1);
    s->Heap = e->Heap;
    s->Data = data;
    s->DataSize = grantedSize - head;
    s->UseCount = head | HeapSegment::DirectFlag;
    if (!sPageTablePtr->Map(s->Data, s->DataSize)) {
        // The whole granted block goes back exactly once.
        e->SegAlloc->FreeDirect(raw, grantedSize, grantedAlignment);
        e->Bookkeeper->Free(s, descSize);
        return nullptr;
    }
    sPageTablePtr->Set(s->Data, s->DataSize, s);
    s->Prev = e->Segments.Prev;
    s->Next = &e->Segments;
    e->Segments.Prev->Next = s;
    e->Segments.Prev = s;
    e->Footprint += s->DataSize + head;
    *retry = true;
    return reinterpret_cast<void*>(data);
}

void* PageLargeAlloc(PageHeapEngine* e, uint64_t size, uint64_t alignment)
{
    if (e->SysDirectThreshold && size >= e->SysDirectThreshold) {
        bool retry = true;
        while (retry)
            if (void* block = DirectAlloc(e, size, alignment, &retry)) return block;
    }
    for (bool retry = true; retry;) {
        const uint64_t z = LargeSegmentSize(e, size, alignment);
        Lock::Locker guard(&sPageRoot->RootLock);
        if (HeapSegment* s = AllocateSegment(e, HeapSegment::Kind_Large, z, alignment, 0, &retry)) {
            UnpoisonMemory(reinterpret_cast<void*>(s->Data), s->DataSize);
            return reinterpret_cast<void*>(s->Data);
        }
    }
    return nullptr;
}

void* PageEngineAlloc(PageHeapEngine* e, uint64_t size)
{
    if (size > (uint64_t(1) << 60)) return nullptr;
    const uint64_t s = AlignUpTo(size > 32 ? size : 32, e->Unit());
    if (e->TinyBinsOn && s <= (uint64_t(8) << e->UnitShift))
        if (void* block = TinyAlloc(e, unsigned((s - 1) >> e->UnitShift))) return block;
    if (s < e->LargeBlockThreshold) return MediumAlloc(e, s, 0);
    return PageLargeAlloc(e, s, 4096);
}

void* PageEngineAllocAligned(PageHeapEngine* e, uint64_t size, uint64_t alignment)
{
    alignment = PowerOfTwoAtLeast(alignment ? alignment : 1);
    if (alignment - 1 <= e->UnitMask) return PageEngineAlloc(e, size);
    if (size > (uint64_t(1) << 60) || alignment > (uint64_t(1) << 40)) return nullptr;
    uint64_t s = size > 32 ? size : 32;
    if (alignment > s) s = alignment;
    s = AlignUpTo(s, alignment);
    if (e->TinyBinsOn && s <= (uint64_t(8) << e->UnitShift))
        if (void* block = TinyAlloc(e, kAlignedTinyList[(s - 1) >> e->UnitShift])) return block;
    if (s < e->LargeBlockThreshold) return MediumAlloc(e, s, alignment);
    return PageLargeAlloc(e, s, alignment);
}

void EngineFree(PageHeapEngine* e, HeapSegment* s, void* block)
{
    if (s->Kind <= HeapSegment::Kind_TinyLast) {
        auto* node = static_cast<TinyNode*>(block);
        const uint64_t bytes = uint64_t(s->Kind + 1) << e->UnitShift;
        PoisonMemory(block, bytes);
        MetaStore(&node->Segment, s);
        TinyNode& list = e->TinyLists[s->Kind];
        TinyInsertAfter(TinyPrev(&list), node);
        e->TinyFreeBytes += bytes;
        if (--s->UseCount == 0) {
            Lock::Locker guard(&sPageRoot->RootLock);
            ReleaseEmptySegment(e, s);
        }
    } else if (s->Kind == HeapSegment::Kind_Medium) {
        e->MediumBlocks.Free(s, block);
        if (--s->UseCount == 0) {
            Lock::Locker guard(&sPageRoot->RootLock);
            ReleaseEmptySegment(e, s);
        }
    } else {
        Lock::Locker guard(&sPageRoot->RootLock);
        FreeSegment(e, s);
    }
}

uint64_t EngineUsableSize(PageHeapEngine* e, HeapSegment* s, const void* block)
{
    if (s->Kind <= HeapSegment::Kind_TinyLast) return uint64_t(s->Kind + 1) << e->UnitShift;
    if (s->Kind == HeapSegment::Kind_Medium) return e->MediumBlocks.BlockSize(s, block) << e->UnitShift;
    return s->DataSize;
}

void* MoveBlock(PageHeapEngine* e, HeapSegment* s, void* block, uint64_t newSize, uint64_t alignment)
{
    const uint64_t oldSize = EngineUsableSize(e, s, block);
    if (e->pLimitHandler) ++e->pLimitHandler->ReallocDepth;
    void* moved = PageEngineAllocAligned(e, newSize, alignment);
    if (e->pLimitHandler) --e->pLimitHandler->ReallocDepth;
    if (!moved) return nullptr;
    std::memcpy(moved, block, size_t(oldSize < newSize ? oldSize : newSize));
    EngineFree(e, s, block);
    return moved;
}

// The data size of a large segment that holds newSize bytes.
uint64_t LargeSegmentSize(const PageHeapEngine* e, const HeapSegment* s, uint64_t newSize)
{
    return LargeSegmentSize(e, newSize ? newSize : 1, uint64_t(1) << s->AlignShift);
}

// What growing a large segment to data size z takes its heap past the limit by (0: within it).
uint64_t LargeOverLimit(const PageHeapEngine* e, const HeapSegment* s, uint64_t z)
{
    if (z <= s->DataSize || !e->Limit || !e->pLimitHandler || e->Limit >= e->Footprint + (z - s->DataSize)) return 0;
    return e->Footprint + (z - s->DataSize) - e->Limit;
}

// What an allocation of size at alignment takes from the system when no free block can hold it
// (0: one may), by the path the engine takes for it.
uint64_t FreshBytes(PageHeapEngine* e, uint64_t size, uint64_t alignment)
{
    alignment = PowerOfTwoAtLeast(alignment ? alignment : 1);
    const bool unitAligned = alignment - 1 <= e->UnitMask;
    uint64_t s = size > 32 ? size : 32;
    if (!unitAligned && alignment > s) s = alignment;
    s = AlignUpTo(s, unitAligned ? e->Unit() : alignment);
    if (e->TinyBinsOn && s <= (uint64_t(8) << e->UnitShift)) {
        const unsigned k = unitAligned ? unsigned((s - 1) >> e->UnitShift) : kAlignedTinyList[(s - 1) >> e->UnitShift];
        TinyNode& list = e->TinyLists[k];
        return TinyNext(&list) != &list ? 0 : TinySegmentSize(uint64_t(k + 1) << e->UnitShift);
    }
    if (s < e->LargeBlockThreshold) {
        if ((e->MediumBlocks.GetFreeUnits() << e->UnitShift) >= s) return 0;
        return MediumSegmentSize(e, s, unitAligned ? 0 : alignment, CurrentMediumSegmentSize(e));
    }
    if (e->SysDirectThreshold && s >= e->SysDirectThreshold) return s;
    return LargeSegmentSize(e, s, unitAligned ? 4096 : alignment);
}

// The alignment a tiny, medium or direct block keeps when it moves: tiny blocks of 1, 2, 4 or 8
// units are aligned to their size, the others to the unit.
uint64_t MoveAlignment(PageHeapEngine* e, HeapSegment* s, const void* block)
{
    if (s->Kind <= HeapSegment::Kind_TinyLast) {
        const unsigned units = s->Kind + 1;
        return (units & (units - 1)) == 0 ? uint64_t(units) << e->UnitShift : e->Unit();
    }
    if (s->Kind == HeapSegment::Kind_Medium) return uint64_t(1) << e->MediumBlocks.BlockAlignShift(s, block);
    return uint64_t(1) << s->AlignShift;
}

// What growing a tiny, medium or direct block to newSize takes its heap past the limit by when
// the block has to move into fresh memory (0: within it, or free memory may hold it).
uint64_t MoveOverLimit(PageHeapEngine* e, HeapSegment* s, const void* block, uint64_t newSize)
{
    if (!e->Limit || !e->pLimitHandler) return 0;
    const uint64_t n = AlignUpTo(newSize > 32 ? newSize : 32, e->Unit());
    if (n <= EngineUsableSize(e, s, block)) return 0;
    const uint64_t fresh = FreshBytes(e, n, MoveAlignment(e, s, block));
    return fresh && e->Limit < e->Footprint + fresh ? e->Footprint + fresh - e->Limit : 0;
}

void* EngineRealloc(PageHeapEngine* e, HeapSegment* s, void* block, uint64_t newSize)
{
    if (newSize > (uint64_t(1) << 60)) return nullptr;
    const uint64_t n = AlignUpTo(newSize > 32 ? newSize : 32, e->Unit());
    if (s->Kind <= HeapSegment::Kind_TinyLast) {
        const uint64_t size = uint64_t(s->Kind + 1) << e->UnitShift;
        if (size >= n) return block;
        return MoveBlock(e, s, block, n, MoveAlignment(e, s, block));
    }
    if (s->Kind == HeapSegment::Kind_Medium) {
        if (void* same = e->MediumBlocks.ResizeInPlace(s, block, n)) return same;
        return MoveBlock(e, s, block, n, MoveAlignment(e, s, block));
    }
    const uint64_t alignment = uint64_t(1) << s->AlignShift;
    if (s->IsDirect()) return MoveBlock(e, s, block, n, alignment);
    const uint64_t z = LargeSegmentSize(e, s, newSize);
    if (z == s->DataSize) return block;
    if (z >= s->DataSize || 2 * z >= e->LargeBlockThreshold) {
        bool fits = true;
        if (const uint64_t over = LargeOverLimit(e, s, z)) {
            ++e->pLimitHandler->ReallocDepth;
            fits = e->pLimitHandler->OnLimitExceeded(e->Heap, over) && e->Limit >= e->Footprint + (z - s->DataSize);
            --e->pLimitHandler->ReallocDepth;
        }
        if (fits && e->CanReallocInPlace) {
            Lock::Locker guard(&sPageRoot->RootLock);
            const uint64_t old = s->DataSize;
            const uint64_t systemAlignment = alignment > 4096 ? alignment : 4096;
            if (e->SegAlloc->ReallocInPlace(block, old, z, systemAlignment)) {
                if (!sPageTablePtr->Remap(s->Data, old, z)) {
                    if (z > old) {
                        e->SegAlloc->ReallocInPlace(block, z, old, systemAlignment);
                        sPageTablePtr->Set(s->Data, old, s);
                        return nullptr;
                    }
                    // A shrink that keeps its old nodes is still a shrink.
                } else {
                    sPageTablePtr->Set(s->Data, z, s);
                }
                e->Footprint = e->Footprint + z - old;
                s->DataSize = z;
                return block;
            }
        }
    }
    return MoveBlock(e, s, block, z, alignment);
}

// Gives a heap's segments back and empties its bins (the heap is being destroyed).
void ReturnSegments(PageHeapEngine* e)
{
    while (e->Segments.Next != &e->Segments) FreeSegment(e, e->Segments.Next);
    e->MediumBlocks.Init(e->UnitShift);
    for (TinyNode& list : e->TinyLists) list.Next = list.Prev = &list;
    e->TinyFreeBytes = 0;
    e->CachedMedium = e->CachedTiny = nullptr;
}

// Engine set-up over the segment allocator; false when the initial reserve cannot be had.
bool SetUpEngine(PageHeapEngine* e, SysAllocPaged* allocator, const MemoryHeap::HeapDesc& d)
{
    const uint64_t minAlignment = PowerOfTwoAtLeast(d.MinAlignment < 8 ? 8 : d.MinAlignment);
    e->UnitShift = Log2Floor(minAlignment);
    e->UnitMask = minAlignment - 1;
    e->MediumBlocks.Init(e->UnitShift);
    e->Segments.Prev = e->Segments.Next = &e->Segments;
    for (TinyNode& list : e->TinyLists) list.Next = list.Prev = &list;
    e->TinyBinsOn = (d.Flags & MemoryHeap::HeapFlag_TinyBins) != 0;
    e->AdaptiveGranularity = (d.Flags & MemoryHeap::HeapFlag_FixedGranularity) == 0;
    e->SegmentGranularity = AlignUpTo(d.SegmentGranularity ? d.SegmentGranularity : 4096, 4096);
    e->InitialReserve = AlignUpTo(d.InitialReserve, e->SegmentGranularity);
    e->LargeBlockThreshold = d.LargeBlockThreshold;
    e->Limit = d.FootprintLimit;
    e->SysGranularity = 4096;
    e->SegAlloc = allocator;

    SysAllocInfo info;
    allocator->GetInfo(&info);
    e->CanReallocInPlace = info.CanReallocInPlace;
    e->SysDirectThreshold = info.SysDirectThreshold;
    e->SysGranularity = info.Granularity > 4096 ? info.Granularity : 4096;
    e->SegmentGranularity = AlignUpTo(e->SegmentGranularity, e->SysGranularity);
    if (info.HeapGranularityCap) {
        const uint64_t cap = AlignUpTo(info.HeapGranularityCap, 4096);
        if (e->SegmentGranularity > cap) {
            e->SegmentGranularity = cap;
            e->TinyBinsOn = false;
            e->AdaptiveGranularity = false;
        }
    }
    if (e->LargeBlockThreshold && e->LargeBlockThreshold < 32 * e->SysGranularity) e->LargeBlockThreshold = 32 * e->SysGranularity;
    if (e->SysDirectThreshold) {
        if (e->SysDirectThreshold < e->LargeBlockThreshold) e->LargeBlockThreshold = e->SysDirectThreshold;
        if (e->LargeBlockThreshold > 0 && e->LargeBlockThreshold < 4096) e->LargeBlockThreshold = 4096;
        const uint64_t capped = AlignUpTo(e->SysDirectThreshold, 4096);
        if (e->SegmentGranularity > e->SysDirectThreshold) e->SegmentGranularity = capped;
        if (e->SysGranularity > e->SysDirectThreshold) e->SysGranularity = capped;
        if (e->InitialReserve > e->SysDirectThreshold) e->InitialReserve = e->SysDirectThreshold;
        e->AdaptiveGranularity = false;
    }
    // A threshold of 0 sends every request to the large path.
    e->Valid = true;
    if (e->InitialReserve) {
        bool retry = false;
        e->Valid = GetMediumSegment(e, e->InitialReserve, 0, e->SegmentGranularity, &retry);
    }
    return e->Valid;
}

} // namespace PageHeapDetail

using namespace PageHeapDetail;

struct PageHeapAccess {
    static PageHeapEngine* EngineOf(MemoryHeap* heap) { return static_cast<PageHeapEngine*>(static_cast<MemoryHeapPT*>(heap)->Engine); }
    static void Enter(MemoryHeap* heap) { static_cast<MemoryHeapPT*>(heap)->EnterHeapLock(); }
    static void Leave(MemoryHeap* heap) { static_cast<MemoryHeapPT*>(heap)->LeaveHeapLock(); }
    static uint64_t BlockSize(MemoryHeap* heap) { return static_cast<MemoryHeapPT*>(heap)->ObjectBlockSize; }
};

namespace {

// The owner heap of a block, from the page table: null for addresses no heap owns.
MemoryHeap* OwnerOf(const void* address, HeapSegment** segment)
{
    HeapSegment* s = SegmentOf(address);
    if (!s || s->Kind == HeapSegment::Kind_Bookkeeper || !s->Heap) return nullptr;
    if (segment) *segment = s;
    return s->Heap;
}

uint64_t HeapBlockSize(size_t nameLength)
{
    return AlignUpTo(AlignUpTo(sizeof(MemoryHeapPT), 16) + AlignUpTo(sizeof(PageHeapEngine), 16) + nameLength + 1, 32);
}

} // namespace

MemoryHeapPT* MemoryHeapPT::BuildHeap(const char* name, const HeapDesc& desc)
{
    SysAllocPaged* allocator = &sPageRoot->RootAlloc;
    if (desc.AllocatorSlot) {
        // The slot must exist.
        if (desc.AllocatorSlot > sPageRoot->SlotCapacity || !sPageRoot->AllocatorSlots[desc.AllocatorSlot - 1]) return nullptr;
        allocator = sPageRoot->AllocatorSlots[desc.AllocatorSlot - 1];
    }
    const size_t nameLength = std::strlen(name);
    const uint64_t blockSize = HeapBlockSize(nameLength);
    auto* block = static_cast<unsigned char*>(sPageRoot->Bookkeeper.Alloc(blockSize));
    if (!block) return nullptr;
    auto* heap = new (block) MemoryHeapPT();
    auto* engine = new (block + AlignUpTo(sizeof(MemoryHeapPT), 16)) PageHeapEngine();
    engine->Heap = heap;
    engine->Bookkeeper = &sPageRoot->Bookkeeper;
    if (!SetUpEngine(engine, allocator, desc)) {
        ReturnSegments(engine);
        engine->~PageHeapEngine();
        heap->~MemoryHeapPT();
        sPageRoot->Bookkeeper.Free(block, blockSize);
        return nullptr;
    }
    auto* nameCopy = reinterpret_cast<char*>(block + AlignUpTo(sizeof(MemoryHeapPT), 16) + AlignUpTo(sizeof(PageHeapEngine), 16));
    std::memcpy(nameCopy, name, nameLength + 1);
    heap->InitHeapFields(nameCopy, desc, nullptr, blockSize, engine);
    return heap;
}

bool MemoryHeapPT::CreateRoot(SysAllocPaged* allocator)
{
    if (sPageRoot) return true;
    sPageRoot = new (sPageRootStorage) PageHeapRoot(allocator);
    sPageRoot->PageMapGranulator.Init(&sPageRoot->RootAlloc, 256, 0x8000, 8192);
    sPageTable.Init(&sPageRoot->PageMapGranulator);
    sPageTablePtr = &sPageTable;
    sPageRoot->Bookkeeper.Init(&sPageRoot->RootAlloc, &sPageTable);
    return true;
}

void MemoryHeapPT::DestroyRoot()
{
    if (!sPageRoot) return;
    // Allocator slots that still hold memory stay; the others go, last first.
    for (uint64_t i = sPageRoot->SlotCapacity; i > 0; --i) {
        HeapPT::SysAllocWrapper* w = sPageRoot->AllocatorSlots[i - 1];
        if (!w || w->GetUsedSize() != 0) continue;
        w->~SysAllocWrapper();
        sPageRoot->Bookkeeper.Free(w, sizeof(HeapPT::SysAllocWrapper));
        sPageRoot->AllocatorSlots[i - 1] = nullptr;
    }
    if (sPageRoot->AllocatorSlots) sPageRoot->Bookkeeper.Free(sPageRoot->AllocatorSlots, sPageRoot->SlotCapacity * sizeof(void*));
    // What the bookkeeper and the granulators still hold goes back to the application's allocator.
    sPageRoot->Bookkeeper.ReleaseAll();
    sPageRoot->PageMapGranulator.ReleaseAll();
    if (HeapPT::SysAllocGranulator* front = sPageRoot->RootAlloc.GetGranulator()) front->GetEngine().ReleaseAll();
    sPageTablePtr = nullptr;
    sPageRoot->~PageHeapRoot();
    sPageRoot = nullptr;
}

bool MemoryHeapPT::HasRoot() { return sPageRoot != nullptr; }

MemoryHeapPT* MemoryHeapPT::CreateRootHeap(const char* name, const HeapDesc& desc)
{
    if (!sPageRoot) return nullptr;
    Lock::Locker guard(&sPageRoot->RootLock);
    return BuildHeap(name, desc);
}

Lock* MemoryHeapPT::GetRootLock() { return &sPageRoot->RootLock; }

MemoryHeap* MemoryHeapPT::BuildChildHeap(const char* name, const HeapDesc& desc) { return BuildHeap(name, desc); }

void MemoryHeapPT::DestroyByRoot()
{
    auto* e = static_cast<PageHeapEngine*>(Engine);
    ReturnSegments(e);
    const uint64_t blockSize = ObjectBlockSize;
    e->~PageHeapEngine();
    this->~MemoryHeapPT();
    sPageRoot->Bookkeeper.Free(this, blockSize);
}

uint64_t MemoryHeapPT::ApplyLimit(uint64_t bytes)
{
    auto* e = static_cast<PageHeapEngine*>(Engine);
    const uint64_t step = CurrentMediumSegmentSize(e);
    e->Limit = bytes ? AlignUpTo(bytes, step) : 0;
    return e->Limit;
}

void MemoryHeapPT::SetLimitHandler(LimitHandler* handler)
{
    Lock::Locker guard(&HeapLock);
    static_cast<PageHeapEngine*>(Engine)->pLimitHandler = handler;
}

void MemoryHeapPT::CreateAllocatorSlot(unsigned slot, SysAllocPaged* allocator)
{
    if (slot == 0 || !allocator) return;
    Lock::Locker guard(&sPageRoot->RootLock);
    if (sPageRoot->SlotCapacity < slot) {
        const uint64_t capacity = AlignUpTo(slot, 16);
        auto* table = static_cast<HeapPT::SysAllocWrapper**>(sPageRoot->Bookkeeper.Alloc(capacity * sizeof(void*)));
        if (!table) return;
        std::memset(table, 0, capacity * sizeof(void*));
        if (sPageRoot->AllocatorSlots) {
            std::memcpy(table, sPageRoot->AllocatorSlots, sPageRoot->SlotCapacity * sizeof(void*));
            sPageRoot->Bookkeeper.Free(sPageRoot->AllocatorSlots, sPageRoot->SlotCapacity * sizeof(void*));
        }
        sPageRoot->AllocatorSlots = table;
        sPageRoot->SlotCapacity = capacity;
    }
    void* block = sPageRoot->Bookkeeper.Alloc(sizeof(HeapPT::SysAllocWrapper));
    if (!block) return;
    sPageRoot->AllocatorSlots[slot - 1] = new (block) HeapPT::SysAllocWrapper(allocator);
}

int32_t MemoryHeapPT::DestroyAllocatorSlot(unsigned slot)
{
    Lock::Locker guard(&sPageRoot->RootLock);
    if (slot == 0 || slot > sPageRoot->SlotCapacity || !sPageRoot->AllocatorSlots[slot - 1]) return 0;
    HeapPT::SysAllocWrapper* w = sPageRoot->AllocatorSlots[slot - 1];
    if (w->GetUsedSize() != 0) return -1;
    w->~SysAllocWrapper();
    sPageRoot->Bookkeeper.Free(w, sizeof(HeapPT::SysAllocWrapper));
    sPageRoot->AllocatorSlots[slot - 1] = nullptr;
    return 0;
}

bool MemoryHeapPT::IsAllocatorSlotEmpty(unsigned slot)
{
    Lock::Locker guard(&sPageRoot->RootLock);
    if (slot == 0) return sPageRoot->RootAlloc.GetUsedSize() == 0;
    if (slot > sPageRoot->SlotCapacity || !sPageRoot->AllocatorSlots[slot - 1]) return true;
    return sPageRoot->AllocatorSlots[slot - 1]->GetUsedSize() == 0;
}

void* MemoryHeapPT::Alloc(uint64_t size, uint64_t alignment, const AllocLabel* label)
{
    HeapLocker guard(this);
    return PageEngineAllocAligned(static_cast<PageHeapEngine*>(Engine), size, alignment);
}

void* MemoryHeapPT::Alloc(uint64_t size, const AllocLabel* label)
{
    HeapLocker guard(this);
    return PageEngineAlloc(static_cast<PageHeapEngine*>(Engine), size);
}

void* MemoryHeapPT::Realloc(void* block, uint64_t newSize)
{
    if (!block) return Alloc(newSize, nullptr);
    HeapSegment* s = nullptr;
    MemoryHeap* owner = OwnerOf(block, &s);
    if (!owner) return nullptr;
    PageHeapAccess::Enter(owner);
    void* result = EngineRealloc(PageHeapAccess::EngineOf(owner), s, block, newSize);
    PageHeapAccess::Leave(owner);
    return result;
}

uint64_t MemoryHeapPT::GetGrowthOverLimit(const void* block, uint64_t newSize, MemoryHeap** owner,
                                          LimitHandler** handler)
{
    HeapSegment* s = nullptr;
    MemoryHeap* heap = OwnerOf(block, &s);
    if (!heap || newSize > (uint64_t(1) << 60)) return 0;
    PageHeapEngine* e = PageHeapAccess::EngineOf(heap);
    PageHeapAccess::Enter(heap);
    const bool moves = s->Kind <= HeapSegment::Kind_TinyLast || s->Kind == HeapSegment::Kind_Medium || s->IsDirect();
    const uint64_t over = moves ? MoveOverLimit(e, s, block, newSize) : LargeOverLimit(e, s, LargeSegmentSize(e, s, newSize));
    *owner = heap;
    *handler = e->pLimitHandler;
    PageHeapAccess::Leave(heap);
    return over;
}

void MemoryHeapPT::Free(void* block)
{
    if (!block) return;
    HeapSegment* s = nullptr;
    MemoryHeap* owner = OwnerOf(block, &s);
    if (!owner) return;
    PageHeapAccess::Enter(owner);
    EngineFree(PageHeapAccess::EngineOf(owner), s, block);
    PageHeapAccess::Leave(owner);
    AfterFree(owner, block);
}

MemoryHeap* MemoryHeapPT::GetOwnerHeap(const void* address) { return OwnerOf(address, nullptr); }

uint64_t MemoryHeapPT::GetUsableSize(const void* block)
{
    HeapSegment* s = nullptr;
    MemoryHeap* owner = OwnerOf(block, &s);
    if (!owner) return 0;
    PageHeapAccess::Enter(owner);
    const uint64_t size = EngineUsableSize(PageHeapAccess::EngineOf(owner), s, block);
    PageHeapAccess::Leave(owner);
    return size;
}

void* MemoryHeapPT::AllocSystemBlock(uint64_t size)
{
    Lock::Locker guard(&sPageRoot->RootLock);
    HeapPT::SysAllocWrapper& root = sPageRoot->RootAlloc;
    const uint64_t bytes = AlignUpTo(size ? size : 1, root.GetSysGranularity());
    void* block = root.GetSource()->Alloc(bytes, root.GetSysMinAlign());
    return block;
}

void MemoryHeapPT::FreeSystemBlock(void* block, uint64_t size)
{
    if (!block) return;
    Lock::Locker guard(&sPageRoot->RootLock);
    HeapPT::SysAllocWrapper& root = sPageRoot->RootAlloc;
    root.GetSource()->Free(block, AlignUpTo(size ? size : 1, root.GetSysGranularity()), root.GetSysMinAlign());
}

uint64_t MemoryHeapPT::GetFootprint()
{
    HeapLocker guard(this);
    return static_cast<PageHeapEngine*>(Engine)->Footprint;
}

uint64_t MemoryHeapPT::GetUsedSize()
{
    HeapLocker guard(this);
    return static_cast<PageHeapEngine*>(Engine)->UsedSize();
}

uint64_t MemoryHeapPT::GetCurrentSegmentSize()
{
    HeapLocker guard(this);
    return CurrentMediumSegmentSize(static_cast<PageHeapEngine*>(Engine));
}

MemoryHeapPT::EngineInfo MemoryHeapPT::GetEngineInfo()
{
    HeapLocker guard(this);
    const auto* e = static_cast<PageHeapEngine*>(Engine);
    return EngineInfo{e->UnitShift,          e->SegmentGranularity, e->SysGranularity,       e->LargeBlockThreshold,
                      e->SysDirectThreshold, e->InitialReserve,     e->TinyBinsOn,           e->AdaptiveGranularity,
                      e->CanReallocInPlace};
}

int MemoryHeapPT::GetBlockKind(const void* block)
{
    HeapSegment* s = nullptr;
    if (!OwnerOf(block, &s)) return -1;
    return s->IsDirect() ? 11 : int(s->Kind);
}

uint64_t MemoryHeapPT::GetRootStatistics(RootStatistics* stats)
{
    {
        Lock::Locker guard(&sPageRoot->RootLock);
        *stats = RootStatistics{};
        stats->SysMemFootprint = sPageRoot->RootAlloc.GetFootprint();
        stats->SysMemUsedSize = sPageRoot->RootAlloc.GetUsedSize();
        stats->PageMapFootprint = sPageRoot->PageMapGranulator.GetFootprint();
        stats->PageMapUsedSize = sPageRoot->PageMapGranulator.GetFootprint() - sPageRoot->PageMapGranulator.GetFreeBytes();
        stats->BookkeepingFootprint = sPageRoot->Bookkeeper.GetFootprint();
        stats->BookkeepingUsedSize = sPageRoot->Bookkeeper.GetUsedSize();
    }
    if (GlobalHeap) GlobalHeap->CollectApartStatistics(stats);
    return stats->SysMemUsedSize;
}

namespace {

// Reports the whole 4096-byte pages inside [start, end).
void VisitWholePages(MemoryHeap::SegVisitor* visitor, unsigned category, const MemoryHeap* heap, uintptr_t start, uintptr_t end)
{
    const uintptr_t first = AlignUpTo(start, 4096);
    const uintptr_t last = end & ~uintptr_t(4095);
    if (last > first) visitor->Visit(category, heap, first, last - first);
}

} // namespace

void MemoryHeapPT::VisitBlocks(HeapVisitor* visitor, unsigned flags)
{
    HeapLocker guard(this);
    auto* e = static_cast<PageHeapEngine*>(Engine);
    if (flags & 0x1) e->SegAlloc->VisitFreeRanges(visitor);
    if (flags & 0x2) sPageRoot->PageMapGranulator.VisitFree(visitor, 3);
    if (flags & 0x4) {
        sPageRoot->Bookkeeper.ForEachSegment([&](HeapSegment* s) { visitor->Visit(s, reinterpret_cast<uintptr_t>(s), s->DescSize, 4); });
        if (flags & 0x8)
            sPageRoot->Bookkeeper.GetBlocks().GetBins().ForEach([&](FreeBlockBins::BlockHeader* b, uint64_t units) {
                visitor->Visit(FreeBlockBins::SegmentOf(b), reinterpret_cast<uintptr_t>(b), units << 5, 5);
            });
    }
    if (flags & 0x10) {
        for (HeapSegment* s = e->Segments.Next; s != &e->Segments; s = s->Next) {
            if (s->Kind <= HeapSegment::Kind_TinyLast) {
                const uint64_t block = uint64_t(s->Kind + 1) << e->UnitShift;
                const uint64_t whole = s->DataSize / block * block;
                visitor->Visit(s, s->Data, whole, 9);
                if (whole < s->DataSize) visitor->Visit(s, s->Data + whole, s->DataSize - whole, 10);
            } else {
                visitor->Visit(s, s->Data, s->DataSize, s->Kind == HeapSegment::Kind_Medium ? 7 : 6);
            }
        }
    }
    if (flags & 0x20) {
        e->MediumBlocks.GetBins().ForEach([&](FreeBlockBins::BlockHeader* b, uint64_t units) {
            visitor->Visit(FreeBlockBins::SegmentOf(b), reinterpret_cast<uintptr_t>(b), units << e->UnitShift, 8);
        });
        for (unsigned k = 0; k < 8; ++k)
            for (TinyNode* n = TinyNext(&e->TinyLists[k]); n != &e->TinyLists[k]; n = TinyNext(n))
                visitor->Visit(MetaLoad(&n->Segment), reinterpret_cast<uintptr_t>(n), uint64_t(k + 1) << e->UnitShift, 10);
    }
}

void MemoryHeapPT::VisitRootSegments(SegVisitor* visitor)
{
    Lock::Locker guard(&sPageRoot->RootLock);
    sPageRoot->RootAlloc.VisitSegments(visitor, 1, 129);
    sPageRoot->PageMapGranulator.VisitSegments(visitor, 2, 130);
    sPageRoot->Bookkeeper.ForEachSegment([&](HeapSegment* s) { visitor->Visit(3, nullptr, reinterpret_cast<uintptr_t>(s), s->DescSize); });
    sPageRoot->Bookkeeper.GetBlocks().GetBins().ForEach([&](FreeBlockBins::BlockHeader* b, uint64_t units) {
        VisitWholePages(visitor, 131, nullptr, reinterpret_cast<uintptr_t>(b), reinterpret_cast<uintptr_t>(b) + (units << 5));
    });
}

void MemoryHeapPT::VisitHeapSegments(SegVisitor* visitor)
{
    HeapLocker guard(this);
    auto* e = static_cast<PageHeapEngine*>(Engine);
    for (HeapSegment* s = e->Segments.Next; s != &e->Segments; s = s->Next)
        visitor->Visit(5, this, s->Data, AlignUpTo(s->DataSize, 4096));
    e->MediumBlocks.GetBins().ForEach([&](FreeBlockBins::BlockHeader* b, uint64_t units) {
        const uint64_t bytes = units << e->UnitShift;
        if (bytes >= 4096)
            VisitWholePages(visitor, 133, this, reinterpret_cast<uintptr_t>(b), reinterpret_cast<uintptr_t>(b) + bytes);
    });
}

void MemoryHeapPT::ReleaseCachedSegments()
{
    ForEachChild([](MemoryHeap* child) { child->ReleaseCachedSegments(); });
    HeapLocker guard(this);
    auto* e = static_cast<PageHeapEngine*>(Engine);
    Lock::Locker root(&sPageRoot->RootLock);
    if (e->CachedMedium && e->CachedMedium->UseCount == 0) {
        e->MediumBlocks.RemoveSegment(e->CachedMedium);
        FreeSegment(e, e->CachedMedium);
    }
    if (e->CachedTiny && e->CachedTiny->UseCount == 0) {
        DropTinyBlocks(e, e->CachedTiny);
        FreeSegment(e, e->CachedTiny);
    }
    e->CachedMedium = e->CachedTiny = nullptr;
}

// ---- The paged allocators' start and stop hooks ----

bool SysAllocPaged::StartHeapEngine(const MemoryHeap::HeapDesc& desc)
{
    if (!MemoryHeapPT::HasRoot() && !MemoryHeapPT::CreateRoot(this)) return false;
    return StartGlobalHeap(desc, [](const char* name, const MemoryHeap::HeapDesc& d) -> MemoryHeap* {
        return MemoryHeapPT::CreateRootHeap(name, d);
    });
}

bool SysAllocPaged::StopHeapEngine() { return StopGlobalHeap(&MemoryHeapPT::DestroyRoot); }

} // namespace Vantorium
