#include "ui/kernel/HeapPageTable.h"

#include "ui/kernel/Granulator.h"

#include <cstring>

namespace Vantorium {
namespace {

// Per level (top to the level above the leaves): the address bit an entry starts at, the index
// width, and the size and alignment of the child nodes it points to.
constexpr unsigned kShift[5] = {52, 40, 28, 20, 12};
constexpr unsigned kBits[5] = {12, 12, 12, 8, 8};
constexpr uint64_t kChildSize[4] = {65536, 65536, 4096, 2048};
constexpr uint64_t kChildAlign[4] = {0x8000, 0x8000, 2048, 2048};

unsigned IndexAt(int level, uintptr_t address) { return unsigned((address >> kShift[level]) & ((uintptr_t(1) << kBits[level]) - 1)); }

// The end of the entry span holding address at a level, limited to high.
uintptr_t SpanEnd(int level, uintptr_t address, uintptr_t high)
{
    const uintptr_t end = (address | ((uintptr_t(1) << kShift[level]) - 1)) + 1;
    return end == 0 || end > high ? high : end;
}

} // namespace

void HeapPageTable::Init(Granulator* nodeAlloc)
{
    NodeAlloc = nodeAlloc;
    NodeBytes = 0;
    std::memset(Top, 0, sizeof Top);
}

bool HeapPageTable::MapLevel(int level, Entry* entries, uintptr_t low, uintptr_t high)
{
    for (uintptr_t at = low; at < high;) {
        const uintptr_t end = SpanEnd(level, at, high);
        Entry& e = entries[IndexAt(level, at)];
        bool ok = true;
        if (!e.Child) {
            e.Child = NodeAlloc->Alloc(kChildSize[level], kChildAlign[level]);
            if (e.Child) {
                std::memset(e.Child, 0, kChildSize[level]);
                NodeBytes += kChildSize[level];
            }
            ok = e.Child != nullptr;
        }
        if (ok) {
            ++e.RangeCount;
            if (level < 3 && !MapLevel(level + 1, static_cast<Entry*>(e.Child), at, end)) {
                if (--e.RangeCount == 0) {
                    NodeAlloc->Free(e.Child, kChildSize[level], kChildAlign[level]);
                    NodeBytes -= kChildSize[level];
                    e.Child = nullptr;
                }
                ok = false;
            }
        }
        if (!ok) {
            // Undo the part of this level already mapped.
            UnmapLevel(level, entries, low, at);
            return false;
        }
        at = end;
    }
    return true;
}

void HeapPageTable::UnmapLevel(int level, Entry* entries, uintptr_t low, uintptr_t high)
{
    for (uintptr_t at = low; at < high;) {
        const uintptr_t end = SpanEnd(level, at, high);
        Entry& e = entries[IndexAt(level, at)];
        if (e.Child) {
            if (level < 3) UnmapLevel(level + 1, static_cast<Entry*>(e.Child), at, end);
            if (--e.RangeCount == 0) {
                NodeAlloc->Free(e.Child, kChildSize[level], kChildAlign[level]);
                NodeBytes -= kChildSize[level];
                e.Child = nullptr;
            }
        }
        at = end;
    }
}

bool HeapPageTable::Map(uintptr_t address, uint64_t size)
{
    return size == 0 || MapLevel(0, Top, address, address + size);
}

void HeapPageTable::Unmap(uintptr_t address, uint64_t size)
{
    if (size) UnmapLevel(0, Top, address, address + size);
}

void HeapPageTable::Set(uintptr_t address, uint64_t size, HeapSegment* segment)
{
    for (uintptr_t page = address & ~uintptr_t(4095); page < address + size; page += 4096) {
        Entry* entries = Top;
        for (int level = 0; level < 3 && entries; ++level) entries = static_cast<Entry*>(entries[IndexAt(level, page)].Child);
        if (!entries) continue;
        auto* leaf = static_cast<HeapSegment**>(entries[IndexAt(3, page)].Child);
        if (leaf) __atomic_store_n(&leaf[IndexAt(4, page)], segment, __ATOMIC_RELEASE);
    }
}

bool HeapPageTable::Remap(uintptr_t address, uint64_t oldSize, uint64_t newSize)
{
    Unmap(address, oldSize);
    if (Map(address, newSize)) return true;
    Map(address, oldSize); // the nodes it needs were just given back
    return false;
}

HeapSegment* HeapPageTable::Find(uintptr_t address) const
{
    const Entry* entries = Top;
    for (int level = 0; level < 4; ++level) {
        const void* child = __atomic_load_n(&entries[IndexAt(level, address)].Child, __ATOMIC_ACQUIRE);
        if (!child) return nullptr;
        if (level == 3) return __atomic_load_n(&static_cast<HeapSegment* const*>(child)[IndexAt(4, address)], __ATOMIC_ACQUIRE);
        entries = static_cast<const Entry*>(child);
    }
    return nullptr;
}

} // namespace Vantorium
