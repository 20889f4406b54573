// HashSet: the kernel's open hash set. One block holds the entry count, the size mask and a
// power-of-two table (at least 8 entries) of {next in chain, home index, value}; chains live
// inside the table (-2 marks an empty entry, -1 the end of a chain). A value always takes its
// home entry: an entry there that belongs to another home moves to the next free entry (stepping
// forward, wrapping) and its chain is relinked; one with the same home moves there and is chained
// behind the new value. The table doubles before an insert when entries x 5 > capacity x 4.
// Blocks come from the set's storage source (by default the heap named at construction, the
// global heap when none) and are freed through the global heap. An insert that cannot get a table
// leaves the set unchanged. Index is the width of the chain and home words: a set of large values
// that must stay small (a script object's first property table fits a small heap block) takes
// 32-bit ones, which bounds it to 2^31 entries.
#pragma once

#include "ui/kernel/MemoryHeap.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace Vantorium {

// Index of the highest set bit (floor of log2); 0 for 0.
unsigned HighestSetBit(uint64_t value);

// Storage of a set from the heap named at construction (the global heap when none), under a
// statistics id.
class HashSetHeap {
public:
    explicit HashSetHeap(MemoryHeap* heap = nullptr, uint32_t statId = 2) : pHeap(heap), StatId(statId) {}
    void* Alloc(const void*, uint64_t size) const
    {
        MemoryHeap* heap = pHeap ? pHeap : GlobalHeap;
        if (!heap) return nullptr;
        const AllocLabel label(StatId);
        return heap->Alloc(size, &label);
    }

private:
    MemoryHeap* pHeap;
    uint32_t StatId;
};

// Storage from the heap that holds the set itself (the global heap for a set outside every heap):
// a set kept inside a heap object costs that object one word.
template <uint32_t StatId> struct HashSetOwnerHeap {
    void* Alloc(const void* set, uint64_t size) const
    {
        if (!GlobalHeap) return nullptr;
        const AllocLabel label(StatId);
        return GlobalHeap->AllocInOwnerHeap(set, size, &label);
    }
};

template <typename T, typename Hash, typename Storage = HashSetHeap, typename Index = int64_t> class HashSet {
    static_assert(std::is_signed_v<Index>, "-2 marks a free entry, -1 a chain's end");
    using Home = std::make_unsigned_t<Index>;

public:
    struct Entry {
        Index NextInChain;
        Home HashValue; // the home index of the stored value
        T Value;
    };

    explicit HashSet(MemoryHeap* heap = nullptr, uint32_t statId = 2)
        requires std::is_same_v<Storage, HashSetHeap>
        : Store(heap, statId)
    {
    }
    HashSet()
        requires(!std::is_same_v<Storage, HashSetHeap>)
    = default;
    ~HashSet() { Clear(); }
    HashSet(const HashSet&) = delete;
    HashSet& operator=(const HashSet&) = delete;

    size_t GetSize() const { return pTable ? size_t(pTable->EntryCount) : 0; }
    size_t GetCapacity() const { return pTable ? size_t(pTable->SizeMask + 1) : 0; }
    bool IsEmpty() const { return GetSize() == 0; }

    // Adds the value even when an equal one is stored. False when no table could be had.
    bool Add(const T& value)
    {
        if (!MakeRoom()) return false;
        Insert(value, Hash()(value) & pTable->SizeMask);
        return true;
    }
    // The same, moving the value in.
    bool Add(T&& value)
    {
        if (!MakeRoom()) return false;
        const uint64_t home = Hash()(value) & pTable->SizeMask;
        Insert(std::move(value), home);
        return true;
    }

    // Replaces an equal stored value, or adds it.
    bool Set(const T& value)
    {
        if (T* found = Find(value)) {
            *found = value;
            return true;
        }
        return Add(value);
    }

    template <typename K> T* Find(const K& key) const
    {
        if (!pTable) return nullptr;
        const uint64_t home = Hash()(key) & pTable->SizeMask;
        Entry* e = &pTable->Entries[home];
        if (e->NextInChain == -2 || e->HashValue != Home(home)) return nullptr;
        for (;;) {
            if (e->Value == key) return &e->Value;
            if (e->NextInChain == -1) return nullptr;
            e = &pTable->Entries[e->NextInChain];
        }
    }

    // Removes the first stored value equal to key; false when there is none.
    template <typename K> bool Remove(const K& key)
    {
        if (!pTable) return false;
        const uint64_t home = Hash()(key) & pTable->SizeMask;
        Entry* entries = pTable->Entries;
        if (entries[home].NextInChain == -2 || entries[home].HashValue != Home(home)) return false;
        int64_t prev = -1;
        for (int64_t i = int64_t(home); i != -1; prev = i, i = entries[i].NextInChain) {
            if (!(entries[i].Value == key)) continue;
            if (prev == -1) {
                // The chain's head: its successor moves into the home entry.
                const Index next = entries[i].NextInChain;
                if (next == -1) {
                    MakeEmpty(entries[i]);
                } else {
                    entries[i].Value = std::move(entries[next].Value);
                    entries[i].NextInChain = entries[next].NextInChain;
                    MakeEmpty(entries[next]);
                }
            } else {
                entries[prev].NextInChain = entries[i].NextInChain;
                MakeEmpty(entries[i]);
            }
            --pTable->EntryCount;
            return true;
        }
        return false;
    }

    // 0 frees the table; otherwise the capacity becomes 8 below 8, else the next power of two
    // above n - 1, and every value is inserted again.
    bool SetCapacity(size_t n)
    {
        if (n == 0) {
            Clear();
            return true;
        }
        if (n < GetSize()) n = GetSize();
        const uint64_t capacity = n <= 8 ? 8 : uint64_t(1) << (HighestSetBit(n - 1) + 1);
        if (capacity > (uint64_t(1) << 40) || capacity - 1 > uint64_t(std::numeric_limits<Index>::max())) return false;
        auto* table = static_cast<Table*>(Store.Alloc(this, sizeof(Table) + (capacity - 1) * sizeof(Entry)));
        if (!table) return false;
        table->EntryCount = 0;
        table->SizeMask = capacity - 1;
        for (uint64_t i = 0; i < capacity; ++i) table->Entries[i].NextInChain = -2;
        Table* old = pTable;
        pTable = table;
        if (old) {
            for (uint64_t i = 0; i <= old->SizeMask; ++i) {
                Entry& e = old->Entries[i];
                if (e.NextInChain == -2) continue;
                const uint64_t home = Hash()(e.Value) & table->SizeMask;
                Insert(std::move(e.Value), home);
                e.Value.~T();
            }
            GlobalHeap->Free(old);
        }
        return true;
    }

    // Every entry made empty and the table freed.
    void Clear()
    {
        if (!pTable) return;
        // The walk ends at the last entry in use: a small set in a large table stops early.
        uint64_t left = pTable->EntryCount;
        for (uint64_t i = 0; left && i <= pTable->SizeMask; ++i) {
            if (pTable->Entries[i].NextInChain == -2) continue;
            MakeEmpty(pTable->Entries[i]);
            --left;
        }
        if (GlobalHeap) GlobalHeap->Free(pTable);
        pTable = nullptr;
    }

    // The raw table for finds that walk a chain themselves (StringHashFindNoCase); null while the
    // set has no table.
    const Entry* GetEntries() const { return pTable ? pTable->Entries : nullptr; }
    uint64_t GetSizeMask() const { return pTable ? pTable->SizeMask : 0; }

    template <typename F> void ForEach(F&& visit) const
    {
        if (!pTable) return;
        uint64_t left = pTable->EntryCount;
        for (uint64_t i = 0; left && i <= pTable->SizeMask; ++i) {
            if (pTable->Entries[i].NextInChain == -2) continue;
            --left;
            visit(pTable->Entries[i].Value);
        }
    }

private:
    struct Table {
        uint64_t EntryCount;
        uint64_t SizeMask;
        Entry Entries[1];
    };

    // Storage for one more value: the first table, or a doubled one past the load limit.
    bool MakeRoom()
    {
        if (!pTable) return SetCapacity(8);
        if ((pTable->SizeMask + 1) * 4 < pTable->EntryCount * 5) return SetCapacity(size_t(pTable->SizeMask + 1) * 2);
        return true;
    }

    static void MakeEmpty(Entry& e)
    {
        e.Value.~T();
        e.NextInChain = -2;
    }

    template <typename U> void Insert(U&& value, uint64_t home)
    {
        Entry* entries = pTable->Entries;
        Entry& at = entries[home];
        if (at.NextInChain == -2) {
            new (&at.Value) T(std::forward<U>(value));
            at.NextInChain = -1;
            at.HashValue = Home(home);
        } else {
            uint64_t free = home;
            do free = (free + 1) & pTable->SizeMask;
            while (entries[free].NextInChain != -2);
            if (at.HashValue != Home(home)) {
                // A guest from another chain: it moves out and its predecessor points at it anew.
                uint64_t pred = at.HashValue;
                while (uint64_t(entries[pred].NextInChain) != home) pred = uint64_t(entries[pred].NextInChain);
                entries[pred].NextInChain = Index(free);
                new (&entries[free].Value) T(std::move(at.Value));
                entries[free].NextInChain = at.NextInChain;
                entries[free].HashValue = at.HashValue;
                at.Value = std::forward<U>(value);
                at.NextInChain = -1;
                at.HashValue = Home(home);
            } else {
                // The chain's head moves out and is chained behind the new value.
                new (&entries[free].Value) T(std::move(at.Value));
                entries[free].NextInChain = at.NextInChain;
                entries[free].HashValue = Home(home);
                at.Value = std::forward<U>(value);
                at.NextInChain = Index(free);
            }
        }
        ++pTable->EntryCount;
    }

    Table* pTable = nullptr;
    [[no_unique_address]] Storage Store;
};

} // namespace Vantorium
