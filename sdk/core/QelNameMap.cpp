#include "sdk/core/QelNameMap.h"
#include "sdk/core/QelString.h"

#include "sdk/core/QelBinarySearch.h"
#include "sdk/core/QelMapStorage.h"
#include "sdk/core/QelMemory.h"

#include <cstdlib>
#include <cstring>

static_assert(sizeof(QelNameMap::Entry) == 16, "entries are {name pointer, value pointer}");

namespace {

int EntryVsNameExact(const void* element, const void* key)
{
    return std::strcmp(static_cast<const QelNameMap::Entry*>(element)->name, static_cast<const char*>(key));
}

int EntryVsNameNoCase(const void* element, const void* key)
{
    return QelStringCompareNoCase(static_cast<const QelNameMap::Entry*>(element)->name, static_cast<const char*>(key));
}

int EntriesExact(const void* a, const void* b)
{
    return std::strcmp(static_cast<const QelNameMap::Entry*>(a)->name, static_cast<const QelNameMap::Entry*>(b)->name);
}

int EntriesNoCase(const void* a, const void* b)
{
    return QelStringCompareNoCase(static_cast<const QelNameMap::Entry*>(a)->name, static_cast<const QelNameMap::Entry*>(b)->name);
}

} // namespace

QelNameMap::QelNameMap(int blockSize) : mBlockSize(blockSize < 1 ? 1 : blockSize) {}

QelNameMap::~QelNameMap() { Clear(); }

int QelNameMap::SearchPosition(const char* name, bool* found) const
{
    int position = mCount;
    *found = QelBinarySearch(name, mEntries, &position, sizeof(Entry),
                             caseSensitive ? &EntryVsNameExact : &EntryVsNameNoCase);
    return position;
}

bool QelNameMap::Add(const char* name, void* value)
{
    if (!name) return false;
    char* copy = QelStrDup(name);
    if (!copy) return false;
    if (!QelMapStorage::Reserve(mEntries, mCount, mBlocks, mBlockSize)) {
        QelFree(copy);
        return false;
    }
    bool found = false;
    const int position = SearchPosition(name, &found);
    QelMapStorage::OpenGap(mEntries, mCount, position);
    mEntries[position] = Entry{copy, value};
    ++mCount;
    return true;
}

void QelNameMap::Sort()
{
    if (!mNeedsSort) return;
    mNeedsSort = false;
    auto* compare = caseSensitive ? &EntriesExact : &EntriesNoCase;
    if (!QelMapStorage::IsSorted(mEntries, mCount, compare)) std::qsort(mEntries, size_t(mCount), sizeof(Entry), compare);
}

QelNameMap::Entry* QelNameMap::FindEntry(const char* name)
{
    if (!name) return nullptr;
    bool found = false;
    const int position = SearchPosition(name, &found);
    return found ? mEntries + position : nullptr;
}

void* QelNameMap::Find(const char* name, int* index)
{
    Sort();
    Entry* entry = FindEntry(name);
    if (index) *index = entry ? int(entry - mEntries) : -1;
    return entry ? entry->value : nullptr;
}

void* QelNameMap::GetAt(int index, const char** name)
{
    if (index < 0 || index >= mCount) return nullptr;
    Sort();
    if (name) *name = mEntries[index].name;
    return mEntries[index].value;
}

void*& QelNameMap::ValueAt(int index)
{
    if (index < 0 || index >= mCount) {
        static thread_local void* scratch;
        scratch = nullptr;
        return scratch;
    }
    Sort();
    return mEntries[index].value;
}

bool QelNameMap::RemoveAt(int index)
{
    if (index < 0 || index >= mCount) return false;
    Sort();
    char* name = mEntries[index].name;
    QelMapStorage::CloseGap(mEntries, mCount, index);
    --mCount;
    QelFree(name);
    return true;
}

bool QelNameMap::Remove(const char* name)
{
    int index = -1;
    if (!Find(name, &index)) return false;
    return RemoveAt(index);
}

void QelNameMap::Clear()
{
    for (int i = 0; i < mCount; ++i) QelFree(mEntries[i].name);
    Entry* entries = mEntries;
    mEntries = nullptr;
    mCount = 0;
    mBlocks = 0;
    mNeedsSort = false;
    QelFree(entries);
}
