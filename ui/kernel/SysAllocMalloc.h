// SysAllocMalloc: the non-paged system allocator over the C library's aligned allocation, the one
// the viewer hands to the kernel (as the process-wide singleton).
#pragma once

#include "ui/kernel/SysAlloc.h"

namespace Vantorium {

class SysAllocMalloc : public SysAllocBase_SingletonSupport<SysAllocMalloc, SysAlloc> {
public:
    // Sets the C library to keep freed memory for reuse (see the source).
    SysAllocMalloc();

    void* Alloc(uint64_t size, uint64_t alignment) override;
    void Free(void* block, uint64_t size, uint64_t alignment) override;
    // Equal sizes return the block unchanged; otherwise the block, grown or shrunk in place or
    // moved, keeps the smaller size's bytes.
    void* Realloc(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment) override;

    friend class SysAllocBase_SingletonSupport<SysAllocMalloc, SysAlloc>;
};

} // namespace Vantorium
