// The triangulation mesh takes its vertices, half-edges and faces from pools of 1 MiB chunks and
// gives the chunks back with every mesh. Under ASan a block that large is mapped for each
// allocation and its shadow remapped at each release: three quarters of a converter run went
// there. Installed as the SDK allocator's handlers (before any SDK block exists), this keeps a few
// released chunks for the next mesh instead. A kept chunk stays poisoned until it is handed out
// again, so a use after its release is still reported. Every other block goes to the C library.
#pragma once

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelHalfEdgeMesh.h"

#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstring>
#include <mutex>

namespace FuzzChunkReuse {

constexpr size_t kChunkBytes = size_t(QelHalfEdgeMesh::kChunkBytes);

struct Blocks {
    std::mutex lock;
    void* live[64] = {}; // chunks handed out, so that a release knows their size
    int liveCount = 0;
    void* kept[16] = {}; // released chunks, poisoned
    int keptCount = 0;
};

inline Blocks& State()
{
    static Blocks* blocks = new Blocks(); // never destroyed: handlers may run at exit
    return *blocks;
}

inline void* Allocate(size_t size)
{
    if (size != kChunkBytes) return QelDefaultMalloc(size);
    Blocks& b = State();
    std::lock_guard<std::mutex> guard(b.lock);
    void* block = nullptr;
    if (b.keptCount > 0) {
        block = b.kept[--b.keptCount];
        ASAN_UNPOISON_MEMORY_REGION(block, kChunkBytes);
    } else {
        block = QelDefaultMalloc(size);
    }
    if (block && b.liveCount < int(sizeof b.live / sizeof b.live[0])) b.live[b.liveCount++] = block;
    return block;
}

// True (and the chunk taken off the live list) when the block is a chunk handed out above.
inline bool TakeLive(Blocks& b, void* block)
{
    for (int i = 0; i < b.liveCount; ++i) {
        if (b.live[i] != block) continue;
        b.live[i] = b.live[--b.liveCount];
        return true;
    }
    return false;
}

inline void Release(void* block)
{
    if (!block) return;
    Blocks& b = State();
    {
        std::lock_guard<std::mutex> guard(b.lock);
        if (TakeLive(b, block)) {
            if (b.keptCount < int(sizeof b.kept / sizeof b.kept[0])) {
                // Cleared: LeakSanitizer scans a kept chunk, and the stale record links in it
                // would each cost a heap lookup in every leak check.
                std::memset(block, 0, kChunkBytes);
                ASAN_POISON_MEMORY_REGION(block, kChunkBytes);
                b.kept[b.keptCount++] = block;
                return;
            }
        }
    }
    QelDefaultFree(block);
}

inline void* Resize(void* block, size_t size)
{
    bool chunk = false;
    if (block) {
        Blocks& b = State();
        std::lock_guard<std::mutex> guard(b.lock);
        chunk = TakeLive(b, block);
    }
    if (!chunk) return QelDefaultRealloc(block, size);
    // A chunk the pool never resizes; handled all the same.
    void* moved = Allocate(size);
    if (!moved) {
        Blocks& b = State();
        std::lock_guard<std::mutex> guard(b.lock);
        if (b.liveCount < int(sizeof b.live / sizeof b.live[0])) b.live[b.liveCount++] = block;
        return nullptr;
    }
    std::memcpy(moved, block, size < kChunkBytes ? size : kChunkBytes);
    QelDefaultFree(block);
    return moved;
}

inline void Install()
{
    // A few chunks made at once, kept from the start: a run that takes a new chunk and keeps it
    // ends with more allocations than releases, which sends libFuzzer into a whole leak scan.
    Blocks& b = State();
    while (b.keptCount < 6) {
        void* block = QelDefaultCalloc(1, kChunkBytes);
        if (!block) break;
        ASAN_POISON_MEMORY_REGION(block, kChunkBytes);
        b.kept[b.keptCount++] = block;
    }
    QelSetMallocHandler(Allocate);
    QelSetReallocHandler(Resize);
    QelSetFreeHandler(Release);
}

} // namespace FuzzChunkReuse
