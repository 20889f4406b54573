// Page mapping: SysMemMapper is the interface over the system's virtual memory (reserve address
// space, commit and decommit pages); SysMemMapperWinAPI implements it over the platform layer.
// SysAllocMapper is a paged allocator over a mapper: it reserves segments of address space (up to
// 32, sorted by base) and commits pages on demand, keeping in each segment's own last pages a
// bitmap with one bit per page (set for committed pages and for the bitmap itself). A segment goes
// back to the system as soon as its last committed allocation page is freed.
#pragma once

#include "ui/kernel/SysAlloc.h"

#include <cstdint>

namespace Vantorium {

class SysMemMapper {
public:
    virtual uint32_t GetPageSize() const = 0;
    virtual void* ReserveAddrSpace(uint64_t size) = 0;
    virtual bool ReleaseAddrSpace(void* address, uint64_t size) = 0;
    virtual void* MapPages(void* address, uint64_t size) = 0;
    virtual bool UnmapPages(void* address, uint64_t size) = 0;
    virtual ~SysMemMapper() = default;
};

class SysMemMapperWinAPI : public SysMemMapper {
public:
    uint32_t GetPageSize() const override;
    void* ReserveAddrSpace(uint64_t size) override;
    bool ReleaseAddrSpace(void* address, uint64_t size) override;
    void* MapPages(void* address, uint64_t size) override;
    bool UnmapPages(void* address, uint64_t size) override;
};

class SysAllocMapper : public SysAllocPaged {
public:
    static constexpr unsigned MaxSegments = 32;

    SysAllocMapper(SysMemMapper* mapper, uint64_t segmentSize, uint64_t granularity, bool bestFit);

    void GetInfo(SysAllocInfo* info) const override;
    void* Alloc(uint64_t size, uint64_t alignment) override;
    bool Free(void* block, uint64_t size, uint64_t alignment) override;
    bool ReallocInPlace(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment) override;
    uintptr_t GetBase() const override { return SegmentCount ? Segments[0].Base : 0; }
    uint64_t GetFootprint() const override { return Footprint; }
    uint64_t GetUsedSize() const override { return Footprint; }

    uint64_t GetSegmentCount() const { return SegmentCount; }
    uint64_t GetSegmentSize(unsigned index) const { return index < SegmentCount ? Segments[index].Size : 0; }

private:
    struct Segment {
        uintptr_t Base;
        uint64_t Size;
        uint64_t CommittedPages;
    };

    uint64_t BitmapBytes(uint64_t segmentSize) const;
    uint8_t* BitmapOf(const Segment& s) const;
    uint64_t AllocationPages(const Segment& s) const;
    bool PageBit(const Segment& s, uint64_t page) const;
    void SetPageBits(const Segment& s, uint64_t first, uint64_t count, bool on);
    void* AllocInSegment(int64_t index, uint64_t size, uint64_t alignment);
    bool AddSegment(uint64_t size);
    int64_t FindSegment(uintptr_t address) const;
    void RemoveSegment(int64_t index);

    SysMemMapper* Mapper;
    uint64_t PageSize;
    uint64_t PageShift;
    uint64_t SegmentSize;
    uint64_t Granularity;
    uint64_t Footprint = 0;
    Segment Segments[MaxSegments] = {};
    uint64_t SegmentCount = 0;
    int64_t LastSegment = -1;
    bool BestFit;
};

} // namespace Vantorium
