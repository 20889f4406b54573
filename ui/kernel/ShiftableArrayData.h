// ShiftableArrayData: an ArrayData whose front can be dropped cheaply, for stores that scripts use
// as queues. Values dropped from the front leave room there (default elements) that a later move
// reclaims once it outweighs the values kept, so removing from the front one at a time costs each
// value one move at most. Growth, shrinking and failure follow ArrayData.
#pragma once

#include "ui/kernel/ArrayData.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace Vantorium {

template <typename T> class ShiftableArrayData {
public:
    explicit ShiftableArrayData(MemoryHeap* heap = nullptr, uint32_t statId = 2) : Values(heap, statId) {}

    size_t GetSize() const { return Values.GetSize() - Head; }
    size_t GetCapacity() const { return Values.GetCapacity() - Head; }
    T* GetData() { return Values.GetData() + Head; }
    const T* GetData() const { return Values.GetData() + Head; }
    T& operator[](size_t i) { return Values[Head + i]; }
    const T& operator[](size_t i) const { return Values[Head + i]; }

    bool Resize(size_t n)
    {
        if (n == 0 && Head != 0) Clear();
        return Values.Resize(Head + n);
    }
    bool Reserve(size_t n) { return Values.Reserve(Head + n); }
    bool PushBack(const T& value) { return Values.PushBack(value); }
    void RemoveMultipleAt(size_t index, size_t count)
    {
        if (index == 0) return RemoveFront(count);
        if (index < GetSize()) Values.RemoveMultipleAt(Head + index, count);
    }
    void RemoveAt(size_t index) { RemoveMultipleAt(index, 1); }

    // Drops the first n values.
    void RemoveFront(size_t n)
    {
        const size_t size = Values.GetSize();
        if (n > size - Head) n = size - Head;
        for (size_t i = Head; i < Head + n; ++i) {
            Values[i].~T();
            new (&Values[i]) T();
        }
        Head += n;
        if (Head == size) {
            Clear();
            return;
        }
        if (Head < 16 || Head < size - Head) return;
        // The dropped slots hold default elements, which own nothing: the kept values move over
        // them as bytes, and the slots they left are made default again before the shrink.
        const size_t kept = size - Head;
        T* data = Values.GetData();
        std::memmove(static_cast<void*>(data), static_cast<const void*>(data + Head), kept * sizeof(T));
        for (size_t i = kept; i < size; ++i) new (&data[i]) T();
        Head = 0;
        Values.Resize(kept);
    }

    void Clear()
    {
        Values.Clear();
        Head = 0;
    }

private:
    ArrayData<T> Values;
    size_t Head = 0; // values before it were dropped from the front and are default elements
};

} // namespace Vantorium
