#include "sdk/formats/native/QelObjectTypeTable.h"

#include "sdk/core/QelMemory.h"

#include <cstring>

bool QelObjectTypeTable::NameLess::operator()(const QelString& a, const QelString& b) const
{
    // strcmp orders bytes as unsigned.
    return std::strcmp(a.Buffer(), b.Buffer()) < 0;
}

QelObjectTypeEntry* QelObjectTypeTable::Add(const char* typeName, const QelClassId& classId, bool runtimeClass)
{
    if (QelString::IsEmpty(typeName)) return nullptr;
    const QelString key(typeName);
    if (auto* node = mIndex.Find(key)) {
        ++node->value->count;
        ++mTotal;
        return node->value;
    }
    QelObjectTypeEntry* entry = QelNew<QelObjectTypeEntry>();
    if (!entry) return nullptr;
    entry->classId = classId;
    entry->typeName = key;
    entry->runtimeClass = runtimeClass;
    entry->count = 1;
    const int index = mEntries.Add(entry);
    if (index < 0 || !mIndex.Insert(key, entry).node) {
        if (index >= 0) mEntries.RemoveAt(index);
        QelDelete(entry);
        return nullptr;
    }
    ++mTotal;
    return entry;
}

QelObjectTypeEntry* QelObjectTypeTable::Find(const char* typeName) const
{
    if (QelString::IsEmpty(typeName)) return nullptr;
    auto* node = mIndex.Find(QelString(typeName));
    return node ? node->value : nullptr;
}

void QelObjectTypeTable::MoveTo(const char* typeName, int index)
{
    QelObjectTypeEntry* entry = Find(typeName);
    if (!entry) return;
    mEntries.RemoveAt(mEntries.Find(entry));
    const int count = mEntries.GetCount();
    if (index < 0) index = count + 1 + index;
    if (index < 0) index = 0;
    if (index > count) index = count;
    mEntries.InsertAt(index, entry);
}

void QelObjectTypeTable::Clear()
{
    mIndex.Clear();
    for (int i = 0; i < mEntries.GetCount(); ++i) QelDelete(mEntries[i]);
    mEntries.Clear();
    mTotal = 0;
}
