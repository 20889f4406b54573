#include "KernelTestSupport.h"

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/HeapPoison.h"
#include "ui/kernel/MemoryHeapMH.h"
#include "ui/kernel/StringBuffer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using Vantorium::GlobalHeap;
using Vantorium::MemoryHeap;
using Vantorium::MemoryHeapMH;

namespace {

MemoryHeapMH* Global() { return static_cast<MemoryHeapMH*>(GlobalHeap); }

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

} // namespace

TEST(MultiHeapStart, SecondStartIsIgnoredAndGlobalHeapIdIsOne)
{
    ArenaSysAlloc first, second;
    MemoryHeap::HeapDesc desc;
    desc.HeapId = 7;
    desc.Flags = MemoryHeap::HeapFlag_NoLocks;
    Vantorium::System::Init(desc, &first);
    ASSERT_NE(GlobalHeap, nullptr);
    EXPECT_EQ(GlobalHeap->GetHeapId(), 1u);
    EXPECT_STREQ(GlobalHeap->GetName(), "Global");
    EXPECT_FALSE(GlobalHeap->UsesLocks()); // the start descriptor's flags apply
    MemoryHeap* global = GlobalHeap;
    Vantorium::System::Init(&second);
    EXPECT_EQ(GlobalHeap, global);
    EXPECT_EQ(Vantorium::System::GetSysAlloc(), &first);
    EXPECT_EQ(second.Allocs, 0);
    Vantorium::System::Destroy();
    EXPECT_EQ(GlobalHeap, nullptr);
    Vantorium::System::Destroy();
    EXPECT_EQ(first.Allocs, first.Frees);
    // A new start after a stop builds a new root.
    Vantorium::System::Init(&second);
    EXPECT_NE(GlobalHeap, nullptr);
    Vantorium::System::Destroy();
}

TEST(MultiHeapStart, DefaultSystemUsesTheMallocSingleton)
{
    {
        Vantorium::System system;
        EXPECT_EQ(Vantorium::System::GetSysAlloc(), Vantorium::SysAllocMalloc::GetSystemSingleton());
        void* p = GlobalHeap->Alloc(100);
        ASSERT_NE(p, nullptr);
        GlobalHeap->Free(p);
    }
    EXPECT_EQ(GlobalHeap, nullptr);
}

using MultiHeap = ArenaKernelTest;

TEST_F(MultiHeap, ChildHeapsHoldTheirParentAndGoWithTheirLastReference)
{
    MemoryHeap::HeapDesc desc;
    MemoryHeap* child = GlobalHeap->CreateHeap("Movie", desc);
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->GetName(), "Movie");
    EXPECT_EQ(child->GetParent(), GlobalHeap);
    EXPECT_EQ(GlobalHeap->GetRefCount(), 2);
    MemoryHeap* grandChild = child->CreateHeap("Image", desc);
    ASSERT_NE(grandChild, nullptr);
    EXPECT_EQ(child->GetRefCount(), 2);

    int children = 0;
    GlobalHeap->ForEachChild([&](MemoryHeap*) { ++children; });
    EXPECT_EQ(children, 1);

    // The grandchild's last reference takes it and the reference it held on the child.
    child->Release();
    EXPECT_EQ(child->GetRefCount(), 1);
    grandChild->Release();
    EXPECT_EQ(GlobalHeap->GetRefCount(), 1);
    children = 0;
    GlobalHeap->ForEachChild([&](MemoryHeap*) { ++children; });
    EXPECT_EQ(children, 0);

    // The global heap is never destroyed by Release.
    GlobalHeap->Release();
    GlobalHeap->AddRef();
    EXPECT_NE(GlobalHeap->Alloc(16), nullptr);
}

TEST_F(MultiHeap, FreeingTheAutoReleaseBlockDestroysTheHeap)
{
    MemoryHeap* child = GlobalHeap->CreateHeap("Auto", MemoryHeap::HeapDesc{});
    ASSERT_NE(child, nullptr);
    void* block = child->Alloc(64);
    child->SetAutoRelease(block);
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(block), child);
    GlobalHeap->Free(block); // freed through another heap
    EXPECT_EQ(GlobalHeap->GetRefCount(), 1);
}

TEST_F(MultiHeap, StopDestroysHeapsStillAlive)
{
    MemoryHeap* a = GlobalHeap->CreateHeap("A", MemoryHeap::HeapDesc{});
    MemoryHeap* b = a->CreateHeap("B", MemoryHeap::HeapDesc{});
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->Alloc(100), nullptr); // left behind on purpose: its page goes with the heap
    Vantorium::System::Destroy();
    // Everything came back, with the global heap's block and the descriptor table, both made
    // before the fixture reset the counts.
    EXPECT_EQ(Sys.Frees, Sys.Allocs + 2);
    EXPECT_EQ(GlobalHeap, nullptr);
}

TEST_F(MultiHeap, ReportApartHeapsCountOnlyThemselvesApart)
{
    MemoryHeap::HeapDesc apart;
    apart.Flags = MemoryHeap::HeapFlag_ReportApart;
    MemoryHeap* a = GlobalHeap->CreateHeap("Apart", apart);
    MemoryHeap* inner = a->CreateHeap("Inner", MemoryHeap::HeapDesc{});
    void* pa = a->Alloc(100);
    void* pi = inner->Alloc(2000);
    void* pg = GlobalHeap->Alloc(100);
    const uint64_t global = GlobalHeap->GetFootprint();
    EXPECT_EQ(a->GetFootprint(), 4096u);
    EXPECT_EQ(GlobalHeap->GetTotalFootprint(), global + inner->GetFootprint());
    EXPECT_EQ(a->GetTotalFootprint(), inner->GetFootprint());

    MemoryHeap::RootStatistics stats;
    const uint64_t used = GlobalHeap->GetRootStatistics(&stats);
    EXPECT_EQ(stats.ApartFootprint, 4096u);
    EXPECT_EQ(stats.ApartUsedSize, 112u);
    EXPECT_EQ(stats.SysMemFootprint, GlobalHeap->GetTotalFootprint() + 4096u);
    EXPECT_EQ(used, stats.SysMemUsedSize);
    EXPECT_EQ(stats.PageMapFootprint, 0u);
    GlobalHeap->Free(pa);
    GlobalHeap->Free(pi);
    GlobalHeap->Free(pg);
    inner->Release();
    a->Release();
}

TEST_F(MultiHeap, SetLimitNeverFallsBelowTheFootprint)
{
    void* p = GlobalHeap->Alloc(10000);
    const uint64_t footprint = GlobalHeap->GetFootprint();
    GlobalHeap->SetLimit(1 << 20);
    EXPECT_EQ(GlobalHeap->GetDesc().FootprintLimit, uint64_t(1 << 20));
    GlobalHeap->SetLimit(100);
    EXPECT_EQ(GlobalHeap->GetDesc().FootprintLimit, footprint);
    GlobalHeap->Free(p);

    // A heap without a limit (0) is held to its footprint as well; 0 lifts the limit again.
    MemoryHeap::HeapDesc desc;
    MemoryHeap* heap = GlobalHeap->CreateHeap("Unlimited", desc);
    ASSERT_NE(heap, nullptr);
    ASSERT_EQ(heap->GetDesc().FootprintLimit, 0u);
    void* q = heap->Alloc(10000);
    heap->SetLimit(100);
    EXPECT_EQ(heap->GetDesc().FootprintLimit, heap->GetFootprint());
    EXPECT_GE(heap->GetDesc().FootprintLimit, 10000u);
    heap->SetLimit(0);
    EXPECT_EQ(heap->GetDesc().FootprintLimit, 0u);
    heap->Free(q);
    heap->Release();
}

namespace {

// Frees a kept block when asked the first time; refuses afterwards.
class FreeOnceHandler : public MemoryHeap::LimitHandler {
public:
    bool OnLimitExceeded(MemoryHeap* heap, uint64_t over) override
    {
        ++Calls;
        LastOver = over;
        if (!Keep) return false;
        heap->Free(Keep);
        Keep = nullptr;
        return true;
    }
    void* Keep = nullptr;
    int Calls = 0;
    uint64_t LastOver = 0;
};

} // namespace

TEST_F(MultiHeap, LimitHandlerIsAskedBeforeTheFootprintPassesTheLimit)
{
    MemoryHeap* heap = GlobalHeap->CreateHeap("Limited", MemoryHeap::HeapDesc{});
    FreeOnceHandler handler;
    heap->SetLimitHandler(&handler);
    handler.Keep = heap->Alloc(3000); // large: 3000 + 32 bytes of footprint
    heap->SetLimit(4000);
    // 2000 more bytes would pass the limit: the handler frees the kept block, the retry fits.
    void* second = heap->Alloc(2000);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(handler.Calls, 1);
    EXPECT_EQ(handler.LastOver, 3032u + 2032u - 4000u);
    // Now the handler refuses: the allocation gives null.
    EXPECT_EQ(heap->Alloc(3000), nullptr);
    EXPECT_EQ(handler.Calls, 2);
    // Growing a large block past the limit asks the handler once, inside a reallocation; a refusal
    // leaves the block where it was, with its bytes, and the footprint as it was.
    std::memset(second, 0x5A, 2000);
    const uint64_t footprint = heap->GetFootprint();
    EXPECT_EQ(heap->Realloc(second, 4000), nullptr);
    EXPECT_EQ(handler.Calls, 3);
    EXPECT_EQ(heap->GetFootprint(), footprint);
    EXPECT_EQ(static_cast<unsigned char*>(second)[1999], 0x5A);
    // A handler that lets it grow (and frees nothing) gets the larger block.
    struct Allowing : MemoryHeap::LimitHandler {
        bool OnLimitExceeded(MemoryHeap*, uint64_t) override { return ++Calls, true; }
        int Calls = 0;
    } allowing;
    heap->SetLimitHandler(&allowing);
    void* grown = heap->Realloc(second, 4000);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(allowing.Calls, 1);
    EXPECT_EQ(static_cast<unsigned char*>(grown)[1999], 0x5A);
    second = grown;
    // Without a handler the limit is not enforced.
    heap->SetLimitHandler(nullptr);
    void* third = heap->Alloc(3000);
    EXPECT_NE(third, nullptr);
    heap->Free(second);
    heap->Free(third);
    heap->Release();
}

TEST_F(MultiHeap, GrowingStoresLetTheLimitHandlerFreeMemoryBeforeTheyReallocate)
{
    // A store grows past a limit that garbage fills, a large block or a small one that moves
    // into a large block: the handler hears of it before the reallocation, frees the garbage and
    // the store grows, its bytes kept.
    const GrowthCase cases[] = {
        {"array", [](MemoryHeap* heap, std::function<void()> garbage) {
             Vantorium::ArrayData<uint8_t> a(heap);
             if (!a.Resize(2000)) return false;
             a[1999] = 0x5A;
             garbage();
             return a.Resize(6000) && a[1999] == 0x5A;
         }},
        {"small array", [](MemoryHeap* heap, std::function<void()> garbage) {
             Vantorium::ArrayData<uint8_t> a(heap);
             if (!a.Resize(100)) return false;
             a[99] = 0x5A;
             garbage();
             return a.Resize(3000) && a[99] == 0x5A;
         }},
        {"string buffer", [](MemoryHeap* heap, std::function<void()> garbage) {
             Vantorium::StringBuffer b(heap);
             b.AppendString(std::string(2000, 'x').c_str());
             garbage();
             return b.Resize(6000) && b.GetData()[1999] == 'x';
         }},
    };
    ExpectGrowthFreesGarbageFirst(cases, "Limited", 5000);
}

TEST_F(MultiHeap, ASmallBlockMovingPastTheLimitTellsTheHandlerItIsWithinAReallocation)
{
    // The handler may not free memory while the block moves; its yes lets the block pass the limit.
    MemoryHeap* heap = GlobalHeap->CreateHeap("Limited", MemoryHeap::HeapDesc{});
    struct Recorder : MemoryHeap::LimitHandler {
        bool OnLimitExceeded(MemoryHeap*, uint64_t) override
        {
            Depths.push_back(ReallocDepth);
            return true;
        }
        std::vector<int32_t> Depths;
    } handler;
    heap->SetLimitHandler(&handler);
    auto* small = static_cast<uint8_t*>(heap->Alloc(100));
    ASSERT_NE(small, nullptr);
    small[99] = 0x5A;
    heap->SetLimit(heap->GetFootprint());
    auto* moved = static_cast<uint8_t*>(heap->Realloc(small, 3000));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved[99], 0x5A);
    EXPECT_EQ(handler.Depths, std::vector<int32_t>{1});
    heap->Free(moved);
    heap->SetLimitHandler(nullptr);
    heap->Release();
}

TEST_F(MultiHeap, SmallAndLargeBlocksHaveTheirSizesAndStatistics)
{
    void* small = GlobalHeap->Alloc(512);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(Addr(small) % 16, 0u);
    EXPECT_EQ(GlobalHeap->GetUsableSize(small), 512u);
    EXPECT_EQ(GlobalHeap->GetFootprint(), 4096u);
    void* large = GlobalHeap->Alloc(513);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(GlobalHeap->GetUsableSize(large), 520u);
    EXPECT_EQ(GlobalHeap->GetFootprint(), 4096u + 552u);
    EXPECT_EQ(GlobalHeap->GetUsedSize(), 512u + 520u);
    EXPECT_EQ(Global()->GetBlockCount(), 2u);
    void* one = GlobalHeap->Alloc(1);
    EXPECT_EQ(GlobalHeap->GetUsableSize(one), 16u);
    void* none = GlobalHeap->Alloc(0);
    EXPECT_EQ(GlobalHeap->GetUsableSize(none), 16u);
    for (void* p : {small, large, one, none}) GlobalHeap->Free(p);
    EXPECT_EQ(GlobalHeap->GetUsedSize(), 0u);
    EXPECT_EQ(GlobalHeap->GetFootprint(), 0u);
    GlobalHeap->Free(nullptr);
}

// Blocks of 6 to 37 granules keep their size in five marks, which may share a map word or cross
// into the next one: one-granule blocks between them move their starts over every position.
TEST_F(MultiHeap, MidSizeBlocksDecodeAtEveryMapPosition)
{
    std::vector<std::pair<void*, uint64_t>> blocks;
    for (uint64_t n = 6; n <= 37; ++n) {
        for (int k = 0; k < 16; ++k) {
            blocks.push_back({GlobalHeap->Alloc(16), 16});
            blocks.push_back({GlobalHeap->Alloc(16 * n), 16 * n});
        }
    }
    uint64_t used = 0;
    for (const auto& [block, size] : blocks) {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GlobalHeap->GetUsableSize(block), size);
        used += size;
    }
    EXPECT_EQ(GlobalHeap->GetUsedSize(), used);
    for (const auto& [block, size] : blocks) GlobalHeap->Free(block);
    EXPECT_EQ(GlobalHeap->GetUsedSize(), 0u);
    EXPECT_EQ(GlobalHeap->GetFootprint(), 0u);
}

TEST_F(MultiHeap, AlignedRequestsAreAligned)
{
    std::vector<void*> blocks;
    for (uint64_t alignment : {8u, 16u, 32u, 64u, 256u, 1024u, 2048u, 4096u, 65536u}) {
        for (uint64_t size : {1u, 100u, 512u, 600u, 5000u}) {
            void* p = GlobalHeap->Alloc(size, alignment, nullptr);
            ASSERT_NE(p, nullptr) << size << " " << alignment;
            EXPECT_EQ(Addr(p) % alignment, 0u) << size << " " << alignment;
            EXPECT_GE(GlobalHeap->GetUsableSize(p), size);
            std::memset(p, 0xAB, size);
            blocks.push_back(p);
        }
    }
    for (void* p : blocks) GlobalHeap->Free(p);
    EXPECT_EQ(GlobalHeap->GetUsedSize(), 0u);
}

TEST_F(MultiHeap, MinAlignmentAbove16AppliesToEveryBlock)
{
    MemoryHeap::HeapDesc desc;
    desc.MinAlignment = 64;
    MemoryHeap* heap = GlobalHeap->CreateHeap("Wide", desc);
    std::vector<void*> blocks;
    for (int i = 0; i < 20; ++i) {
        void* p = heap->Alloc(uint64_t(i * 37 + 1));
        EXPECT_EQ(Addr(p) % 64, 0u);
        blocks.push_back(p);
    }
    for (void* p : blocks) heap->Free(p);
    heap->Release();
}

TEST_F(MultiHeap, PageAtABoundaryHasOneAreaAfterItsMap)
{
    Sys.PlanPageAt(8192);
    const uintptr_t b = Sys.Base() + 8192;
    void* first = GlobalHeap->Alloc(16);
    EXPECT_EQ(Addr(first), b + 80);
    // 251 granules fit: (4096 - 80) / 16.
    std::vector<void*> blocks{first};
    for (int i = 1; i < 251; ++i) blocks.push_back(GlobalHeap->Alloc(16));
    EXPECT_EQ(Sys.PageAllocs, 1);
    for (void* p : blocks) EXPECT_LT(Addr(p) - b, 4096u);
    void* next = GlobalHeap->Alloc(16);
    EXPECT_EQ(Sys.PageAllocs, 2);
    GlobalHeap->Free(next);
    EXPECT_EQ(Sys.PageFrees, 1); // the last block of a page returns it at once
    for (void* p : blocks) GlobalHeap->Free(p);
    EXPECT_EQ(Sys.PageFrees, 2);
}

TEST_F(MultiHeap, PageJustBelowABoundaryKeepsItsLowGranuleBusy)
{
    Sys.PlanPageAt(8192 - 16);
    const uintptr_t b = Sys.Base() + 8192;
    std::vector<void*> blocks;
    for (int i = 0; i < 250; ++i) {
        void* p = GlobalHeap->Alloc(16);
        EXPECT_GE(Addr(p), b + 80);
        EXPECT_LT(Addr(p), b + 4080);
        blocks.push_back(p);
    }
    EXPECT_EQ(Sys.PageAllocs, 1);
    blocks.push_back(GlobalHeap->Alloc(16));
    EXPECT_EQ(Sys.PageAllocs, 2);
    for (void* p : blocks) GlobalHeap->Free(p);
}

TEST_F(MultiHeap, TwoPagesSharingAFrameFindTheirOwnBlocks)
{
    // Page one straddles the boundary at 8192 and keeps its upper header there; page two starts
    // 84 bytes below 12288, so its lower header sits in the same 4 KiB frame, at 12272. Blocks of
    // page two's small lower area must not be taken for page one's.
    MemoryHeap* heap = GlobalHeap->CreateHeap("Other", MemoryHeap::HeapDesc{});
    Sys.PlanPageAt(8192 - 100);
    void* inOne = GlobalHeap->Alloc(16);
    Sys.PlanPageAt(12288 - 84);
    std::vector<void*> inTwo;
    for (int i = 0; i < 4; ++i) inTwo.push_back(heap->Alloc(16)); // the smaller area's bin comes first
    const uintptr_t frame = Sys.Base() + 8192;
    for (void* p : inTwo) {
        EXPECT_GE(Addr(p), frame + 4096 - 84);
        EXPECT_LT(Addr(p), frame + 4096);
        EXPECT_EQ(GlobalHeap->GetOwnerHeap(p), heap);
        EXPECT_EQ(GlobalHeap->GetUsableSize(p), 16u);
    }
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(inOne), GlobalHeap);
    for (void* p : inTwo) GlobalHeap->Free(p);
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    GlobalHeap->Free(inOne);
    heap->Release();
    EXPECT_EQ(Sys.PageAllocs, Sys.PageFrees);
}

TEST_F(MultiHeap, LargeBlockWhoseBytesLookLikeAPageHeaderIsStillFound)
{
    void* p = GlobalHeap->Alloc(20000);
    const uintptr_t frame = (Addr(p) + 4095) & ~uintptr_t(4095);
    // A page magic and a plausible code at a frame start inside the block.
    const uint16_t magic = 0x5FC0;
    std::memcpy(reinterpret_cast<void*>(frame), &magic, 2);
    std::memset(reinterpret_cast<void*>(frame + 4), 0, 4);
    std::memcpy(reinterpret_cast<void*>(frame + 4080), &magic, 2);
    void* inside = reinterpret_cast<void*>(frame + 100);
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(inside), GlobalHeap);
    EXPECT_EQ(GlobalHeap->GetUsableSize(p), 20000u);
    GlobalHeap->Free(p);
    EXPECT_EQ(GlobalHeap->GetUsedSize(), 0u);
}

TEST_F(MultiHeap, ReallocKeepsContentsAndMovesOnlyWhenItMust)
{
    Sys.PlanPageAt(8192); // one free area of 4016 bytes
    auto* p = static_cast<uint8_t*>(GlobalHeap->Alloc(100));
    for (int i = 0; i < 100; ++i) p[i] = uint8_t(i);
    EXPECT_EQ(GlobalHeap->Realloc(p, 100), p); // same size
    EXPECT_EQ(GlobalHeap->Realloc(p, 40), p);  // shrink in place
    EXPECT_EQ(GlobalHeap->GetUsableSize(p), 48u);
    // The space after the block is free: growth stays in place up to 2047 bytes.
    EXPECT_EQ(GlobalHeap->Realloc(p, 2047), p);
    EXPECT_EQ(GlobalHeap->GetUsableSize(p), 2048u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(p[i], uint8_t(i));
    auto* moved = static_cast<uint8_t*>(GlobalHeap->Realloc(p, 2048)); // always moves
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, p);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(moved[i], uint8_t(i));
    EXPECT_EQ(GlobalHeap->GetUsableSize(moved), 2048u);
    auto* grown = static_cast<uint8_t*>(GlobalHeap->Realloc(moved, 100000)); // large to large
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(grown[i], uint8_t(i));
    EXPECT_EQ(GlobalHeap->GetUsableSize(grown), 100000u);
    EXPECT_EQ(GlobalHeap->GetUsedSize(), 100000u);
    auto* shrunk = static_cast<uint8_t*>(GlobalHeap->Realloc(grown, 10)); // stays a large block
    EXPECT_EQ(GlobalHeap->GetUsableSize(shrunk), 16u);
    EXPECT_EQ(shrunk[9], 9);
    GlobalHeap->Free(shrunk);
    EXPECT_EQ(GlobalHeap->GetUsedSize(), 0u);
    EXPECT_EQ(GlobalHeap->GetFootprint(), 0u);
    void* fresh = GlobalHeap->Realloc(nullptr, 30);
    EXPECT_EQ(GlobalHeap->GetUsableSize(fresh), 32u);
    GlobalHeap->Free(fresh);
}

TEST_F(MultiHeap, FailedReallocKeepsTheOldBlock)
{
    auto* large = static_cast<uint8_t*>(GlobalHeap->Alloc(5000));
    std::memset(large, 7, 5000);
    auto* small = static_cast<uint8_t*>(GlobalHeap->Alloc(32));
    std::memset(small, 9, 32);
    void* filler = GlobalHeap->Alloc(16); // after small: in-place growth is impossible
    Sys.FailAfter(0);
    EXPECT_EQ(GlobalHeap->Realloc(large, 9000), nullptr);
    EXPECT_EQ(GlobalHeap->Realloc(small, 5000), nullptr);
    EXPECT_EQ(GlobalHeap->Alloc(100000), nullptr);
    Sys.FailAfter(-1);
    EXPECT_EQ(GlobalHeap->GetUsableSize(large), 5000u);
    EXPECT_EQ(large[4999], 7);
    EXPECT_EQ(small[31], 9);
    GlobalHeap->Free(large);
    GlobalHeap->Free(small);
    GlobalHeap->Free(filler);
    EXPECT_EQ(GlobalHeap->GetUsedSize(), 0u);
}

TEST_F(MultiHeap, FreeAndReallocWorkThroughAnyHeap)
{
    MemoryHeap* heap = GlobalHeap->CreateHeap("Child", MemoryHeap::HeapDesc{});
    void* small = heap->Alloc(40);
    void* large = heap->Alloc(4000);
    void* beside = GlobalHeap->AllocInOwnerHeap(small, 24);
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(beside), heap);
    void* besideLarge = GlobalHeap->AllocInOwnerHeap(large, 24, 64, nullptr);
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(besideLarge), heap);
    EXPECT_EQ(Addr(besideLarge) % 64, 0u);
    large = GlobalHeap->Realloc(large, 8000);
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(large), heap);
    EXPECT_EQ(heap->GetUsedSize(), 48u + 8000u + 32u + 32u);
    for (void* p : {small, large, beside, besideLarge}) GlobalHeap->Free(p);
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    EXPECT_EQ(GlobalHeap->GetUsedSize(), 0u);
    heap->Release();
}

TEST_F(MultiHeap, SystemBlocksBypassTheStatistics)
{
    void* p = GlobalHeap->AllocSystemBlock(10000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GlobalHeap->GetFootprint(), 0u);
    GlobalHeap->FreeSystemBlock(p, 10000);
}

TEST_F(MultiHeap, TheLastFreedLargeBlockIsCarvedFromItsFrontToItsEnd)
{
    // Pages filled to the last granule, then two runs of 100 free granules (bin 63) made apart:
    // the one freed last heads the bin, and the rest of it stays the head while it is carved, so
    // 100 one-granule requests take it whole, front to end, before the other run.
    constexpr size_t Run = 100;
    MemoryHeap* heap = GlobalHeap->CreateHeap("Carve", MemoryHeap::HeapDesc{});
    std::vector<uintptr_t> blocks;
    for (;;) {
        const uint64_t before = heap->GetFootprint();
        void* block = heap->Alloc(16);
        ASSERT_NE(block, nullptr);
        if (blocks.size() >= 400 && heap->GetFootprint() > before) {
            heap->Free(block); // the first block of a new page: every page before is full
            break;
        }
        blocks.push_back(Addr(block));
    }
    std::sort(blocks.begin(), blocks.end());
    // Runs of Run + 2 adjacent blocks; the Run inside each are freed, its two ends stay busy.
    std::vector<size_t> runs;
    for (size_t i = 0; i + Run + 2 <= blocks.size() && runs.size() < 2;) {
        if (blocks[i + Run + 1] == blocks[i] + (Run + 1) * 16) {
            runs.push_back(i + 1);
            i += Run + 2;
        } else {
            ++i;
        }
    }
    ASSERT_EQ(runs.size(), 2u);
    for (size_t run : runs)
        for (size_t i = run; i < run + Run; ++i) heap->Free(reinterpret_cast<void*>(blocks[i]));
    std::vector<uintptr_t> taken;
    for (size_t i = 0; i < Run; ++i) {
        taken.push_back(Addr(heap->Alloc(16)));
        EXPECT_EQ(taken.back(), blocks[runs[1]] + 16 * i) << i;
    }
    taken.push_back(Addr(heap->Alloc(16)));
    EXPECT_EQ(taken.back(), blocks[runs[0]]); // then the other run
    for (size_t run : runs)
        for (size_t i = run; i < run + Run; ++i) blocks[i] = 0;
    for (uintptr_t block : blocks)
        if (block) heap->Free(reinterpret_cast<void*>(block));
    for (uintptr_t block : taken) heap->Free(reinterpret_cast<void*>(block));
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    EXPECT_EQ(heap->GetFootprint(), 0u);
    heap->Release();
}

TEST_F(MultiHeap, MixedTrafficKeepsEveryBlockIntact)
{
    MemoryHeap* heap = GlobalHeap->CreateHeap("Mixed", MemoryHeap::HeapDesc{});
    EXPECT_TRUE(RunMixedTraffic({heap, GlobalHeap}, 12345, 20000, 9000, 3000, true));
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    EXPECT_EQ(GlobalHeap->GetUsedSize(), 0u);
    EXPECT_EQ(heap->GetFootprint(), 0u);
    EXPECT_EQ(GlobalHeap->GetFootprint(), 0u); // every page went back
    EXPECT_EQ(Global()->GetBlockCount(), 0u);
    heap->Release();
}

using MultiHeapThreads = KernelTest;

TEST_F(MultiHeapThreads, FourThreadsShareTheGlobalHeap)
{
    EXPECT_TRUE(RunFourThreads(5000, 2000));
    EXPECT_EQ(GlobalHeap->GetUsedSize(), 0u);
}

#if defined(VT_HEAP_POISONING)
TEST_F(MultiHeap, FreedAndUntouchedMemoryIsPoisoned)
{
    auto* p = static_cast<uint8_t*>(GlobalHeap->Alloc(64));
    EXPECT_FALSE(__asan_address_is_poisoned(p + 63));
    EXPECT_TRUE(__asan_address_is_poisoned(p + 64)); // the free rest of the page
    auto* q = static_cast<uint8_t*>(GlobalHeap->Alloc(64));
    GlobalHeap->Free(p);
    EXPECT_TRUE(__asan_address_is_poisoned(p));
    EXPECT_TRUE(__asan_address_is_poisoned(p + 40));
    GlobalHeap->Free(q);
}
#endif
