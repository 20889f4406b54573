// QelNativeIdTable: a map from ids (or object addresses) to values for the reader's id maps,
// by open addressing over one flat array: registering each object of a file and finding it again
// for every connection costs a probe or two instead of a tree walk and a block per entry. The first
// value of a key stays; a removed key leaves a marker that later inserts reuse. Keys are whole
// numbers or pointers; keys and values are copied as raw memory.
#pragma once

#include "sdk/core/QelArray.h"

#include <cstdint>
#include <type_traits>

template <typename Key, typename Value> class QelNativeIdTable {
    static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value>);

public:
    struct Entry {
        Key key;
        Value value;
    };

    // Adds the pair when the key is absent. False when the key was there (its value unchanged) or
    // the table could not grow.
    bool Insert(const Key& key, const Value& value)
    {
        if (Find(key)) return false;
        // At most seven slots in ten filled: a probe stays short and the table no larger than
        // the tree it replaced.
        if (int64_t(mFilled + 1) * 10 > int64_t(mSlots.GetCount()) * 7 && !Rehash()) return false;
        Slot* slot = Probe(mSlots, key, true);
        if (slot->state == kEmpty) ++mFilled;
        slot->entry = Entry{key, value};
        slot->state = kUsed;
        ++mCount;
        return true;
    }

    const Entry* Find(const Key& key) const
    {
        const Slot* slot = mSlots.GetCount() ? Probe(mSlots, key, false) : nullptr;
        return slot && slot->state == kUsed ? &slot->entry : nullptr;
    }

    bool Remove(const Key& key)
    {
        Slot* slot = mSlots.GetCount() ? Probe(mSlots, key, false) : nullptr;
        if (!slot || slot->state != kUsed) return false;
        slot->state = kRemoved;
        --mCount;
        return true;
    }

    void Clear()
    {
        mSlots.Clear();
        mCount = mFilled = 0;
    }

    int GetCount() const { return mCount; }

private:
    static constexpr unsigned char kEmpty = 0, kUsed = 1, kRemoved = 2;
    struct Slot {
        Entry entry;
        unsigned char state; // zero-filled storage reads as empty
    };

    static uint64_t Hash(const Key& key)
    {
        uint64_t x;
        if constexpr (std::is_pointer_v<Key>)
            x = uint64_t(reinterpret_cast<uintptr_t>(key));
        else
            x = uint64_t(key);
        // Ids often count up by a constant step and addresses by the block size: mix every bit
        // into the low ones the mask keeps.
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ull;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebull;
        return x ^ (x >> 31);
    }

    // The slot holding the key, or else (forInsert) the first removed or empty one on its path;
    // for a lookup, the empty slot that ends the path. The table always holds empty slots.
    template <typename Slots> static auto Probe(Slots& slots, const Key& key, bool forInsert) -> decltype(&slots[0])
    {
        const uint64_t mask = uint64_t(slots.GetCount()) - 1;
        decltype(&slots[0]) reuse = nullptr;
        for (uint64_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            auto* slot = &slots[int(i)];
            if (slot->state == kEmpty) return forInsert && reuse ? reuse : slot;
            if (slot->state == kUsed && slot->entry.key == key) return slot;
            if (slot->state == kRemoved && !reuse) reuse = slot;
        }
    }

    // Rebuilds the table at least half empty: twice the size when full of keys, the same size when
    // markers of removed keys filled it.
    bool Rehash()
    {
        int size = 16;
        while (size < 2 * (mCount + 1)) {
            if (size > (1 << 29)) return false;
            size *= 2;
        }
        QelArray<Slot> grown;
        if (!grown.Resize(size)) return false;
        for (int i = 0; i < mSlots.GetCount(); ++i) {
            const Slot& old = mSlots[i];
            if (old.state != kUsed) continue;
            Slot* slot = Probe(grown, old.entry.key, true);
            *slot = old;
        }
        mSlots.Clear();
        mSlots = static_cast<QelArray<Slot>&&>(grown);
        mFilled = mCount;
        return true;
    }

    QelArray<Slot> mSlots;
    int mCount = 0;  // keys held
    int mFilled = 0; // slots not empty: keys held and markers of removed ones
};
