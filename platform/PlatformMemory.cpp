#include "platform/PlatformMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace Platform {

void AdviseLargeBuffer(void* block, size_t size)
{
    if (!block || size < kLargeBufferSize) return;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) return;
    // The pages the block touches, not only its whole large pages: the kernel backs just those
    // anyway, and advice on part of a mapping splits it, after which the C library can no longer
    // grow the block in place and copies it into fresh, unadvised pages.
    const uintptr_t page = uintptr_t(pageSize);
    const uintptr_t start = reinterpret_cast<uintptr_t>(block) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

uint64_t GetPhysicalMemorySize()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return uint64_t(pages) * uint64_t(pageSize);
}

uint64_t GetDefaultMemoryBudget(uint64_t minimum)
{
    static const uint64_t quarter = GetPhysicalMemorySize() / 4;
    return quarter > minimum ? quarter : minimum;
}

} // namespace Platform
