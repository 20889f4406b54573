#include "ui/kernel/SysAllocStatic.h"

namespace Vantorium {

SysAllocStatic::SysAllocStatic(void* block1, uint64_t size1, void* block2, uint64_t size2, void* block3,
                               uint64_t size3, void* block4, uint64_t size4)
{
    Allocator.Init(Unit);
    AddBlock(block1, size1);
    AddBlock(block2, size2);
    AddBlock(block3, size3);
    AddBlock(block4, size4);
}

void SysAllocStatic::AddBlock(void* block, uint64_t size)
{
    if (!block || BlockCount == MaxBlocks) return;
    const uintptr_t a = reinterpret_cast<uintptr_t>(block);
    const uintptr_t start = (a + Unit - 1) & ~(Unit - 1);
    const uintptr_t end = (a + size) & ~(Unit - 1);
    if (end <= start) return; // no whole unit inside
    BlockRecord& record = Blocks[BlockCount++];
    record.Segment.SegStart = start;
    record.Segment.SegSize = end - start;
    record.Counter = 0;
    TotalSize += record.Segment.SegSize;
    Allocator.AddSegment(&record.Segment);
}

SysAllocStatic::BlockRecord* SysAllocStatic::RecordOf(const void* address)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    for (uint64_t i = 0; i < BlockCount; ++i)
        if (a >= Blocks[i].Segment.SegStart && a < Blocks[i].Segment.SegStart + Blocks[i].Segment.SegSize) return &Blocks[i];
    return nullptr;
}

void SysAllocStatic::GetInfo(SysAllocInfo* info) const
{
    info->MinAlignment = Unit;
    info->LargestAlignment = 0;
    info->Granularity = 0;
    info->CanReallocInPlace = true;
}

void* SysAllocStatic::Alloc(uint64_t size, uint64_t alignment) { return Allocator.Alloc(size, alignment, nullptr); }

bool SysAllocStatic::Free(void* block, uint64_t size, uint64_t alignment)
{
    BlockRecord* record = RecordOf(block);
    if (!record) return false;
    Allocator.Free(&record->Segment, block, size, alignment);
    return true;
}

bool SysAllocStatic::ReallocInPlace(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment)
{
    BlockRecord* record = RecordOf(block);
    if (!record) return false;
    const int r = Allocator.ReallocInPlace(&record->Segment, block, oldSize, newSize, alignment);
    return r == FreeRangeAllocator::Realloc_Done || r == FreeRangeAllocator::Realloc_ShrunkToEnd;
}

uintptr_t SysAllocStatic::GetBase() const
{
    uintptr_t base = ~uintptr_t(0);
    for (uint64_t i = 0; i < BlockCount; ++i)
        if (Blocks[i].Segment.SegStart < base) base = Blocks[i].Segment.SegStart;
    return base;
}

uint64_t SysAllocStatic::GetSize() const
{
    uint64_t size = 0;
    for (uint64_t i = 0; i < BlockCount; ++i) size += Blocks[i].Segment.SegSize;
    return size;
}

} // namespace Vantorium
