// A pool of fixed-size blocks from QelMalloc. Released blocks are kept on a last-in-first-out free
// list and handed out again; memory goes back to the heap only in Clear and the destructor. Blocks
// handed out and never released stay with their user. A concurrent pool may be used from several
// threads at once (spin-locked free list, atomic free count); any other pool belongs to one thread.
// The limit bounds the free count, not the blocks in use: with the free list empty, a new block is
// refused only by a bounded pool whose limit is 0 or less.
#pragma once

#include "sdk/core/QelSync.h"

#include <cstdint>

class QelBlockPool {
public:
    // Pre-allocates count blocks when blockSize is not 0; an unbounded pool's limit is INT64_MAX.
    QelBlockPool(uint64_t blockSize, int64_t count, bool unbounded, bool concurrent);
    ~QelBlockPool();
    QelBlockPool(const QelBlockPool&) = delete;
    QelBlockPool& operator=(const QelBlockPool&) = delete;

    // The most recently released block, else a new one when allowed; null when refused or out of memory.
    void* Allocate();
    // Keeps the block for reuse; null is ignored.
    void Release(void* block);
    // A pooled block, or null; never allocates.
    void* TryAllocate();
    // Frees every pooled block.
    void Clear();

private:
    void* PopFree();
    void PushFree(void* block);

    int64_t mLimit;
    int64_t mFreeCount = 0;
    QelSpinLockStack mFreeList; // locked only for concurrent pools
    void* mPlainHead = nullptr; // the free list of a pool used by one thread
    uint64_t mBlockSize;
    bool mUnbounded;
    bool mConcurrent;
};
