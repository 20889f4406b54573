// SysAllocWinAPI: the paged system allocator over the system's virtual memory: a SysAllocMapper
// (best fit) over the platform's page mapping, in reserved segments of 128 MiB committed in steps
// of its granularity (64 KiB by default).
#pragma once

#include "ui/kernel/SysAllocMapper.h"

namespace Vantorium {

class SysAllocWinAPI : public SysAllocBase_SingletonSupport<SysAllocWinAPI, SysAllocPaged> {
public:
    explicit SysAllocWinAPI(uint64_t granularity = 0x10000, uint64_t segmentSize = 0x8000000)
        : pMapper(&Mapper), Allocator(&Mapper, segmentSize, granularity, true)
    {
    }

    void GetInfo(SysAllocInfo* info) const override { Allocator.GetInfo(info); }
    void* Alloc(uint64_t size, uint64_t alignment) override { return Allocator.Alloc(size, alignment); }
    bool Free(void* block, uint64_t size, uint64_t alignment) override { return Allocator.Free(block, size, alignment); }
    bool ReallocInPlace(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment) override
    {
        return Allocator.ReallocInPlace(block, oldSize, newSize, alignment);
    }
    uintptr_t GetBase() const override { return Allocator.GetBase(); }
    uint64_t GetFootprint() const override { return Allocator.GetFootprint(); }
    uint64_t GetUsedSize() const override { return Allocator.GetUsedSize(); }

private:
    SysMemMapperWinAPI Mapper;
    [[maybe_unused]] SysMemMapper* pMapper;
    SysAllocMapper Allocator;
};

} // namespace Vantorium
