// QelNameRecord: one name in use while names are encoded, with the number of later objects that
// arrived with exactly this name. QelNameRecordTable: the owned records of a name strategy, found
// by exact name and, when asked for at construction, by name without regard to ASCII case.
// Records keep the order they were added in; where several records share a name, lookups give the
// one added first. Records are only ever added, and all go at once with Clear.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"

#include <cstdint>

struct QelNameRecord {
    QelString name;
    int clashCount = 0;
};

class QelNameRecordTable {
public:
    // With caseFolded set the table also answers FindNoCase.
    explicit QelNameRecordTable(bool caseFolded = false);
    ~QelNameRecordTable();
    QelNameRecordTable(const QelNameRecordTable&) = delete;
    QelNameRecordTable& operator=(const QelNameRecordTable&) = delete;

    // A new record {name, clashCount}; null (table unchanged) when memory runs out. Null reads as "".
    QelNameRecord* Add(const char* name, int clashCount = 0);
    // The first record added with exactly this name, or null.
    QelNameRecord* Find(const char* name) const;
    // The first record added whose name equals this one with ASCII letters folded; null when there
    // is none or the table was made without case folding.
    QelNameRecord* FindNoCase(const char* name) const;

    int GetCount() const { return mRecords.GetCount(); }
    QelNameRecord* GetAt(int index) const { return mRecords.GetAt(index); }
    // Destroys every record; the table stays usable.
    void Clear();

private:
    // Open addressing: slot values are record indices, -1 for empty.
    struct Index {
        int32_t* slots = nullptr;
        uint32_t mask = 0; // capacity - 1; capacity is a power of two or 0
    };
    bool Reserve(int count);
    static bool Rebuild(Index& index, uint32_t capacity, const QelArray<uint32_t>& hashes);
    static void Insert(Index& index, uint32_t hash, int32_t record);
    QelNameRecord* Lookup(const Index& index, uint32_t hash, const char* name, bool folded) const;

    QelArray<QelNameRecord*> mRecords;
    QelArray<uint32_t> mExactHashes;
    QelArray<uint32_t> mFoldedHashes;
    Index mExact;
    Index mFolded;
    bool mCaseFolded;
};
