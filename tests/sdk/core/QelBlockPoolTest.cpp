#include "sdk/core/QelBlockPool.h"
#include "sdk/core/QelMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace {

// Counts the heap traffic of the pool under test through the SDK's hooks.
class BlockPoolHeap : public ::testing::Test {
protected:
    static inline int sMallocs = 0;
    static inline int sFrees = 0;
    static void* CountingMalloc(size_t size)
    {
        ++sMallocs;
        return std::malloc(size);
    }
    static void CountingFree(void* block)
    {
        if (block) ++sFrees;
        std::free(block);
    }
    void SetUp() override
    {
        sMallocs = sFrees = 0;
        QelSetMallocHandler(&CountingMalloc);
        QelSetFreeHandler(&CountingFree);
    }
    void TearDown() override
    {
        QelSetMallocHandler(&std::malloc);
        QelSetFreeHandler(&std::free);
    }
};

} // namespace

TEST_F(BlockPoolHeap, UnboundedPoolReusesTheLastReleasedBlock)
{
    QelBlockPool pool(24, 0, true, false);
    EXPECT_EQ(sMallocs, 0);
    void* a = pool.Allocate();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(sMallocs, 1);
    void* b = pool.Allocate();
    pool.Release(a);
    pool.Release(b);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
    EXPECT_EQ(sMallocs, 2);
    pool.Release(a);
    pool.Release(b);
    pool.Clear();
    EXPECT_EQ(sFrees, 2);
    EXPECT_EQ(pool.TryAllocate(), nullptr);
}

TEST_F(BlockPoolHeap, BoundedPoolHandsOutItsBlocksThenNewOnes)
{
    {
        QelBlockPool pool(32, 2, false, false);
        EXPECT_EQ(sMallocs, 2);
        void* first = pool.Allocate();
        void* second = pool.Allocate();
        void* third = pool.Allocate(); // the free count (0) is below the limit (2)
        EXPECT_EQ(sMallocs, 3);
        ASSERT_TRUE(first && second && third);
        EXPECT_EQ(std::set<void*>({first, second, third}).size(), 3u);
        pool.Release(first);
        pool.Release(second);
        pool.Release(third); // the pool keeps every block released to it
        EXPECT_EQ(sFrees, 0);
    }
    EXPECT_EQ(sFrees, 3);
}

TEST_F(BlockPoolHeap, LimitOfZeroRefusesNewBlocks)
{
    QelBlockPool pool(16, 0, false, false);
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_EQ(sMallocs, 0);
    // A released block is still handed back.
    void* outside = QelMalloc(16);
    pool.Release(outside);
    EXPECT_EQ(pool.Allocate(), outside);
    EXPECT_EQ(pool.Allocate(), nullptr);
    QelFree(outside);
}

TEST_F(BlockPoolHeap, TryAllocateNeverAllocatesAndKeepsTheCountTrue)
{
    QelBlockPool pool(24, 1, false, false);
    void* pooled = pool.TryAllocate();
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pool.TryAllocate(), nullptr);
    EXPECT_EQ(sMallocs, 1);
    // The pool holds nothing now, so the bounded pool (limit 1) may still make a block.
    void* fresh = pool.Allocate();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(sMallocs, 2);
    QelFree(pooled);
    QelFree(fresh);
}

TEST_F(BlockPoolHeap, SmallBlocksAreLargeEnoughForTheFreeListLink)
{
    QelBlockPool pool(1, 3, false, true);
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i) blocks.push_back(pool.Allocate());
    for (void* b : blocks) pool.Release(b); // writes the 8-byte link into each
    EXPECT_EQ(sMallocs, 3);
}

TEST_F(BlockPoolHeap, ZeroBlockSizeAllocatesNothingUpFront)
{
    QelBlockPool pool(0, 4, false, false);
    EXPECT_EQ(sMallocs, 0);
    void* block = pool.Allocate(); // free count 0 is below the limit 4
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(sMallocs, 1);
    pool.Release(block);
}

TEST(QelBlockPool, ConcurrentPoolSharesBlocksBetweenThreads)
{
    QelBlockPool pool(24, 8, true, true);
    constexpr int kThreads = 4, kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&pool, t] {
            for (int i = 0; i < kRounds; ++i) {
                auto* a = static_cast<int64_t*>(pool.Allocate());
                auto* b = static_cast<int64_t*>(pool.Allocate());
                ASSERT_TRUE(a && b);
                ASSERT_NE(a, b);
                a[2] = t; // past the link word: a block is never handed to two users
                b[2] = t;
                std::this_thread::yield();
                ASSERT_EQ(a[2], t);
                ASSERT_EQ(b[2], t);
                pool.Release(a);
                pool.Release(b);
            }
        });
    for (auto& th : threads) th.join();
    // Everything released is pooled: at most one block in use per thread and round, so at most
    // eight blocks were ever made beyond the eight made up front.
    std::set<void*> distinct;
    while (void* b = pool.TryAllocate()) distinct.insert(b);
    EXPECT_GE(distinct.size(), 8u);
    EXPECT_LE(distinct.size(), 16u);
    for (void* b : distinct) pool.Release(b);
}
