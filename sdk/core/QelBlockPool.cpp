#include "sdk/core/QelBlockPool.h"

#include "sdk/core/QelAtomic.h"
#include "sdk/core/QelMemory.h"

#include <cstring>

namespace {

// Free blocks are linked through their first 8 bytes, so no block is smaller than that.
constexpr uint64_t kMinimumPoolBlock = 8;

} // namespace

QelBlockPool::QelBlockPool(uint64_t blockSize, int64_t count, bool unbounded, bool concurrent)
    : mLimit(unbounded ? INT64_MAX : count), mBlockSize(blockSize), mUnbounded(unbounded),
      mConcurrent(concurrent)
{
    if (blockSize == 0) return;
    for (int64_t i = 0; i < count; ++i) {
        void* block = QelMalloc(blockSize < kMinimumPoolBlock ? kMinimumPoolBlock : blockSize);
        if (!block) break;
        Release(block);
    }
}

QelBlockPool::~QelBlockPool() { Clear(); }

void* QelBlockPool::PopFree()
{
    if (mConcurrent) return mFreeList.Pop();
    void* block = mPlainHead;
    if (block) std::memcpy(&mPlainHead, block, sizeof mPlainHead);
    return block;
}

void QelBlockPool::PushFree(void* block)
{
    if (mConcurrent) {
        mFreeList.Push(block);
        return;
    }
    std::memcpy(block, &mPlainHead, sizeof mPlainHead);
    mPlainHead = block;
}

void* QelBlockPool::Allocate()
{
    if (void* block = TryAllocate()) return block;
    const int64_t freeCount = mConcurrent ? Platform::AtomicLoad(&mFreeCount) : mFreeCount;
    if (!mUnbounded && freeCount >= mLimit) return nullptr;
    if (mBlockSize > SIZE_MAX) return nullptr;
    return QelMalloc(mBlockSize < kMinimumPoolBlock ? kMinimumPoolBlock : size_t(mBlockSize));
}

void QelBlockPool::Release(void* block)
{
    if (!block) return;
    PushFree(block);
    if (mConcurrent) QelAtomicIncrement(&mFreeCount);
    else ++mFreeCount;
}

void* QelBlockPool::TryAllocate()
{
    void* block = PopFree();
    if (block) {
        if (mConcurrent) QelAtomicDecrement(&mFreeCount);
        else --mFreeCount;
    }
    return block;
}

void QelBlockPool::Clear()
{
    while (void* block = TryAllocate()) QelFree(block);
}
