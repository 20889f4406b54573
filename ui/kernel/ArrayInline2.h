// ArrayInline2: a small array of plain values that keeps up to two inline and spills to heap
// storage beyond that. The third insert moves the inline pair into storage of capacity 4; later
// growth takes count + 4 with the two low bits cleared. Removing down to two moves them back
// inline and frees the storage. Elements must be plain (copied as bytes).
#pragma once

#include "ui/kernel/MemoryHeap.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Vantorium {

template <typename T> class ArrayInline2 {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    ArrayInline2() = default;
    ~ArrayInline2() { Clear(); }
    ArrayInline2(const ArrayInline2&) = delete;
    ArrayInline2& operator=(const ArrayInline2&) = delete;

    uint64_t GetSize() const { return Count; }
    T* GetData() { return Count <= 2 ? Inline : Heap.pData; }
    const T* GetData() const { return Count <= 2 ? Inline : Heap.pData; }
    T& operator[](uint64_t i) { return GetData()[i]; }
    const T& operator[](uint64_t i) const { return GetData()[i]; }

    // The new, uninitialised slot at index (later elements move up), or null when storage cannot
    // be had (the array is then unchanged). owner picks the heap: the one holding it, else global.
    T* InsertAt(uint64_t index, const void* owner = nullptr)
    {
        if (index > Count) return nullptr;
        if (Count < 2) {
            std::memmove(&Inline[index + 1], &Inline[index], (Count - index) * sizeof(T));
            ++Count;
            return &Inline[index];
        }
        if (Count == 2) {
            T* block = Allocate(4, owner);
            if (!block) return nullptr;
            std::memcpy(block, Inline, 2 * sizeof(T));
            Heap.pData = block;
            Heap.Capacity = 4;
        } else if (Count == Heap.Capacity) {
            const uint64_t capacity = (Count + 4) & ~uint64_t(3);
            T* block = Allocate(capacity, owner);
            if (!block) return nullptr;
            std::memcpy(block, Heap.pData, Count * sizeof(T));
            GlobalHeap->Free(Heap.pData);
            Heap.pData = block;
            Heap.Capacity = capacity;
        }
        T* data = Heap.pData;
        std::memmove(&data[index + 1], &data[index], (Count - index) * sizeof(T));
        ++Count;
        return &data[index];
    }

    void RemoveAt(uint64_t index)
    {
        if (index >= Count) return;
        T* data = GetData();
        std::memmove(&data[index], &data[index + 1], (Count - index - 1) * sizeof(T));
        if (Count == 3) {
            T* block = Heap.pData;
            std::memcpy(Inline, block, 2 * sizeof(T));
            GlobalHeap->Free(block);
        }
        --Count;
    }

    // The index of the first element equal to value, or -1.
    int64_t Find(const T& value) const
    {
        const T* data = GetData();
        for (uint64_t i = 0; i < Count; ++i)
            if (data[i] == value) return int64_t(i);
        return -1;
    }

    void Clear()
    {
        if (Count > 2) GlobalHeap->Free(Heap.pData);
        Count = 0;
    }

private:
    static T* Allocate(uint64_t capacity, const void* owner)
    {
        const AllocLabel label(2);
        MemoryHeap* heap = GlobalHeap;
        if (!heap) return nullptr;
        void* block = owner ? heap->AllocInOwnerHeap(owner, capacity * sizeof(T), &label)
                            : heap->Alloc(capacity * sizeof(T), &label);
        return static_cast<T*>(block);
    }

    uint64_t Count = 0;
    union {
        T Inline[2];
        struct {
            T* pData;
            uint64_t Capacity;
        } Heap;
    };
};

} // namespace Vantorium
