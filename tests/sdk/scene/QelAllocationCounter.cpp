#include "QelAllocationCounter.h"

#include "sdk/core/QelMemory.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<int64_t> gAllocations{0};

void Count()
{
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
}

void* CountingMalloc(size_t size)
{
    Count();
    return QelDefaultMalloc(size);
}

void* CountingCalloc(size_t count, size_t size)
{
    Count();
    return QelDefaultCalloc(count, size);
}

void* CountingRealloc(void* block, size_t size)
{
    Count();
    return QelDefaultRealloc(block, size);
}

void* CountedNew(size_t size)
{
    Count();
    return std::malloc(size ? size : 1);
}

} // namespace

void QelAllocationCounter::Start()
{
    QelSetMallocHandler(&CountingMalloc);
    QelSetCallocHandler(&CountingCalloc);
    QelSetReallocHandler(&CountingRealloc);
    gAllocations = 0;
    gCounting = true;
}

int64_t QelAllocationCounter::Stop()
{
    gCounting = false;
    QelSetMallocHandler(QelGetDefaultMallocHandler());
    QelSetCallocHandler(QelGetDefaultCallocHandler());
    QelSetReallocHandler(QelGetDefaultReallocHandler());
    return gAllocations.load();
}

// The C++ heap of this program, counted while armed. Aligned forms stay the library's.
void* operator new(size_t size)
{
    if (void* p = CountedNew(size)) return p;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    if (void* p = CountedNew(size)) return p;
    throw std::bad_alloc();
}

void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedNew(size); }

void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedNew(size); }

void operator delete(void* p) noexcept { std::free(p); }

void operator delete[](void* p) noexcept { std::free(p); }

void operator delete(void* p, size_t) noexcept { std::free(p); }

void operator delete[](void* p, size_t) noexcept { std::free(p); }

void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
