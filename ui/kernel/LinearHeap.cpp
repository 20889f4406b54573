#include "ui/kernel/LinearHeap.h"

#include "ui/kernel/MemoryHeap.h"

#include <cstring>

namespace Vantorium {

LinearHeap::LinearHeap(MemoryHeap* heap, uint64_t pageSize) : pHeap(heap), PageSize(pageSize ? pageSize : 8192) {}

LinearHeap::~LinearHeap() { ClearAndRelease(); }

bool LinearHeap::GrowTable()
{
    const size_t capacity = Capacity ? Capacity * 2 : 64;
    MemoryHeap* heap = pHeap ? pHeap : GlobalHeap;
    if (!heap) return false;
    const AllocLabel label(2);
    auto* table = static_cast<PageEntry*>(heap->Alloc(capacity * sizeof(PageEntry), &label));
    if (!table) return false;
    std::memset(table, 0, capacity * sizeof(PageEntry));
    if (Entries) {
        std::memcpy(table, Entries, Capacity * sizeof(PageEntry));
        GlobalHeap->Free(Entries);
    }
    Entries = table;
    Capacity = capacity;
    return true;
}

void* LinearHeap::Alloc(uint64_t size)
{
    size = (size + 7) & ~uint64_t(7);
    if (size == 0) size = 8;
    if (size > (uint64_t(1) << 48)) return nullptr;
    if (!Entries && !GrowTable()) return nullptr;
    for (;;) {
        PageEntry& e = Entries[Current];
        if (e.Start && e.End - e.Cursor >= size) {
            const uintptr_t at = e.Cursor;
            e.Cursor += size;
            return reinterpret_cast<void*>(at);
        }
        if (!e.Start || e.Cursor == e.Start) {
            // An empty entry takes a block large enough for the request.
            const uint64_t bytes = PageSize * ((size + PageSize - 1) / PageSize);
            MemoryHeap* heap = pHeap ? pHeap : GlobalHeap;
            if (e.Start) GlobalHeap->Free(reinterpret_cast<void*>(e.Start));
            e = PageEntry{0, 0, 0};
            const AllocLabel label(2);
            void* block = heap ? heap->Alloc(bytes, &label) : nullptr;
            if (!block) return nullptr;
            e.Start = e.Cursor = reinterpret_cast<uintptr_t>(block);
            e.End = e.Start + bytes;
            continue;
        }
        if (Current + 1 == Capacity && !GrowTable()) return nullptr;
        ++Current;
    }
}

void LinearHeap::Rewind()
{
    for (size_t i = 0; i < Capacity; ++i) Entries[i].Cursor = Entries[i].Start;
    Current = 0;
}

void LinearHeap::ClearAndRelease()
{
    if (!Entries) return;
    for (size_t i = 0; i < Capacity; ++i)
        if (Entries[i].Start) GlobalHeap->Free(reinterpret_cast<void*>(Entries[i].Start));
    GlobalHeap->Free(Entries);
    Entries = nullptr;
    Capacity = Current = 0;
}

uint64_t LinearHeap::GetFootprint() const
{
    uint64_t total = 0;
    for (size_t i = 0; i < Capacity; ++i) total += Entries[i].End - Entries[i].Start;
    return total;
}

} // namespace Vantorium
