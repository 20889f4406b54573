// ScriptHashTable: the VM's hash table of (key, value) entries over the kernel's HashSet: a
// power-of-two table of at least 8 positions, chains kept inside the table (a chain's first entry
// sits at its own bucket, guests are moved out of the way), growth to twice the size before an
// insertion when count x 5 > positions x 4, removal that never shrinks. KeyOps gives Hash(key) and
// Equal(a, b). Keys and values are copied and destroyed with their own counting rules (ScriptValue,
// ASString, ScriptPtr). An insertion that cannot get memory fails and changes nothing. Storage
// comes from the heap named at construction unless Storage says otherwise (HashSet); Index is the
// width of the chain and home words (HashSet).
#pragma once

#include "ui/kernel/HashSet.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Vantorium::Wqo {

template <typename K, typename V, typename KeyOps, typename Storage = HashSetHeap, typename Index = int64_t>
class ScriptHashTable {
public:
    struct Entry {
        K Key;
        V Value;
        bool operator==(const Entry& other) const { return KeyOps::Equal(Key, other.Key); }
        bool operator==(const K& key) const { return KeyOps::Equal(Key, key); }
    };

    // Statistics id 333: the VM's hash tables.
    explicit ScriptHashTable(MemoryHeap* heap = nullptr, uint32_t statId = 333)
        requires std::is_same_v<Storage, HashSetHeap>
        : Table(heap, statId)
    {
    }
    ScriptHashTable()
        requires(!std::is_same_v<Storage, HashSetHeap>)
    = default;

    size_t GetSize() const { return Table.GetSize(); }
    // Number of positions (0 without storage).
    size_t GetCapacity() const { return Table.GetCapacity(); }

    V* Find(const K& key) const
    {
        Entry* e = Table.Find(key);
        return e ? &e->Value : nullptr;
    }
    // The position of the key, or -1.
    int64_t FindPosition(const K& key) const
    {
        const Entry* e = Table.Find(key);
        if (!e) return -1;
        const auto* base = Table.GetEntries();
        const auto offset = reinterpret_cast<const char*>(e) - reinterpret_cast<const char*>(&base[0].Value);
        return int64_t(offset / sizeof(base[0]));
    }
    // Adds an entry whose key the caller knows to be absent.
    bool Insert(const K& key, const V& value) { return Table.Add(Entry{key, value}); }
    bool Insert(const K& key, V&& value) { return Table.Add(Entry{key, std::move(value)}); }
    // Replaces the value (and key) of an equal entry, or inserts.
    bool Set(const K& key, const V& value) { return Table.Set(Entry{key, value}); }
    bool Remove(const K& key) { return Table.Remove(key); }
    // The same; moved is the position of the removed entry when the entry after it in its chain,
    // which lay at a later position, took that position (a removed chain head), else -1.
    bool Remove(const K& key, int64_t& moved)
    {
        moved = -1;
        const int64_t at = FindPosition(key);
        if (at < 0) return false;
        const int64_t next = int64_t(Table.GetEntries()[at].NextInChain);
        if (!Table.Remove(key)) return false;
        if (next > at && IsUsed(uint64_t(at))) moved = at;
        return true;
    }
    // Storage for at least n positions; 0 clears.
    bool Reserve(size_t n) { return Table.SetCapacity(n); }
    void Clear() { Table.Clear(); }
    // This table becomes a copy of another.
    bool Copy(const ScriptHashTable& from)
    {
        Clear();
        const size_t n = from.GetSize();
        if (n == 0) return true;
        if (!Reserve(n * 5 / 4)) return false;
        bool ok = true;
        from.ForEach([&](const K& key, const V& value) { ok = ok && Insert(key, value); });
        return ok;
    }

    // Positions 0 to mask in order, skipping free ones.
    uint64_t GetPositionCount() const { return Table.GetEntries() ? Table.GetSizeMask() + 1 : 0; }
    bool IsUsed(uint64_t position) const
    {
        return position < GetPositionCount() && Table.GetEntries()[position].NextInChain != -2;
    }
    Entry& At(uint64_t position) const { return const_cast<Entry&>(Table.GetEntries()[position].Value); }
    template <typename F> void ForEach(F&& visit) const
    {
        Table.ForEach([&](const Entry& e) { visit(e.Key, e.Value); });
    }
    template <typename F> void ForEachMutable(F&& visit)
    {
        const uint64_t count = GetPositionCount();
        const auto* entries = Table.GetEntries();
        // The walk ends at the last entry in use.
        size_t left = GetSize();
        for (uint64_t i = 0; left && i < count; ++i) {
            if (entries[i].NextInChain == -2) continue;
            --left;
            Entry& entry = const_cast<Entry&>(entries[i].Value);
            visit(entry.Key, entry.Value);
        }
    }

private:
    struct EntryHash {
        uint64_t operator()(const Entry& e) const { return KeyOps::Hash(e.Key); }
        uint64_t operator()(const K& key) const { return KeyOps::Hash(key); }
    };

    HashSet<Entry, EntryHash, Storage, Index> Table;
};

} // namespace Vantorium::Wqo
