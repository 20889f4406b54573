#include "sdk/geometry/QelChunkPool.h"

#include "tests/sdk/core/QelContainerTestHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

class QelChunkPoolTest : public QelContainerHeapTest {};

// Blocks of 8 bytes, 8 to a chunk: small enough to fill chunks by hand.
constexpr uint64_t kSmallChunk = 64;

} // namespace

TEST_F(QelChunkPoolTest, CreateRoundsTheBlockSizeUpAndDestroyClearsTheHandle)
{
    QelChunkPool* pool = QelChunkPool::Create(4, kSmallChunk);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->elementSize, 8u);
    EXPECT_EQ(pool->ChunkCapacity(), 8);
    EXPECT_EQ(pool->ChunkCount(), 0);
    EXPECT_NE(pool->Allocate(), nullptr);
    QelChunkPool::Destroy(pool);
    EXPECT_EQ(pool, nullptr);
    QelChunkPool::Destroy(pool); // an empty handle is fine

    QelContainerTestHeap::failing = true;
    EXPECT_EQ(QelChunkPool::Create(8, kSmallChunk), nullptr);
}

TEST_F(QelChunkPoolTest, MeshSizedChunks)
{
    QelChunkPool pool(24, 0x100000);
    EXPECT_EQ(pool.ChunkCapacity(), 43690);
    std::set<uintptr_t> seen;
    for (int i = 0; i < 43690; ++i) {
        auto* block = static_cast<unsigned char*>(pool.Allocate());
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xAB, 24); // the whole block belongs to its user
        seen.insert(reinterpret_cast<uintptr_t>(block));
    }
    EXPECT_EQ(seen.size(), 43690u);
    EXPECT_EQ(pool.ChunkCount(), 1);
    EXPECT_EQ(pool.freeCount, 0);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.ChunkCount(), 2) << "the 43691st block takes a second chunk";
}

TEST_F(QelChunkPoolTest, LastFreedFirstReused)
{
    QelChunkPool pool(16, 1024);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    pool.Free(a);
    EXPECT_EQ(pool.Allocate(), a);
    pool.Free(a);
    pool.Free(b);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
    EXPECT_EQ(pool.ChunkCount(), 1);
}

TEST_F(QelChunkPoolTest, BlocksFreedIntoOtherChunksAreFound)
{
    QelChunkPool pool(8, kSmallChunk);
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 24; ++i) blocks.push_back(static_cast<unsigned char*>(pool.Allocate()));
    ASSERT_EQ(pool.ChunkCount(), 3);
    EXPECT_EQ(pool.freeCount, 0);
    for (int i = 1; i < pool.ChunkCount(); ++i)
        EXPECT_LT(reinterpret_cast<uintptr_t>(pool.chunks[i - 1].base), reinterpret_cast<uintptr_t>(pool.chunks[i].base));

    // One block back into the highest and one into the lowest chunk: the first free makes its
    // chunk current, the second goes through the binary search.
    auto inChunk = [&](int chunk) {
        for (unsigned char* b : blocks)
            if (b >= pool.chunks[chunk].base && b < pool.chunks[chunk].base + kSmallChunk) return b;
        return static_cast<unsigned char*>(nullptr);
    };
    unsigned char* high = inChunk(2);
    unsigned char* low = inChunk(0);
    pool.Free(high);
    pool.Free(low);
    EXPECT_EQ(pool.freeCount, 2);
    EXPECT_EQ(pool.Allocate(), high) << "the current chunk serves first";
    EXPECT_EQ(pool.Allocate(), low) << "then the scan restarts at the lowest chunk with room";
    EXPECT_EQ(pool.ChunkCount(), 3);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.ChunkCount(), 4);
}

TEST_F(QelChunkPoolTest, ResetAndRelease)
{
    QelChunkPool pool(8, kSmallChunk);
    for (int i = 0; i < 20; ++i) pool.Allocate();
    const int mallocs = QelContainerTestHeap::allocations;
    pool.Reset();
    EXPECT_EQ(pool.ChunkCount(), 0);
    EXPECT_EQ(pool.freeCount, 0);
    EXPECT_GT(pool.chunks.GetCapacity(), 0) << "Reset keeps the table's storage";
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(QelContainerTestHeap::allocations, mallocs + 1) << "a fresh chunk, the table reused";
    pool.Release();
    EXPECT_EQ(pool.chunks.GetCapacity(), 0);
    EXPECT_EQ(QelContainerTestHeap::live, 0);
    EXPECT_NE(pool.Allocate(), nullptr) << "a released pool starts over";
}

TEST_F(QelChunkPoolTest, FailedChunkAllocationHandsOutNothing)
{
    QelChunkPool pool(8, kSmallChunk);
    QelContainerTestHeap::failing = true;
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.ChunkCount(), 0);
    EXPECT_EQ(pool.freeCount, 0);
    QelContainerTestHeap::failing = false;
    for (int i = 0; i < 8; ++i) ASSERT_NE(pool.Allocate(), nullptr);
    QelContainerTestHeap::failing = true;
    EXPECT_EQ(pool.Allocate(), nullptr) << "the chunk is full and no new one can be had";
    EXPECT_EQ(pool.ChunkCount(), 1);
    QelContainerTestHeap::failing = false;
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.ChunkCount(), 2);
}

TEST_F(QelChunkPoolTest, ImpossibleChunkSizesAllocateNothing)
{
    QelChunkPool tooSmall(32, 16);
    EXPECT_EQ(tooSmall.Allocate(), nullptr);
    QelChunkPool tooLarge(8, uint64_t(1) << 31);
    EXPECT_EQ(tooLarge.Allocate(), nullptr);
    EXPECT_EQ(QelContainerTestHeap::allocations, 0);
}

TEST_F(QelChunkPoolTest, FreeIgnoresAddressesThatAreNotLiveBlocks)
{
    QelChunkPool pool(24, 240);
    auto* first = static_cast<unsigned char*>(pool.Allocate());
    pool.Allocate();
    const int64_t before = pool.freeCount;
    int local = 0;
    pool.Free(nullptr);
    pool.Free(&local);                 // not from the pool
    pool.Free(first + 8);              // inside a block, not its start
    pool.Free(first + 24 * 5);         // in the chunk but never handed out
    pool.Free(first + 240);            // just past the chunk
    EXPECT_EQ(pool.freeCount, before);
    QelChunkPool empty(24, 240);
    empty.Free(first);                 // a pool without chunks
    EXPECT_EQ(empty.freeCount, 0);
    // The pool still hands out distinct blocks.
    std::set<void*> blocks;
    for (int i = 0; i < 8; ++i) blocks.insert(pool.Allocate());
    EXPECT_EQ(blocks.size(), 8u);
    EXPECT_EQ(pool.ChunkCount(), 1);
}

TEST_F(QelChunkPoolTest, OddBlockSizesKeepTheirLinksIntact)
{
    // 12-byte blocks are not pointer aligned; the free list must still work.
    QelChunkPool pool(12, 120);
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i) blocks.push_back(pool.Allocate());
    for (void* b : blocks) pool.Free(b);
    for (int i = 9; i >= 0; --i) EXPECT_EQ(pool.Allocate(), blocks[size_t(i)]);
    EXPECT_EQ(pool.ChunkCount(), 1);
}
