#include "sdk/core/QelIdMap.h"

#include "sdk/core/QelBinarySearch.h"
#include "sdk/core/QelMapStorage.h"
#include "sdk/core/QelMemory.h"

#include <cstdlib>
#include <cstring>

static_assert(sizeof(QelIdMap::Entry) == 16, "entries are {64-bit key, pointer}");
static_assert(sizeof(void*) == sizeof(uint64_t), "keys and values are exchanged by SwapKeysAndValues");

namespace {

int CompareKeys(uint64_t a, uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompareEntryWithKey(const void* element, const void* key)
{
    return CompareKeys(static_cast<const QelIdMap::Entry*>(element)->key, *static_cast<const uint64_t*>(key));
}

int CompareEntries(const void* a, const void* b)
{
    return CompareKeys(static_cast<const QelIdMap::Entry*>(a)->key, static_cast<const QelIdMap::Entry*>(b)->key);
}

int NormalBlockSize(int blockSize) { return blockSize < 2 ? 1 : blockSize; }

} // namespace

QelIdMap::QelIdMap(int blockSize) : mBlockSize(NormalBlockSize(blockSize)) {}

QelIdMap::QelIdMap(const QelIdMap& other) { CopyFrom(other); }

QelIdMap& QelIdMap::operator=(const QelIdMap& other)
{
    if (this != &other) CopyFrom(other);
    return *this;
}

QelIdMap::~QelIdMap() { Clear(); }

void QelIdMap::CopyFrom(const QelIdMap& other)
{
    mBlockSize = NormalBlockSize(other.mBlockSize);
    Clear();
    const int capacity = other.GetCapacity();
    if (capacity <= 0) return;
    auto* entries = static_cast<Entry*>(QelMalloc(size_t(capacity) * sizeof(Entry)));
    if (!entries) return;
    if (other.mCount > 0) std::memcpy(entries, other.mEntries, size_t(other.mCount) * sizeof(Entry));
    mEntries = entries;
    mCount = other.mCount;
    mBlocks = other.mBlocks;
    mNeedsSort = other.mNeedsSort;
}

bool QelIdMap::Add(uint64_t key, void* value)
{
    if (!QelMapStorage::Reserve(mEntries, mCount, mBlocks, mBlockSize)) return false;
    int position = mCount;
    QelBinarySearch(&key, mEntries, &position, sizeof(Entry), &CompareEntryWithKey);
    QelMapStorage::OpenGap(mEntries, mCount, position);
    mEntries[position] = Entry{key, value};
    // An entry above every stored key lands at the end and flags the map for its next lookup.
    if (position == mCount) mNeedsSort = true;
    ++mCount;
    return true;
}

void QelIdMap::Sort()
{
    if (!mNeedsSort) return;
    mNeedsSort = false;
    if (!QelMapStorage::IsSorted(mEntries, mCount, &CompareEntries))
        std::qsort(mEntries, size_t(mCount), sizeof(Entry), &CompareEntries);
}

QelIdMap::Entry* QelIdMap::FindEntry(uint64_t key)
{
    int position = mCount;
    if (!QelBinarySearch(&key, mEntries, &position, sizeof(Entry), &CompareEntryWithKey)) return nullptr;
    return mEntries + position;
}

void* QelIdMap::Find(uint64_t key, int* index)
{
    Sort();
    Entry* entry = FindEntry(key);
    if (index) *index = entry ? int(entry - mEntries) : -1;
    return entry ? entry->value : nullptr;
}

void* QelIdMap::GetAt(int index, uint64_t* key)
{
    if (index < 0 || index >= mCount) return nullptr;
    Sort();
    if (key) *key = mEntries[index].key;
    return mEntries[index].value;
}

bool QelIdMap::SetValue(uint64_t key, void* value)
{
    Sort();
    Entry* entry = FindEntry(key);
    if (!entry) return false;
    entry->value = value;
    return true;
}

bool QelIdMap::Remove(uint64_t key)
{
    int index = -1;
    if (!Find(key, &index)) return false;
    RemoveEntry(index);
    return true;
}

bool QelIdMap::RemoveAt(int index)
{
    if (index < 0 || index >= mCount) return false;
    RemoveEntry(index);
    return true;
}

void QelIdMap::RemoveEntry(int index)
{
    QelMapStorage::CloseGap(mEntries, mCount, index);
    --mCount;
}

bool QelIdMap::RemoveValue(const void* value)
{
    Sort();
    // One pass that keeps the survivors in order, the same result as removing them one by one.
    int kept = 0;
    for (int i = 0; i < mCount; ++i)
        if (mEntries[i].value != value) mEntries[kept++] = mEntries[i];
    const bool removed = kept != mCount;
    mCount = kept;
    return removed;
}

void QelIdMap::SwapKeysAndValues()
{
    for (int i = 0; i < mCount; ++i) {
        Entry& e = mEntries[i];
        const uint64_t oldKey = e.key;
        e.key = uint64_t(reinterpret_cast<uintptr_t>(e.value));
        e.value = reinterpret_cast<void*>(uintptr_t(oldKey));
    }
    mNeedsSort = true;
    Sort();
}

void QelIdMap::Clear()
{
    Entry* entries = mEntries;
    mEntries = nullptr;
    mCount = 0;
    mBlocks = 0;
    mNeedsSort = false;
    QelFree(entries);
}
