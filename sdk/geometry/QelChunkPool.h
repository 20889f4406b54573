// A pool of equal-size blocks carved from large chunks of the SDK allocator. Each chunk keeps a
// last-in-first-out free list threaded through the first 8 bytes of its released blocks; the
// chunk table is sorted by base address so a released block finds its chunk by binary search.
// Blocks go back to the allocator only with Reset, Release or Destroy, which invalidate every
// block handed out. One thread per pool; no lock.
#pragma once

#include "sdk/core/QelArray.h"

#include <cstdint>

struct QelChunkPoolChunk {
    unsigned char* base = nullptr; // chunkBytes bytes from QelMalloc
    void* freeList = nullptr;      // the most recently released block of this chunk
    int32_t used = 0;              // blocks ever handed out from the never-used tail
};

struct QelChunkPool {
    uint64_t elementSize = 8; // never below 8: a free block holds the next link
    uint64_t chunkBytes = 0;  // below 2 GiB
    int64_t freeCount = 0;    // never-used plus released blocks over all chunks
    int current = 0;          // index into chunks; chunks.GetCount() when none is known to have room
    QelArray<QelChunkPoolChunk> chunks;

    QelChunkPool() = default;
    // elementSize is raised to 8 when smaller.
    QelChunkPool(uint64_t blockSize, uint64_t bytesPerChunk);
    ~QelChunkPool() { Release(); }
    QelChunkPool(const QelChunkPool&) = delete;
    QelChunkPool& operator=(const QelChunkPool&) = delete;

    // A pool from QelMalloc, initialised; null when that allocation fails.
    static QelChunkPool* Create(uint64_t elementSize, uint64_t chunkBytes);
    // Builds an empty pool in the given storage (which must not hold a live pool).
    static QelChunkPool* Init(void* storage, uint64_t elementSize, uint64_t chunkBytes);
    // Releases the pool held by the handle and frees it; the handle becomes null.
    static void Destroy(QelChunkPool*& pool);

    // A block of elementSize bytes, contents undefined. Null when a new chunk is needed and the
    // allocator cannot provide it, or when a chunk cannot hold a single block (chunkBytes below
    // elementSize or not below 2 GiB).
    void* Allocate();
    // Makes a block of this pool reusable. Null, and an address that is not the start of a block
    // handed out by this pool, are ignored.
    void Free(void* block);
    // Every chunk back to the allocator; the chunk table emptied but its storage kept.
    void Reset();
    // As Reset, and the chunk table's own storage released.
    void Release();

    // Blocks a chunk holds: chunkBytes / elementSize.
    int64_t ChunkCapacity() const;
    int ChunkCount() const { return chunks.GetCount(); }
};
