// The viewer's general-purpose heap: boundary-tagged chunks carved from system mappings, with 32
// exact small bins, 32 bitwise-trie tree bins for larger free chunks, a designated victim (the
// remainder of the last split, used first for small requests), a top chunk at the end of the newest
// segment, a list of segments (each mapping, or run of touching mappings) and requests of 256 KiB
// and more served by mappings of their own once a top chunk exists.
// Invariants: returned blocks are 16-byte aligned; a chunk in use costs 8 bytes, a direct-mapped
// one 16; no two free chunks touch (they merge); the top chunk is never in a bin; every segment
// ends in 80 bytes that hold its record and fence posts once it stops holding the top.
// Misuse that can be seen (freeing what is not in use, an address below anything mapped, broken
// links between free chunks) aborts the program: carrying on would corrupt memory silently.
// Not locked: one heap belongs to one thread at a time. The program installs Global() as the SDK's
// allocation handlers at start-up; tests make heaps of their own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tessarin {

class GeneralHeap {
public:
    static constexpr size_t kAlignment = 16;
    static constexpr size_t kMinChunkSize = 32;
    // Requests up to this size are small (exact size classes).
    static constexpr size_t kMaxSmallRequest = 232;
    // Requests of this size or more fail.
    static constexpr size_t kMaxRequest = ~size_t(0) - 127;
    static constexpr size_t kDirectMapThreshold = size_t(256) << 10;
    static constexpr size_t kTrimThreshold = size_t(2) << 20;
    static constexpr size_t kReleaseCheckRate = 4095;

    // Where the heap's memory comes from. map returns zero-filled, writable memory of a multiple of
    // the granularity (null on failure); unmap takes back what map gave, whole or as a run of
    // touching mappings. Zero sizes are taken from the platform.
    struct SystemOps {
        void* (*map)(size_t size) = nullptr;
        bool (*unmap)(void* address, size_t size) = nullptr;
        size_t pageSize = 0;
        size_t granularity = 0;
    };

    struct Statistics {
        size_t footprint = 0; // bytes mapped now
        size_t peakFootprint = 0;
        size_t footprintLimit = 0; // 0: none
        size_t segmentCount = 0;
        size_t directMapCount = 0; // direct-mapped chunks alive
        size_t topSize = 0;
        size_t victimSize = 0; // the designated victim's
        size_t trimCheck = 0; // a free leaving a larger top chunk tries to trim
        size_t releaseChecks = 0; // tree-bin frees left before the next scan for free segments
    };

    // Over the platform's anonymous mappings.
    GeneralHeap();
    explicit GeneralHeap(const SystemOps& ops);
    // Gives every segment back; direct-mapped chunks still alive stay mapped.
    ~GeneralHeap();
    GeneralHeap(const GeneralHeap&) = delete;
    GeneralHeap& operator=(const GeneralHeap&) = delete;

    // malloc: null when the request is too large or the system refuses memory (errno untouched).
    // A request of 0 gets a smallest chunk.
    void* Allocate(size_t bytes);
    // calloc: count x size zero-filled; a product that overflows fails.
    void* AllocateZeroed(size_t count, size_t size);
    // realloc: in place when the chunk can shrink or grow into what follows it, else moved (the
    // old block is freed only when the new one exists). Null block: Allocate; a request too large:
    // null, the block stays valid; 0 keeps the block as a smallest chunk.
    void* Reallocate(void* block, size_t bytes);
    // free: null does nothing.
    void Release(void* block);

    // Gives back every segment that has become one free chunk (the top's segment excepted); true
    // when something went back. A failed attempt stops automatic trimming until new memory comes.
    bool Trim(size_t pad = 0);
    // Bytes the block can hold.
    size_t UsableSize(const void* block) const;
    bool IsDirectMapped(const void* block) const;
    // Mappings that would take the footprint past the limit are refused; 0 lifts it.
    void SetFootprintLimit(size_t bytes) { footprintLimit = bytes; }
    Statistics GetStatistics() const;
    // Walks every segment and bin and checks links, sizes, flags and that every free chunk is
    // where the bins say; false at the first inconsistency.
    bool Check() const;

    // The process's heap, made on first use and never destroyed (blocks may be freed at exit).
    static GeneralHeap& Global();

private:
    struct Chunk {
        size_t prevFoot; // the previous chunk's size, while that chunk is free
        size_t head; // size | bit 0 previous in use | bit 1 this in use
        Chunk* fd; // free chunks only
        Chunk* bk;
    };
    struct TreeChunk : Chunk {
        TreeChunk* child[2];
        TreeChunk* parent; // null for a chunk listed behind a same-size tree node
        uint32_t index;
    };
    struct Segment {
        char* base;
        size_t size;
        Segment* next;
        uint32_t flags;
    };

    static constexpr int kSmallBinCount = 32;
    static constexpr int kTreeBinCount = 32;

    void EnsureParameters();
    void InitBins();
    void InitTop(Chunk* p, size_t size);
    void NoteFootprint(size_t added);
    char* MapCounted(size_t size);
    void* SystemAllocate(size_t nb);
    void* CarveTop(size_t nb);
    void* DirectMap(size_t nb);
    void* PrependAllocate(char* newBase, char* oldBase, size_t nb);
    void AddSegment(char* base, size_t size);
    Segment* SegmentHolding(const char* address) const;
    size_t ReleaseUnusedSegments();
    bool SystemTrim(size_t pad);

    void InsertSmall(Chunk* p, size_t size);
    void UnlinkSmall(Chunk* p, size_t size);
    void UnlinkFirstSmall(Chunk* bin, Chunk* p, unsigned index);
    void InsertLarge(TreeChunk* x, size_t size);
    void UnlinkLarge(TreeChunk* x);
    void InsertChunk(Chunk* p, size_t size);
    void UnlinkChunk(Chunk* p, size_t size);
    void ReplaceVictim(Chunk* p, size_t size);
    void* TakeFromTreeChunk(TreeChunk* v, size_t nb, size_t rest, bool remainderIsVictim);
    void* TreeAllocateSmall(size_t nb);
    void* TreeAllocateLarge(size_t nb);
    Chunk* TryResize(Chunk* p, size_t nb);
    Chunk* ResizeDirect(Chunk* p, size_t nb) const;
    // Merges a free chunk with its free neighbours and files it in the top, the victim or a bin.
    // A chunk the user freed (released) may trim and counts down the release checks; the rest of a
    // resized chunk does neither.
    void FreeChunk(Chunk* p, size_t size, bool released);
    void ReleaseDirect(Chunk* p);
    // Aborts unless p is a direct-mapped chunk as DirectMap made it.
    void CheckDirect(const Chunk* p) const;

    bool OkAddress(const void* p) const { return static_cast<const char*>(p) >= leastAddress; }
    bool HoldsTop(const Segment* s) const;
    bool CheckTree(const TreeChunk* t, unsigned index, size_t& count) const;
    bool InBins(const Chunk* p, size_t size) const;

    SystemOps ops;
    uint32_t smallMap = 0;
    uint32_t treeMap = 0;
    size_t dvSize = 0;
    size_t topSize = 0;
    char* leastAddress = nullptr;
    Chunk* dv = nullptr;
    Chunk* top = nullptr;
    size_t trimCheck = 0;
    size_t releaseChecks = 0;
    size_t magic = 0;
    Chunk smallBins[kSmallBinCount] = {};
    TreeChunk* treeBins[kTreeBinCount] = {};
    size_t footprint = 0;
    size_t peakFootprint = 0;
    size_t footprintLimit = 0;
    uint32_t flags = 0;
    Segment seg = {};
    size_t segmentCount = 0;
    size_t directMapCount = 0;
};

// The SDK's four allocation handlers over the global heap.
void* HeapMalloc(size_t size);
void* HeapCalloc(size_t count, size_t size);
void* HeapRealloc(void* block, size_t size);
void HeapFree(void* block);

} // namespace Tessarin
