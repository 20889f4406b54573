#include "KernelTestSupport.h"

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/HeapPoison.h"
#include "ui/kernel/MemoryHeapPT.h"
#include "ui/kernel/SysAllocPagedMalloc.h"
#include "ui/kernel/SysAllocStatic.h"
#include "ui/kernel/SysAllocWinAPI.h"
#include "ui/kernel/System.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace Vantorium;

namespace {

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// The kernel over the virtual-memory allocator.
class PageHeap : public ::testing::Test {
protected:
    void SetUp() override { System::Init(&Sys); }
    void TearDown() override
    {
        System::Destroy();
        EXPECT_EQ(Sys.GetFootprint(), 0u); // everything went back at the stop
    }
    MemoryHeapPT* Child(const char* name, uint32_t flags = 0, uint64_t minAlignment = 16)
    {
        MemoryHeap::HeapDesc desc;
        desc.Flags = flags;
        desc.MinAlignment = minAlignment;
        return static_cast<MemoryHeapPT*>(GlobalHeap->CreateHeap(name, desc));
    }
    SysAllocWinAPI Sys;
};

} // namespace

TEST(PageHeapStart, OverPagedMallocEveryLargeRequestIsDirect)
{
    SysAllocPagedMalloc* paged = SysAllocPagedMalloc::GetSystemSingleton();
    System::Init(paged);
    ASSERT_NE(GlobalHeap, nullptr);
    EXPECT_EQ(GlobalHeap->GetHeapId(), 1u);
    MemoryHeap::HeapDesc desc;
    desc.Flags = MemoryHeap::HeapFlag_TinyBins;
    auto* heap = static_cast<MemoryHeapPT*>(GlobalHeap->CreateHeap("Paged", desc));
    const MemoryHeapPT::EngineInfo info = heap->GetEngineInfo();
    EXPECT_EQ(info.SegmentGranularity, 8192u);
    EXPECT_FALSE(info.TinyBinsOn);
    EXPECT_FALSE(info.AdaptiveGranularity);
    EXPECT_EQ(info.LargeBlockThreshold, 0x8000u);
    void* direct = heap->Alloc(0x8000);
    void* medium = heap->Alloc(0x7FF0);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(MemoryHeapPT::GetBlockKind(direct), 11);
    EXPECT_EQ(MemoryHeapPT::GetBlockKind(medium), 10);
    EXPECT_EQ(Addr(direct) % 4096, 0u);
    std::memset(direct, 1, 0x8000);
    heap->Free(direct);
    heap->Free(medium);
    heap->Release();
    System::Destroy();
    EXPECT_EQ(GlobalHeap, nullptr);
}

TEST_F(PageHeap, TinyBinsServeSmallRequestsFromEqualBlocks)
{
    MemoryHeapPT* heap = Child("Tiny", MemoryHeap::HeapFlag_TinyBins);
    ASSERT_NE(heap, nullptr);
    EXPECT_TRUE(heap->GetEngineInfo().TinyBinsOn);
    void* one = heap->Alloc(1);
    EXPECT_EQ(MemoryHeapPT::GetBlockKind(one), 1); // 32-byte blocks; the 1-unit list is never used
    EXPECT_EQ(heap->GetUsableSize(one), 32u);
    void* three = heap->Alloc(40);
    EXPECT_EQ(MemoryHeapPT::GetBlockKind(three), 2);
    void* aligned = heap->Alloc(40, 64, nullptr);
    EXPECT_EQ(MemoryHeapPT::GetBlockKind(aligned), 3); // an aligned request takes 4-unit blocks
    EXPECT_EQ(Addr(aligned) % 64, 0u);
    // Neighbouring tiny blocks of one list are consecutive, most recently freed first.
    void* next = heap->Alloc(20);
    EXPECT_EQ(Addr(next), Addr(one) + 32);
    heap->Free(next);
    EXPECT_EQ(heap->Alloc(20), next);
    void* bigger = heap->Realloc(one, 100); // to the 8-unit list, keeping its 32-byte alignment
    EXPECT_EQ(MemoryHeapPT::GetBlockKind(bigger), 7);
    void* grown = heap->Realloc(bigger, 300); // out of the tiny lists
    EXPECT_EQ(MemoryHeapPT::GetBlockKind(grown), 10);
    for (void* p : {grown, three, aligned, next}) heap->Free(p);
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    heap->Release();
}

TEST_F(PageHeap, ParametersFollowTheDescriptorAndTheAllocator)
{
    MemoryHeap::HeapDesc desc;
    desc.LargeBlockThreshold = 4096; // below 32 x 4096: raised
    desc.InitialReserve = 0;
    desc.Flags = MemoryHeap::HeapFlag_FixedGranularity;
    auto* heap = static_cast<MemoryHeapPT*>(GlobalHeap->CreateHeap("Params", desc));
    const MemoryHeapPT::EngineInfo info = heap->GetEngineInfo();
    EXPECT_EQ(info.LargeBlockThreshold, 32u * 4096);
    // The allocator's 64 KiB blocks are cut by the granulator in front of it: 4 KiB steps remain.
    EXPECT_EQ(info.SysGranularity, 4096u);
    EXPECT_EQ(info.SegmentGranularity, 0x4000u);
    EXPECT_FALSE(info.AdaptiveGranularity);
    EXPECT_TRUE(info.CanReallocInPlace);
    EXPECT_EQ(heap->GetFootprint(), 0u); // no initial reserve asked
    void* large = heap->Alloc(32 * 4096);
    EXPECT_EQ(MemoryHeapPT::GetBlockKind(large), 9);
    EXPECT_EQ(heap->GetUsableSize(large), 32u * 4096);
    heap->Free(large);
    EXPECT_EQ(heap->GetFootprint(), 0u);
    heap->Release();
}

TEST_F(PageHeap, EmptyMediumSegmentsAreCachedOrKeptForTheReserve)
{
    MemoryHeapPT* heap = Child("Cache");
    const uint64_t reserve = heap->GetFootprint();
    EXPECT_GT(reserve, 0u); // the initial reserve
    void* keep = heap->Alloc(1000);
    // Fill beyond the reserve so a second medium segment is made.
    std::vector<void*> blocks;
    while (heap->GetFootprint() == reserve) blocks.push_back(heap->Alloc(3000));
    const uint64_t grown = heap->GetFootprint();
    void* last = blocks.back();
    blocks.pop_back();
    // Freeing the last block of that segment while other blocks live keeps it cached.
    heap->Free(last);
    EXPECT_EQ(heap->GetFootprint(), grown);
    for (void* p : blocks) heap->Free(p);
    heap->Free(keep);
    // Every block gone: the footprint falls back, but never below the reserve.
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    EXPECT_GE(heap->GetFootprint(), reserve);
    heap->ReleaseCachedSegments();
    EXPECT_EQ(heap->GetFootprint(), reserve);
    heap->Release();
}

TEST_F(PageHeap, AlignmentReallocAndUsableSizes)
{
    MemoryHeapPT* heap = Child("Blocks");
    std::vector<void*> blocks;
    for (uint64_t alignment : {16u, 32u, 64u, 256u, 4096u, 65536u}) {
        for (uint64_t size : {1u, 100u, 3000u, 70000u, 300000u}) {
            void* p = heap->Alloc(size, alignment, nullptr);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(Addr(p) % alignment, 0u) << size << " " << alignment;
            EXPECT_GE(heap->GetUsableSize(p), size);
            std::memset(p, 0x3C, size);
            blocks.push_back(p);
        }
    }
    for (void* p : blocks) GlobalHeap->Free(p);
    EXPECT_EQ(heap->GetUsedSize(), 0u);

    auto* p = static_cast<uint8_t*>(heap->Alloc(200));
    for (int i = 0; i < 200; ++i) p[i] = uint8_t(i);
    EXPECT_EQ(heap->Realloc(p, 200), p);
    EXPECT_EQ(heap->Realloc(p, 400), p); // the space after it is free
    EXPECT_EQ(heap->Realloc(p, 64), p);
    auto* large = static_cast<uint8_t*>(heap->Realloc(p, 500000));
    ASSERT_NE(large, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(large[i], uint8_t(i));
    // A large block grows in place when the pages after it are free.
    auto* larger = static_cast<uint8_t*>(heap->Realloc(large, 900000));
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(larger[63], 63);
    auto* small = static_cast<uint8_t*>(heap->Realloc(larger, 100)); // moves to a medium block
    EXPECT_EQ(MemoryHeapPT::GetBlockKind(small), 10);
    EXPECT_EQ(small[63], 63);
    heap->Free(small);
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    heap->Release();
}

TEST_F(PageHeap, ChildHeapsStatisticsAndAutoRelease)
{
    MemoryHeapPT* a = Child("A");
    MemoryHeap::HeapDesc apart;
    apart.Flags = MemoryHeap::HeapFlag_ReportApart;
    MemoryHeap* b = GlobalHeap->CreateHeap("B", apart);
    void* pa = a->Alloc(5000);
    void* pb = b->Alloc(5000);
    MemoryHeap::RootStatistics stats;
    GlobalHeap->GetRootStatistics(&stats);
    EXPECT_GT(stats.SysMemFootprint, 0u);
    EXPECT_GT(stats.BookkeepingFootprint, 0u);
    EXPECT_GT(stats.PageMapFootprint, 0u);
    EXPECT_EQ(stats.ApartFootprint, b->GetFootprint());
    EXPECT_EQ(GlobalHeap->GetTotalFootprint(), GlobalHeap->GetFootprint() + a->GetFootprint());
    b->SetAutoRelease(pb);
    GlobalHeap->Free(pb); // the heap goes with it
    EXPECT_EQ(GlobalHeap->GetRefCount(), 2);
    GlobalHeap->Free(pa);
    a->Release();
    EXPECT_EQ(GlobalHeap->GetRefCount(), 1);
}

namespace {

class Refuser : public MemoryHeap::LimitHandler {
public:
    bool OnLimitExceeded(MemoryHeap*, uint64_t) override
    {
        ++Calls;
        return false;
    }
    void OnSegmentFreed(MemoryHeap*, uint64_t bytes) override { Freed += bytes; }
    int Calls = 0;
    uint64_t Freed = 0;
};

} // namespace

TEST_F(PageHeap, LimitStopsGrowthWhenTheHandlerRefuses)
{
    MemoryHeapPT* heap = Child("Limited");
    Refuser handler;
    heap->SetLimitHandler(&handler);
    heap->SetLimit(100000);
    EXPECT_GE(heap->GetDesc().FootprintLimit, 100000u);
    std::vector<void*> blocks;
    while (void* p = heap->Alloc(4000)) blocks.push_back(p);
    EXPECT_GT(handler.Calls, 0);
    EXPECT_LE(heap->GetFootprint(), heap->GetDesc().FootprintLimit);
    for (void* p : blocks) heap->Free(p);
    heap->ReleaseCachedSegments();
    EXPECT_GT(handler.Freed, 0u);
    heap->SetLimitHandler(nullptr);
    heap->Release();
}

TEST_F(PageHeap, GrowingStoresLetTheLimitHandlerFreeMemoryBeforeTheyMove)
{
    // A tiny or medium block grows past a limit that garbage fills and moves into a new segment:
    // the handler hears of it before the reallocation, frees the garbage and the store grows.
    struct Case {
        const char* Name;
        size_t Before, After; // array sizes
        int Kind;             // the block kind before growing
    };
    const Case cases[] = {
        {"tiny into medium", 40, 100000, 3},
        {"medium into large", 2000, 200000, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MemoryHeapPT* heap = Child("Limited", MemoryHeap::HeapFlag_TinyBins);
        CollectingHandler handler;
        heap->SetLimitHandler(&handler);
        {
            ArrayData<uint8_t> a(heap);
            ASSERT_TRUE(a.Resize(c.Before));
            EXPECT_EQ(MemoryHeapPT::GetBlockKind(a.GetData()), c.Kind);
            a[c.Before - 1] = 0x5A;
            handler.Garbage = heap->Alloc(400000);
            ASSERT_NE(handler.Garbage, nullptr);
            heap->SetLimit(heap->GetFootprint());
            EXPECT_TRUE(a.Resize(c.After));
            EXPECT_EQ(a[c.Before - 1], 0x5A);
            EXPECT_EQ(handler.Garbage, nullptr);
            EXPECT_EQ(handler.Refused, 0);
        }
        heap->SetLimitHandler(nullptr);
        heap->Release();
    }
}

TEST_F(PageHeap, AllocatorSlotsGiveHeapsTheirOwnMemory)
{
    auto* memory = static_cast<uint8_t*>(std::aligned_alloc(65536, 1 << 20));
    {
        SysAllocStatic region(memory, 1 << 20);
        GlobalHeap->CreateAllocatorSlot(1, &region);
        EXPECT_TRUE(GlobalHeap->IsAllocatorSlotEmpty(1));
        MemoryHeap::HeapDesc desc;
        desc.AllocatorSlot = 1;
        MemoryHeap* heap = GlobalHeap->CreateHeap("Region", desc);
        ASSERT_NE(heap, nullptr);
        void* p = heap->Alloc(3000);
        EXPECT_GE(Addr(p), Addr(memory));
        EXPECT_LT(Addr(p), Addr(memory) + (1 << 20));
        EXPECT_FALSE(GlobalHeap->IsAllocatorSlotEmpty(1));
        EXPECT_EQ(GlobalHeap->DestroyAllocatorSlot(1), -1); // still in use: kept
        heap->Free(p);
        heap->Release();
        EXPECT_TRUE(GlobalHeap->IsAllocatorSlotEmpty(1));
        EXPECT_EQ(GlobalHeap->DestroyAllocatorSlot(1), 0);
        desc.AllocatorSlot = 2; // no such slot
        EXPECT_EQ(GlobalHeap->CreateHeap("Missing", desc), nullptr);
    }
    std::free(memory);
}

TEST_F(PageHeap, MixedTrafficKeepsEveryBlockIntact)
{
    MemoryHeapPT* tiny = Child("Tiny", MemoryHeap::HeapFlag_TinyBins);
    MemoryHeapPT* plain = Child("Plain", 0, 8);
    EXPECT_TRUE(RunMixedTraffic({GlobalHeap, tiny, plain}, 4321, 20000, 70000, 5000, true));
    EXPECT_EQ(tiny->GetUsedSize(), 0u);
    EXPECT_EQ(plain->GetUsedSize(), 0u);
    tiny->Release();
    plain->Release();
}

TEST_F(PageHeap, FourThreadsShareTheGlobalHeap)
{
    EXPECT_TRUE(RunFourThreads(4000, 3000));
    EXPECT_EQ(GlobalHeap->GetUsedSize(), 0u);
}

#if defined(VT_HEAP_POISONING)
TEST_F(PageHeap, FreedBlocksArePoisoned)
{
    MemoryHeapPT* heap = Child("Poison", MemoryHeap::HeapFlag_TinyBins);
    auto* tiny = static_cast<uint8_t*>(heap->Alloc(20));
    auto* medium = static_cast<uint8_t*>(heap->Alloc(600));
    EXPECT_FALSE(__asan_address_is_poisoned(medium + 599));
    heap->Free(tiny);
    heap->Free(medium);
    EXPECT_TRUE(__asan_address_is_poisoned(tiny + 8));
    EXPECT_TRUE(__asan_address_is_poisoned(medium + 300));
    heap->Release();
}
#endif
