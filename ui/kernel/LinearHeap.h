// LinearHeap: an arena over a memory heap. Blocks are cut, 8-byte rounded, from the current page;
// nothing is freed singly. Pages are kept in a table of {start, end, cursor} entries (64 at first,
// doubled when full). Rewind makes every page empty again and keeps them; ClearAndRelease returns
// every page and the table to the heap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorium {

class MemoryHeap;

class LinearHeap {
public:
    struct PageEntry {
        uintptr_t Start;
        uintptr_t End;
        uintptr_t Cursor;
    };

    explicit LinearHeap(MemoryHeap* heap, uint64_t pageSize = 8192);
    ~LinearHeap();
    LinearHeap(const LinearHeap&) = delete;
    LinearHeap& operator=(const LinearHeap&) = delete;

    // Null when no page can be had.
    void* Alloc(uint64_t size);
    void Rewind();
    void ClearAndRelease();

    MemoryHeap* GetHeap() const { return pHeap; }
    uint64_t GetPageSize() const { return PageSize; }
    // Bytes held in pages.
    uint64_t GetFootprint() const;

private:
    bool GrowTable();

    MemoryHeap* pHeap;
    uint64_t PageSize;
    PageEntry* Entries = nullptr;
    size_t Capacity = 0;
    size_t Current = 0;
};

} // namespace Vantorium
