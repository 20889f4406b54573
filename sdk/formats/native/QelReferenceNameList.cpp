#include "sdk/formats/native/QelReferenceNameList.h"

#include "sdk/core/QelMemory.h"

bool QelReferenceNameList::Add(QelObject* object, const char* name)
{
    Entry* entry = QelNew<Entry>(Entry{object, QelString(name)});
    if (!entry) return false;
    if (mEntries.Add(entry) < 0) {
        QelDelete(entry);
        return false;
    }
    return true;
}

bool QelReferenceNameList::Find(const QelObject* object, QelString& name) const
{
    for (int i = 0; i < mEntries.GetCount(); ++i) {
        const Entry* entry = mEntries.GetAt(i);
        if (entry->object == object) {
            name = entry->name;
            return true;
        }
    }
    return false;
}

void QelReferenceNameList::Clear()
{
    for (int i = 0; i < mEntries.GetCount(); ++i) QelDelete(mEntries.GetAt(i));
    mEntries.Clear();
}
