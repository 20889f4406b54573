// Test-only SDK allocator for the container tests: every reallocation moves the block and poisons
// the old one (so a stale pointer into old storage reads garbage even without sanitizers), blocks
// are counted, and allocation can be made to fail on demand.
#pragma once

#include "sdk/core/QelMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

class QelContainerTestHeap
{
public:
    static inline int live = 0;       // blocks handed out and not yet freed
    static inline int allocations = 0; // successful malloc/realloc calls
    static inline bool failing = false;

    static void Install()
    {
        live = allocations = 0;
        failing = false;
        QelSetMallocHandler(&Malloc);
        QelSetCallocHandler(&Calloc);
        QelSetReallocHandler(&Realloc);
        QelSetFreeHandler(&Free);
    }
    static void Uninstall()
    {
        QelSetMallocHandler(QelGetDefaultMallocHandler());
        QelSetCallocHandler(QelGetDefaultCallocHandler());
        QelSetReallocHandler(QelGetDefaultReallocHandler());
        QelSetFreeHandler(QelGetDefaultFreeHandler());
    }

private:
    static constexpr size_t kHeader = 16;

    static size_t SizeOf(void* p) { return *reinterpret_cast<size_t*>(static_cast<unsigned char*>(p) - kHeader); }

    static void* Malloc(size_t size)
    {
        if (failing) return nullptr;
        auto* raw = static_cast<unsigned char*>(std::malloc(size + kHeader));
        if (!raw) return nullptr;
        *reinterpret_cast<size_t*>(raw) = size;
        ++live;
        ++allocations;
        return raw + kHeader;
    }
    static void* Calloc(size_t count, size_t size)
    {
        void* p = Malloc(count * size);
        if (p) std::memset(p, 0, count * size);
        return p;
    }
    static void* Realloc(void* block, size_t size)
    {
        if (!block) return Malloc(size);
        void* moved = Malloc(size);
        if (!moved) return nullptr;
        const size_t old = SizeOf(block);
        std::memcpy(moved, block, old < size ? old : size);
        Free(block);
        return moved;
    }
    static void Free(void* block)
    {
        if (!block) return;
        std::memset(block, 0xDD, SizeOf(block));
        --live;
        std::free(static_cast<unsigned char*>(block) - kHeader);
    }
};

// Installs the heap around each test and checks that the test left no block behind.
class QelContainerHeapTest : public ::testing::Test
{
protected:
    void SetUp() override { QelContainerTestHeap::Install(); }
    void TearDown() override
    {
        QelContainerTestHeap::Uninstall();
        EXPECT_EQ(QelContainerTestHeap::live, 0) << "blocks leaked by the test";
    }
};
