#include "sdk/formats/native/QelReferenceList.h"

#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelDocumentWalk.h"
#include "sdk/scene/QelDocument.h"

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

QelReferenceEntry* QelReferenceList::Find(const char* name) const
{
    for (int i = 0; i < mEntries.GetCount(); ++i)
        if (mEntries[i]->name == name) return mEntries[i];
    return nullptr;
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
