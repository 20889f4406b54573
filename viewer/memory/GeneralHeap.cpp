#include "viewer/memory/GeneralHeap.h"

#include "platform/PlatformClock.h"
#include "platform/PlatformVirtualMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Tessarin {

namespace {

constexpr size_t kWord = sizeof(size_t);
constexpr size_t kPrevInUse = 1;
constexpr size_t kInUse = 2;
constexpr size_t kInUseBits = kPrevInUse | kInUse;
constexpr size_t kFlagBits = 7;
constexpr size_t kAlignMask = GeneralHeap::kAlignment - 1;
constexpr size_t kChunkOverhead = kWord;
constexpr size_t kDirectOverhead = 2 * kWord;
// Requests below this get a smallest chunk.
constexpr size_t kMinRequest = GeneralHeap::kMinChunkSize - kChunkOverhead - 1;
constexpr unsigned kSmallShift = 3;
constexpr unsigned kTreeShift = 8;
// A direct mapping's tail beyond its chunk: two fence words and room to spare.
constexpr size_t kDirectFootPad = 4 * kWord;
// Marks a word-sized chunk in use, so merging stops at a segment's end.
constexpr size_t kFencepostHead = kInUseBits | kWord;
constexpr uint32_t kSegmentMapped = 1;
// Heap flags: direct mapping on, segments not contiguous.
constexpr uint32_t kUseDirectMap = 1;
constexpr uint32_t kNonContiguous = 4;

constexpr size_t PadRequest(size_t request)
{
    return (request + kChunkOverhead + kAlignMask) & ~kAlignMask;
}

constexpr size_t RequestToSize(size_t request)
{
    return request < kMinRequest ? GeneralHeap::kMinChunkSize : PadRequest(request);
}

// The segment record as an in-use chunk, and the bytes every top chunk leaves at its segment's end.
constexpr size_t kSegmentRecordSize = PadRequest(4 * kWord);
constexpr size_t kTopFootSize = kSegmentRecordSize + GeneralHeap::kMinChunkSize;
constexpr size_t kSystemPadding = kTopFootSize + GeneralHeap::kAlignment;
static_assert(kTopFootSize == 80 && kSystemPadding == 96);

size_t AlignOffset(const void* address)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    return (a & kAlignMask) == 0 ? 0 : (GeneralHeap::kAlignment - (a & kAlignMask)) & kAlignMask;
}

constexpr bool IsPowerOfTwo(size_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

[[noreturn]] void Corrupted()
{
    std::abort();
}

unsigned SmallIndex(size_t size)
{
    return unsigned(size >> kSmallShift);
}

size_t SmallSize(unsigned index)
{
    return size_t(index) << kSmallShift;
}

bool IsSmall(size_t size)
{
    return (size >> kSmallShift) < 32;
}

uint32_t LeftBits(uint32_t bit)
{
    return (bit << 1) | (0u - (bit << 1));
}

unsigned BitIndex(uint32_t bit)
{
    return unsigned(__builtin_ctz(bit));
}

unsigned TreeIndex(size_t size)
{
    const size_t x = size >> kTreeShift;
    if (x == 0) return 0;
    if (x > 0xFFFF) return 31;
    const unsigned k = unsigned(63 - __builtin_clzll(x));
    return (k << 1) + unsigned((size >> (k + (kTreeShift - 1))) & 1);
}

// Moves the size bits below a bin's distinguishing bit to the top, where the trie walk reads them.
unsigned TreeShift(unsigned index)
{
    return index == 31 ? 0 : unsigned(63 - ((index >> 1) + kTreeShift - 2));
}

size_t TreeMinSize(unsigned index)
{
    return (size_t(1) << ((index >> 1) + kTreeShift)) | (size_t(index & 1) << ((index >> 1) + kTreeShift - 1));
}

// Stands for the bin slot as the parent of a tree's root; never dereferenced.
alignas(64) unsigned char gRootMarker[64];

} // namespace

// Chunk words by address: the heap reads and writes headers of chunks of every kind through these.
namespace {

inline size_t ChunkSize(const void* p)
{
    return static_cast<const size_t*>(p)[1] & ~kFlagBits;
}

inline size_t& Head(void* p)
{
    return static_cast<size_t*>(p)[1];
}

inline size_t Head(const void* p)
{
    return static_cast<const size_t*>(p)[1];
}

inline size_t& PrevFoot(void* p)
{
    return static_cast<size_t*>(p)[0];
}

inline bool PrevInUse(const void* p)
{
    return (Head(p) & kPrevInUse) != 0;
}

inline bool ThisInUse(const void* p)
{
    return (Head(p) & kInUse) != 0;
}

// In use, or direct-mapped (both bits clear).
inline bool IsInUse(const void* p)
{
    return (Head(p) & kInUseBits) != kPrevInUse;
}

inline bool IsDirect(const void* p)
{
    return (Head(p) & kInUseBits) == 0;
}

inline char* Plus(void* p, size_t offset)
{
    return static_cast<char*>(p) + offset;
}

inline void* ChunkToMem(void* p)
{
    return static_cast<char*>(p) + 2 * kWord;
}

inline char* MemToChunk(const void* mem)
{
    return const_cast<char*>(static_cast<const char*>(mem)) - 2 * kWord;
}

inline void SetInUse(void* p, size_t size)
{
    Head(p) = (Head(p) & kPrevInUse) | size | kInUse;
    Head(Plus(p, size)) |= kPrevInUse;
}

inline void SetInUseAndPrev(void* p, size_t size)
{
    Head(p) = size | kPrevInUse | kInUse;
    Head(Plus(p, size)) |= kPrevInUse;
}

inline void SetSizeAndPrevOfInUse(void* p, size_t size)
{
    Head(p) = size | kPrevInUse | kInUse;
}

inline void SetSizeAndPrevOfFree(void* p, size_t size)
{
    Head(p) = size | kPrevInUse;
    PrevFoot(Plus(p, size)) = size;
}

inline void SetFreeWithPrev(void* p, size_t size, void* next)
{
    Head(next) &= ~kPrevInUse;
    SetSizeAndPrevOfFree(p, size);
}

} // namespace

GeneralHeap::GeneralHeap() : GeneralHeap(SystemOps{}) {}

GeneralHeap::GeneralHeap(const SystemOps& given) : ops(given)
{
    if (!ops.map) ops.map = &Platform::MapPages;
    if (!ops.unmap) ops.unmap = &Platform::UnmapPages;
    flags = kUseDirectMap | kNonContiguous;
}

GeneralHeap::~GeneralHeap()
{
    // Each record but the head's lies inside the segment it describes: read it before unmapping.
    Segment* s = seg.next;
    while (s) {
        Segment* next = s->next;
        ops.unmap(s->base, s->size);
        s = next;
    }
    if (seg.base) ops.unmap(seg.base, seg.size);
}

GeneralHeap& GeneralHeap::Global()
{
    alignas(GeneralHeap) static unsigned char storage[sizeof(GeneralHeap)];
    static GeneralHeap* heap = nullptr;
    if (!heap) heap = new (storage) GeneralHeap();
    return *heap;
}

void GeneralHeap::EnsureParameters()
{
    if (magic != 0) return;
    if (ops.pageSize == 0) ops.pageSize = Platform::PageSize();
    if (ops.granularity == 0) ops.granularity = Platform::AllocationGranularity();
    if (!IsPowerOfTwo(ops.pageSize) || !IsPowerOfTwo(ops.granularity)) std::abort();
    const size_t ticks = size_t(Platform::MonotonicNanoseconds() / 1000000);
    size_t marker = ((ticks ^ size_t(0x55555555)) | size_t(8)) & ~size_t(7);
    magic = marker != 0 ? marker : size_t(8);
}

void GeneralHeap::InitBins()
{
    for (Chunk& bin : smallBins) bin.fd = bin.bk = &bin;
}

void GeneralHeap::InitTop(Chunk* p, size_t size)
{
    const size_t offset = AlignOffset(ChunkToMem(p));
    p = reinterpret_cast<Chunk*>(Plus(p, offset));
    size -= offset;
    top = p;
    topSize = size;
    Head(p) = size | kPrevInUse;
    // The top's foot: the bytes a segment record and fence posts will need.
    Head(Plus(p, size)) = kTopFootSize;
    trimCheck = kTrimThreshold;
}

void GeneralHeap::NoteFootprint(size_t added)
{
    footprint += added;
    if (footprint > peakFootprint) peakFootprint = footprint;
}

// ---- Bins ----

void GeneralHeap::InsertSmall(Chunk* p, size_t size)
{
    const unsigned i = SmallIndex(size);
    Chunk* bin = &smallBins[i];
    Chunk* f = bin;
    if (!(smallMap & (1u << i)))
        smallMap |= 1u << i;
    else if (OkAddress(bin->fd))
        f = bin->fd;
    else
        Corrupted();
    bin->fd = p;
    f->bk = p;
    p->fd = f;
    p->bk = bin;
}

void GeneralHeap::UnlinkSmall(Chunk* p, size_t size)
{
    Chunk* f = p->fd;
    Chunk* b = p->bk;
    const unsigned i = SmallIndex(size);
    Chunk* bin = &smallBins[i];
    if (f == b) {
        if (f != bin) Corrupted();
        smallMap &= ~(1u << i);
        return;
    }
    if ((f != bin && (!OkAddress(f) || f->bk != p)) || (b != bin && (!OkAddress(b) || b->fd != p))) Corrupted();
    f->bk = b;
    b->fd = f;
}

void GeneralHeap::UnlinkFirstSmall(Chunk* bin, Chunk* p, unsigned index)
{
    Chunk* f = p->fd;
    if (bin == f) {
        smallMap &= ~(1u << index);
    } else if (OkAddress(f) && f->bk == p) {
        f->bk = bin;
        bin->fd = f;
    } else {
        Corrupted();
    }
}

void GeneralHeap::InsertLarge(TreeChunk* x, size_t size)
{
    const unsigned i = TreeIndex(size);
    TreeChunk** slot = &treeBins[i];
    x->index = i;
    x->child[0] = x->child[1] = nullptr;
    if (!(treeMap & (1u << i))) {
        treeMap |= 1u << i;
        *slot = x;
        x->parent = reinterpret_cast<TreeChunk*>(gRootMarker);
        x->fd = x->bk = x;
        return;
    }
    TreeChunk* t = *slot;
    size_t key = size << TreeShift(i);
    for (;;) {
        if (ChunkSize(t) != size) {
            TreeChunk** c = &t->child[(key >> 63) & 1];
            key <<= 1;
            if (*c) {
                t = *c;
            } else if (OkAddress(t)) {
                *c = x;
                x->parent = t;
                x->fd = x->bk = x;
                return;
            } else {
                Corrupted();
            }
        } else {
            Chunk* f = t->fd;
            if (!OkAddress(t) || !OkAddress(f)) Corrupted();
            t->fd = f->bk = x;
            x->fd = f;
            x->bk = t;
            x->parent = nullptr;
            return;
        }
    }
}

void GeneralHeap::UnlinkLarge(TreeChunk* x)
{
    TreeChunk* xp = x->parent;
    TreeChunk* r;
    if (x->bk != x) {
        auto* f = static_cast<TreeChunk*>(x->fd);
        r = static_cast<TreeChunk*>(x->bk);
        if (!OkAddress(f) || f->bk != x || r->fd != x) Corrupted();
        f->bk = r;
        r->fd = f;
    } else {
        TreeChunk** rp = &x->child[1];
        r = *rp;
        if (!r) {
            rp = &x->child[0];
            r = *rp;
        }
        if (r) {
            // The deepest rightmost descendant takes x's place.
            for (;;) {
                TreeChunk** cp = &r->child[1];
                if (!*cp) cp = &r->child[0];
                if (!*cp) break;
                rp = cp;
                r = *rp;
            }
            if (!OkAddress(rp)) Corrupted();
            *rp = nullptr;
        }
    }
    if (!xp) return; // a same-size list member, not in the tree itself
    TreeChunk** slot = &treeBins[x->index];
    if (x == *slot) {
        *slot = r;
        if (!r) treeMap &= ~(1u << x->index);
    } else if (OkAddress(xp)) {
        if (xp->child[0] == x)
            xp->child[0] = r;
        else
            xp->child[1] = r;
    } else {
        Corrupted();
    }
    if (!r) return;
    if (!OkAddress(r)) Corrupted();
    r->parent = xp;
    if (TreeChunk* c0 = x->child[0]) {
        if (!OkAddress(c0)) Corrupted();
        r->child[0] = c0;
        c0->parent = r;
    }
    if (TreeChunk* c1 = x->child[1]) {
        if (!OkAddress(c1)) Corrupted();
        r->child[1] = c1;
        c1->parent = r;
    }
}

void GeneralHeap::InsertChunk(Chunk* p, size_t size)
{
    if (IsSmall(size))
        InsertSmall(p, size);
    else
        InsertLarge(static_cast<TreeChunk*>(p), size);
}

void GeneralHeap::UnlinkChunk(Chunk* p, size_t size)
{
    if (IsSmall(size))
        UnlinkSmall(p, size);
    else
        UnlinkLarge(static_cast<TreeChunk*>(p));
}

// The old victim is small here: a new one is only chosen for a small request it could not serve.
void GeneralHeap::ReplaceVictim(Chunk* p, size_t size)
{
    if (dvSize != 0) InsertSmall(dv, dvSize);
    dvSize = size;
    dv = p;
}

// ---- Allocation ----

// Takes nb bytes off tree chunk v; a remainder too small to stand alone goes with them, a larger one
// becomes the victim or goes back to the bins.
void* GeneralHeap::TakeFromTreeChunk(TreeChunk* v, size_t nb, size_t rest, bool remainderIsVictim)
{
    if (!OkAddress(v)) Corrupted();
    char* r = Plus(v, nb);
    if (r <= reinterpret_cast<char*>(v)) Corrupted();
    UnlinkLarge(v);
    if (rest < kMinChunkSize) {
        SetInUseAndPrev(v, rest + nb);
    } else {
        SetSizeAndPrevOfInUse(v, nb);
        SetSizeAndPrevOfFree(r, rest);
        if (remainderIsVictim)
            ReplaceVictim(reinterpret_cast<Chunk*>(r), rest);
        else
            InsertChunk(reinterpret_cast<Chunk*>(r), rest);
    }
    return ChunkToMem(v);
}

void* GeneralHeap::TreeAllocateSmall(size_t nb)
{
    const unsigned i = BitIndex(treeMap & (0u - treeMap));
    TreeChunk* t = treeBins[i];
    TreeChunk* v = t;
    size_t rest = ChunkSize(t) - nb;
    while ((t = t->child[0] ? t->child[0] : t->child[1]) != nullptr) {
        const size_t r = ChunkSize(t) - nb;
        if (r < rest) {
            rest = r;
            v = t;
        }
    }
    return TakeFromTreeChunk(v, nb, rest, true);
}

void* GeneralHeap::TreeAllocateLarge(size_t nb)
{
    TreeChunk* v = nullptr;
    size_t rest = 0 - nb; // larger than any fit
    TreeChunk* t;
    const unsigned index = TreeIndex(nb);
    if ((t = treeBins[index]) != nullptr) {
        // Down the trie along nb's bits, remembering the best fit and the deepest right subtree
        // not taken (it holds the next larger sizes).
        size_t bits = nb << TreeShift(index);
        TreeChunk* untaken = nullptr;
        for (;;) {
            const size_t r = ChunkSize(t) - nb;
            if (r < rest) {
                v = t;
                if ((rest = r) == 0) break;
            }
            TreeChunk* right = t->child[1];
            t = t->child[(bits >> 63) & 1];
            if (right && right != t) untaken = right;
            if (!t) {
                t = untaken;
                break;
            }
            bits <<= 1;
        }
    }
    if (!t && !v) {
        const uint32_t left = LeftBits(1u << index) & treeMap;
        if (left) t = treeBins[BitIndex(left & (0u - left))];
    }
    while (t) {
        const size_t r = ChunkSize(t) - nb;
        if (r < rest) {
            rest = r;
            v = t;
        }
        t = t->child[0] ? t->child[0] : t->child[1];
    }
    // The victim wins when it fits at least as tightly.
    if (!v || rest >= size_t(dvSize - nb)) return nullptr;
    return TakeFromTreeChunk(v, nb, rest, false);
}

void* GeneralHeap::Allocate(size_t bytes)
{
    size_t nb;
    if (bytes <= kMaxSmallRequest) {
        nb = RequestToSize(bytes);
        unsigned index = SmallIndex(nb);
        const uint32_t smallBits = smallMap >> index;
        if (smallBits & 3u) {
            // This size class or the next one up: no remainder.
            index += ~smallBits & 1u;
            Chunk* bin = &smallBins[index];
            Chunk* p = bin->fd;
            UnlinkFirstSmall(bin, p, index);
            SetInUseAndPrev(p, SmallSize(index));
            return ChunkToMem(p);
        }
        if (nb > dvSize) {
            if (smallBits != 0) {
                const uint32_t left = (smallBits << index) & LeftBits(1u << index);
                const unsigned i = BitIndex(left & (0u - left));
                Chunk* bin = &smallBins[i];
                Chunk* p = bin->fd;
                UnlinkFirstSmall(bin, p, i);
                const size_t rest = SmallSize(i) - nb;
                if (rest < kMinChunkSize) {
                    SetInUseAndPrev(p, SmallSize(i));
                } else {
                    SetSizeAndPrevOfInUse(p, nb);
                    char* r = Plus(p, nb);
                    SetSizeAndPrevOfFree(r, rest);
                    ReplaceVictim(reinterpret_cast<Chunk*>(r), rest);
                }
                return ChunkToMem(p);
            }
            if (treeMap != 0) return TreeAllocateSmall(nb);
        }
    } else if (bytes >= kMaxRequest) {
        nb = ~size_t(0); // fails below
    } else {
        nb = PadRequest(bytes);
        if (treeMap != 0)
            if (void* mem = TreeAllocateLarge(nb)) return mem;
    }

    if (nb <= dvSize) {
        const size_t rest = dvSize - nb;
        Chunk* p = dv;
        if (rest >= kMinChunkSize) {
            char* r = Plus(p, nb);
            dv = reinterpret_cast<Chunk*>(r);
            dvSize = rest;
            SetSizeAndPrevOfFree(r, rest);
            SetSizeAndPrevOfInUse(p, nb);
        } else {
            const size_t whole = dvSize;
            dvSize = 0;
            dv = nullptr;
            SetInUseAndPrev(p, whole);
        }
        return ChunkToMem(p);
    }
    if (nb < topSize) return CarveTop(nb);
    return SystemAllocate(nb);
}

// Takes nb bytes off the front of the top chunk; the caller made sure the top is larger.
void* GeneralHeap::CarveTop(size_t nb)
{
    const size_t rest = topSize -= nb;
    Chunk* p = top;
    char* r = Plus(p, nb);
    top = reinterpret_cast<Chunk*>(r);
    Head(r) = rest | kPrevInUse;
    SetSizeAndPrevOfInUse(p, nb);
    return ChunkToMem(p);
}

void* GeneralHeap::AllocateZeroed(size_t count, size_t size)
{
    size_t request = 0;
    if (count != 0) {
        request = count * size;
        if (((count | size) & ~size_t(0xFFFF)) && request / count != size) request = ~size_t(0);
    }
    void* mem = Allocate(request);
    // Fresh mappings are zero already.
    if (mem && !IsDirect(MemToChunk(mem))) std::memset(mem, 0, request);
    return mem;
}

// ---- System memory ----

// Maps size bytes from the system when the footprint limit allows, and counts them.
char* GeneralHeap::MapCounted(size_t size)
{
    if (footprintLimit != 0) {
        const size_t next = footprint + size;
        if (next <= footprint || next > footprintLimit) return nullptr;
    }
    char* block = static_cast<char*>(ops.map(size));
    if (block) NoteFootprint(size);
    return block;
}

void* GeneralHeap::DirectMap(size_t nb)
{
    const size_t unit = ops.granularity;
    const size_t mapSize = (nb + 6 * kWord + kAlignMask + unit - 1) & ~(unit - 1);
    if (mapSize <= nb) return nullptr;
    char* block = MapCounted(mapSize);
    if (!block) return nullptr;
    const size_t offset = AlignOffset(ChunkToMem(block));
    const size_t size = mapSize - offset - kDirectFootPad;
    char* p = block + offset;
    PrevFoot(p) = offset;
    Head(p) = size;
    Head(Plus(p, size)) = kFencepostHead;
    Head(Plus(p, size + kWord)) = 0;
    if (!leastAddress || block < leastAddress) leastAddress = block;
    ++directMapCount;
    return ChunkToMem(p);
}

void* GeneralHeap::SystemAllocate(size_t nb)
{
    EnsureParameters();
    if ((flags & kUseDirectMap) && nb >= kDirectMapThreshold && topSize != 0)
        if (void* mem = DirectMap(nb)) return mem;

    const size_t unit = ops.granularity;
    const size_t size = (nb + kSystemPadding + unit - 1) & ~(unit - 1);
    if (size <= nb) return nullptr;
    char* base = MapCounted(size);
    if (!base) return nullptr;

    if (!top) {
        seg.base = base;
        seg.size = size;
        seg.next = nullptr;
        seg.flags = kSegmentMapped;
        segmentCount = 1;
        if (!leastAddress || base < leastAddress) leastAddress = base;
        releaseChecks = kReleaseCheckRate;
        InitBins();
        InitTop(reinterpret_cast<Chunk*>(base), size - kTopFootSize);
    } else {
        // Right after the top's segment: the top grows.
        Segment* s = &seg;
        while (s && base != s->base + s->size) s = s->next;
        if (s && HoldsTop(s)) {
            s->size += size;
            InitTop(top, topSize + size);
        } else {
            if (base < leastAddress) leastAddress = base;
            // Right before a segment: that segment starts earlier.
            s = &seg;
            while (s && s->base != base + size) s = s->next;
            if (s) {
                char* oldBase = s->base;
                s->base = base;
                s->size += size;
                return PrependAllocate(base, oldBase, nb);
            }
            AddSegment(base, size);
        }
    }

    return nb < topSize ? CarveTop(nb) : nullptr;
}

void* GeneralHeap::PrependAllocate(char* newBase, char* oldBase, size_t nb)
{
    char* p = newBase + AlignOffset(ChunkToMem(newBase));
    char* oldFirst = oldBase + AlignOffset(ChunkToMem(oldBase));
    const size_t size = size_t(oldFirst - p);
    char* q = p + nb;
    size_t rest = size - nb;
    SetSizeAndPrevOfInUse(p, nb);
    // The rest joins the old segment's first chunk when that one is free.
    if (oldFirst == reinterpret_cast<char*>(top)) {
        const size_t total = topSize += rest;
        top = reinterpret_cast<Chunk*>(q);
        Head(q) = total | kPrevInUse;
    } else if (oldFirst == reinterpret_cast<char*>(dv)) {
        const size_t total = dvSize += rest;
        dv = reinterpret_cast<Chunk*>(q);
        SetSizeAndPrevOfFree(q, total);
    } else {
        if (!IsInUse(oldFirst)) {
            const size_t size2 = ChunkSize(oldFirst);
            UnlinkChunk(reinterpret_cast<Chunk*>(oldFirst), size2);
            oldFirst += size2;
            rest += size2;
        }
        SetFreeWithPrev(q, rest, oldFirst);
        InsertChunk(reinterpret_cast<Chunk*>(q), rest);
    }
    return ChunkToMem(p);
}

void GeneralHeap::AddSegment(char* base, size_t size)
{
    // The old top's segment gets its record and fence posts in the bytes its top left free.
    char* oldTop = reinterpret_cast<char*>(top);
    Segment* oldSegment = SegmentHolding(oldTop);
    char* oldEnd = oldSegment->base + oldSegment->size;
    char* raw = oldEnd - (kSegmentRecordSize + 4 * kWord + kAlignMask);
    char* aligned = raw + AlignOffset(ChunkToMem(raw));
    char* recordChunk = aligned < oldTop + kMinChunkSize ? oldTop : aligned;
    auto* record = static_cast<Segment*>(ChunkToMem(recordChunk));
    char* fence = recordChunk + kSegmentRecordSize;

    InitTop(reinterpret_cast<Chunk*>(base), size - kTopFootSize);

    SetSizeAndPrevOfInUse(recordChunk, kSegmentRecordSize);
    *record = seg;
    seg.base = base;
    seg.size = size;
    seg.flags = kSegmentMapped;
    seg.next = record;
    ++segmentCount;

    for (;;) {
        char* next = fence + kWord;
        Head(fence) = kFencepostHead;
        if (next + kWord < oldEnd)
            fence = next;
        else
            break;
    }

    if (recordChunk != oldTop) {
        const size_t rest = size_t(recordChunk - oldTop);
        SetFreeWithPrev(oldTop, rest, recordChunk);
        InsertChunk(reinterpret_cast<Chunk*>(oldTop), rest);
    }
}

GeneralHeap::Segment* GeneralHeap::SegmentHolding(const char* address) const
{
    for (Segment* s = const_cast<Segment*>(&seg); s; s = s->next)
        if (address >= s->base && address < s->base + s->size) return s;
    return nullptr;
}

bool GeneralHeap::HoldsTop(const Segment* s) const
{
    const char* t = reinterpret_cast<const char*>(top);
    return t >= s->base && t < s->base + s->size;
}

size_t GeneralHeap::ReleaseUnusedSegments()
{
    size_t released = 0;
    size_t count = 0;
    Segment* previous = &seg;
    Segment* s = previous->next;
    while (s) {
        char* base = s->base;
        const size_t size = s->size;
        Segment* next = s->next;
        ++count;
        if ((s->flags & kSegmentMapped) && !HoldsTop(s)) {
            char* p = base + AlignOffset(ChunkToMem(base));
            const size_t chunkSize = ChunkSize(p);
            if (!IsInUse(p) && p + chunkSize >= base + size - kTopFootSize) {
                auto* t = reinterpret_cast<TreeChunk*>(p);
                if (p == reinterpret_cast<char*>(dv)) {
                    dv = nullptr;
                    dvSize = 0;
                } else {
                    UnlinkLarge(t);
                }
                if (ops.unmap(base, size)) {
                    released += size;
                    footprint -= size;
                    --segmentCount;
                    s = previous;
                    s->next = next;
                } else {
                    InsertLarge(t, chunkSize);
                }
            }
        }
        previous = s;
        s = next;
    }
    releaseChecks = count > kReleaseCheckRate ? count : kReleaseCheckRate;
    return released;
}

bool GeneralHeap::SystemTrim(size_t pad)
{
    size_t released = 0;
    EnsureParameters();
    if (pad < kMaxRequest && top) {
        pad += kTopFootSize;
        if (topSize > pad) {
            // A segment's tail cannot go back on its own; only segments that are one free chunk can.
            released += ReleaseUnusedSegments();
            if (released == 0 && topSize > trimCheck) trimCheck = ~size_t(0);
        }
    }
    return released != 0;
}

bool GeneralHeap::Trim(size_t pad)
{
    return SystemTrim(pad);
}

// ---- Freeing ----

void GeneralHeap::CheckDirect(const Chunk* p) const
{
    const size_t offset = p->prevFoot;
    const char* block = reinterpret_cast<const char*>(p) - offset;
    const size_t size = ChunkSize(p);
    const size_t total = size + offset + kDirectFootPad;
    if (offset > kAlignMask || total < size || (reinterpret_cast<uintptr_t>(block) & (ops.pageSize - 1)) != 0 ||
        (total & (ops.granularity - 1)) != 0 || Head(Plus(const_cast<Chunk*>(p), size)) != kFencepostHead ||
        Head(Plus(const_cast<Chunk*>(p), size + kWord)) != 0)
        Corrupted();
}

void GeneralHeap::ReleaseDirect(Chunk* p)
{
    CheckDirect(p);
    const size_t offset = p->prevFoot;
    const size_t total = ChunkSize(p) + offset + kDirectFootPad;
    if (ops.unmap(Plus(p, 0) - offset, total)) {
        footprint -= total;
        --directMapCount;
    }
}

void GeneralHeap::Release(void* mem)
{
    if (!mem) return;
    auto* p = reinterpret_cast<Chunk*>(MemToChunk(mem));
    if (!OkAddress(p) || !IsInUse(p)) Corrupted();
    if (IsDirect(p)) {
        ReleaseDirect(p);
        return;
    }
    FreeChunk(p, ChunkSize(p), true);
}

void GeneralHeap::FreeChunk(Chunk* p, size_t size, bool released)
{
    char* next = Plus(p, size);
    if (!PrevInUse(p)) {
        const size_t previousSize = p->prevFoot;
        auto* previous = reinterpret_cast<Chunk*>(Plus(p, 0) - previousSize);
        size += previousSize;
        p = previous;
        if (!OkAddress(previous)) Corrupted();
        if (p != dv) {
            UnlinkChunk(p, previousSize);
        } else if ((Head(next) & kInUseBits) == kInUseBits) {
            dvSize = size;
            SetFreeWithPrev(p, size, next);
            return;
        }
    }
    if (!(reinterpret_cast<char*>(p) < next) || !PrevInUse(next)) Corrupted();
    if (!ThisInUse(next)) {
        if (next == reinterpret_cast<char*>(top)) {
            const size_t total = topSize += size;
            top = p;
            Head(p) = total | kPrevInUse;
            if (p == dv) {
                dv = nullptr;
                dvSize = 0;
            }
            if (released && total > trimCheck) SystemTrim(0);
            return;
        }
        if (next == reinterpret_cast<char*>(dv)) {
            const size_t total = dvSize += size;
            dv = p;
            SetSizeAndPrevOfFree(p, total);
            return;
        }
        const size_t nextSize = ChunkSize(next);
        size += nextSize;
        UnlinkChunk(reinterpret_cast<Chunk*>(next), nextSize);
        SetSizeAndPrevOfFree(p, size);
        if (p == dv) {
            dvSize = size;
            return;
        }
    } else {
        SetFreeWithPrev(p, size, next);
    }
    if (IsSmall(size)) {
        InsertSmall(p, size);
    } else {
        InsertLarge(static_cast<TreeChunk*>(p), size);
        if (released && --releaseChecks == 0) ReleaseUnusedSegments();
    }
}

// ---- Resizing ----

GeneralHeap::Chunk* GeneralHeap::ResizeDirect(Chunk* p, size_t nb) const
{
    const size_t size = ChunkSize(p);
    // Never below the small sizes, never remapped.
    if (IsSmall(nb)) return nullptr;
    if (size >= nb + kWord && size - nb <= (ops.granularity << 1)) return p;
    return nullptr;
}

GeneralHeap::Chunk* GeneralHeap::TryResize(Chunk* p, size_t nb)
{
    const size_t size = ChunkSize(p);
    char* next = Plus(p, size);
    if (!OkAddress(p) || !IsInUse(p) || !(reinterpret_cast<char*>(p) < next) || !PrevInUse(next)) Corrupted();
    if (IsDirect(p)) {
        CheckDirect(p);
        return ResizeDirect(p, nb);
    }
    if (size >= nb) {
        const size_t rest = size - nb;
        if (rest >= kMinChunkSize) {
            char* r = Plus(p, nb);
            SetInUse(p, nb);
            SetInUse(r, rest);
            FreeChunk(reinterpret_cast<Chunk*>(r), rest, false);
        }
        return p;
    }
    if (next == reinterpret_cast<char*>(top)) {
        if (size + topSize <= nb) return nullptr;
        const size_t rest = size + topSize - nb;
        char* newTop = Plus(p, nb);
        SetInUse(p, nb);
        Head(newTop) = rest | kPrevInUse;
        top = reinterpret_cast<Chunk*>(newTop);
        topSize = rest;
        return p;
    }
    if (next == reinterpret_cast<char*>(dv)) {
        if (size + dvSize < nb) return nullptr;
        const size_t rest = size + dvSize - nb;
        if (rest >= kMinChunkSize) {
            char* r = Plus(p, nb);
            char* after = r + rest;
            SetInUse(p, nb);
            SetSizeAndPrevOfFree(r, rest);
            Head(after) &= ~kPrevInUse;
            dvSize = rest;
            dv = reinterpret_cast<Chunk*>(r);
        } else {
            SetInUse(p, size + dvSize);
            dvSize = 0;
            dv = nullptr;
        }
        return p;
    }
    if (!ThisInUse(next)) {
        const size_t nextSize = ChunkSize(next);
        if (size + nextSize < nb) return nullptr;
        const size_t rest = size + nextSize - nb;
        UnlinkChunk(reinterpret_cast<Chunk*>(next), nextSize);
        if (rest < kMinChunkSize) {
            SetInUse(p, size + nextSize);
        } else {
            char* r = Plus(p, nb);
            SetInUse(p, nb);
            SetInUse(r, rest);
            FreeChunk(reinterpret_cast<Chunk*>(r), rest, false);
        }
        return p;
    }
    return nullptr;
}

void* GeneralHeap::Reallocate(void* block, size_t bytes)
{
    if (!block) return Allocate(bytes);
    if (bytes >= kMaxRequest) return nullptr;
    auto* old = reinterpret_cast<Chunk*>(MemToChunk(block));
    if (Chunk* resized = TryResize(old, RequestToSize(bytes))) return ChunkToMem(resized);
    void* mem = Allocate(bytes);
    if (mem) {
        const size_t usable = ChunkSize(old) - (IsDirect(old) ? kDirectOverhead : kChunkOverhead);
        std::memcpy(mem, block, usable < bytes ? usable : bytes);
        Release(block);
    }
    return mem;
}

// ---- Queries ----

size_t GeneralHeap::UsableSize(const void* block) const
{
    if (!block) return 0;
    const char* p = MemToChunk(block);
    if (!IsInUse(p)) return 0;
    return ChunkSize(p) - (IsDirect(p) ? kDirectOverhead : kChunkOverhead);
}

bool GeneralHeap::IsDirectMapped(const void* block) const
{
    return block && IsDirect(MemToChunk(block));
}

GeneralHeap::Statistics GeneralHeap::GetStatistics() const
{
    Statistics s;
    s.footprint = footprint;
    s.peakFootprint = peakFootprint;
    s.footprintLimit = footprintLimit;
    s.segmentCount = segmentCount;
    s.directMapCount = directMapCount;
    s.topSize = topSize;
    s.victimSize = dvSize;
    s.trimCheck = trimCheck;
    s.releaseChecks = releaseChecks;
    return s;
}

bool GeneralHeap::InBins(const Chunk* p, size_t size) const
{
    if (IsSmall(size)) {
        const unsigned i = SmallIndex(size);
        if (!(smallMap & (1u << i))) return false;
        for (const Chunk* c = smallBins[i].fd; c != &smallBins[i]; c = c->fd)
            if (c == p) return true;
        return false;
    }
    const unsigned i = TreeIndex(size);
    const TreeChunk* t = treeBins[i];
    size_t key = size << TreeShift(i);
    while (t && ChunkSize(t) != size) {
        t = t->child[(key >> 63) & 1];
        key <<= 1;
    }
    if (!t) return false;
    const Chunk* c = t;
    do {
        if (c == p) return true;
        c = c->fd;
    } while (c != t);
    return false;
}

bool GeneralHeap::CheckTree(const TreeChunk* t, unsigned index, size_t& count) const
{
    const size_t size = ChunkSize(t);
    if (TreeIndex(size) != index || size < TreeMinSize(index)) return false;
    // The same-size list: one tree node, the others parentless and childless.
    const Chunk* c = t;
    do {
        const auto* u = static_cast<const TreeChunk*>(c);
        if (ChunkSize(u) != size || IsInUse(u) || u->index != index || u->fd->bk != u || u->bk->fd != u) return false;
        if (u != t && (u->parent || u->child[0] || u->child[1])) return false;
        ++count;
        c = c->fd;
    } while (c != t);
    for (int side = 0; side < 2; ++side) {
        const TreeChunk* child = t->child[side];
        if (!child) continue;
        if (child->parent != t || !CheckTree(child, index, count)) return false;
    }
    // Left sizes below right sizes.
    if (t->child[0] && t->child[1] && ChunkSize(t->child[0]) >= ChunkSize(t->child[1])) return false;
    return true;
}

bool GeneralHeap::Check() const
{
    if (!top) return smallMap == 0 && treeMap == 0 && dvSize == 0 && topSize == 0;
    size_t binned = 0;
    for (unsigned i = 0; i < unsigned(kSmallBinCount); ++i) {
        const Chunk* bin = &smallBins[i];
        // An empty bin's links are stale: only the map says it is empty.
        if (!(smallMap & (1u << i))) continue;
        if (bin->fd == bin) return false;
        for (const Chunk* c = bin->fd; c != bin; c = c->fd) {
            if (ChunkSize(c) != SmallSize(i) || IsInUse(c) || c->fd->bk != c || c == dv) return false;
            ++binned;
        }
    }
    for (unsigned i = 0; i < unsigned(kTreeBinCount); ++i) {
        const TreeChunk* t = treeBins[i];
        if (((treeMap & (1u << i)) != 0) != (t != nullptr)) return false;
        if (t && (t->parent != reinterpret_cast<const TreeChunk*>(gRootMarker) || !CheckTree(t, i, binned)))
            return false;
    }
    if (dv && (dvSize < kMinChunkSize || ChunkSize(dv) != dvSize || IsInUse(dv))) return false;
    if (topSize != ChunkSize(top) || !PrevInUse(top)) return false;

    // Every chunk of every segment, first to last.
    size_t freeSeen = 0;
    bool topSeen = false;
    for (const Segment* s = &seg; s; s = s->next) {
        const char* end = s->base + s->size;
        const char* p = s->base + AlignOffset(ChunkToMem(const_cast<char*>(s->base)));
        bool previousFree = false;
        while (p < end) {
            if (p == reinterpret_cast<const char*>(top)) {
                if (previousFree || p + topSize + kTopFootSize != end) return false;
                topSeen = true;
                break;
            }
            const size_t head = Head(p);
            if (head == kFencepostHead) break; // the record chunk came before: the segment's end
            const size_t size = ChunkSize(p);
            if (size < kMinChunkSize || (size & kAlignMask) != 0 || p + size > end) return false;
            if (PrevInUse(p) == previousFree) return false;
            if (!ThisInUse(p)) {
                if (previousFree) return false; // two free neighbours should have merged
                if (PrevFoot(const_cast<char*>(p) + size) != size || PrevInUse(p + size)) return false;
                if (p == reinterpret_cast<const char*>(dv)) {
                    if (size != dvSize) return false;
                } else {
                    if (!InBins(reinterpret_cast<const Chunk*>(p), size)) return false;
                    ++freeSeen;
                }
            }
            previousFree = !ThisInUse(p);
            p += size;
        }
    }
    return topSeen && freeSeen == binned;
}

// ---- The SDK's handlers ----

void* HeapMalloc(size_t size)
{
    return GeneralHeap::Global().Allocate(size);
}

void* HeapCalloc(size_t count, size_t size)
{
    return GeneralHeap::Global().AllocateZeroed(count, size);
}

void* HeapRealloc(void* block, size_t size)
{
    return GeneralHeap::Global().Reallocate(block, size);
}

void HeapFree(void* block)
{
    GeneralHeap::Global().Release(block);
}

} // namespace Tessarin
