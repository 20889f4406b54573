// HeapArray: a growable array on a LinearHeap (first capacity 16, doubled on growth, the old
// storage abandoned to the heap). Push reports false when the heap runs out.
#pragma once

#include "ui/kernel/LinearHeap.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Vantorium::Render {

template <class T>
class HeapArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit HeapArray(LinearHeap* heap = nullptr) : pHeap(heap) {}
    void SetHeap(LinearHeap* heap) { pHeap = heap; }

    uint64_t GetSize() const { return Count; }
    T& operator[](uint64_t i) { return Data[i]; }
    const T& operator[](uint64_t i) const { return Data[i]; }
    T* GetData() { return Data; }

    bool Push(const T& value)
    {
        if (Count == Capacity && !Reserve(Capacity ? Capacity * 2 : 16)) return false;
        Data[Count++] = value;
        return true;
    }
    bool Resize(uint64_t n)
    {
        if (n > Capacity && !Reserve(n)) return false;
        Count = n;
        return true;
    }
    void Truncate(uint64_t n)
    {
        if (n < Count) Count = n;
    }
    void Reset()
    {
        Data = nullptr;
        Count = Capacity = 0;
    }

private:
    bool Reserve(uint64_t capacity)
    {
        if (!pHeap || capacity > (uint64_t(1) << 40) / sizeof(T)) return false;
        auto* data = static_cast<T*>(pHeap->Alloc(capacity * sizeof(T)));
        if (!data) return false;
        if (Count) std::memcpy(static_cast<void*>(data), Data, Count * sizeof(T));
        Data = data;
        Capacity = capacity;
        return true;
    }

    LinearHeap* pHeap;
    T* Data = nullptr;
    uint64_t Count = 0;
    uint64_t Capacity = 0;
};

} // namespace Vantorium::Render
