#include "viewer/memory/GeneralHeap.h"

#include "platform/PlatformVirtualMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using Tessarin::GeneralHeap;

namespace {

// System memory for the tests: mappings are cut from one reserved range at places the test
// chooses, so that segments touch (as the system's mappings often do) or do not.
class Arena {
public:
    enum class Placement { Gapped, Ascending, Descending };

    static constexpr size_t kUnit = size_t(64) << 10;
    static constexpr size_t kSpan = size_t(8) << 30;

    static Arena& Get()
    {
        static Arena arena;
        return arena;
    }

    void Reset(Placement placement)
    {
        for (const Mapping& m : live) Platform::DecommitPages(m.base, m.size);
        live.clear();
        mode = placement;
        up = base + kSpan / 2;
        down = base + kSpan / 2;
        failMaps = false;
        maps = unmaps = 0;
    }

    static void* Map(size_t size) { return Get().DoMap(size); }
    static bool Unmap(void* address, size_t size) { return Get().DoUnmap(static_cast<char*>(address), size); }

    static GeneralHeap::SystemOps Ops()
    {
        GeneralHeap::SystemOps ops;
        ops.map = &Arena::Map;
        ops.unmap = &Arena::Unmap;
        ops.pageSize = Platform::PageSize();
        ops.granularity = kUnit;
        return ops;
    }

    bool failMaps = false;
    int maps = 0;
    int unmaps = 0;

private:
    struct Mapping {
        char* base;
        size_t size;
    };

    Arena() { base = static_cast<char*>(Platform::ReserveAddressSpace(kSpan)); }

    void* DoMap(size_t size)
    {
        if (failMaps || size % kUnit != 0) return nullptr;
        char* at = nullptr;
        switch (mode) {
        case Placement::Gapped:
            at = up;
            up += size + kUnit;
            break;
        case Placement::Ascending:
            at = up;
            up += size;
            break;
        case Placement::Descending:
            down -= size;
            at = down;
            break;
        }
        if (at < base || at + size > base + kSpan || !Platform::CommitPages(at, size)) return nullptr;
        live.push_back({at, size});
        ++maps;
        return at;
    }

    // Takes back whole mappings only, one or a run of touching ones, as the heap may merge them.
    bool DoUnmap(char* address, size_t size)
    {
        char* at = address;
        char* end = address + size;
        std::vector<Mapping> taken;
        while (at < end) {
            auto it = std::find_if(live.begin(), live.end(), [&](const Mapping& m) { return m.base == at; });
            if (it == live.end() || at + it->size > end) return false;
            taken.push_back(*it);
            at += it->size;
        }
        for (const Mapping& m : taken) {
            live.erase(std::find_if(live.begin(), live.end(), [&](const Mapping& l) { return l.base == m.base; }));
            Platform::DecommitPages(m.base, m.size);
        }
        ++unmaps;
        return true;
    }

    char* base = nullptr;
    char* up = nullptr;
    char* down = nullptr;
    Placement mode = Placement::Gapped;
    std::vector<Mapping> live;
};

class GeneralHeapTest : public ::testing::Test {
protected:
    void Open(Arena::Placement placement = Arena::Placement::Gapped)
    {
        heap.reset();
        Arena::Get().Reset(placement);
        heap = std::make_unique<GeneralHeap>(Arena::Ops());
    }
    void SetUp() override { Open(); }
    void TearDown() override
    {
        if (heap) {
            EXPECT_TRUE(heap->Check());
        }
        heap.reset();
        Arena::Get().Reset(Arena::Placement::Gapped);
    }

    static void Fill(void* block, size_t size, uint8_t seed)
    {
        auto* bytes = static_cast<uint8_t*>(block);
        for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7);
    }
    static bool Holds(const void* block, size_t size, uint8_t seed)
    {
        const auto* bytes = static_cast<const uint8_t*>(block);
        for (size_t i = 0; i < size; ++i)
            if (bytes[i] != uint8_t(seed + i * 7)) return false;
        return true;
    }

    std::unique_ptr<GeneralHeap> heap;
};

TEST_F(GeneralHeapTest, RequestsTakeTheirSizeClass)
{
    // Request, usable bytes: chunk size minus the 8-byte head.
    const struct {
        size_t request;
        size_t usable;
    } cases[] = {
        {0, 24}, {1, 24}, {22, 24}, {23, 24}, {24, 24}, {25, 40}, {40, 40}, {41, 56}, {232, 232}, {233, 248}, {1000, 1000},
    };
    for (const auto& c : cases) {
        void* p = heap->Allocate(c.request);
        ASSERT_NE(p, nullptr) << c.request;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % GeneralHeap::kAlignment, 0u) << c.request;
        EXPECT_EQ(heap->UsableSize(p), c.usable) << c.request;
        EXPECT_FALSE(heap->IsDirectMapped(p));
        Fill(p, heap->UsableSize(p), 3);
    }
    EXPECT_TRUE(heap->Check());
    EXPECT_EQ(heap->Allocate(GeneralHeap::kMaxRequest), nullptr);
    EXPECT_EQ(heap->Allocate(~size_t(0)), nullptr);
}

TEST_F(GeneralHeapTest, FreedChunksComeBackBySizeAndBestFit)
{
    // Small: the exact class is reused first.
    void* a = heap->Allocate(40);
    void* guard1 = heap->Allocate(40);
    heap->Release(a);
    EXPECT_EQ(heap->Allocate(33), a);

    // Large: of three free chunks the tightest fit serves, whatever the order they were freed in.
    void* big1 = heap->Allocate(1000);
    void* g1 = heap->Allocate(16);
    void* big2 = heap->Allocate(2000);
    void* g2 = heap->Allocate(16);
    void* big3 = heap->Allocate(1500);
    void* g3 = heap->Allocate(16);
    heap->Release(big1);
    heap->Release(big3);
    heap->Release(big2);
    EXPECT_TRUE(heap->Check());
    EXPECT_EQ(heap->Allocate(1400), big3);
    EXPECT_EQ(heap->Allocate(1800), big2);
    EXPECT_EQ(heap->Allocate(900), big1);
    EXPECT_TRUE(heap->Check());
    for (void* p : {guard1, g1, g2, g3}) heap->Release(p);
}

TEST_F(GeneralHeapTest, SplitRemainderBecomesTheVictim)
{
    // A free 256-byte chunk serves a 40-byte request; the rest serves the next small requests.
    void* large = heap->Allocate(248);
    void* guard = heap->Allocate(16);
    heap->Release(large);
    void* small = heap->Allocate(40);
    EXPECT_EQ(small, large);
    EXPECT_EQ(heap->GetStatistics().victimSize, 256u - 48u);
    void* next = heap->Allocate(40);
    EXPECT_EQ(static_cast<char*>(next), static_cast<char*>(small) + 48);
    EXPECT_EQ(heap->GetStatistics().victimSize, 256u - 96u);
    EXPECT_TRUE(heap->Check());
    heap->Release(guard);
}

TEST_F(GeneralHeapTest, LargeRequestsGetMappingsOfTheirOwnOnceATopExists)
{
    // The very first allocation makes a segment, even when it is large.
    void* first = heap->Allocate(300000);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(heap->IsDirectMapped(first));
    EXPECT_EQ(heap->GetStatistics().segmentCount, 1u);
    EXPECT_EQ(heap->GetStatistics().directMapCount, 0u);

    const size_t before = heap->GetStatistics().footprint;
    void* direct = heap->Allocate(300000);
    ASSERT_NE(direct, nullptr);
    EXPECT_TRUE(heap->IsDirectMapped(direct));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(direct) % GeneralHeap::kAlignment, 0u);
    EXPECT_GE(heap->UsableSize(direct), 300000u);
    EXPECT_EQ(heap->GetStatistics().directMapCount, 1u);
    // 300000 + 63 rounded up to the 64 KiB unit.
    EXPECT_EQ(heap->GetStatistics().footprint, before + 5 * Arena::kUnit);
    Fill(direct, 300000, 9);
    heap->Release(direct);
    EXPECT_EQ(heap->GetStatistics().directMapCount, 0u);
    EXPECT_EQ(heap->GetStatistics().footprint, before);
    heap->Release(first);
}

TEST_F(GeneralHeapTest, AllocateZeroedChecksTheProductAndClearsReusedMemory)
{
    EXPECT_EQ(heap->AllocateZeroed(size_t(1) << 33, size_t(1) << 33), nullptr);
    EXPECT_EQ(heap->AllocateZeroed(~size_t(0), 2), nullptr);
    void* empty = heap->AllocateZeroed(0, 10);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(heap->UsableSize(empty), 24u);

    void* dirty = heap->Allocate(500);
    void* guard = heap->Allocate(16);
    std::memset(dirty, 0xAB, 500);
    heap->Release(dirty);
    auto* zeroed = static_cast<uint8_t*>(heap->AllocateZeroed(50, 10));
    ASSERT_EQ(static_cast<void*>(zeroed), dirty);
    EXPECT_TRUE(std::all_of(zeroed, zeroed + 500, [](uint8_t b) { return b == 0; }));

    auto* mapped = static_cast<uint8_t*>(heap->AllocateZeroed(1, 400000));
    ASSERT_NE(mapped, nullptr);
    EXPECT_TRUE(heap->IsDirectMapped(mapped));
    EXPECT_EQ(mapped[0], 0);
    EXPECT_EQ(mapped[399999], 0);
    for (void* p : {empty, static_cast<void*>(zeroed), guard, static_cast<void*>(mapped)}) heap->Release(p);
}

TEST_F(GeneralHeapTest, ReallocateResizesInPlaceWhenItCanAndMovesOtherwise)
{
    // Null: a plain allocation.
    void* p = heap->Reallocate(nullptr, 40);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(heap->UsableSize(p), 40u);
    Fill(p, 40, 1);

    // Too large: null, and the block is untouched.
    EXPECT_EQ(heap->Reallocate(p, ~size_t(0) - 99), nullptr);
    EXPECT_TRUE(Holds(p, 40, 1));

    // The block before the top grows into it in place.
    void* grown = heap->Reallocate(p, 4000);
    EXPECT_EQ(grown, p);
    EXPECT_TRUE(Holds(grown, 40, 1));
    Fill(grown, 4000, 2);

    // Shrinking stays in place; the rest is free again.
    void* shrunk = heap->Reallocate(grown, 1000);
    EXPECT_EQ(shrunk, grown);
    EXPECT_TRUE(Holds(shrunk, 1000, 2));
    EXPECT_TRUE(heap->Check());

    // With a block after it, growth moves the data.
    void* blocker = heap->Allocate(16);
    ASSERT_EQ(static_cast<char*>(blocker), static_cast<char*>(shrunk) + 1008);
    void* moved = heap->Reallocate(shrunk, 3000);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, shrunk);
    EXPECT_TRUE(Holds(moved, 1000, 2));

    // A free neighbour is taken in.
    void* a = heap->Allocate(100);
    void* b = heap->Allocate(100);
    void* c = heap->Allocate(16);
    heap->Release(b);
    Fill(a, 100, 4);
    EXPECT_EQ(heap->Reallocate(a, 200), a);
    EXPECT_TRUE(Holds(a, 100, 4));

    // Zero keeps the block as a smallest chunk.
    EXPECT_EQ(heap->Reallocate(a, 0), a);
    EXPECT_EQ(heap->UsableSize(a), 24u);
    EXPECT_TRUE(heap->Check());
    for (void* q : {moved, blocker, a, c}) heap->Release(q);
}

TEST_F(GeneralHeapTest, DirectMappedBlocksResizeOnlyWithinTheirMapping)
{
    void* anchor = heap->Allocate(100); // the heap gets a top chunk
    void* big = heap->Allocate(500000);
    ASSERT_TRUE(heap->IsDirectMapped(big));
    Fill(big, 1000, 5);
    // A little smaller: same mapping.
    EXPECT_EQ(heap->Reallocate(big, 450000), big);
    // Much smaller: moved out into the heap, the mapping goes back.
    void* small = heap->Reallocate(big, 100);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small, big);
    EXPECT_FALSE(heap->IsDirectMapped(small));
    EXPECT_TRUE(Holds(small, 100, 5));
    EXPECT_EQ(heap->GetStatistics().directMapCount, 0u);
    heap->Release(small);
    heap->Release(anchor);
}

TEST_F(GeneralHeapTest, TouchingMappingsMergeIntoOneSegment)
{
    for (Arena::Placement placement : {Arena::Placement::Ascending, Arena::Placement::Descending}) {
        Open(placement);
        std::vector<void*> blocks;
        for (int i = 0; i < 40; ++i) {
            void* p = heap->Allocate(60000);
            ASSERT_NE(p, nullptr);
            Fill(p, 60000, uint8_t(i));
            blocks.push_back(p);
        }
        EXPECT_GT(Arena::Get().maps, 1);
        EXPECT_EQ(heap->GetStatistics().segmentCount, 1u);
        EXPECT_TRUE(heap->Check());
        for (size_t i = 0; i < blocks.size(); ++i) EXPECT_TRUE(Holds(blocks[i], 60000, uint8_t(i)));
        for (void* p : blocks) heap->Release(p);
        EXPECT_TRUE(heap->Check());
    }
}

TEST_F(GeneralHeapTest, TrimGivesBackSegmentsThatAreWhollyFree)
{
    // Apart from each other, mappings become segments of their own.
    std::vector<void*> blocks;
    for (int i = 0; i < 6; ++i) blocks.push_back(heap->Allocate(200000));
    ASSERT_EQ(heap->GetStatistics().segmentCount, 6u);
    const size_t full = heap->GetStatistics().footprint;
    for (void* p : blocks) heap->Release(p);
    EXPECT_TRUE(heap->Check());
    EXPECT_EQ(heap->GetStatistics().footprint, full);

    EXPECT_TRUE(heap->Trim());
    // The top's segment stays.
    EXPECT_EQ(heap->GetStatistics().segmentCount, 1u);
    EXPECT_LT(heap->GetStatistics().footprint, full);
    EXPECT_TRUE(heap->Check());

    EXPECT_FALSE(heap->Trim());
    EXPECT_EQ(heap->GetStatistics().trimCheck, GeneralHeap::kTrimThreshold);
}

TEST_F(GeneralHeapTest, AFailedTrimStopsAutomaticTrimmingUntilNewMemoryArrives)
{
    // A top chunk above 2 MiB after a free tries to trim; the top's own segment cannot go back.
    void* big = heap->Allocate(3 << 20);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(heap->IsDirectMapped(big));
    EXPECT_EQ(heap->GetStatistics().trimCheck, GeneralHeap::kTrimThreshold);
    heap->Release(big);
    EXPECT_GT(heap->GetStatistics().topSize, GeneralHeap::kTrimThreshold);
    EXPECT_EQ(heap->GetStatistics().trimCheck, ~size_t(0));
    // A large request is mapped on its own: that is no new memory for the top.
    void* direct = heap->Allocate(4 << 20);
    EXPECT_TRUE(heap->IsDirectMapped(direct));
    EXPECT_EQ(heap->GetStatistics().trimCheck, ~size_t(0));
    heap->Release(direct);
    // A new segment brings the threshold back.
    std::vector<void*> blocks;
    while (heap->GetStatistics().segmentCount == 1) {
        blocks.push_back(heap->Allocate(200000));
        ASSERT_NE(blocks.back(), nullptr);
    }
    EXPECT_EQ(heap->GetStatistics().trimCheck, GeneralHeap::kTrimThreshold);
    for (void* p : blocks) heap->Release(p);
}

TEST_F(GeneralHeapTest, FreeSegmentsGoBackAfterManyTreeBinFrees)
{
    // The first segment (4 units) keeps a 32-byte top when the second one comes, which nothing
    // below takes; once the first block goes, the segment is one free chunk.
    void* first = heap->Allocate(4 * Arena::kUnit - 80 - 32 - 8);
    void* second = heap->Allocate(200000); // a segment of its own
    ASSERT_EQ(heap->GetStatistics().segmentCount, 2u);
    void* x = heap->Allocate(300); // from the second segment's top
    void* guard = heap->Allocate(40);
    heap->Release(first);
    EXPECT_EQ(heap->GetStatistics().segmentCount, 2u);

    const size_t left = heap->GetStatistics().releaseChecks;
    ASSERT_GT(left, 1u);
    for (size_t i = 0; i + 1 < left; ++i) {
        heap->Release(x); // into a tree bin
        x = heap->Allocate(300);
    }
    EXPECT_EQ(heap->GetStatistics().segmentCount, 2u);
    heap->Release(x); // the count reaches zero: the scan gives the free segment back
    EXPECT_EQ(heap->GetStatistics().segmentCount, 1u);
    EXPECT_EQ(heap->GetStatistics().releaseChecks, GeneralHeap::kReleaseCheckRate);
    EXPECT_TRUE(heap->Check());
    heap->Release(guard);
    heap->Release(second);
}

TEST_F(GeneralHeapTest, RefusedMemoryGivesNullAndLeavesTheHeapUsable)
{
    void* p = heap->Allocate(64);
    ASSERT_NE(p, nullptr);
    heap->SetFootprintLimit(heap->GetStatistics().footprint);
    EXPECT_EQ(heap->Allocate(1 << 20), nullptr);
    EXPECT_EQ(heap->Allocate(200000), nullptr);
    heap->SetFootprintLimit(0);
    Arena::Get().failMaps = true;
    EXPECT_EQ(heap->Allocate(1 << 20), nullptr);
    EXPECT_EQ(heap->Reallocate(p, 1 << 20), nullptr);
    Arena::Get().failMaps = false;
    void* q = heap->Reallocate(p, 1 << 20);
    EXPECT_NE(q, nullptr);
    EXPECT_TRUE(heap->Check());
    heap->Release(q);
}

// Apart, touching upwards (segments grow at their end) and touching downwards (segments grow at
// their start, as the system's top-down mappings often do).
class GeneralHeapTraffic : public GeneralHeapTest, public ::testing::WithParamInterface<Arena::Placement> {};

TEST_P(GeneralHeapTraffic, RandomTrafficKeepsEveryBlockIntact)
{
    Open(GetParam());
    std::mt19937_64 random(12345);
    struct Block {
        void* p;
        size_t size;
        uint8_t seed;
    };
    std::vector<Block> blocks;
    auto pickSize = [&]() -> size_t {
        const uint64_t r = random() % 100;
        if (r < 60) return random() % 240;
        if (r < 90) return 240 + random() % 4000;
        if (r < 98) return 4000 + random() % 100000;
        return 256000 + random() % 300000;
    };
    for (int step = 0; step < 15000; ++step) {
        const uint64_t action = random() % 10;
        if (blocks.empty() || action < 5) {
            const size_t size = pickSize();
            void* p = random() % 4 == 0 ? heap->AllocateZeroed(1, size) : heap->Allocate(size);
            ASSERT_NE(p, nullptr);
            const uint8_t seed = uint8_t(random());
            Fill(p, size, seed);
            blocks.push_back({p, size, seed});
        } else if (action < 8) {
            const size_t i = random() % blocks.size();
            ASSERT_TRUE(Holds(blocks[i].p, blocks[i].size, blocks[i].seed)) << step;
            heap->Release(blocks[i].p);
            blocks[i] = blocks.back();
            blocks.pop_back();
        } else {
            const size_t i = random() % blocks.size();
            const size_t size = pickSize();
            void* p = heap->Reallocate(blocks[i].p, size);
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(Holds(p, std::min(size, blocks[i].size), blocks[i].seed)) << step;
            const uint8_t seed = uint8_t(random());
            Fill(p, size, seed);
            blocks[i] = {p, size, seed};
        }
        if (step % 1000 == 0) {
            ASSERT_TRUE(heap->Check()) << step;
        }
    }
    for (const Block& b : blocks) {
        EXPECT_TRUE(Holds(b.p, b.size, b.seed));
        heap->Release(b.p);
    }
    EXPECT_TRUE(heap->Check());
    EXPECT_EQ(heap->GetStatistics().directMapCount, 0u);
}

INSTANTIATE_TEST_SUITE_P(Placements, GeneralHeapTraffic,
                         ::testing::Values(Arena::Placement::Gapped, Arena::Placement::Ascending,
                                           Arena::Placement::Descending));

using GeneralHeapDeathTest = GeneralHeapTest;

TEST_F(GeneralHeapDeathTest, MisuseAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    void* a = heap->Allocate(40);
    void* guard = heap->Allocate(40);
    heap->Release(a);
    // Freed twice: the chunk is not in use any more.
    EXPECT_DEATH(heap->Release(a), "");
    // Below everything the heap ever mapped.
    EXPECT_DEATH(heap->Release(reinterpret_cast<void*>(uintptr_t(0x10000))), "");
    // A free chunk whose forward link was overwritten with a chunk that does not link back.
    void* b = heap->Allocate(100);
    void* c = heap->Allocate(100);
    heap->Release(b);
    std::memset(c, 0, 16);
    *static_cast<char**>(b) = static_cast<char*>(c) - 16;
    EXPECT_DEATH(heap->Allocate(100), "");
    // A head that claims a mapping of its own where there is none.
    void* e = heap->Allocate(200);
    auto* words = static_cast<size_t*>(e);
    words[0] = 0;
    words[1] = 64;
    EXPECT_DEATH(heap->Release(words + 2), "");
    words[1] = 0;
    (void)guard;
    heap.reset(); // the corrupted heap is not checked
}

TEST(GeneralHeapGlobal, HandlersServeFromTheProcessHeap)
{
    void* p = Tessarin::HeapMalloc(100);
    ASSERT_NE(p, nullptr);
    std::memset(p, 7, 100);
    p = Tessarin::HeapRealloc(p, 5000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(p)[99], 7);
    void* z = Tessarin::HeapCalloc(10, 10);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(z)[50], 0);
    Tessarin::HeapFree(p);
    Tessarin::HeapFree(z);
    Tessarin::HeapFree(nullptr);
    EXPECT_TRUE(GeneralHeap::Global().Check());
}

} // namespace
