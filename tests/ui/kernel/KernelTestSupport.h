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

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override { Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton()); }
    void TearDown() override { Vantorium::System::Destroy(); }
};

// Pages (4096-byte requests) land at planned offsets of a 64 KiB-aligned arena when offsets are
// queued; everything else comes from the C library. Counts every call; FailAfter makes the n-th
// later allocation (and all after it) fail.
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
