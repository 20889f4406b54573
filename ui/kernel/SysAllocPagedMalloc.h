// SysAllocPagedMalloc: a paged system allocator over the C library's malloc, in blocks whose size
// step is its granularity (64 KiB by default). It cannot align beyond what malloc gives, so the
// page-table heap puts a granulator in front of it; requests of 32 KiB and more go to direct
// blocks.
#pragma once

#include "ui/kernel/SysAlloc.h"

namespace Vantorium {

class SysAllocPagedMalloc : public SysAllocBase_SingletonSupport<SysAllocPagedMalloc, SysAllocPaged> {
public:
    explicit SysAllocPagedMalloc(uint64_t granularity = 0x10000) : Granularity(granularity) {}

    void GetInfo(SysAllocInfo* info) const override;
    // The alignment is not applied.
    void* Alloc(uint64_t size, uint64_t alignment) override;
    bool Free(void* block, uint64_t size, uint64_t alignment) override;
    uintptr_t GetBase() const override { return LowestAddress; }
    uint64_t GetFootprint() const override { return Footprint; }
    uint64_t GetUsedSize() const override { return Footprint; }

private:
    uint64_t Granularity;
    uint64_t Footprint = 0;
    uintptr_t LowestAddress = ~uintptr_t(0);
};

} // namespace Vantorium
