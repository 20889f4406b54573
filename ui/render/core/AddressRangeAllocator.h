// AddressRangeAllocator: best-fit sub-allocation of a numeric address space in the caller's units
// (the mesh cache's GPU buffers). Free ranges are nodes from the owner heap, filed by size (a multi
// radix tree, equal sizes in a ring) and by start; freed ranges merge with the free neighbours that
// touch them. Alloc answers all bits set when nothing fits.
#pragma once

#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/RadixTree.h"

#include <cstdint>

namespace Vantorium::Render {

class AddressRangeAllocator {
public:
    static constexpr uint64_t Failed = ~uint64_t(0);

    explicit AddressRangeAllocator(MemoryHeap* heap = nullptr);
    ~AddressRangeAllocator() { Clear(); }
    AddressRangeAllocator(const AddressRangeAllocator&) = delete;
    AddressRangeAllocator& operator=(const AddressRangeAllocator&) = delete;

    uint64_t Alloc(uint64_t size);
    // Answers the size of the free range the freed one ends up in (0 for size 0 or no memory).
    uint64_t Free(uint64_t start, uint64_t size);
    // Takes [start, start + size) out of the free range that holds it; false when none does.
    bool AllocAt(uint64_t start, uint64_t size);
    uint64_t FreeSize() const;
    void Clear();

    struct Node {
        Node* RingNext;
        Node* RingPrev;
        RadixNode AddressNode;
        RadixNode SizeNode;
        uint64_t Start;
        uint64_t Size;
    };

    // Visits every free range in address order.
    template <typename F> void ForEachRange(F&& visit) const
    {
        for (const Node* n = First(); n; n = Next(n)) visit(n->Start, n->Size);
    }

private:
    const Node* First() const;
    const Node* Next(const Node* n) const;
    Node* NewNode(uint64_t start, uint64_t size);
    // Freed nodes wait on a short spare list: allocation and freeing come in pairs.
    void DropNode(Node* n);
    void Insert(Node* n);
    void Remove(Node* n);

    static constexpr uint32_t MaxSpare = 32;
    MemoryHeap* pHeap;
    Node* pSpare = nullptr;
    uint32_t SpareCount = 0;
    RadixTreeHead SizeTree;
    RadixTreeHead AddressTree;
};

} // namespace Vantorium::Render
