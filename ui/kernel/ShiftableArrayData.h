// ShiftableArrayData: an ArrayData whose front can be dropped and opened cheaply, for stores that
// scripts use as queues. Values dropped from the front leave room there (default elements) that a
// later move reclaims once it outweighs the values kept, so removing from the front one at a time
// costs each value one move at most. Opening places at the front takes that room; when there is
// too little, one move makes room in proportion to the size, so opening one place at a time costs
// each value a constant number of moves. Growth, shrinking and failure follow ArrayData.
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
        if (!Values.Resize(Head + n)) return false;
        Reclaim();
        return true;
    }
    bool Reserve(size_t n) { return Values.Reserve(Head + n); }
    bool PushBack(const T& value) { return Values.PushBack(value); }
    void RemoveMultipleAt(size_t index, size_t count)
    {
        if (index == 0) return RemoveFront(count);
        if (index >= GetSize()) return;
        Values.RemoveMultipleAt(Head + index, count);
        Reclaim();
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
        Reclaim();
    }

    // Opens count default elements at index (the later values move up); false, with nothing
    // changed, when memory ran out. At index 0 the room before the values is taken first.
    bool OpenAt(size_t index, size_t count)
    {
        const size_t size = GetSize();
        if (index > size) return false;
        if (count == 0) return true;
        if (index == 0) return OpenFront(count);
        if (!Values.Resize(Head + size + count)) return false;
        // The new last slots hold default elements, which own nothing: the later values move over
        // them as bytes and the places they left are made default.
        T* data = Values.GetData() + Head;
        std::memmove(static_cast<void*>(data + index + count), static_cast<const void*>(data + index),
                     (size - index) * sizeof(T));
        for (size_t i = index; i < index + count; ++i) new (&data[i]) T();
        return true;
    }

    void Clear()
    {
        Values.Clear();
        Head = 0;
    }

private:
    bool OpenFront(size_t count)
    {
        if (count <= Head) {
            Head -= count; // the room already holds default elements
            return true;
        }
        // Room for the new values and half as much again as the store will hold, so the next
        // openings at the front take room instead of moving the values.
        const size_t size = GetSize();
        if (count > (size_t(1) << 40)) return false;
        const size_t room = count + (size + count) / 2;
        if (!Values.Resize(room + size)) return false;
        // Every slot past the values holds a default element: the values move up over them as
        // bytes and the slots before them are made default.
        T* data = Values.GetData();
        std::memmove(static_cast<void*>(data + room), static_cast<const void*>(data + Head), size * sizeof(T));
        for (size_t i = 0; i < room; ++i) new (&data[i]) T();
        Head = room - count;
        return true;
    }

    // Gives the room at the front back once it outweighs the values kept.
    void Reclaim()
    {
        const size_t size = Values.GetSize();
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

    ArrayData<T> Values;
    size_t Head = 0; // values before it were dropped from the front and are default elements
};

} // namespace Vantorium
