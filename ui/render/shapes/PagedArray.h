// PagedArray: storage in fixed pages cut from a LinearHeap, so elements never move and nothing is
// freed singly. The page table starts at FirstTable entries and doubles (the old table is
// abandoned to the heap). Push reports false when the heap runs out; callers treat that as the
// end of the work in hand.
#pragma once

#include "ui/kernel/LinearHeap.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace Vantorium::Render {

template <class T, uint32_t PageElems = 16, uint32_t FirstTable = 16>
class PagedArray {
public:
    explicit PagedArray(LinearHeap* heap = nullptr) : pHeap(heap) {}

    void SetHeap(LinearHeap* heap) { pHeap = heap; }
    LinearHeap* GetHeap() const { return pHeap; }

    uint64_t GetSize() const { return Size; }
    uint64_t GetPageCount() const { return PageCount; }
    uint64_t GetTableCapacity() const { return TableCapacity; }
    bool IsEmpty() const { return Size == 0; }

    T& operator[](uint64_t i) { return Pages[i / PageElems][i % PageElems]; }
    const T& operator[](uint64_t i) const { return Pages[i / PageElems][i % PageElems]; }
    T& Back() { return (*this)[Size - 1]; }

    // Calls f(first, count) for each page's stored elements in order: whole-array passes then
    // run over contiguous memory instead of dividing every index.
    template <class F>
    void ForEachRun(F&& f)
    {
        ForEachRun(0, Size, f);
    }
    // The same over count elements from first (which the caller keeps within the size).
    template <class F>
    void ForEachRun(uint64_t first, uint64_t count, F&& f) const
    {
        for (uint64_t page = first / PageElems, at = first % PageElems; count; ++page, at = 0) {
            const uint64_t run = count < PageElems - at ? count : PageElems - at;
            f(Pages[page] + at, run);
            count -= run;
        }
    }

    // Null when the heap is out of memory.
    T* PushDefault()
    {
        if (Size == PageCount * PageElems && !AddPage()) return nullptr;
        T* slot = &(*this)[Size];
        new (slot) T();
        ++Size;
        return slot;
    }
    bool Push(const T& value)
    {
        T* slot = PushDefault();
        if (!slot) return false;
        *slot = value;
        return true;
    }
    void PopBack()
    {
        if (Size) --Size;
    }
    // Drops elements past n (pages are kept for reuse).
    void Truncate(uint64_t n)
    {
        if (n < Size) Size = n;
    }
    // Forgets everything: for use after the heap was rewound or released.
    void Reset()
    {
        Size = PageCount = TableCapacity = 0;
        Pages = nullptr;
    }

private:
    bool AddPage()
    {
        if (!pHeap) return false;
        if (PageCount == TableCapacity) {
            const uint64_t capacity = TableCapacity ? TableCapacity * 2 : FirstTable;
            auto** table = static_cast<T**>(pHeap->Alloc(capacity * sizeof(T*)));
            if (!table) return false;
            if (PageCount) std::memcpy(table, Pages, PageCount * sizeof(T*));
            Pages = table;
            TableCapacity = capacity;
        }
        auto* page = static_cast<T*>(pHeap->Alloc(uint64_t(PageElems) * sizeof(T)));
        if (!page) return false;
        Pages[PageCount++] = page;
        return true;
    }

    LinearHeap* pHeap;
    uint64_t Size = 0;
    uint64_t PageCount = 0;
    uint64_t TableCapacity = 0;
    T** Pages = nullptr;
};

} // namespace Vantorium::Render
