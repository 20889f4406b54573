#include "sdk/formats/native/QelReferenceList.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelDocumentWalk.h"
#include "sdk/scene/QelDocument.h"

#include <algorithm>
#include <cstring>

QelReferenceEntry* QelReferenceList::Add(bool external, const char* name, const char* objectName,
                                         const char* rootDocumentName, const char* documentPath, int64_t id)
{
    QelReferenceEntry* entry = QelNew<QelReferenceEntry>();
    if (!entry) return nullptr;
    entry->external = external;
    entry->name = name;
    entry->objectName = objectName;
    entry->rootDocumentName = rootDocumentName;
    entry->documentPath = documentPath;
    entry->id = id;
    if (mEntries.Add(entry) < 0) {
        QelDelete(entry);
        return nullptr;
    }
    return entry;
}

bool QelReferenceList::IndexNames() const
{
    const int count = mEntries.GetCount();
    if (!mByName.Resize(count)) return false;
    int* order = mByName.GetArray();
    for (int i = 0; i < count; ++i) order[i] = i;
    std::sort(order, order + count, [this](int a, int b) {
        const int c = std::strcmp(mEntries[a]->name.Buffer(), mEntries[b]->name.Buffer());
        return c < 0 || (c == 0 && a < b);
    });
    return true;
}

QelReferenceEntry* QelReferenceList::Find(const char* name) const
{
    if (!name) name = "";
    if (mByName.GetCount() != mEntries.GetCount() && !IndexNames()) {
        for (int i = 0; i < mEntries.GetCount(); ++i)
            if (mEntries[i]->name == name) return mEntries[i];
        return nullptr;
    }
    const int* first = mByName.GetArray();
    const int* last = first + mByName.GetCount();
    const int* at = std::lower_bound(first, last, name, [this](int i, const char* key) {
        return std::strcmp(mEntries[i]->name.Buffer(), key) < 0;
    });
    return at != last && std::strcmp(mEntries[*at]->name.Buffer(), name) == 0 ? mEntries[*at] : nullptr;
}

QelReferenceEntry* QelReferenceList::FindExternalByPath(const char* documentPath) const
{
    for (int i = 0; i < mEntries.GetCount(); ++i)
        if (mEntries[i]->external && mEntries[i]->documentPath == documentPath) return mEntries[i];
    return nullptr;
}

bool QelReferenceList::HasUnresolvedExternal() const
{
    for (int i = 0; i < mEntries.GetCount(); ++i)
        if (mEntries[i]->external && !mEntries[i]->object) return true;
    return false;
}

void QelReferenceList::Clear()
{
    for (int i = 0; i < mEntries.GetCount(); ++i) QelDelete(mEntries[i]);
    mEntries.Clear();
    mByName.Clear();
}

void QelReferenceList::ResolveMembers(QelDocument* other, bool external)
{
    const QelString path = other->GetPathName();
    const QelProperty& members = other->GetRootProperty();
    for (int m = 0; m < members.GetSourceObjectCount(); ++m) {
        QelObject* member = members.GetSourceObject(m);
        if (!member) continue;
        const QelString prefixed = member->GetNameWithTypePrefix();
        for (int i = 0; i < mEntries.GetCount(); ++i) {
            QelReferenceEntry* entry = mEntries[i];
            if (entry->documentPath == path && entry->objectName == prefixed) {
                entry->object = member;
                entry->external = external;
            }
        }
    }
}

void QelReferenceList::Resolve(QelDocument* document, QelDocument* other, bool external)
{
    if (!document || !other) return;
    QelVisitNestedDocuments(other, [&](QelDocument* done) {
        ResolveMembers(done, external || document->GetRootDocument() != done->GetRootDocument());
    });
}
