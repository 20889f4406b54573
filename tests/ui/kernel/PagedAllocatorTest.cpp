#include "ui/kernel/FreeBlockBins.h"
#include "ui/kernel/FreeRangeAllocator.h"
#include "ui/kernel/Granulator.h"
#include "ui/kernel/HeapBookkeeper.h"
#include "ui/kernel/HeapPageTable.h"
#include "ui/kernel/SysAllocMapper.h"
#include "ui/kernel/SysAllocPagedMalloc.h"
#include "ui/kernel/SysAllocStatic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace Vantorium;

namespace {

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// A paged malloc allocator that records the sizes it was asked for and can be told to fail.
class RecordingPagedMalloc : public SysAllocPagedMalloc {
public:
    void* Alloc(uint64_t size, uint64_t alignment) override
    {
        Sizes.push_back(size);
        if (Fail) return nullptr;
        void* block = SysAllocPagedMalloc::Alloc(size, alignment);
        Blocks.push_back(block);
        return block;
    }
    bool Free(void* block, uint64_t size, uint64_t alignment) override
    {
        ++Frees;
        return SysAllocPagedMalloc::Free(block, size, alignment);
    }
    std::vector<uint64_t> Sizes;
    std::vector<void*> Blocks;
    int Frees = 0;
    bool Fail = false;
};

// A root allocator over paged malloc with a page table whose nodes come from a granulator, as the
// page-table heap sets them up.
struct PageTableRig {
    PageTableRig() : Root(&System)
    {
        Nodes.Init(&Root, 256, 0x8000, 8192);
        Table.Init(&Nodes);
    }
    RecordingPagedMalloc System;
    HeapPT::SysAllocWrapper Root;
    Granulator Nodes;
    HeapPageTable Table;
};

// A 64 KiB-aligned buffer.
struct AlignedBuffer {
    explicit AlignedBuffer(size_t size) : Bytes(static_cast<uint8_t*>(std::aligned_alloc(65536, (size + 65535) & ~size_t(65535)))) {}
    ~AlignedBuffer() { std::free(Bytes); }
    uint8_t* Bytes;
};

} // namespace

TEST(FreeRangeAllocator, RangesMergeOnlyWithinTheirSegment)
{
    AlignedBuffer memory(16 * 4096);
    FreeRangeAllocator ranges;
    ranges.Init(4096);
    // Two adjacent segments of four units each.
    FreeRangeSegment a{Addr(memory.Bytes), 4 * 4096}, b{Addr(memory.Bytes) + 4 * 4096, 4 * 4096};
    ranges.AddSegment(&a);
    ranges.AddSegment(&b);
    EXPECT_EQ(ranges.GetFreeUnits(), 8u);
    FreeRangeSegment* first = nullptr;
    FreeRangeSegment* owner = nullptr;
    void* x = ranges.Alloc(4096, 4096, &first);
    void* y = ranges.Alloc(4096, 4096, &owner);
    EXPECT_EQ(owner, first);
    void* z = ranges.Alloc(4096, 4096, &owner);
    EXPECT_EQ(owner, first);
    EXPECT_EQ(Addr(y), Addr(x) + 4096);
    // Freeing the middle one between two free ranges leaves one range.
    ranges.Free(first, x, 4096, 4096);
    ranges.Free(first, z, 4096, 4096);
    ranges.Free(first, y, 4096, 4096);
    EXPECT_EQ(ranges.GetFreeUnits(), 8u);
    // Each segment is whole again, but no range spans both.
    EXPECT_EQ(ranges.Alloc(5 * 4096, 4096, &owner), nullptr);
    void* whole = ranges.Alloc(4 * 4096, 4096, &owner);
    ASSERT_NE(whole, nullptr);
    ranges.Free(owner, whole, 4 * 4096, 4096);
    // An aligned request finds an aligned start inside a larger range.
    void* aligned = ranges.Alloc(4096, 4 * 4096, &owner);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(Addr(aligned) % (4 * 4096), 0u);
    ranges.Free(owner, aligned, 4096, 4 * 4096);
    ranges.RemoveSegment(&a);
    ranges.RemoveSegment(&b);
    EXPECT_EQ(ranges.GetFreeUnits(), 0u);
}

TEST(FreeRangeAllocator, InPlaceResizeReportsTheSegmentEnd)
{
    AlignedBuffer memory(16 * 4096);
    FreeRangeAllocator ranges;
    ranges.Init(4096);
    FreeRangeSegment s{Addr(memory.Bytes), 4 * 4096};
    ranges.AddSegment(&s);
    FreeRangeSegment* owner = nullptr;
    void* p = ranges.Alloc(4096, 4096, &owner);
    EXPECT_EQ(ranges.ReallocInPlace(&s, p, 4096, 3 * 4096, 4096), FreeRangeAllocator::Realloc_Done);
    EXPECT_EQ(ranges.ReallocInPlace(&s, p, 3 * 4096, 5 * 4096, 4096), FreeRangeAllocator::Realloc_AtSegmentEnd);
    EXPECT_EQ(ranges.ReallocInPlace(&s, p, 3 * 4096, 2 * 4096, 4096), FreeRangeAllocator::Realloc_ShrunkToEnd);
    // The segment grows: the free tail grows with it.
    ranges.ExtendSegment(&s, 2 * 4096);
    EXPECT_EQ(s.SegSize, 6u * 4096);
    EXPECT_EQ(ranges.ReallocInPlace(&s, p, 2 * 4096, 6 * 4096, 4096), FreeRangeAllocator::Realloc_Done);
    EXPECT_EQ(ranges.GetFreeUnits(), 0u);
    EXPECT_EQ(ranges.ReallocInPlace(&s, p, 6 * 4096, 4096, 4096), FreeRangeAllocator::Realloc_ShrunkToEnd);
    EXPECT_TRUE(ranges.CutSegmentAt(&s, Addr(p) + 2 * 4096));
    EXPECT_EQ(s.SegSize, 2u * 4096);
    EXPECT_EQ(ranges.GetFreeUnits(), 1u);
}

TEST(SysAllocStatic, BlocksAreCutToWholeUnits)
{
    AlignedBuffer memory(8 * 65536);
    const uintptr_t boundary = Addr(memory.Bytes);
    SysAllocStatic alloc(memory.Bytes + 100, 10000);
    EXPECT_EQ(alloc.GetBase(), boundary + 4096);
    EXPECT_EQ(alloc.GetSize(), 4096u);
    EXPECT_EQ(alloc.GetFootprint(), 4096u);
    void* p = alloc.Alloc(4096, 4096);
    EXPECT_EQ(Addr(p), boundary + 4096);
    EXPECT_EQ(alloc.Alloc(4096, 4096), nullptr);
    EXPECT_EQ(alloc.GetUsedSize(), 4096u);
    EXPECT_TRUE(alloc.Free(p, 4096, 4096));
    int outside = 0;
    EXPECT_FALSE(alloc.Free(&outside, 4096, 4096));
    EXPECT_FALSE(alloc.ReallocInPlace(&outside, 4096, 8192, 4096));
    // Four blocks at most: a fifth is ignored.
    SysAllocStatic four(memory.Bytes + 65536, 65536, memory.Bytes + 2 * 65536, 65536, memory.Bytes + 3 * 65536, 65536,
                        memory.Bytes + 4 * 65536, 65536);
    four.AddBlock(memory.Bytes + 5 * 65536, 65536);
    EXPECT_EQ(four.GetSize(), 4u * 65536);
    SysAllocInfo info;
    four.GetInfo(&info);
    EXPECT_EQ(info.MinAlignment, 4096u);
    EXPECT_TRUE(info.CanReallocInPlace);
}

TEST(Granulator, FirstSegmentCarriesTheDescriptorBlock)
{
    RecordingPagedMalloc system;
    HeapPT::SysAllocWrapper wrapper(&system);
    ASSERT_NE(wrapper.GetGranulator(), nullptr);
    EXPECT_EQ(wrapper.GetSysGranularity(), 0x10000u);
    void* p = wrapper.Alloc(4096, 4096);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(system.Sizes.size(), 1u);
    EXPECT_EQ(system.Sizes[0], 69632u); // one 64 KiB granule and one unit of alignment room
    const uintptr_t first = (Addr(system.Blocks[0]) + 4095) & ~uintptr_t(4095);
    EXPECT_EQ(Addr(p), first + 8192); // right after the descriptor block
    // A request larger than the granularity gets the next multiple of it, plus slack.
    void* big = wrapper.Alloc(100000, 4096);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(system.Sizes.back(), 131072u + 4096u);
    EXPECT_EQ(wrapper.GetUsedSize(), 4096u + 100000u);
    // The big one's system block goes when it is freed; the carrier goes with its last block.
    EXPECT_TRUE(wrapper.Free(big, 100000, 4096));
    EXPECT_EQ(system.Frees, 1);
    EXPECT_TRUE(wrapper.Free(p, 4096, 4096));
    EXPECT_EQ(system.Frees, 2);
    EXPECT_EQ(wrapper.GetFootprint(), 0u);
    EXPECT_EQ(system.GetFootprint(), 0u);
}

TEST(Granulator, CarrierStaysWhileOtherDescriptorsAreInUse)
{
    RecordingPagedMalloc system;
    HeapPT::SysAllocWrapper wrapper(&system);
    void* small = wrapper.Alloc(4096, 4096);       // first segment: carries the descriptors
    void* large = wrapper.Alloc(200000, 4096);     // a second system block
    EXPECT_TRUE(wrapper.Free(small, 4096, 4096));  // the carrier is empty but a descriptor is in use
    EXPECT_EQ(system.Frees, 0);
    EXPECT_TRUE(wrapper.Free(large, 200000, 4096)); // now both go
    EXPECT_EQ(system.Frees, 2);
    // A failing system allocator: the wrapper has counted the request anyway.
    system.Fail = true;
    EXPECT_EQ(wrapper.Alloc(4096, 4096), nullptr);
    EXPECT_EQ(wrapper.GetUsedSize(), 4096u);
}

TEST(SysAllocMapper, BestFitTakesTheTightestRun)
{
    SysMemMapperWinAPI mapper;
    const uint64_t page = mapper.GetPageSize();
    for (bool bestFit : {true, false}) {
        SysAllocMapper alloc(&mapper, 1 << 24, 0x10000, bestFit);
        void* five = alloc.Alloc(5 * page, page);
        void* gap1 = alloc.Alloc(page, page);
        void* three = alloc.Alloc(3 * page, page);
        void* gap2 = alloc.Alloc(page, page);
        ASSERT_NE(gap2, nullptr);
        EXPECT_EQ(Addr(three), Addr(five) + 6 * page);
        alloc.Free(five, 5 * page, page);
        alloc.Free(three, 3 * page, page);
        void* pick = alloc.Alloc(3 * page, page);
        EXPECT_EQ(pick, bestFit ? three : five) << bestFit;
        static_cast<uint8_t*>(pick)[3 * page - 1] = 1; // committed
        alloc.Free(pick, 3 * page, page);
        alloc.Free(gap1, page, page);
        alloc.Free(gap2, page, page);
        EXPECT_EQ(alloc.GetSegmentCount(), 0u); // the last page freed releases the segment
        EXPECT_EQ(alloc.GetFootprint(), 0u);
    }
}

TEST(SysAllocMapper, LargeRequestsGetASegmentOfTheirOwn)
{
    SysMemMapperWinAPI mapper;
    const uint64_t page = mapper.GetPageSize();
    SysAllocMapper alloc(&mapper, 1 << 20, 0x10000, true);
    void* small = alloc.Alloc(page, page);
    void* huge = alloc.Alloc(3 << 20, 0x10000);
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(alloc.GetSegmentCount(), 2u);
    EXPECT_GT(alloc.GetSegmentSize(0) + alloc.GetSegmentSize(1), (1u << 20) + (3u << 20));
    auto* end = static_cast<uint8_t*>(huge) + (3 << 20) - 1;
    *end = 7; // the far end is committed
    EXPECT_TRUE(alloc.ReallocInPlace(huge, 3 << 20, (3 << 20) - 0x10000, 0x10000));
    EXPECT_TRUE(alloc.Free(huge, (3 << 20) - 0x10000, 0x10000));
    EXPECT_EQ(alloc.GetSegmentCount(), 1u);
    EXPECT_TRUE(alloc.ReallocInPlace(small, page, 4 * page, page)); // the pages after it are free
    static_cast<uint8_t*>(small)[4 * page - 1] = 1;
    EXPECT_TRUE(alloc.Free(small, 4 * page, page));
    EXPECT_EQ(alloc.GetSegmentCount(), 0u);
    int outside = 0;
    EXPECT_FALSE(alloc.Free(&outside, page, page));
}

TEST(FreeBlockBins, SizesPickListsRingsAndTrees)
{
    AlignedBuffer memory(65536);
    HeapSegment segment{};
    FreeBlockBins bins;
    bins.Init();
    auto* b64 = reinterpret_cast<FreeBlockBins::BlockHeader*>(memory.Bytes);
    auto* b65 = reinterpret_cast<FreeBlockBins::BlockHeader*>(memory.Bytes + 64 * 16);
    auto* b129 = reinterpret_cast<FreeBlockBins::BlockHeader*>(memory.Bytes + 129 * 16);
    FreeBlockBins::WriteBlock(b64, 64, 4, &segment);
    FreeBlockBins::WriteBlock(b65, 65, 4, &segment);
    FreeBlockBins::WriteBlock(b129, 129, 4, &segment);
    bins.Insert(b129);
    bins.Insert(b65);
    bins.Insert(b64);
    EXPECT_EQ(bins.GetFreeUnits(), 258u);
    EXPECT_EQ(FreeBlockBins::TreeIndexOf(129), 2u);
    EXPECT_EQ(FreeBlockBins::TreeIndexOf(200), 3u);
    EXPECT_EQ(FreeBlockBins::TreeIndexOf(256), 4u);
    EXPECT_EQ(bins.Take(100), b129); // past both lists: the tree
    EXPECT_EQ(bins.Take(60), b64);
    EXPECT_EQ(bins.Take(1), b65);
    EXPECT_EQ(bins.Take(1), nullptr);
    EXPECT_EQ(bins.GetFreeUnits(), 0u);
}

TEST(FreeBlockBins, MergedBlocksCarryTheirSizeInTheFooter)
{
    AlignedBuffer memory(65536);
    HeapSegment segment{};
    FreeBlockBins bins;
    bins.Init();
    auto* left = reinterpret_cast<FreeBlockBins::BlockHeader*>(memory.Bytes);
    auto* middle = reinterpret_cast<FreeBlockBins::BlockHeader*>(memory.Bytes + 40 * 16);
    auto* right = reinterpret_cast<FreeBlockBins::BlockHeader*>(memory.Bytes + 50 * 16);
    FreeBlockBins::WriteBlock(left, 40, 4, &segment);
    FreeBlockBins::WriteBlock(right, 30, 4, &segment);
    bins.Insert(left);
    bins.Insert(right);
    FreeBlockBins::WriteBlock(middle, 10, 4, &segment);
    bins.Merge(middle, 10, 4, true, true);
    EXPECT_EQ(bins.GetFreeUnits(), 80u);
    EXPECT_EQ(FreeBlockBins::SizeOf(left), 80u);
    const uint8_t* end = memory.Bytes + 80 * 16;
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(end - 4), 65u); // the marker of sizes above 64
    EXPECT_EQ(*reinterpret_cast<const uint64_t*>(end - 16), 80u);
    EXPECT_EQ(bins.Take(80), left);
}

TEST(UnitMarks, SizeAndAlignmentSurviveAnInPlaceResize)
{
    uint32_t marks[16] = {};
    UnitMarksManager::MarkBusy(marks, 0, 6, 2);
    EXPECT_EQ(UnitMarksManager::Mark(marks, 5), 3u); // a = 2
    EXPECT_EQ(UnitMarksManager::DecodeSize(marks, 0), 6u);
    EXPECT_EQ(UnitMarksManager::DecodeAlign(marks, 0, 6), 2u);
    for (uint64_t n : {1u, 2u, 3u, 5u, 7u, 8u, 20u, 37u, 38u, 100u}) {
        uint32_t m[64] = {};
        const unsigned a = n <= 7 ? unsigned(n % 3) : unsigned(n % 32);
        UnitMarksManager::MarkBusy(m, 10, n, a);
        EXPECT_EQ(UnitMarksManager::DecodeSize(m, 10), n);
        if (n > 1) {
            EXPECT_EQ(UnitMarksManager::DecodeAlign(m, 10, n), a) << n;
        }
    }

    // A medium segment made by hand: 256 units of 16 bytes.
    AlignedBuffer memory(8192);
    struct {
        HeapSegment Segment;
        uint32_t Marks[16];
    } seg{};
    seg.Segment.Data = Addr(memory.Bytes);
    seg.Segment.DataSize = 4096;
    UnitMarksManager medium;
    medium.Init(4);
    medium.AddSegment(&seg.Segment);
    HeapSegment* owner = nullptr;
    void* pad = medium.Alloc(32, &owner);
    void* block = medium.AllocAligned(96, 64, &owner);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Addr(block) % 64, 0u);
    EXPECT_EQ(medium.BlockSize(&seg.Segment, block), 6u);
    EXPECT_EQ(medium.BlockAlignShift(&seg.Segment, block), 6u);
    // Grown in place to 100 bytes: the size steps in the block's own alignment (64 bytes).
    EXPECT_EQ(medium.ResizeInPlace(&seg.Segment, block, 100), block);
    EXPECT_EQ(medium.BlockSize(&seg.Segment, block), 8u);
    EXPECT_EQ(medium.BlockAlignShift(&seg.Segment, block), 6u);
    EXPECT_EQ(medium.ResizeInPlace(&seg.Segment, block, 10), block);
    EXPECT_EQ(medium.BlockSize(&seg.Segment, block), 4u);
    medium.Free(&seg.Segment, block);
    medium.Free(&seg.Segment, pad);
    EXPECT_EQ(medium.GetFreeUnits(), 256u);
    medium.RemoveSegment(&seg.Segment);
    EXPECT_EQ(medium.GetFreeUnits(), 0u);
}

TEST(HeapPageTable, MapsSegmentsAndGivesItsNodesBack)
{
    auto rig = std::make_unique<PageTableRig>(); // the table is large: kept off the stack
    HeapPageTable& table = rig->Table;
    HeapSegment a{}, b{};
    const uintptr_t base = uintptr_t(0x7f1234500000);
    ASSERT_TRUE(table.Map(base, 0x300000)); // crosses level-4 entries
    table.Set(base, 0x300000, &a);
    ASSERT_TRUE(table.Map(base + 0x300000, 4096));
    table.Set(base + 0x300000, 4096, &b);
    EXPECT_EQ(table.Find(base), &a);
    EXPECT_EQ(table.Find(base + 0x2FFFFF), &a);
    EXPECT_EQ(table.Find(base + 0x300000), &b);
    EXPECT_EQ(table.Find(base + 0x301000), nullptr);
    EXPECT_EQ(table.Find(0x1000), nullptr);
    EXPECT_TRUE(table.Remap(base + 0x300000, 4096, 8192));
    table.Unmap(base, 0x300000);
    table.Unmap(base + 0x300000, 8192);
    EXPECT_EQ(table.GetNodeBytes(), 0u);
    rig->Nodes.ReleaseAll();
    EXPECT_EQ(rig->Root.GetFootprint(), 0u);
}

TEST(HeapBookkeeper, RequestsTakeWholeThirtyTwoByteUnits)
{
    auto rig = std::make_unique<PageTableRig>();
    HeapPageTable& table = rig->Table;
    HeapBookkeeper keeper;
    keeper.Init(&rig->Root, &table);
    void* one = keeper.Alloc(1);
    const uint64_t used = keeper.GetUsedSize();
    void* two = keeper.Alloc(33);
    EXPECT_EQ(keeper.GetUsedSize(), used + 64);
    EXPECT_EQ(Addr(two), Addr(one) + 32);
    EXPECT_EQ(table.Find(Addr(one))->Kind, HeapSegment::Kind_Bookkeeper);
    std::vector<void*> many;
    for (int i = 0; i < 3000; ++i) many.push_back(keeper.Alloc(48)); // more than one segment
    for (void* p : many) keeper.Free(p, 48);
    keeper.Free(two, 33);
    keeper.Free(one, 1);
    EXPECT_EQ(keeper.GetFootprint(), 0u);
    EXPECT_EQ(table.GetNodeBytes(), 0u);
    rig->Nodes.ReleaseAll();
    EXPECT_EQ(rig->System.GetFootprint(), 0u);
}
