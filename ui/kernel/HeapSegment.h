// HeapSegment: the descriptor of one segment of the page-table heap, kept in a bookkeeper block
// (or, for the bookkeeper's own segments, at the segment's start). Medium segments carry their
// unit marks right after the fixed fields.
#pragma once

#include <cstdint>

namespace Vantorium {

class MemoryHeap;

struct HeapSegment {
    enum : uint32_t {
        Kind_TinyLast = 7, // 0-7: tiny blocks of Kind + 1 units
        Kind_Bookkeeper = 8,
        Kind_Large = 9, // large or direct (a direct one has bit 31 set in UseCount)
        Kind_Medium = 10,
    };
    static constexpr uint64_t DirectFlag = uint64_t(1) << 31;

    HeapSegment* Prev;
    HeapSegment* Next;
    uint64_t DescSize;
    uint32_t Kind;
    uint32_t AlignShift;
    uint64_t UseCount;
    MemoryHeap* Heap;
    uint64_t DataSize;
    uintptr_t Data;

    uint32_t* Marks() { return reinterpret_cast<uint32_t*>(this + 1); }
    bool IsDirect() const { return Kind == Kind_Large && (UseCount & DirectFlag); }
    uint64_t DirectHead() const { return UseCount & (DirectFlag - 1); }
};
static_assert(sizeof(HeapSegment) == 64);

} // namespace Vantorium
