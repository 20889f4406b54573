// QelNameMap: a sorted array of (name, pointer) pairs for name lookups. The map owns a QelStrDup
// copy of every name and frees it on removal; it never owns the values. Names are ordered byte-wise
// (unsigned, like strcmp) when caseSensitive is set, otherwise with letters compared as lower case.
// Set caseSensitive right after construction, before adding entries. Entries grow by whole blocks
// of a fixed size (at least 1) and shrink only at Clear; every lookup except FindEntry sorts first
// when the map is flagged as needing it. Duplicate names are allowed and not checked.
#pragma once

class QelNameMap
{
public:
    struct Entry {
        char* name;
        void* value;
    };

    // A block size below 1 becomes 1 (every user passes 20).
    explicit QelNameMap(int blockSize = 20);
    QelNameMap(const QelNameMap&) = delete;
    QelNameMap& operator=(const QelNameMap&) = delete;
    ~QelNameMap();

    // Inserts a copy of the name with the value at its sorted position; false (map unchanged) for a
    // null name or when the name copy or the storage growth fails.
    bool Add(const char* name, void* value);
    // The value of an entry with this name and its index, or null and -1.
    void* Find(const char* name, int* index = nullptr);
    // The value at an index and the map's own name pointer; null for an index outside 0..count-1.
    void* GetAt(int index, const char** name = nullptr);
    // The value slot at an index. An index out of range gives a scratch slot holding null, never
    // a slot outside the storage.
    void*& ValueAt(int index);
    // Frees the name at the index and closes the gap; false for an index out of range.
    bool RemoveAt(int index);
    // Removes an entry with this name; false, removing nothing, when it is absent or its value is null.
    bool Remove(const char* name);
    // Sorts when the needs-sort flag is set and clears it.
    void Sort();
    // Binary search without sorting first: the entry's address, or null.
    Entry* FindEntry(const char* name);
    // Frees every name and the entries; count and blocks become 0 and the flag clears. The block
    // size and caseSensitive stay.
    void Clear();

    int GetCount() const { return mCount; }
    int GetCapacity() const { return mBlocks * mBlockSize; }
    bool NeedsSort() const { return mNeedsSort; }

private:
    int SearchPosition(const char* name, bool* found) const;

    Entry* mEntries = nullptr;
    int mCount = 0;
    int mBlocks = 0;
    int mBlockSize = 1;
    bool mNeedsSort = false;

public:
    bool caseSensitive = false;
};
