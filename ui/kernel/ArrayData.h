// ArrayData: the kernel's growable array: data pointer, size, capacity and the heap that owns it.
// Capacity is a multiple of 4: growing past it reserves size + size/4, shrinking below half of it
// reserves exactly the new size, and size 0 frees the block. The first block comes from the
// owning heap (the global heap when none), later ones are reallocated through the global heap, so
// elements must be movable by copying their bytes (pointers, counted pointers, plain records).
// Growing may run the heap's limit handler, as a first allocation may: a movie heap collects then.
// Dropped elements are destroyed last to first; new ones are value-initialised (null, 0).
// An operation that cannot get memory leaves the array unchanged and returns false.
#pragma once

#include "ui/kernel/MemoryHeap.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace Vantorium {

template <typename T> class ArrayData {
public:
    explicit ArrayData(MemoryHeap* heap = nullptr, uint32_t statId = 2) : pHeap(heap), StatId(statId) {}
    ~ArrayData() { Clear(); }
    ArrayData(const ArrayData&) = delete;
    ArrayData& operator=(const ArrayData&) = delete;

    size_t GetSize() const { return Size; }
    size_t GetCapacity() const { return Capacity; }
    T* GetData() { return Data; }
    const T* GetData() const { return Data; }
    T& operator[](size_t i) { return Data[i]; }
    const T& operator[](size_t i) const { return Data[i]; }

    // Sets the capacity to n raised to a multiple of 4 (never below the size); 0 frees.
    bool Reserve(size_t n) { return ReserveFrom(pHeap ? pHeap : GlobalHeap, n); }
    // The same, a first block coming from the heap that holds owner (an address inside the
    // object owning the array) or from the global heap. Later blocks are always reallocated
    // through the global heap. The size is kept: storage is freed only when the array is empty.
    bool ReserveOnHeap(const void* owner, size_t n)
    {
        MemoryHeap* heap = (owner && GlobalHeap) ? GlobalHeap->GetOwnerHeap(owner) : nullptr;
        return ReserveFrom(heap ? heap : GlobalHeap, n);
    }
    bool ReserveOnGlobalHeap(size_t n) { return ReserveFrom(GlobalHeap, n); }

    bool Resize(size_t n)
    {
        if (n > Capacity) {
            if (!Reserve(n + n / 4)) return false;
        }
        while (Size > n) Data[--Size].~T();
        if (n == 0) Reserve(0);
        else if (n < Capacity / 2) Reserve(n);
        for (; Size < n; ++Size) new (&Data[Size]) T();
        return true;
    }

    bool PushBack(const T& value)
    {
        if (Size == Capacity && !GrowForOneMore()) return false;
        new (&Data[Size++]) T(value);
        return true;
    }

    // Opens one place at index by moving the later elements up.
    bool InsertAt(size_t index, const T& value)
    {
        if (index > Size) return false;
        if (Size == Capacity && !GrowForOneMore()) return false;
        std::memmove(static_cast<void*>(&Data[index + 1]), &Data[index], (Size - index) * sizeof(T));
        new (&Data[index]) T(value);
        ++Size;
        return true;
    }

    // Closes the gap of count elements at index by moving the later elements down.
    void RemoveMultipleAt(size_t index, size_t count)
    {
        if (index >= Size) return;
        if (count > Size - index) count = Size - index;
        for (size_t i = index + count; i > index; --i) Data[i - 1].~T();
        std::memmove(static_cast<void*>(&Data[index]), &Data[index + count], (Size - index - count) * sizeof(T));
        Size -= count;
        if (Size == 0) Reserve(0);
        else if (Size < Capacity / 2) Reserve(Size);
    }
    void RemoveAt(size_t index) { RemoveMultipleAt(index, 1); }

    void Clear() { Resize(0); }

private:
    // Growth is rare beside the stores that find room: kept out of line, the callers' fast path
    // stays a compare and a store.
    [[gnu::noinline, gnu::cold]] bool GrowForOneMore() { return Reserve((Size + 1) + (Size + 1) / 4); }

    [[gnu::noinline]] bool ReserveFrom(MemoryHeap* heap, size_t n)
    {
        if (n < Size) n = Size;
        if (n > (size_t(1) << 40) / sizeof(T)) return false;
        size_t capacity = (n + 3) & ~size_t(3);
        if (capacity == Capacity) return true;
        if (capacity > Capacity && Data && GlobalHeap) {
            // The heap hears of the growth before the block is reallocated, while it may still
            // free memory; what it frees may change this array too, so the sizes are read again.
            if (!GlobalHeap->PrepareGrowth(Data, capacity * sizeof(T))) return false;
            if (n < Size) n = Size;
            capacity = (n + 3) & ~size_t(3);
            if (capacity == Capacity) return true;
        }
        if (capacity == 0) {
            if (Data && GlobalHeap) GlobalHeap->Free(Data);
            Data = nullptr;
            Capacity = 0;
            return true;
        }
        void* block;
        if (Data) {
            block = GlobalHeap ? GlobalHeap->Realloc(Data, capacity * sizeof(T)) : nullptr;
        } else {
            const AllocLabel label(StatId);
            block = heap ? heap->Alloc(capacity * sizeof(T), &label) : nullptr;
        }
        if (!block) return false;
        Data = static_cast<T*>(block);
        Capacity = capacity;
        return true;
    }

    T* Data = nullptr;
    size_t Size = 0;
    size_t Capacity = 0;
    MemoryHeap* pHeap;
    uint32_t StatId;
};

} // namespace Vantorium
