#include "sdk/io/QelNameRecord.h"

#include "sdk/core/QelMemory.h"

#include <cstring>

namespace {

inline unsigned char FoldForHash(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// FNV-1a over the bytes, optionally with ASCII letters folded to lower case.
uint32_t HashName(const char* name, bool folded)
{
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        h ^= folded ? FoldForHash(*p) : *p;
        h *= 16777619u;
    }
    return h;
}

} // namespace

QelNameRecordTable::QelNameRecordTable(bool caseFolded) : mCaseFolded(caseFolded) {}

QelNameRecordTable::~QelNameRecordTable() { Clear(); }

void QelNameRecordTable::Clear()
{
    mRecords.DestroyItemsAndClear();
    mExactHashes.Clear();
    mFoldedHashes.Clear();
    QelFreeAndClear(mExact.slots);
    QelFreeAndClear(mFolded.slots);
    mExact.mask = mFolded.mask = 0;
}

bool QelNameRecordTable::Rebuild(Index& index, uint32_t capacity, const QelArray<uint32_t>& hashes)
{
    auto* slots = static_cast<int32_t*>(QelMalloc(size_t(capacity) * sizeof(int32_t)));
    if (!slots) return false;
    std::memset(slots, 0xFF, size_t(capacity) * sizeof(int32_t));
    QelFree(index.slots);
    index.slots = slots;
    index.mask = capacity - 1;
    for (int i = 0; i < hashes.GetCount(); ++i) Insert(index, hashes[i], i);
    return true;
}

void QelNameRecordTable::Insert(Index& index, uint32_t hash, int32_t record)
{
    uint32_t at = hash & index.mask;
    while (index.slots[at] >= 0) at = (at + 1) & index.mask;
    index.slots[at] = record;
}

// Keeps the load at or below one half after count records.
bool QelNameRecordTable::Reserve(int count)
{
    const uint32_t capacity = mExact.slots ? mExact.mask + 1 : 0;
    if (uint64_t(count) * 2 <= capacity) return true;
    uint64_t grown = capacity ? uint64_t(capacity) * 2 : 32;
    while (uint64_t(count) * 2 > grown) grown *= 2;
    if (grown > (uint64_t(1) << 31)) return false;
    if (!Rebuild(mExact, uint32_t(grown), mExactHashes)) return false;
    return !mCaseFolded || Rebuild(mFolded, uint32_t(grown), mFoldedHashes);
}

QelNameRecord* QelNameRecordTable::Add(const char* name, int clashCount)
{
    if (!name) name = "";
    const int index = mRecords.GetCount();
    if (!Reserve(index + 1)) return nullptr;
    auto* record = QelNew<QelNameRecord>();
    if (!record) return nullptr;
    record->name = name;
    record->clashCount = clashCount;
    const uint32_t exact = HashName(name, false);
    const uint32_t folded = mCaseFolded ? HashName(name, true) : 0;
    if (mRecords.Add(record) < 0 || mExactHashes.Add(exact) < 0 || (mCaseFolded && mFoldedHashes.Add(folded) < 0)) {
        // Undo whatever part went in, so the three arrays stay the same length.
        if (mRecords.GetCount() > index) mRecords.RemoveLast();
        if (mExactHashes.GetCount() > index) mExactHashes.RemoveLast();
        if (mFoldedHashes.GetCount() > index) mFoldedHashes.RemoveLast();
        QelDelete(record);
        return nullptr;
    }
    Insert(mExact, exact, index);
    if (mCaseFolded) Insert(mFolded, folded, index);
    return record;
}

QelNameRecord* QelNameRecordTable::Lookup(const Index& index, uint32_t hash, const char* name, bool folded) const
{
    if (!index.slots) return nullptr;
    // Linear probing fills a run in insertion order, so the first hit is the earliest record.
    for (uint32_t at = hash & index.mask; index.slots[at] >= 0; at = (at + 1) & index.mask) {
        const int32_t i = index.slots[at];
        const uint32_t stored = folded ? mFoldedHashes[i] : mExactHashes[i];
        if (stored != hash) continue;
        const char* candidate = mRecords[i]->name.Buffer();
        if (folded ? QelStringCompareNoCase(candidate, name) == 0 : std::strcmp(candidate, name) == 0)
            return mRecords[i];
    }
    return nullptr;
}

QelNameRecord* QelNameRecordTable::Find(const char* name) const
{
    if (!name) name = "";
    return Lookup(mExact, HashName(name, false), name, false);
}

QelNameRecord* QelNameRecordTable::FindNoCase(const char* name) const
{
    if (!mCaseFolded) return nullptr;
    if (!name) name = "";
    return Lookup(mFolded, HashName(name, true), name, true);
}
