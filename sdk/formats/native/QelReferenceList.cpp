#include "sdk/formats/native/QelReferenceList.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelRedBlackTree.h"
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
    // Nested documents are resolved before their parent's members, depth first; the walk keeps its
    // own stack, since documents read from files can nest arbitrarily deep.
    struct Frame {
        QelDocument* document;
        int next;
    };
    QelArray<Frame> stack;
    QelRedBlackTree<QelDocument*> visited;
    stack.Add(Frame{other, 0});
    visited.Insert(other);
    while (stack.GetCount() > 0) {
        Frame& top = stack[stack.GetCount() - 1];
        const QelProperty& members = top.document->GetRootProperty();
        QelDocument* nested = nullptr;
        while (!nested && top.next < members.GetSourceObjectCount()) {
            QelDocument* candidate = QelCast<QelDocument>(members.GetSourceObject(top.next++));
            if (candidate && visited.Insert(candidate).inserted) nested = candidate;
        }
        if (nested) {
            stack.Add(Frame{nested, 0});
            continue;
        }
        QelDocument* done = top.document;
        stack.RemoveLast();
        ResolveMembers(done, external || document->GetRootDocument() != done->GetRootDocument());
    }
}
