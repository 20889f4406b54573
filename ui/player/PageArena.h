// PageArena: bump allocation of load-time blocks (shape records and the like) from pages taken
// from the heap that holds the arena. Blocks live until the arena dies; only the most recent
// block of the current page can give its end back (ShrinkLast). A request larger than the minimum
// page size gets a page of its own size.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class PageArena {
public:
    struct Page {
        Page* pNext;
        uint32_t Size; // data bytes
        uint8_t* GetData() { return reinterpret_cast<uint8_t*>(this + 1); }
    };

    explicit PageArena(uint16_t minPageSize = 8192) : MinPageSize(minPageSize) {}
    ~PageArena();
    PageArena(const PageArena&) = delete;
    PageArena& operator=(const PageArena&) = delete;

    // A block of size bytes, or null when no page can be had.
    void* Alloc(uint32_t size);
    // Gives the end of block back when it is the last block of the current page and the bytes
    // freed still fit the 16-bit free count; otherwise leaves the arena as it was.
    void ShrinkLast(void* block, uint32_t oldSize, uint32_t newSize);

    Page* GetFirstPage() const { return pFirst; }
    Page* GetCurrentPage() const { return pCurrent; }
    uint16_t GetFree() const { return Free; }
    uint16_t GetMinPageSize() const { return MinPageSize; }

private:
    Page* pFirst = nullptr;
    Page* pCurrent = nullptr;
    uint16_t Free = 0;
    uint16_t MinPageSize;
};

} // namespace Vantorium::Wqo
