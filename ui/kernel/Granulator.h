// The page-table heap's front to the application's paged allocators.
// - Granulator: takes large system blocks, cuts them into unit-aligned segments with a free-range
//   allocator, serves aligned requests even from an allocator that cannot align, resizes its
//   system blocks in place when the allocator allows it, and returns a system block as soon as
//   nothing in it is used. Segment descriptors live in 8192-byte descriptor blocks of 127 each,
//   carried at the start of some of the system blocks.
// - HeapPT::SysAllocGranulator: a granulator as a paged allocator (unit 4096), with the
//   allocator's direct allocations passed through.
// - HeapPT::SysAllocWrapper: counts the bytes handed out and puts a granulator in front of an
//   allocator that works in coarse blocks.
// None of them locks: the page-table heap calls them under its root lock.
#pragma once

#include "ui/kernel/FreeRangeAllocator.h"
#include "ui/kernel/SysAlloc.h"

#include <cstdint>

namespace Vantorium {

class Granulator {
public:
    struct DescBlock;
    // A segment: one system block (or its part after a carried descriptor block).
    struct SegmentDesc {
        RadixNode Node; // SegTree links; Child[0] and Child[1] link FreeDescs while free
        DescBlock* pDescBlock;
        FreeRangeSegment Seg;
        uint64_t UseCount;
        uint32_t AlignShift;
        uint32_t HeadBytes;
    };

    void Init(SysAllocPaged* allocator, uint64_t unit, uint64_t granularity, uint64_t descBlockSize);
    void* Alloc(uint64_t size, uint64_t alignment);
    bool Free(void* block, uint64_t size, uint64_t alignment);
    bool ReallocInPlace(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment);
    void VisitSegments(MemoryHeap::SegVisitor* visitor, unsigned segmentCategory, unsigned freePageCategory) const;
    void VisitFree(MemoryHeap::HeapVisitor* visitor, unsigned category) const { Ranges.VisitFree(visitor, category); }
    // Returns every system block still held (used at kernel stop).
    void ReleaseAll();

    uint64_t GetFootprint() const { return Footprint; }
    uint64_t GetFreeBytes() const { return Ranges.GetFreeUnits() * Ranges.GetUnit(); }
    uint64_t GetUnit() const { return Ranges.GetUnit(); }
    uint64_t GetGranularity() const { return Granularity; }
    SysAllocPaged* GetSysAlloc() const { return pSysAlloc; }

private:
    bool AddSegment(uint64_t size, uint64_t alignment);
    SegmentDesc* SegmentOf(const void* address) const;
    bool CarriesDescBlock(const SegmentDesc* segment) const;
    uintptr_t SystemBlockOf(const SegmentDesc* segment) const;
    uint64_t SystemSizeOf(const SegmentDesc* segment) const;
    bool ReleaseSegment(SegmentDesc* segment);
    void PushFreeDesc(SegmentDesc* desc);
    void UnlinkFreeDesc(SegmentDesc* desc);

    SysAllocPaged* pSysAlloc = nullptr;
    uint64_t Granularity = 0;
    uint64_t DescBlockSize = 0;
    uint64_t DescsPerBlock = 0;
    uint64_t SysMinAlign = 1;
    uint64_t SysAlignCap = uint64_t(1) << 63;
    bool SysCanRealloc = false;
    DescBlock* DescBlocks = nullptr;
    SegmentDesc* FreeDescs = nullptr;
    RadixTreeHead SegTree;
    uint64_t Footprint = 0;
    FreeRangeAllocator Ranges;
};

namespace HeapPT {

class SysAllocGranulator : public SysAllocPaged {
public:
    explicit SysAllocGranulator(SysAllocPaged* allocator);

    void GetInfo(SysAllocInfo* info) const override;
    void* Alloc(uint64_t size, uint64_t alignment) override { return Engine.Alloc(size, alignment); }
    bool Free(void* block, uint64_t size, uint64_t alignment) override { return Engine.Free(block, size, alignment); }
    bool ReallocInPlace(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment) override
    {
        return Engine.ReallocInPlace(block, oldSize, newSize, alignment);
    }
    void* AllocDirect(uint64_t size, uint64_t alignment, uint64_t* grantedSize, uint64_t* grantedAlignment) override;
    bool FreeDirect(void* block, uint64_t size, uint64_t alignment) override;
    uintptr_t GetBase() const override { return Engine.GetSysAlloc()->GetBase(); }
    uint64_t GetSize() const override { return Engine.GetSysAlloc()->GetSize(); }
    uint64_t GetFootprint() const override { return Engine.GetFootprint() + DirectFootprint; }
    uint64_t GetUsedSize() const override { return GetFootprint() - Engine.GetFreeBytes(); }
    void VisitFreeRanges(MemoryHeap::HeapVisitor* visitor) override { Engine.VisitFree(visitor, 1); }
    void VisitSegments(MemoryHeap::SegVisitor* visitor, unsigned segmentCategory, unsigned freePageCategory) override
    {
        Engine.VisitSegments(visitor, segmentCategory, freePageCategory);
    }
    Granulator& GetEngine() { return Engine; }

private:
    uint64_t SysDirectThreshold = 0;
    uint64_t HeapGranularityCap = 0;
    uint64_t SysMinAlign = 1;
    uint64_t SysAlignCap = uint64_t(1) << 63;
    uint64_t DirectFootprint = 0;
    Granulator Engine;
};

class SysAllocWrapper : public SysAllocPaged {
public:
    explicit SysAllocWrapper(SysAllocPaged* source);

    // Counting happens before the call and is not undone when the call fails.
    void GetInfo(SysAllocInfo* info) const override;
    void* Alloc(uint64_t size, uint64_t alignment) override;
    bool Free(void* block, uint64_t size, uint64_t alignment) override;
    bool ReallocInPlace(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment) override;
    void* AllocDirect(uint64_t size, uint64_t alignment, uint64_t* grantedSize, uint64_t* grantedAlignment) override;
    bool FreeDirect(void* block, uint64_t size, uint64_t alignment) override;
    uint64_t GetFootprint() const override { return Target->GetFootprint(); }
    uint64_t GetUsedSize() const override { return UsedSize; }
    void VisitFreeRanges(MemoryHeap::HeapVisitor* visitor) override { Target->VisitFreeRanges(visitor); }
    void VisitSegments(MemoryHeap::SegVisitor* visitor, unsigned segmentCategory, unsigned freePageCategory) override
    {
        Target->VisitSegments(visitor, segmentCategory, freePageCategory);
    }

    uint64_t GetSysGranularity() const { return SysGranularity; }
    uint64_t GetSysMinAlign() const { return SysMinAlign; }
    SysAllocPaged* GetSource() const { return Source; }
    // The granulator in front of the source, or null when calls go straight to it.
    SysAllocGranulator* GetGranulator() { return Target == Source ? nullptr : &Front; }

private:
    SysAllocGranulator Front;
    SysAllocPaged* Source;
    SysAllocPaged* Target;
    uint64_t SysGranularity = 4096;
    uint64_t SysMinAlign = 1;
    uint64_t UsedSize = 0;
};

} // namespace HeapPT
} // namespace Vantorium
