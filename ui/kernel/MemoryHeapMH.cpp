#include "ui/kernel/MemoryHeapMH.h"

#include "ui/kernel/HeapAlign.h"
#include "ui/kernel/HeapPoison.h"
#include "ui/kernel/RadixTree.h"
#include "ui/kernel/SysAlloc.h"

#include <cstring>
#include <initializer_list>
#include <new>

namespace Vantorium {

namespace MultiHeapDetail {

constexpr uint16_t PageMagic = 0x5FC0;
constexpr uintptr_t PageSize = 4096;
constexpr uintptr_t Granule = 16;
constexpr uint64_t SmallLimit = 512;
// Small requests with a larger alignment go to the large path: every fresh page can hold an
// aligned block up to this alignment, so a page search never runs dry.
constexpr uint64_t SmallAlignLimit = 1024;
// Small blocks are resized in place only below this size.
constexpr uint64_t InPlaceLimit = 2048;
constexpr unsigned TableSlots = 128;

struct MultiHeapPage {
    MultiHeapPage* Prev;
    MultiHeapPage* Next;
    MemoryHeap* Owner;
    uintptr_t Start;

    void InitHead() { Prev = Next = this; }
    bool IsEmptyHead() const { return Next == this; }
    void Unlink()
    {
        Prev->Next = Next;
        Next->Prev = Prev;
        Prev = Next = nullptr;
    }
    void InsertBefore(MultiHeapPage* at)
    {
        Prev = at->Prev;
        Next = at;
        at->Prev->Next = this;
        at->Prev = this;
    }
};

struct PageHeader {
    uint16_t Magic;
    uint16_t LiveCount;
    uint32_t Code;
    uint64_t Zero;
};
static_assert(sizeof(PageHeader) == 16);

struct DescriptorTable {
    MultiHeapPage* Base;
    uint64_t Mask;
};

struct GranuleBins {
    uint64_t Mask;
    uintptr_t Heads[64];
};

struct LargeTrailer {
    RadixNode Node;
    uintptr_t Tag;
    uint64_t Alignment; // present only with alignment code 3
};

struct MultiHeapEngine {
    SysAlloc* pSysAlloc;
    MemoryHeapMH* Heap;
    uint64_t MinAlignment;
    GranuleBins Bins;
    MultiHeapPage Pages;
    uint64_t Footprint;
    uint64_t UsedSize;
    uint64_t Limit;
    MemoryHeap::LimitHandler* pLimitHandler;
    uint64_t BlockCount;
    uint64_t LargeCount;
};

struct MultiHeapRoot {
    SysAlloc* pSysAlloc;
    Lock RootLock{0};
    MultiHeapPage FreePages;
    uint32_t TableCount;
    RadixTreeHead LargeBlocks;
};

struct LargeTreeTraits {
    static uint64_t Key(const RadixNode* n) { return reinterpret_cast<uintptr_t>(n); }
};
using LargeTree = RadixTree<LargeTreeTraits, false>;

// An unallocated table points here, so a lookup through any code reads a valid, ownerless record.
MultiHeapPage sDummyPage = {nullptr, nullptr, nullptr, 0};
DescriptorTable sTables[TableSlots];
bool sTablesReady = false;
alignas(MultiHeapRoot) unsigned char sRootStorage[sizeof(MultiHeapRoot)];
MultiHeapRoot* sRoot = nullptr;

void ResetTables()
{
    for (DescriptorTable& t : sTables) {
        __atomic_store_n(&t.Mask, uint64_t(0), __ATOMIC_RELEASE);
        __atomic_store_n(&t.Base, &sDummyPage, __ATOMIC_RELEASE);
    }
    sTablesReady = true;
}

// Page geometry of a 4096-byte system block starting at s: B the 4 KiB boundary inside it, L and D
// the first and the end of its granules.
struct PageGeometry {
    uintptr_t S, B, L, D;
    bool HasLower, HasUpper, MapBelow;
    uint32_t* Map;

    explicit PageGeometry(uintptr_t start)
    {
        S = start;
        B = (start + PageSize - 1) & ~(PageSize - 1);
        L = (start + Granule - 1) & ~(Granule - 1);
        D = (start + PageSize) & ~(Granule - 1);
        HasLower = B - L > 16;
        HasUpper = D - B > 16;
        MapBelow = (B - L) > (D - B);
        Map = reinterpret_cast<uint32_t*>(MapBelow ? B - 80 : B + 16);
    }
    uintptr_t LowerEnd() const { return MapBelow ? B - 80 : B - 16; }
    uintptr_t UpperStart() const { return MapBelow ? B + 16 : B + 80; }
    // The end of the area a block at p may grow in.
    uintptr_t AreaEnd(uintptr_t p) const { return p < B ? LowerEnd() : D; }
    unsigned GranuleOf(uintptr_t p) const { return unsigned((p - L) >> 4); }
    uintptr_t AddressOf(unsigned g) const { return L + uintptr_t(g) * Granule; }

    unsigned Mark(unsigned g) const { return (Map[g >> 4] >> (2 * (g & 15))) & 3; }
    void SetMark(unsigned g, unsigned v) const
    {
        uint32_t& w = Map[g >> 4];
        w = (w & ~(uint32_t(3) << (2 * (g & 15)))) | (uint32_t(v) << (2 * (g & 15)));
    }
    template <typename F> void ForEachHeader(F&& apply) const
    {
        if (HasLower) apply(reinterpret_cast<PageHeader*>(B - 16));
        if (HasUpper) apply(reinterpret_cast<PageHeader*>(B));
    }

    // Busy marks of a block of n granules at g (see the engine's mark table).
    void MarkBusy(unsigned g, unsigned n) const
    {
        if (n == 1) {
            SetMark(g, 1);
            return;
        }
        if (n == 2) {
            SetMark(g, 2);
        } else if (n <= 5) {
            SetMark(g, 3);
            SetMark(g + 1, n - 3);
        } else if (n <= 37) {
            const unsigned v = n - 6;
            const uint32_t marks = 3u | 3u << 2 | ((v >> 4) & 1) << 4 | ((v >> 2) & 3) << 6 | (v & 3) << 8;
            if ((g & 15) <= 11) {
                // The five marks lie in one map word: one store.
                uint32_t& w = Map[g >> 4];
                const unsigned shift = 2 * (g & 15);
                w = (w & ~(uint32_t(0x3FF) << shift)) | (marks << shift);
            } else {
                for (unsigned i = 0; i < 5; ++i) SetMark(g + i, (marks >> (2 * i)) & 3);
            }
        } else {
            SetMark(g, 3);
            SetMark(g + 1, 3);
            SetMark(g + 2, 3);
            Map[(2 * g + 37) / 32] = n;
        }
        SetMark(g + n - 1, 1);
    }
    unsigned DecodeSize(unsigned g) const
    {
        const unsigned m0 = Mark(g);
        if (m0 < 3) return m0;
        const unsigned m1 = Mark(g + 1);
        if (m1 < 3) return m1 + 3;
        const unsigned m2 = Mark(g + 2);
        if (m2 == 3) return Map[(2 * g + 37) / 32];
        return 16 * m2 + 4 * Mark(g + 3) + Mark(g + 4) + 6;
    }
};

void AddLiveCount(PageHeader* h, int delta) { h->LiveCount = uint16_t(h->LiveCount + delta); }

MultiHeapPage* DescriptorOf(uint32_t code)
{
    const DescriptorTable& t = sTables[code & 0x7F];
    const uint64_t mask = __atomic_load_n(&t.Mask, __ATOMIC_ACQUIRE);
    MultiHeapPage* base = __atomic_load_n(&t.Base, __ATOMIC_ACQUIRE);
    return &base[(code >> 7) & mask];
}

// Reads the tagged headers at an address's 4 KiB frame. Those bytes may belong to someone else's
// memory (a neighbouring allocation), so the sanitizer is told not to check these reads; the
// descriptor's start decides whether the address really lies in that page. Both header places are
// tried: a frame can hold the upper header of one page and the lower header of the next.
__attribute__((no_sanitize("address"))) MultiHeapPage* FindPage(const void* address)
{
    if (!sTablesReady) return nullptr;
    const uintptr_t p = reinterpret_cast<uintptr_t>(address);
    const uintptr_t frame = p & ~(PageSize - 1);
    for (uintptr_t at : {frame, frame + PageSize - 16}) {
        const volatile uint16_t* magic = reinterpret_cast<const volatile uint16_t*>(at);
        if (*magic != PageMagic) continue;
        const uint32_t code = *reinterpret_cast<const volatile uint32_t*>(at + 4);
        MultiHeapPage* page = DescriptorOf(code);
        const uintptr_t start = __atomic_load_n(&page->Start, __ATOMIC_ACQUIRE);
        if (start != 0 && p - start < PageSize) return page;
    }
    return nullptr;
}

uint32_t CodeOf(const MultiHeapPage* page)
{
    // Pages come off the free list in runs from one table: the table of the last answer is tried
    // first. Heaps of other threads may ask at the same time; any table number is a valid guess.
    static uint32_t lastTable = 0;
    const uint32_t guess = __atomic_load_n(&lastTable, __ATOMIC_RELAXED);
    const uint32_t count = sRoot->TableCount;
    for (uint32_t i = 0; i <= count; ++i) {
        const uint32_t t = i == 0 ? guess : i - 1;
        if (t >= count) continue;
        const DescriptorTable& table = sTables[t];
        if (page >= table.Base && page <= table.Base + table.Mask) {
            __atomic_store_n(&lastTable, t, __ATOMIC_RELAXED);
            return t | (uint32_t(page - table.Base) << 7);
        }
    }
    return 0;
}

// ---- Free small blocks: in-band words with the size in their low 4 bits ----

uintptr_t Word(uintptr_t block, unsigned index) { return MetaLoad(reinterpret_cast<uintptr_t*>(block) + index); }
void SetWord(uintptr_t block, unsigned index, uintptr_t v) { MetaStore(reinterpret_cast<uintptr_t*>(block) + index, v); }

unsigned FreeSize(uintptr_t block) { return unsigned((Word(block, 0) & 15) | ((Word(block, 1) & 15) << 4)); }
uintptr_t FreeNext(uintptr_t block) { return Word(block, 0) & ~uintptr_t(15); }
uintptr_t FreePrev(uintptr_t block) { return Word(block, 1) & ~uintptr_t(15); }
void SetFreeNext(uintptr_t block, uintptr_t next) { SetWord(block, 0, next | (Word(block, 0) & 15)); }
void SetFreePrev(uintptr_t block, uintptr_t prev) { SetWord(block, 1, prev | (Word(block, 1) & 15)); }

unsigned BinOf(unsigned n) { return n - 1 < 63 ? n - 1 : 63; }

// The in-band words of a free block of n granules between next and prev in its ring.
void WriteFreeWords(uintptr_t block, unsigned n, uintptr_t next, uintptr_t prev, MultiHeapPage* page)
{
    const uintptr_t w0 = next | (n & 15), w1 = prev | (n >> 4);
    SetWord(block, 0, w0);
    SetWord(block, 1, w1);
    if (n > 2) SetWord(block, 2, reinterpret_cast<uintptr_t>(page));
    if (n > 1) {
        SetWord(block + 16 * uintptr_t(n) - 16, 0, w0);
        SetWord(block + 16 * uintptr_t(n) - 16, 1, w1);
    }
}

void BinInsert(MultiHeapEngine* e, uintptr_t block, unsigned n, MultiHeapPage* page)
{
    const unsigned k = BinOf(n);
    uintptr_t head = e->Bins.Heads[k];
    uintptr_t next = block, prev = block;
    if (head) {
        next = head;
        prev = FreePrev(head);
    }
    WriteFreeWords(block, n, next, prev, page);
    if (head) {
        SetFreeNext(prev, block);
        SetFreePrev(head, block);
    }
    e->Bins.Heads[k] = block;
    e->Bins.Mask |= uint64_t(1) << k;
}

void BinRemove(MultiHeapEngine* e, uintptr_t block)
{
    const unsigned k = BinOf(FreeSize(block));
    const uintptr_t next = FreeNext(block);
    if (next == block) {
        e->Bins.Heads[k] = 0;
        e->Bins.Mask &= ~(uint64_t(1) << k);
        return;
    }
    const uintptr_t prev = FreePrev(block);
    SetFreeNext(prev, next);
    SetFreePrev(next, prev);
    if (e->Bins.Heads[k] == block) e->Bins.Heads[k] = next;
}

// Clears the marks of the ends of [block, block + 16 n), which becomes a free block.
void MarkFreeEnds(const PageGeometry& geo, uintptr_t block, unsigned n)
{
    const unsigned g = geo.GranuleOf(block);
    geo.SetMark(g, 0);
    geo.SetMark(g + n - 1, 0);
}

// Makes [block, block + 16 n) one free block of the page: marks of its ends cleared, filed.
void AddFreeBlock(MultiHeapEngine* e, const PageGeometry& geo, MultiHeapPage* page, uintptr_t block, unsigned n)
{
    MarkFreeEnds(geo, block, n);
    BinInsert(e, block, n, page);
}

// The head of bin k gives way to rest, a free block of n granules of the same bin: rest takes the
// head's place in the ring, which is where removing the head and filing rest leaves it.
void ReplaceBinHead(MultiHeapEngine* e, unsigned k, uintptr_t head, uintptr_t rest, unsigned n, MultiHeapPage* page)
{
    uintptr_t next = FreeNext(head), prev = FreePrev(head);
    const bool alone = next == head;
    if (alone) next = prev = rest;
    WriteFreeWords(rest, n, next, prev, page);
    if (!alone) {
        SetFreeNext(prev, rest);
        SetFreePrev(next, rest);
    }
    e->Bins.Heads[k] = rest;
}

void AdjustLiveCounts(const PageGeometry& geo, int delta)
{
    geo.ForEachHeader([delta](PageHeader* h) { AddLiveCount(h, delta); });
}

// The page of a free block: its third word names it when the block has more than two granules.
MultiHeapPage* PageOfFreeBlock(uintptr_t block, unsigned n)
{
    return n > 2 ? reinterpret_cast<MultiHeapPage*>(Word(block, 2)) : FindPage(reinterpret_cast<void*>(block));
}

// ---- Pages ----

bool AddDescriptorTable(MultiHeapRoot* root)
{
    const uint32_t t = root->TableCount;
    if (t >= TableSlots) return false;
    const uint64_t count = uint64_t(128) << (t / 16);
    auto* base = static_cast<MultiHeapPage*>(root->pSysAlloc->Alloc(count * sizeof(MultiHeapPage), 8));
    if (!base) return false;
    for (uint64_t i = 0; i < count; ++i) {
        MultiHeapPage* d = new (&base[i]) MultiHeapPage{nullptr, nullptr, nullptr, 0};
        d->InsertBefore(&root->FreePages);
    }
    __atomic_store_n(&sTables[t].Base, base, __ATOMIC_RELEASE);
    __atomic_store_n(&sTables[t].Mask, count - 1, __ATOMIC_RELEASE);
    root->TableCount = t + 1;
    return true;
}

// Under the root lock.
MultiHeapPage* AllocPage(MultiHeapRoot* root, MemoryHeap* heap)
{
    if (root->FreePages.IsEmptyHead() && !AddDescriptorTable(root)) return nullptr;
    MultiHeapPage* page = root->FreePages.Next;
    void* block = root->pSysAlloc->Alloc(PageSize, 8);
    if (!block) return nullptr;
    page->Unlink();
    page->Owner = heap;
    __atomic_store_n(&page->Start, reinterpret_cast<uintptr_t>(block), __ATOMIC_RELEASE);
    return page;
}

// Under the root lock: headers cleared, memory back to the system, descriptor to the free list's back.
void ReleasePage(MultiHeapRoot* root, MultiHeapPage* page)
{
    const PageGeometry geo(page->Start);
    UnpoisonMemory(reinterpret_cast<void*>(geo.S), PageSize);
    if (geo.HasLower) std::memset(reinterpret_cast<void*>(geo.B - 16), 0, 16);
    if (geo.HasUpper) std::memset(reinterpret_cast<void*>(geo.B), 0, 16);
    __atomic_store_n(&page->Start, uintptr_t(0), __ATOMIC_RELEASE);
    page->Owner = nullptr;
    root->pSysAlloc->Free(reinterpret_cast<void*>(geo.S), PageSize, 8);
    page->InsertBefore(&root->FreePages);
}

void SetUpPage(MultiHeapEngine* e, MultiHeapPage* page)
{
    const PageGeometry geo(page->Start);
    PoisonMemory(reinterpret_cast<void*>(geo.S), PageSize);
    UnpoisonMemory(geo.Map, 64);
    std::memset(geo.Map, 0x55, 64);
    const PageHeader header{PageMagic, 0, CodeOf(page), 0};
    if (geo.HasLower) {
        UnpoisonMemory(reinterpret_cast<void*>(geo.B - 16), 16);
        std::memcpy(reinterpret_cast<void*>(geo.B - 16), &header, 16);
    }
    if (geo.HasUpper) {
        UnpoisonMemory(reinterpret_cast<void*>(geo.B), 16);
        std::memcpy(reinterpret_cast<void*>(geo.B), &header, 16);
    }
    if (geo.HasLower) AddFreeBlock(e, geo, page, geo.L, unsigned((geo.LowerEnd() - geo.L) / Granule));
    if (geo.HasUpper) {
        const uintptr_t start = geo.UpperStart();
        AddFreeBlock(e, geo, page, start, unsigned((geo.D - start) / Granule));
    }
    e->Footprint += PageSize;
    page->InsertBefore(&e->Pages);
}

enum class PageResult { Added, Retry, Failed };

// Takes one more page for the engine. The limit handler is asked first when the page would pass
// the limit; its yes retries the whole allocation.
PageResult GetPage(MultiHeapEngine* e)
{
    if (e->Limit && e->pLimitHandler && e->Limit < e->Footprint + PageSize) {
        if (!e->pLimitHandler->OnLimitExceeded(e->Heap, e->Footprint + PageSize - e->Limit)) return PageResult::Failed;
        // Within a reallocation the handler frees nothing: its yes lets the page pass the limit.
        if (e->pLimitHandler->ReallocDepth == 0) return PageResult::Retry;
    }
    MultiHeapPage* page;
    {
        Lock::Locker guard(&sRoot->RootLock);
        page = AllocPage(sRoot, e->Heap);
    }
    if (!page) return PageResult::Failed;
    SetUpPage(e, page);
    return PageResult::Added;
}

// When a page's last block went: its free areas leave the bins and it returns to the system.
void DropEmptyPage(MultiHeapEngine* e, MultiHeapPage* page)
{
    const PageGeometry geo(page->Start);
    if (geo.HasLower) BinRemove(e, geo.L);
    if (geo.HasUpper) BinRemove(e, geo.UpperStart());
    page->Unlink();
    {
        Lock::Locker guard(&sRoot->RootLock);
        ReleasePage(sRoot, page);
    }
    e->Footprint -= PageSize;
}

// ---- Small blocks ----

void* FinishSmallAlloc(MultiHeapEngine* e, const PageGeometry& geo, uintptr_t block, unsigned n)
{
    geo.MarkBusy(geo.GranuleOf(block), n);
    AdjustLiveCounts(geo, 1);
    UnpoisonMemory(reinterpret_cast<void*>(block), uintptr_t(n) * Granule);
    e->UsedSize += uint64_t(n) * Granule;
    ++e->BlockCount;
    return reinterpret_cast<void*>(block);
}

unsigned GranulesFor(uint64_t size)
{
    const uint64_t n = (size + Granule - 1) / Granule;
    return n ? unsigned(n) : 1;
}

void* SmallAlloc(MultiHeapEngine* e, uint64_t size)
{
    const unsigned n = GranulesFor(size);
    bool freshPage = false;
    for (;;) {
        const uint64_t bits = e->Bins.Mask >> (n - 1);
        if (bits) {
            const unsigned k = unsigned(__builtin_ctzll(bits)) + n - 1;
            const uintptr_t block = e->Bins.Heads[k];
            const unsigned m = FreeSize(block);
            MultiHeapPage* page = PageOfFreeBlock(block, m);
            const PageGeometry geo(page->Start);
            const uintptr_t rest = block + uintptr_t(n) * Granule;
            if (m > n && BinOf(m - n) == k) {
                // A large area carved from its front stays in its bin, in the same place.
                MarkFreeEnds(geo, rest, m - n);
                ReplaceBinHead(e, k, block, rest, m - n, page);
            } else {
                BinRemove(e, block);
                if (m > n) AddFreeBlock(e, geo, page, rest, m - n);
            }
            return FinishSmallAlloc(e, geo, block, n);
        }
        if (freshPage) return nullptr;
        const PageResult got = GetPage(e);
        if (got == PageResult::Failed) return nullptr;
        freshPage = got == PageResult::Added;
    }
}

void* SmallAllocAligned(MultiHeapEngine* e, uint64_t size, uint64_t alignment)
{
    const unsigned n = GranulesFor(size);
    bool freshPage = false;
    for (;;) {
        const uint64_t bits = e->Bins.Mask >> (n - 1);
        if (bits) {
            for (unsigned k = unsigned(__builtin_ctzll(bits)) + n - 1; k < 64; ++k) {
                const uintptr_t head = e->Bins.Heads[k];
                if (!head) continue;
                uintptr_t block = head;
                do {
                    const unsigned m = FreeSize(block);
                    const uintptr_t at = AlignUpPow2(block, alignment);
                    if (block + uintptr_t(m) * Granule >= at + uintptr_t(n) * Granule) {
                        MultiHeapPage* page = PageOfFreeBlock(block, m);
                        BinRemove(e, block);
                        const PageGeometry geo(page->Start);
                        const uintptr_t end = block + uintptr_t(m) * Granule;
                        const uintptr_t after = at + uintptr_t(n) * Granule;
                        if (at > block) AddFreeBlock(e, geo, page, block, unsigned((at - block) / Granule));
                        if (end > after) AddFreeBlock(e, geo, page, after, unsigned((end - after) / Granule));
                        return FinishSmallAlloc(e, geo, at, n);
                    }
                    block = FreeNext(block);
                } while (block != head);
            }
        }
        if (freshPage) return nullptr;
        const PageResult got = GetPage(e);
        if (got == PageResult::Failed) return nullptr;
        freshPage = got == PageResult::Added;
    }
}

void SmallFree(MultiHeapEngine* e, MultiHeapPage* page, uintptr_t block)
{
    const PageGeometry geo(page->Start);
    const unsigned g = geo.GranuleOf(block);
    const unsigned n = geo.DecodeSize(g);
    geo.SetMark(g, 0);
    geo.SetMark(g + n - 1, 0);
    PoisonMemory(reinterpret_cast<void*>(block), uintptr_t(n) * Granule);
    uintptr_t start = block;
    unsigned total = n;
    if (g > 0 && geo.Mark(g - 1) == 0) {
        const unsigned left = unsigned((Word(block - 16, 0) & 15) | ((Word(block - 16, 1) & 15) << 4));
        start = block - uintptr_t(left) * Granule;
        BinRemove(e, start);
        total += left;
    }
    const uintptr_t end = block + uintptr_t(n) * Granule;
    if (end < geo.D && geo.Mark(g + n) == 0) {
        const unsigned right = FreeSize(end);
        BinRemove(e, end);
        total += right;
    }
    BinInsert(e, start, total, page);
    e->UsedSize -= uint64_t(n) * Granule;
    --e->BlockCount;
    AdjustLiveCounts(geo, -1);
    const PageHeader* h = reinterpret_cast<const PageHeader*>(geo.HasUpper ? geo.B : geo.B - 16);
    if (h->LiveCount == 0) DropEmptyPage(e, page);
}

// ---- Large blocks ----

unsigned AlignmentCode(uint64_t a) { return a <= 4 ? 0 : a == 8 ? 1 : a == 16 ? 2 : 3; }
uint64_t TrailerSize(uint64_t a) { return a <= 16 ? 32 : 40; }
uint64_t TrailerAlignment(const LargeTrailer* t)
{
    static constexpr uint64_t kDecoded[3] = {4, 8, 16};
    const unsigned code = unsigned(t->Tag & 3);
    return code < 3 ? kDecoded[code] : t->Alignment;
}

// Under the root lock: the trailer of the large block holding address, or null.
LargeTrailer* FindLargeTrailer(const void* address)
{
    RadixNode* n = LargeTree::LowerBound(&sRoot->LargeBlocks, reinterpret_cast<uintptr_t>(address));
    return reinterpret_cast<LargeTrailer*>(n);
}

void WriteTrailer(MultiHeapEngine* e, uintptr_t block, uint64_t r, uint64_t a)
{
    auto* t = reinterpret_cast<LargeTrailer*>(block + r);
    t->Tag = reinterpret_cast<uintptr_t>(e->Heap) | AlignmentCode(a);
    if (AlignmentCode(a) == 3) t->Alignment = a;
    LargeTree::Insert(&sRoot->LargeBlocks, &t->Node);
}

// The data size of a large block of size bytes.
uint64_t LargeDataSize(uint64_t size, uint64_t alignment, bool aligned)
{
    return AlignUpPow2(aligned && alignment > size ? alignment : size, 8);
}

void* LargeAlloc(MultiHeapEngine* e, uint64_t size, uint64_t alignment, bool aligned)
{
    if (size > (uint64_t(1) << 60) || alignment > (uint64_t(1) << 40)) return nullptr;
    const uint64_t r = LargeDataSize(size, alignment, aligned);
    const uint64_t total = r + TrailerSize(alignment);
    while (e->Limit && e->pLimitHandler && e->Limit < e->Footprint + total) {
        if (!e->pLimitHandler->OnLimitExceeded(e->Heap, e->Footprint + total - e->Limit)) return nullptr;
        // Within a reallocation the handler frees nothing: its yes lets the block pass the limit.
        if (e->pLimitHandler->ReallocDepth != 0) break;
    }
    Lock::Locker guard(&sRoot->RootLock);
    void* block = e->pSysAlloc->Alloc(total, alignment);
    if (!block) return nullptr;
    WriteTrailer(e, reinterpret_cast<uintptr_t>(block), r, alignment);
    e->Footprint += total;
    e->UsedSize += r;
    ++e->BlockCount;
    ++e->LargeCount;
    return block;
}

// Under the root lock.
void LargeFree(MultiHeapEngine* e, void* block, LargeTrailer* t)
{
    const uint64_t a = TrailerAlignment(t);
    const uint64_t r = reinterpret_cast<uintptr_t>(t) - reinterpret_cast<uintptr_t>(block);
    LargeTree::Remove(&sRoot->LargeBlocks, &t->Node);
    e->pSysAlloc->Free(block, r + TrailerSize(a), a);
    e->Footprint -= r + TrailerSize(a);
    e->UsedSize -= r;
    --e->BlockCount;
    --e->LargeCount;
}

// ---- Engine entry points (under the heap's lock) ----

void* EngineAllocAligned(MultiHeapEngine* e, uint64_t size, uint64_t alignment)
{
    alignment = PowerOfTwoAtLeast(alignment);
    if (alignment < e->MinAlignment) alignment = e->MinAlignment;
    if (size <= SmallLimit) {
        if (alignment <= Granule) return SmallAlloc(e, size);
        if (alignment <= SmallAlignLimit) return SmallAllocAligned(e, size, alignment);
    }
    return LargeAlloc(e, size, alignment, true);
}

void* EngineAlloc(MultiHeapEngine* e, uint64_t size)
{
    if (e->MinAlignment > Granule) return EngineAllocAligned(e, size, e->MinAlignment);
    if (size <= SmallLimit) return SmallAlloc(e, size);
    return LargeAlloc(e, size, e->MinAlignment, false);
}

uint64_t SmallUsableSize(MultiHeapPage* page, const void* block)
{
    const PageGeometry geo(page->Start);
    return uint64_t(geo.DecodeSize(geo.GranuleOf(reinterpret_cast<uintptr_t>(block)))) * Granule;
}

// The granules of the free block that follows a small block of n granules at granule g (0: none).
unsigned FreeGranulesAfter(const PageGeometry& geo, uintptr_t block, unsigned g, unsigned n)
{
    const uintptr_t end = block + uintptr_t(n) * Granule;
    return end < geo.AreaEnd(block) && geo.Mark(g + n) == 0 ? FreeSize(end) : 0;
}

// Whether reallocating a small block to newSize keeps it where it is.
bool SmallStaysInPlace(MultiHeapPage* page, uintptr_t block, uint64_t newSize)
{
    if (newSize >= InPlaceLimit) return false;
    const PageGeometry geo(page->Start);
    const unsigned g = geo.GranuleOf(block);
    const unsigned n = geo.DecodeSize(g);
    return GranulesFor(newSize) <= n + FreeGranulesAfter(geo, block, g, n);
}

// In-place resize of a small block inside its area; false when it cannot grow there.
bool SmallResizeInPlace(MultiHeapEngine* e, MultiHeapPage* page, uintptr_t block, uint64_t newSize)
{
    const PageGeometry geo(page->Start);
    const unsigned g = geo.GranuleOf(block);
    const unsigned n = geo.DecodeSize(g);
    const unsigned target = GranulesFor(newSize);
    if (target == n) return true;
    const uintptr_t end = block + uintptr_t(n) * Granule;
    const unsigned next = FreeGranulesAfter(geo, block, g, n);
    const bool nextFree = next != 0;
    if (target > n) {
        if (n + next < target) return false;
        BinRemove(e, end);
        if (n + next > target)
            AddFreeBlock(e, geo, page, block + uintptr_t(target) * Granule, n + next - target);
        UnpoisonMemory(reinterpret_cast<void*>(end), uintptr_t(target - n) * Granule);
    } else {
        unsigned tail = n - target;
        if (nextFree) {
            tail += FreeSize(end);
            BinRemove(e, end);
        }
        const uintptr_t tailStart = block + uintptr_t(target) * Granule;
        PoisonMemory(reinterpret_cast<void*>(tailStart), uintptr_t(n - target) * Granule);
        AddFreeBlock(e, geo, page, tailStart, tail);
    }
    geo.MarkBusy(g, target);
    e->UsedSize = e->UsedSize + uint64_t(target) * Granule - uint64_t(n) * Granule;
    return true;
}

// What an allocation of size takes from the system when no free block can hold it (0: one may).
uint64_t FreshBytes(const MultiHeapEngine* e, uint64_t size)
{
    const bool aligned = e->MinAlignment > Granule;
    if (size <= SmallLimit && e->MinAlignment <= SmallAlignLimit)
        return e->Bins.Mask >> (GranulesFor(size) - 1) ? 0 : PageSize;
    return LargeDataSize(size, e->MinAlignment, aligned) + TrailerSize(e->MinAlignment);
}

// What moving a small block to newSize takes its heap past the limit by (0: within it).
uint64_t SmallOverLimit(const MultiHeapEngine* e, MultiHeapPage* page, const void* block, uint64_t newSize)
{
    if (!e->Limit || !e->pLimitHandler || SmallStaysInPlace(page, reinterpret_cast<uintptr_t>(block), newSize)) return 0;
    const uint64_t fresh = FreshBytes(e, newSize);
    return fresh && e->Limit < e->Footprint + fresh ? e->Footprint + fresh - e->Limit : 0;
}

// What reallocating a large block to newSize takes its heap past the limit by (0: within it).
uint64_t LargeOverLimit(const MultiHeapEngine* e, const void* block, const LargeTrailer* t, uint64_t newSize)
{
    const uint64_t r = reinterpret_cast<uintptr_t>(t) - reinterpret_cast<uintptr_t>(block);
    const uint64_t r2 = newSize ? AlignUpPow2(newSize, 8) : 8;
    if (r2 <= r || !e->Limit || !e->pLimitHandler || e->Limit >= e->Footprint + (r2 - r)) return 0;
    return e->Footprint + (r2 - r) - e->Limit;
}

void* LargeRealloc(MultiHeapEngine* e, void* block, LargeTrailer* t, uint64_t newSize)
{
    if (newSize > (uint64_t(1) << 60)) return nullptr;
    const uint64_t a = TrailerAlignment(t);
    const uint64_t tsize = TrailerSize(a);
    const uint64_t r = reinterpret_cast<uintptr_t>(t) - reinterpret_cast<uintptr_t>(block);
    const uint64_t r2 = newSize ? AlignUpPow2(newSize, 8) : 8;
    const uint64_t oldTotal = r + tsize, newTotal = r2 + tsize;
    if (const uint64_t over = LargeOverLimit(e, block, t, newSize)) {
        // Told once; the reallocation proceeds unless the handler refuses it (a movie heap past
        // its caller's budget), when the block stays as it was.
        ++e->pLimitHandler->ReallocDepth;
        const bool allowed = e->pLimitHandler->OnLimitExceeded(e->Heap, over);
        --e->pLimitHandler->ReallocDepth;
        if (!allowed) return nullptr;
    }
    Lock::Locker guard(&sRoot->RootLock);
    LargeTree::Remove(&sRoot->LargeBlocks, &t->Node);
    void* moved = e->pSysAlloc->Realloc(block, oldTotal, newTotal, a);
    if (!moved) {
        LargeTree::Insert(&sRoot->LargeBlocks, &t->Node);
        return nullptr;
    }
    WriteTrailer(e, reinterpret_cast<uintptr_t>(moved), r2, a);
    e->Footprint = e->Footprint + newTotal - oldTotal;
    e->UsedSize = e->UsedSize + r2 - r;
    return moved;
}

// A destroyed heap's pages go back to the system at once, so no later lookup can name the dead
// heap. Its large blocks are taken out of the shared tree; their memory is left to the system
// allocator (the trailer does not record where a block starts), as callers free their blocks
// before they release a heap.
void ReturnEverything(MultiHeapEngine* e)
{
    while (!e->Pages.IsEmptyHead()) {
        MultiHeapPage* page = e->Pages.Next;
        page->Unlink();
        ReleasePage(sRoot, page);
    }
    const uintptr_t heapTag = reinterpret_cast<uintptr_t>(e->Heap);
    while (e->LargeCount) {
        LargeTrailer* found = nullptr;
        LargeTree::Visit(&sRoot->LargeBlocks, [&](RadixNode* n) {
            auto* t = reinterpret_cast<LargeTrailer*>(n);
            if (!found && (t->Tag & ~uintptr_t(3)) == heapTag) found = t;
        });
        if (!found) break;
        LargeTree::Remove(&sRoot->LargeBlocks, &found->Node);
        --e->LargeCount;
    }
}

} // namespace MultiHeapDetail

using namespace MultiHeapDetail;

struct MultiHeapAccess {
    static MultiHeapEngine* EngineOf(MemoryHeap* heap)
    {
        return static_cast<MultiHeapEngine*>(static_cast<MemoryHeapMH*>(heap)->Engine);
    }
    static void Enter(MemoryHeap* heap) { static_cast<MemoryHeapMH*>(heap)->EnterHeapLock(); }
    static void Leave(MemoryHeap* heap) { static_cast<MemoryHeapMH*>(heap)->LeaveHeapLock(); }
};

MemoryHeapMH* MemoryHeapMH::BuildHeap(const char* name, const HeapDesc& desc)
{
    const size_t nameLength = std::strlen(name);
    const uint64_t heapPart = AlignUpPow2(sizeof(MemoryHeapMH), 16);
    const uint64_t enginePart = AlignUpPow2(sizeof(MultiHeapEngine), 16);
    const uint64_t blockSize = AlignUpPow2(heapPart + enginePart + nameLength + 1, 16);
    auto* block = static_cast<unsigned char*>(sRoot->pSysAlloc->Alloc(blockSize, 8));
    if (!block) return nullptr;
    auto* heap = new (block) MemoryHeapMH();
    auto* engine = new (block + heapPart) MultiHeapEngine{};
    engine->pSysAlloc = sRoot->pSysAlloc;
    engine->Heap = heap;
    engine->MinAlignment = PowerOfTwoAtLeast(desc.MinAlignment < 8 ? 8 : desc.MinAlignment);
    engine->Pages.InitHead();
    engine->Limit = desc.FootprintLimit;
    char* nameCopy = reinterpret_cast<char*>(block + heapPart + enginePart);
    std::memcpy(nameCopy, name, nameLength + 1);
    heap->InitHeapFields(nameCopy, desc, nullptr, blockSize, engine);
    return heap;
}

bool MemoryHeapMH::CreateRoot(SysAlloc* allocator)
{
    if (sRoot) return true;
    if (!sTablesReady) ResetTables();
    sRoot = new (sRootStorage) MultiHeapRoot{};
    sRoot->pSysAlloc = allocator;
    sRoot->FreePages.InitHead();
    sRoot->TableCount = 0;
    return true;
}

void MemoryHeapMH::DestroyRoot()
{
    if (!sRoot) return;
    for (uint32_t t = 0; t < sRoot->TableCount; ++t) {
        DescriptorTable& table = sTables[t];
        sRoot->pSysAlloc->Free(table.Base, (table.Mask + 1) * sizeof(MultiHeapPage), 8);
    }
    ResetTables();
    sRoot->~MultiHeapRoot();
    sRoot = nullptr;
}

bool MemoryHeapMH::HasRoot() { return sRoot != nullptr; }

MemoryHeapMH* MemoryHeapMH::CreateRootHeap(const char* name, const HeapDesc& desc)
{
    if (!sRoot) return nullptr;
    Lock::Locker guard(&sRoot->RootLock);
    return BuildHeap(name, desc);
}

Lock* MemoryHeapMH::GetRootLock() { return &sRoot->RootLock; }

MemoryHeap* MemoryHeapMH::BuildChildHeap(const char* name, const HeapDesc& desc) { return BuildHeap(name, desc); }

void MemoryHeapMH::DestroyByRoot()
{
    auto* e = static_cast<MultiHeapEngine*>(Engine);
    ReturnEverything(e);
    SysAlloc* allocator = e->pSysAlloc;
    const uint64_t blockSize = ObjectBlockSize;
    e->~MultiHeapEngine();
    this->~MemoryHeapMH();
    allocator->Free(this, blockSize, 8);
}

uint64_t MemoryHeapMH::ApplyLimit(uint64_t bytes)
{
    static_cast<MultiHeapEngine*>(Engine)->Limit = bytes;
    return bytes;
}

void MemoryHeapMH::SetLimitHandler(LimitHandler* handler)
{
    Lock::Locker guard(&HeapLock);
    static_cast<MultiHeapEngine*>(Engine)->pLimitHandler = handler;
}

void* MemoryHeapMH::Alloc(uint64_t size, uint64_t alignment, const AllocLabel* label)
{
    HeapLocker guard(this);
    return EngineAllocAligned(static_cast<MultiHeapEngine*>(Engine), size, alignment);
}

void* MemoryHeapMH::Alloc(uint64_t size, const AllocLabel* label)
{
    HeapLocker guard(this);
    return EngineAlloc(static_cast<MultiHeapEngine*>(Engine), size);
}

MemoryHeap* MemoryHeapMH::GetOwnerHeap(const void* address)
{
    if (!sRoot || !address) return nullptr;
    if (MultiHeapPage* page = FindPage(address)) return page->Owner;
    Lock::Locker guard(&sRoot->RootLock);
    LargeTrailer* t = FindLargeTrailer(address);
    return t ? reinterpret_cast<MemoryHeap*>(t->Tag & ~uintptr_t(3)) : nullptr;
}

void MemoryHeapMH::Free(void* block)
{
    if (!block || !sRoot) return;
    MemoryHeap* owner;
    if (MultiHeapPage* page = FindPage(block)) {
        owner = page->Owner;
        MultiHeapAccess::Enter(owner);
        SmallFree(MultiHeapAccess::EngineOf(owner), page, reinterpret_cast<uintptr_t>(block));
        MultiHeapAccess::Leave(owner);
    } else {
        // One search finds the trailer and with it the heap: the trailer sits at the block's end
        // and stays where it is until the block is freed, so the heap's lock is taken first and
        // the tree entry removed afterwards without a second search.
        LargeTrailer* t;
        {
            Lock::Locker guard(&sRoot->RootLock);
            t = FindLargeTrailer(block);
        }
        owner = t ? reinterpret_cast<MemoryHeap*>(t->Tag & ~uintptr_t(3)) : nullptr;
        if (!owner) return;
        MultiHeapAccess::Enter(owner);
        {
            Lock::Locker guard(&sRoot->RootLock);
            LargeFree(MultiHeapAccess::EngineOf(owner), block, t);
        }
        MultiHeapAccess::Leave(owner);
    }
    AfterFree(owner, block);
}

void* MemoryHeapMH::Realloc(void* block, uint64_t newSize)
{
    if (!block) return Alloc(newSize, nullptr);
    if (!sRoot) return nullptr;
    if (MultiHeapPage* page = FindPage(block)) {
        MemoryHeap* owner = page->Owner;
        MultiHeapEngine* e = MultiHeapAccess::EngineOf(owner);
        MultiHeapAccess::Enter(owner);
        void* result = block;
        if (newSize >= InPlaceLimit || !SmallResizeInPlace(e, page, reinterpret_cast<uintptr_t>(block), newSize)) {
            const uint64_t oldSize = SmallUsableSize(page, block);
            // The block moves: the handler may not free memory while it does.
            if (e->pLimitHandler) ++e->pLimitHandler->ReallocDepth;
            result = EngineAlloc(e, newSize);
            if (e->pLimitHandler) --e->pLimitHandler->ReallocDepth;
            if (result) {
                const uint64_t granted = static_cast<MemoryHeapMH*>(owner)->GetUsableSize(result);
                std::memcpy(result, block, size_t(oldSize < granted ? oldSize : granted));
                SmallFree(e, page, reinterpret_cast<uintptr_t>(block));
            }
        }
        MultiHeapAccess::Leave(owner);
        return result;
    }
    MemoryHeap* owner = GetOwnerHeap(block);
    if (!owner) return nullptr;
    MultiHeapAccess::Enter(owner);
    LargeTrailer* t;
    {
        Lock::Locker guard(&sRoot->RootLock);
        t = FindLargeTrailer(block);
    }
    void* result = t ? LargeRealloc(MultiHeapAccess::EngineOf(owner), block, t, newSize) : nullptr;
    MultiHeapAccess::Leave(owner);
    return result;
}

uint64_t MemoryHeapMH::GetGrowthOverLimit(const void* block, uint64_t newSize, MemoryHeap** owner,
                                          LimitHandler** handler)
{
    if (!sRoot || newSize > (uint64_t(1) << 60)) return 0;
    if (MultiHeapPage* page = FindPage(block)) {
        MemoryHeap* heap = page->Owner;
        MultiHeapEngine* e = MultiHeapAccess::EngineOf(heap);
        MultiHeapAccess::Enter(heap);
        const uint64_t over = SmallOverLimit(e, page, block, newSize);
        *owner = heap;
        *handler = e->pLimitHandler;
        MultiHeapAccess::Leave(heap);
        return over;
    }
    MemoryHeap* heap = GetOwnerHeap(block);
    if (!heap) return 0;
    MultiHeapEngine* e = MultiHeapAccess::EngineOf(heap);
    MultiHeapAccess::Enter(heap);
    LargeTrailer* t = nullptr;
    // A heap with no limit to pass (the global heap, the renderer's) needs no search for the block.
    if (e->Limit && e->pLimitHandler) {
        Lock::Locker guard(&sRoot->RootLock);
        t = FindLargeTrailer(block);
    }
    const uint64_t over = t ? LargeOverLimit(e, block, t, newSize) : 0;
    *owner = heap;
    *handler = e->pLimitHandler;
    MultiHeapAccess::Leave(heap);
    return over;
}

uint64_t MemoryHeapMH::GetUsableSize(const void* block)
{
    if (!block || !sRoot) return 0;
    if (MultiHeapPage* page = FindPage(block)) {
        MemoryHeap* owner = page->Owner;
        MultiHeapAccess::Enter(owner);
        const uint64_t size = SmallUsableSize(page, block);
        MultiHeapAccess::Leave(owner);
        return size;
    }
    Lock::Locker guard(&sRoot->RootLock);
    LargeTrailer* t = FindLargeTrailer(block);
    return t ? reinterpret_cast<uintptr_t>(t) - reinterpret_cast<uintptr_t>(block) : 0;
}

void* MemoryHeapMH::AllocSystemBlock(uint64_t size)
{
    Lock::Locker guard(&sRoot->RootLock);
    return sRoot->pSysAlloc->Alloc(size, 8);
}

void MemoryHeapMH::FreeSystemBlock(void* block, uint64_t size)
{
    if (!block) return;
    Lock::Locker guard(&sRoot->RootLock);
    sRoot->pSysAlloc->Free(block, size, 8);
}

uint64_t MemoryHeapMH::GetFootprint()
{
    HeapLocker guard(this);
    return static_cast<MultiHeapEngine*>(Engine)->Footprint;
}

uint64_t MemoryHeapMH::GetUsedSize()
{
    HeapLocker guard(this);
    return static_cast<MultiHeapEngine*>(Engine)->UsedSize;
}

uint64_t MemoryHeapMH::GetBlockCount()
{
    HeapLocker guard(this);
    return static_cast<MultiHeapEngine*>(Engine)->BlockCount;
}

uint64_t MemoryHeapMH::GetRootStatistics(RootStatistics* stats)
{
    *stats = RootStatistics{};
    CollectApartStatistics(stats);
    stats->SysMemFootprint = GetTotalFootprint() + stats->ExtraFootprint + stats->ApartFootprint;
    stats->SysMemUsedSize = GetTotalUsedSize() + stats->ExtraFootprint + stats->ApartFootprint;
    return stats->SysMemUsedSize;
}

} // namespace Vantorium
