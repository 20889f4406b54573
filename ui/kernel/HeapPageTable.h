// HeapPageTable: the page-table heap's five-level map from every 4 KiB page of its segments to the
// segment's descriptor, so any address finds its segment in five indexed loads. Levels by address
// bits: 63-52 (the static top), 51-40, 39-28, 27-20 and 19-12 (the leaves). An entry counts the
// mapped ranges that pass through its child; a child is made zeroed when the first range needs it
// and freed when the count returns to 0. Nodes come from a granulator. Reads take no lock; changes
// happen under the heap root's lock.
#pragma once

#include <cstdint>

namespace Vantorium {

class Granulator;
struct HeapSegment;

class HeapPageTable {
public:
    struct Entry {
        void* Child;
        uint64_t RangeCount;
    };

    void Init(Granulator* nodeAlloc);
    // Makes the nodes for [address, address + size); false (nothing changed) when a node cannot be had.
    bool Map(uintptr_t address, uint64_t size);
    void Unmap(uintptr_t address, uint64_t size);
    // Fills the leaf entry of every 4 KiB page of a mapped range.
    void Set(uintptr_t address, uint64_t size, HeapSegment* segment);
    // A range mapped for oldSize bytes becomes mapped for newSize; on failure the old mapping stays.
    bool Remap(uintptr_t address, uint64_t oldSize, uint64_t newSize);
    // The segment of the page holding address, or null.
    HeapSegment* Find(uintptr_t address) const;
    // Nodes in use (for statistics).
    uint64_t GetNodeBytes() const { return NodeBytes; }

private:
    bool MapLevel(int level, Entry* entries, uintptr_t low, uintptr_t high);
    void UnmapLevel(int level, Entry* entries, uintptr_t low, uintptr_t high);

    Granulator* NodeAlloc = nullptr;
    uint64_t NodeBytes = 0;
    Entry Top[4096];
};

} // namespace Vantorium
