#include "ui/render/core/AddressRangeAllocator.h"

#include <cstddef>

namespace Vantorium::Render {

namespace {

using Node = AddressRangeAllocator::Node;

Node* FromSize(const RadixNode* n)
{
    return reinterpret_cast<Node*>(reinterpret_cast<uintptr_t>(n) - offsetof(Node, SizeNode));
}
Node* FromAddress(const RadixNode* n)
{
    return reinterpret_cast<Node*>(reinterpret_cast<uintptr_t>(n) - offsetof(Node, AddressNode));
}

struct SizeTraits {
    static uint64_t Key(const RadixNode* n) { return FromSize(n)->Size; }
    static RadixNode* RingNext(RadixNode* n) { return &FromSize(n)->RingNext->SizeNode; }
    static RadixNode* RingPrev(RadixNode* n) { return &FromSize(n)->RingPrev->SizeNode; }
    static void SetRingNext(RadixNode* n, RadixNode* v) { FromSize(n)->RingNext = FromSize(v); }
    static void SetRingPrev(RadixNode* n, RadixNode* v) { FromSize(n)->RingPrev = FromSize(v); }
};
struct AddressTraits {
    static uint64_t Key(const RadixNode* n) { return FromAddress(n)->Start; }
};

using BySize = RadixTree<SizeTraits, true>;
using ByAddress = RadixTree<AddressTraits, false>;

} // namespace

AddressRangeAllocator::AddressRangeAllocator(MemoryHeap* heap) : pHeap(heap)
{
    BySize::Init(&SizeTree);
    ByAddress::Init(&AddressTree);
}

Node* AddressRangeAllocator::NewNode(uint64_t start, uint64_t size)
{
    Node* n = pSpare;
    if (n) {
        pSpare = n->RingNext;
        --SpareCount;
    } else {
        MemoryHeap* heap = pHeap ? pHeap : GlobalHeap;
        const AllocLabel label(72);
        n = heap ? static_cast<Node*>(heap->Alloc(sizeof(Node), &label)) : nullptr;
        if (!n) return nullptr;
    }
    n->Start = start;
    n->Size = size;
    return n;
}

void AddressRangeAllocator::DropNode(Node* n)
{
    if (SpareCount < MaxSpare) {
        n->RingNext = pSpare;
        pSpare = n;
        ++SpareCount;
    } else {
        GlobalHeap->Free(n);
    }
}

void AddressRangeAllocator::Insert(Node* n)
{
    BySize::Insert(&SizeTree, &n->SizeNode);
    ByAddress::Insert(&AddressTree, &n->AddressNode);
}

void AddressRangeAllocator::Remove(Node* n)
{
    BySize::Remove(&SizeTree, &n->SizeNode);
    ByAddress::Remove(&AddressTree, &n->AddressNode);
}

uint64_t AddressRangeAllocator::Alloc(uint64_t size)
{
    RadixNode* fit = BySize::LowerBound(&SizeTree, size);
    if (!fit) return Failed;
    // The ring's last member goes first, so the tree node stays put when others share its size.
    Node* n = FromSize(fit)->RingPrev;
    Remove(n);
    const uint64_t start = n->Start;
    if (n->Size > size) {
        n->Start += size;
        n->Size -= size;
        Insert(n);
    } else {
        DropNode(n);
    }
    return start;
}

uint64_t AddressRangeAllocator::Free(uint64_t start, uint64_t size)
{
    if (size == 0) return 0;
    RadixNode* l = ByAddress::UpperBound(&AddressTree, start);
    Node* left = l && FromAddress(l)->Start + FromAddress(l)->Size == start ? FromAddress(l) : nullptr;
    RadixNode* r = ByAddress::LowerBound(&AddressTree, start + size);
    Node* right = r && FromAddress(r)->Start == start + size ? FromAddress(r) : nullptr;
    if (left && right) {
        Remove(left);
        Remove(right);
        left->Size += size + right->Size;
        DropNode(right);
        Insert(left);
        return left->Size;
    }
    if (left || right) {
        Node* n = left ? left : right;
        Remove(n);
        if (right) n->Start = start;
        n->Size += size;
        Insert(n);
        return n->Size;
    }
    Node* n = NewNode(start, size);
    if (!n) return 0;
    Insert(n);
    return size;
}

bool AddressRangeAllocator::AllocAt(uint64_t start, uint64_t size)
{
    RadixNode* at = ByAddress::UpperBound(&AddressTree, start);
    if (!at) return false;
    Node* n = FromAddress(at);
    if (start + size > n->Start + n->Size || start + size < start) return false;
    const uint64_t beforeSize = start - n->Start;
    const uint64_t afterStart = start + size, afterSize = n->Start + n->Size - afterStart;
    Node* after = nullptr;
    if (beforeSize && afterSize && !(after = NewNode(afterStart, afterSize))) return false;
    Remove(n);
    if (beforeSize) {
        n->Size = beforeSize;
        Insert(n);
        if (after) Insert(after);
    } else if (afterSize) {
        n->Start = afterStart;
        n->Size = afterSize;
        Insert(n);
    } else {
        DropNode(n);
    }
    return true;
}

const Node* AddressRangeAllocator::First() const
{
    RadixNode* n = ByAddress::LowerBound(&AddressTree, 0);
    return n ? FromAddress(n) : nullptr;
}

const Node* AddressRangeAllocator::Next(const Node* n) const
{
    if (n->Start + n->Size < n->Start) return nullptr;
    RadixNode* next = ByAddress::LowerBound(&AddressTree, n->Start + 1);
    return next ? FromAddress(next) : nullptr;
}

uint64_t AddressRangeAllocator::FreeSize() const
{
    uint64_t total = 0;
    ForEachRange([&](uint64_t, uint64_t size) { total += size; });
    return total;
}

void AddressRangeAllocator::Clear()
{
    while (RadixNode* n = ByAddress::LowerBound(&AddressTree, 0)) {
        Node* node = FromAddress(n);
        Remove(node);
        GlobalHeap->Free(node);
    }
    while (Node* n = pSpare) {
        pSpare = n->RingNext;
        GlobalHeap->Free(n);
    }
    SpareCount = 0;
}

} // namespace Vantorium::Render
