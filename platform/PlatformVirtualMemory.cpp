#include "platform/PlatformVirtualMemory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace Platform {

size_t PageSize()
{
    static const size_t size = [] {
        const long value = sysconf(_SC_PAGESIZE);
        return value > 0 ? size_t(value) : size_t(4096);
    }();
    return size;
}

void* ReserveAddressSpace(size_t size)
{
    if (size == 0) return nullptr;
    void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

bool ReleaseAddressSpace(void* address, size_t size) { return address && munmap(address, size) == 0; }

void* CommitPages(void* address, size_t size)
{
    if (!address || size == 0) return nullptr;
    return mprotect(address, size, PROT_READ | PROT_WRITE) == 0 ? address : nullptr;
}

bool DecommitPages(void* address, size_t size)
{
    if (!address || size == 0) return false;
    // A fresh private mapping over the range drops its pages and leaves it inaccessible.
    void* p = mmap(address, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
    return p == address;
}

size_t AllocationGranularity()
{
    constexpr size_t kGranularity = size_t(64) << 10;
    return PageSize() > kGranularity ? PageSize() : kGranularity;
}

void* MapPages(size_t size)
{
    if (size == 0) return nullptr;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

bool UnmapPages(void* address, size_t size) { return address && size != 0 && munmap(address, size) == 0; }

} // namespace Platform
