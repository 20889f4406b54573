// QelArray: the SDK's growable array of plain items (integers, pointers, small plain records).
// Fields: count, capacity, items; the items live in one block from QelRealloc, null while the
// capacity is 0. Invariant: 0 <= count <= capacity; slots at count and above hold no live item.
// Items are moved with raw memory copies and never destroyed by the array; only Clear, Resize
// and destruction release the storage, removal never shrinks it. Growth doubles the capacity
// (0, 1, 2, 4 ...) or adds exactly one slot in compact mode. A failed growth leaves the array
// as it was and reports -1 or false.
#pragma once

#include "sdk/core/QelMemory.h"

#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// The capacity after growing a full array of this capacity: doubled (a result below 2 becomes 1),
// or one more in compact mode; capped at INT_MAX. 0 when the array cannot grow any further.
inline int QelArrayNextCapacity(int capacity, bool compact)
{
    int64_t wanted = compact ? int64_t(capacity) + 1 : int64_t(capacity) * 2;
    if (wanted < 2) wanted = 1;
    if (wanted > INT_MAX) wanted = INT_MAX;
    return wanted > capacity ? int(wanted) : 0;
}

template <typename T> class QelArray
{
    // The array never runs item destructors, so items must not need one.
    static_assert(std::is_trivially_destructible_v<T>, "QelArray holds plain items only");

public:
    QelArray() = default;
    ~QelArray() { Clear(); }

    // Copies hold exactly the source's items; when the allocation fails the copy is empty.
    QelArray(const QelArray& other) { CopyFrom(other); }
    QelArray& operator=(const QelArray& other)
    {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    QelArray(QelArray&& other) noexcept { Steal(other); }
    QelArray& operator=(QelArray&& other) noexcept
    {
        if (this != &other) {
            Clear();
            Steal(other);
        }
        return *this;
    }

    // Inserts the item at the position; a position at or beyond the count appends. Returns the
    // position used, or -1 for a negative position or when the storage cannot grow.
    int InsertAt(int position, const T& item, bool compact = false)
    {
        if (position < 0) return -1;
        if (mCount < mCapacity) {
            if (position > mCount) position = mCount;
            // The item may be one of our own slots about to shift; take it out first.
            if (position < mCount && Inside(&item, position)) {
                const T copy(item);
                return Place(position, copy);
            }
            return Place(position, item);
        }
        // Full: the storage moves, so the item may move with it.
        const T copy(item);
        if (!Grow(compact)) return -1;
        if (position > mCount) position = mCount;
        return Place(position, copy);
    }

    int Add(const T& item) { return InsertAt(mCount, item, false); }

    int GetCount() const { return mCount; }
    int GetCapacity() const { return mCapacity; }

    // Out-of-range indices give a value-initialised item rather than a read past the storage.
    T GetAt(int index) const
    {
        if (index < 0 || index >= mCount) return T{};
        return mItems[index];
    }

    // Unchecked access; the caller keeps the index below the count.
    T& operator[](int index)
    {
        assert(index >= 0 && index < mCount);
        return mItems[index];
    }
    const T& operator[](int index) const
    {
        assert(index >= 0 && index < mCount);
        return mItems[index];
    }

    T* GetArray() { return mItems; }
    const T* GetArray() const { return mItems; }

    // Index of the first item equal to the given one, -1 when none.
    int Find(const T& item) const
    {
        for (int i = 0; i < mCount; ++i)
            if (mItems[i] == item) return i;
        return -1;
    }

    // Moves the later items down by one; an index outside 0..count-1 removes nothing.
    void RemoveAt(int index)
    {
        if (index < 0 || index >= mCount) return;
        const int tail = mCount - index - 1;
        if (tail > 0)
            std::memmove(static_cast<void*>(mItems + index), static_cast<const void*>(mItems + index + 1),
                         size_t(tail) * sizeof(T));
        --mCount;
    }

    // Takes back the last item; on an empty array nothing changes and a value-initialised item
    // is returned.
    T RemoveLast()
    {
        if (mCount <= 0) return T{};
        --mCount;
        return mItems[mCount];
    }

    // Sets count and capacity both to n. Growing past the old capacity zero-fills the slots from
    // the old count up to n; shrinking drops the items beyond n. False for a negative n or a
    // failed reallocation, with the array unchanged.
    bool Resize(int n)
    {
        if (n == mCount && n == mCapacity) return true;
        if (n == 0) {
            Clear();
            return true;
        }
        if (n < 0) return false;
        const int oldCount = mCount;
        const int oldCapacity = mCapacity;
        if (n != mCapacity && !Reallocate(n)) return false;
        if (n > oldCapacity)
            std::memset(static_cast<void*>(mItems + oldCount), 0, size_t(n - oldCount) * sizeof(T));
        mCount = mCapacity = n;
        return true;
    }

    // Adds n items for the caller to write (their contents are undefined), the storage growing as
    // Add grows it; the first of them, or null (the array unchanged) for a negative n or when the
    // storage cannot grow. Builders that append runs of items take one call a run.
    T* Extend(int n)
    {
        if (n < 0 || n > INT_MAX - mCount) return nullptr;
        if (mCount + n > mCapacity) {
            const int doubled = QelArrayNextCapacity(mCapacity, false);
            if (!Reallocate(doubled > mCount + n ? doubled : mCount + n)) return nullptr;
        }
        T* items = mItems + mCount;
        mCount += n;
        return items;
    }

    // Makes room for n items in all, count unchanged, so n adds never reallocate. False when the
    // storage cannot grow (the array is unchanged); n at or below the capacity does nothing.
    bool Reserve(int n) { return n <= mCapacity || Reallocate(n); }

    // Empties the array and keeps its storage for the next items. Items are not destroyed.
    void RemoveAll() { mCount = 0; }

    // Frees the storage; count, capacity and the pointer become zero. Items are not destroyed.
    void Clear()
    {
        T* items = mItems;
        mItems = nullptr;
        mCount = mCapacity = 0;
        QelFree(items);
    }

    // For arrays of owned object pointers: destroys every non-null item through its (virtual)
    // destructor, frees it with QelFree, then clears the array.
    void DestroyItemsAndClear()
        requires std::is_pointer_v<T>
    {
        for (int i = 0; i < mCount; ++i) {
            if (mItems[i]) QelDelete(mItems[i]);
            mItems[i] = nullptr;
        }
        Clear();
    }

private:
    bool Inside(const T* p, int from) const
    {
        const auto a = reinterpret_cast<uintptr_t>(p);
        return a >= reinterpret_cast<uintptr_t>(mItems + from) && a < reinterpret_cast<uintptr_t>(mItems + mCount);
    }

    // Room is known to exist and position <= count; the item does not alias the moving slots.
    int Place(int position, const T& item)
    {
        const int tail = mCount - position;
        if (tail > 0)
            std::memmove(static_cast<void*>(mItems + position + 1), static_cast<const void*>(mItems + position),
                         size_t(tail) * sizeof(T));
        new (static_cast<void*>(mItems + position)) T(item);
        ++mCount;
        return position;
    }

    bool Grow(bool compact)
    {
        const int capacity = QelArrayNextCapacity(mCapacity, compact);
        return capacity > 0 && Reallocate(capacity);
    }

    bool Reallocate(int capacity)
    {
        const uint64_t bytes = uint64_t(capacity) * sizeof(T);
        if (bytes > uint64_t(PTRDIFF_MAX)) return false;
        void* block = QelRealloc(mItems, size_t(bytes));
        if (!block) return false;
        mItems = static_cast<T*>(block);
        mCapacity = capacity;
        if (mCount > capacity) mCount = capacity;
        return true;
    }

    void CopyFrom(const QelArray& other)
    {
        if (other.mCount == 0) return;
        auto* block = static_cast<T*>(QelMalloc(size_t(other.mCount) * sizeof(T)));
        if (!block) return;
        std::memcpy(static_cast<void*>(block), static_cast<const void*>(other.mItems), size_t(other.mCount) * sizeof(T));
        mItems = block;
        mCount = mCapacity = other.mCount;
    }

    void Steal(QelArray& other)
    {
        mCount = other.mCount;
        mCapacity = other.mCapacity;
        mItems = other.mItems;
        other.mCount = other.mCapacity = 0;
        other.mItems = nullptr;
    }

    int mCount = 0;
    int mCapacity = 0;
    T* mItems = nullptr;
};
