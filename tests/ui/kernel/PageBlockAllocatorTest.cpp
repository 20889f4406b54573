#include "KernelTestSupport.h"

#include "ui/kernel/FreeBlockBins.h"
#include "ui/kernel/HeapPoison.h"

#include <map>

using namespace Vantorium;

namespace {

// A bookkeeper-style page: the descriptor, its boundary words, then 100 blocks of 32 bytes.
struct BookkeeperPage {
    static constexpr size_t DataOffset = 128, Blocks = 100;

    BookkeeperPage()
    {
        Bytes = static_cast<uint8_t*>(std::aligned_alloc(64, DataOffset + Blocks * 32));
        std::memset(Bytes, 0, DataOffset);
        Segment = reinterpret_cast<HeapSegment*>(Bytes);
        Segment->Kind = HeapSegment::Kind_Bookkeeper;
        Segment->Data = reinterpret_cast<uintptr_t>(Bytes + DataOffset);
        Segment->DataSize = Blocks * 32;
    }
    ~BookkeeperPage()
    {
        UnpoisonMemory(Bytes, DataOffset + Blocks * 32);
        std::free(Bytes);
    }
    uint8_t* Block(size_t i) const { return Bytes + DataOffset + 32 * i; }
    // The boundary bit of data block i (bits count from the page's start).
    bool Bit(size_t i) const
    {
        const size_t u = DataOffset / 32 + i;
        return (Segment->Marks()[u / 32] >> (u % 32)) & 1;
    }

    uint8_t* Bytes;
    HeapSegment* Segment;
};

std::map<uintptr_t, uint64_t> FreeRuns(const PageBlockAllocator& a)
{
    std::map<uintptr_t, uint64_t> runs;
    a.GetBins().ForEach([&](const FreeRunLists::BlockHeader* b, uint64_t n) { runs[reinterpret_cast<uintptr_t>(b)] = n; });
    return runs;
}

} // namespace

using PageBlockAllocators = KernelTest;

// Two allocations split the page's one run from its front; the frees join back into one run.
TEST_F(PageBlockAllocators, RunsSplitFromTheFrontAndJoinWithFreeNeighbours)
{
    BookkeeperPage page;
    PageBlockAllocator a;
    a.Init();
    a.AddSegment(page.Segment);
    EXPECT_EQ(FreeRuns(a), (std::map<uintptr_t, uint64_t>{{uintptr_t(page.Block(0)), 100}}));

    HeapSegment* seg = nullptr;
    void* first = a.Alloc(64, &seg);
    EXPECT_EQ(first, page.Block(0));
    EXPECT_EQ(seg, page.Segment);
    EXPECT_TRUE(page.Bit(0) && page.Bit(1));
    EXPECT_EQ(FreeRuns(a), (std::map<uintptr_t, uint64_t>{{uintptr_t(page.Block(2)), 98}}));

    void* second = a.Alloc(32, &seg);
    EXPECT_EQ(second, page.Block(2));
    EXPECT_TRUE(page.Bit(2));
    EXPECT_FALSE(page.Bit(3));

    a.Free(page.Segment, first, 64);
    EXPECT_FALSE(page.Bit(0) || page.Bit(1));
    EXPECT_EQ(FreeRuns(a), (std::map<uintptr_t, uint64_t>{{uintptr_t(page.Block(0)), 2}, {uintptr_t(page.Block(3)), 97}}));

    a.Free(page.Segment, second, 32);
    EXPECT_EQ(FreeRuns(a), (std::map<uintptr_t, uint64_t>{{uintptr_t(page.Block(0)), 100}}));

    // The whole run exactly: nothing is left for a later request.
    void* all = a.Alloc(100 * 32, &seg);
    EXPECT_EQ(all, page.Block(0));
    EXPECT_TRUE(page.Bit(0) && page.Bit(99));
    EXPECT_EQ(a.Alloc(32, &seg), nullptr);
    a.Free(page.Segment, all, 100 * 32);
    EXPECT_EQ(a.GetFreeUnits(), 100u);
}
