#include "ui/kernel/HeapBookkeeper.h"

#include "ui/kernel/HeapPageTable.h"
#include "ui/kernel/SysAlloc.h"

#include <cstring>

namespace Vantorium {

uint64_t HeapBookkeeper::HeaderSize(uint64_t z)
{
    const uint64_t units = (z + 31) / 32;
    const uint64_t bits = 4 * ((units + 31) / 32);
    return (sizeof(HeapSegment) + bits + 31) & ~uint64_t(31);
}

void HeapBookkeeper::Init(SysAllocPaged* allocator, HeapPageTable* pageTable)
{
    pAlloc = allocator;
    pPageTable = pageTable;
    SysAllocInfo info;
    allocator->GetInfo(&info);
    const uint64_t step = info.Granularity > 4096 ? info.Granularity : 4096;
    Granularity = (0x8000 + step - 1) / step * step;
    Segments = nullptr;
    Blocks.Init();
    Footprint = 0;
}

void* HeapBookkeeper::Alloc(uint64_t bytes)
{
    const uint64_t size = ((bytes < 32 ? 32 : bytes) + 31) & ~uint64_t(31);
    if (size > (uint64_t(1) << 40)) return nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        HeapSegment* segment = nullptr;
        if (void* block = Blocks.Alloc(size, &segment)) {
            ++segment->UseCount;
            return block;
        }
        if (attempt) break;
        uint64_t z = (size + Granularity - 1) / Granularity * Granularity;
        while (z < size + HeaderSize(z)) z += Granularity;
        void* system = pAlloc->Alloc(z, 4096);
        if (!system) return nullptr;
        const uintptr_t start = reinterpret_cast<uintptr_t>(system);
        if (!pPageTable->Map(start, z)) {
            pAlloc->Free(system, z, 4096);
            return nullptr;
        }
        const uint64_t header = HeaderSize(z);
        std::memset(system, 0, header);
        auto* s = static_cast<HeapSegment*>(system);
        s->DescSize = z;
        s->Kind = HeapSegment::Kind_Bookkeeper;
        s->AlignShift = 12;
        s->UseCount = 0;
        s->Heap = nullptr;
        s->Data = start + header;
        s->DataSize = z - header;
        pPageTable->Set(start, z, s);
        s->Prev = nullptr;
        s->Next = Segments;
        if (Segments) Segments->Prev = s;
        Segments = s;
        Blocks.AddSegment(s);
        Footprint += z;
    }
    return nullptr;
}

void HeapBookkeeper::ReleaseSegment(HeapSegment* s)
{
    Blocks.RemoveSegment(s);
    if (s->Prev) s->Prev->Next = s->Next;
    else Segments = s->Next;
    if (s->Next) s->Next->Prev = s->Prev;
    const uint64_t z = s->DescSize;
    pPageTable->Unmap(reinterpret_cast<uintptr_t>(s), z);
    Footprint -= z;
    pAlloc->Free(s, z, 4096);
}

void HeapBookkeeper::Free(void* block, uint64_t bytes)
{
    if (!block) return;
    HeapSegment* s = pPageTable->Find(reinterpret_cast<uintptr_t>(block));
    if (!s || s->Kind != HeapSegment::Kind_Bookkeeper) return;
    const uint64_t size = ((bytes < 32 ? 32 : bytes) + 31) & ~uint64_t(31);
    Blocks.Free(s, block, size);
    if (--s->UseCount == 0) ReleaseSegment(s);
}

void HeapBookkeeper::ReleaseAll()
{
    while (Segments) {
        HeapSegment* s = Segments;
        Segments = s->Next;
        const uint64_t z = s->DescSize;
        pPageTable->Unmap(reinterpret_cast<uintptr_t>(s), z);
        pAlloc->Free(s, z, 4096);
    }
    Blocks.Init();
    Footprint = 0;
}

} // namespace Vantorium
