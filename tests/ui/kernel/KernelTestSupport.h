// Shared fixtures of the kernel tests: a running kernel over the malloc-based allocator, and a
// non-paged system allocator that places pages at chosen addresses, counts its traffic and can be
// told to fail.
#pragma once

#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <thread>
#include <vector>

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override { Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton()); }
    void TearDown() override { Vantorium::System::Destroy(); }
};

// Pages (4096-byte requests) land at planned offsets of a 64 KiB-aligned arena when offsets are
// queued; everything else comes from the C library. Counts every call; FailAfter makes the n-th
// later allocation (and all after it) fail. The engine's first sixteen descriptor tables are
// 4096-byte requests too, and are counted as pages.
class ArenaSysAlloc : public Vantorium::SysAlloc {
public:
    static constexpr size_t ArenaSize = 1 << 20;

    ArenaSysAlloc() { Arena = static_cast<uint8_t*>(std::aligned_alloc(65536, ArenaSize)); }
    ~ArenaSysAlloc() override { std::free(Arena); }

    void PlanPageAt(size_t offset) { Planned.push_back(offset); }
    void ResetCounts() { Allocs = Frees = Reallocs = PageAllocs = PageFrees = 0; }
    uintptr_t Base() const { return reinterpret_cast<uintptr_t>(Arena); }
    void FailAfter(int allocations) { FailCountdown = allocations; }

    void* Alloc(uint64_t size, uint64_t alignment) override
    {
        if (FailCountdown == 0) return nullptr;
        if (FailCountdown > 0) --FailCountdown;
        ++Allocs;
        if (size == 4096 && alignment == 8 && !Planned.empty()) {
            const size_t offset = Planned.front();
            Planned.pop_front();
            ++PageAllocs;
            return Arena + offset;
        }
        if (size == 4096 && alignment == 8) ++PageAllocs;
        return Malloc.Alloc(size, alignment);
    }
    void Free(void* block, uint64_t size, uint64_t alignment) override
    {
        ++Frees;
        if (size == 4096 && alignment == 8) ++PageFrees;
        auto* p = static_cast<uint8_t*>(block);
        if (p >= Arena && p < Arena + ArenaSize) return;
        Malloc.Free(block, size, alignment);
    }
    void* Realloc(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment) override
    {
        if (FailCountdown == 0) return nullptr;
        ++Reallocs;
        return Malloc.Realloc(block, oldSize, newSize, alignment);
    }

    int Allocs = 0, Frees = 0, Reallocs = 0, PageAllocs = 0, PageFrees = 0;

private:
    uint8_t* Arena;
    std::deque<size_t> Planned;
    int FailCountdown = -1;
    Vantorium::SysAllocMalloc Malloc;
};

// A kernel running over an ArenaSysAlloc. The first page request also makes the engine's first
// descriptor table (itself 4096 bytes), so the fixture makes it before any page is planned.
class ArenaKernelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Vantorium::System::Init(&Sys);
        Vantorium::GlobalHeap->Free(Vantorium::GlobalHeap->Alloc(16));
        Sys.ResetCounts();
    }
    void TearDown() override { Vantorium::System::Destroy(); }
    ArenaSysAlloc Sys;
};

// Frees the kept block as a collector would: never from within a reallocation, which may be
// moving a block that what it frees points to. With nothing left to free, the limit rises by
// what was asked.
class CollectingHandler : public Vantorium::MemoryHeap::LimitHandler {
public:
    bool OnLimitExceeded(Vantorium::MemoryHeap* heap, uint64_t over) override
    {
        if (ReallocDepth != 0) return ++Refused, false;
        if (Garbage) {
            heap->Free(Garbage);
            Garbage = nullptr;
        } else {
            heap->SetLimit(heap->GetDesc().FootprintLimit + over);
        }
        return true;
    }
    void* Garbage = nullptr;
    int Refused = 0;
};

// A store growing on a limited heap, where garbage() fills the heap to its limit with a block the
// handler may free; true when the store grew, its contents kept.
struct GrowthCase {
    const char* Name;
    std::function<bool(Vantorium::MemoryHeap*, std::function<void()>)> Fill;
};

// Each case on a fresh heap of its own: the growth must succeed by freeing the garbage (a
// collection before the reallocation), never by a refusal inside it.
template <size_t N> void ExpectGrowthFreesGarbageFirst(const GrowthCase (&cases)[N], const char* heapName,
                                                       uint64_t garbageBytes)
{
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Vantorium::MemoryHeap* heap = Vantorium::GlobalHeap->CreateHeap(heapName, Vantorium::MemoryHeap::HeapDesc{});
        CollectingHandler handler;
        heap->SetLimitHandler(&handler);
        const bool grew = c.Fill(heap, [&] {
            handler.Garbage = heap->Alloc(garbageBytes);
            heap->SetLimit(heap->GetFootprint());
        });
        EXPECT_TRUE(grew);
        EXPECT_EQ(handler.Garbage, nullptr);
        EXPECT_EQ(handler.Refused, 0);
        heap->SetLimitHandler(nullptr);
        heap->Release();
    }
}

// Random allocations, frees and reallocations over some heaps (frees and reallocations go
// through the global heap), each block filled with its own byte and checked before it is touched
// again. Returns false at the first block found changed or request refused; frees everything.
inline bool RunMixedTraffic(const std::vector<Vantorium::MemoryHeap*>& heaps, unsigned seed, int steps,
                            size_t largeSizes, size_t reallocSizes, bool someAligned)
{
    using Vantorium::GlobalHeap;
    std::mt19937 random(seed);
    struct Block {
        uint8_t* p;
        size_t size;
        uint8_t fill;
    };
    std::vector<Block> live;
    auto intact = [](const Block& b) {
        for (size_t i = 0; i < b.size; ++i)
            if (b.p[i] != b.fill) return false;
        return true;
    };
    bool ok = true;
    for (int step = 0; step < steps && ok; ++step) {
        const unsigned action = random() % 10;
        if (live.empty() || action < 5) {
            const size_t size = random() % 4 == 0 ? random() % largeSizes : random() % 600;
            Vantorium::MemoryHeap* target = heaps[random() % heaps.size()];
            void* p = someAligned && random() % 5 == 0 ? target->Alloc(size, 64, nullptr) : target->Alloc(size);
            if (!p) return false;
            const uint8_t fill = uint8_t(random());
            std::memset(p, fill, size);
            live.push_back({static_cast<uint8_t*>(p), size, fill});
        } else if (action < 8) {
            const size_t i = random() % live.size();
            ok = intact(live[i]);
            GlobalHeap->Free(live[i].p);
            live[i] = live.back();
            live.pop_back();
        } else {
            Block& b = live[random() % live.size()];
            ok = intact(b);
            const size_t size = random() % reallocSizes;
            auto* p = static_cast<uint8_t*>(GlobalHeap->Realloc(b.p, size));
            if (!p) return false;
            b.p = p;
            if (size < b.size) b.size = size;
            ok = ok && intact(b);
            std::memset(p, b.fill, size);
            b.size = size;
        }
    }
    for (const Block& b : live) {
        ok = ok && intact(b);
        GlobalHeap->Free(b.p);
    }
    return ok;
}

// Four threads of allocations and frees on the global heap, each checking its own blocks.
inline bool RunFourThreads(int steps, size_t maxSize)
{
    bool results[4] = {};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back([&results, t, steps, maxSize] {
            results[t] = RunMixedTraffic({Vantorium::GlobalHeap}, t + 1, steps, maxSize, maxSize, false);
        });
    for (auto& t : threads) t.join();
    return results[0] && results[1] && results[2] && results[3];
}
