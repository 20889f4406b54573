// QelIdMap: a sorted array of (unsigned 64-bit key, pointer) pairs with binary-search lookup.
// Keys are ordered as unsigned numbers; duplicates are allowed and not checked. The entries grow
// by whole blocks of a fixed size (at least 1) from QelRealloc and shrink only at Clear. The map
// is sorted, or flagged as needing a sort, at all times: every lookup except FindEntry sorts first
// when flagged. The map owns its entry storage, never the values.
#pragma once

#include <cstdint>

class QelIdMap
{
public:
    struct Entry {
        uint64_t key;
        void* value;
    };

    // A block size below 2 becomes 1.
    explicit QelIdMap(int blockSize = 20);
    // Copies take the source's block size, whole capacity, count and sort flag; when the
    // allocation fails the copy is empty.
    QelIdMap(const QelIdMap& other);
    QelIdMap& operator=(const QelIdMap& other);
    ~QelIdMap();

    // Inserts the pair at its sorted position; false (map unchanged) when the storage cannot grow.
    bool Add(uint64_t key, void* value);
    // The value of an entry with this key and its index, or null and -1.
    void* Find(uint64_t key, int* index = nullptr);
    // The value at an index and its key; null for an index outside 0..count-1.
    void* GetAt(int index, uint64_t* key = nullptr);
    // Replaces the value of an entry with this key; false when the key is absent.
    bool SetValue(uint64_t key, void* value);
    // Removes an entry with this key; false, removing nothing, when it is absent or its value is null.
    bool Remove(uint64_t key);
    // Removes the entry at an index without sorting first; false for an index out of range.
    bool RemoveAt(int index);
    // Removes every entry holding this value; true when at least one went.
    bool RemoveValue(const void* value);
    // Every value becomes a key and every key a value, then the entries are sorted by the new keys.
    void SwapKeysAndValues();
    // Sorts when the needs-sort flag is set and clears it.
    void Sort();
    // Binary search without sorting first: the entry's address, or null.
    Entry* FindEntry(uint64_t key);
    // Frees the entries; count and blocks become 0, the flag clears, the block size stays.
    void Clear();

    int GetCount() const { return mCount; }
    int GetCapacity() const { return mBlocks * mBlockSize; }
    int GetBlockSize() const { return mBlockSize; }
    bool NeedsSort() const { return mNeedsSort; }

private:
    void CopyFrom(const QelIdMap& other);
    void RemoveEntry(int index);

    Entry* mEntries = nullptr;
    int mCount = 0;
    int mBlocks = 0;
    int mBlockSize = 1;
    bool mNeedsSort = false;
};
