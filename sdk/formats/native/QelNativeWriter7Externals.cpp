// The externals collapse of the version-7 writer: outside objects the exported document uses (the
// reference sources of its members, what those depend on, and their shader implementations) are
// moved into mirrors of their documents inside an "Externals" document for the time of the write.
// The driver returns every moved object to its home document afterwards. The maps are keyed by the
// objects' unique ids, so the order of the moves (and of the file) does not depend on addresses.
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/shading/QelImplementation.h"

namespace {

// True when the document is in the chain of documents that holds the object.
bool DocumentHolds(const QelDocument* document, const QelObject* object)
{
    // A document never encloses itself, so the chain ends; the bound guards against a damaged one.
    int guard = 0;
    for (QelDocument* d = object ? object->GetDocument() : nullptr; d && guard < 100000; d = d->GetDocument(), ++guard)
        if (d == document) return true;
    return false;
}

void SetText(QelProperty property, const QelString& text) { property.Set(&text, kQelValueString, true); }

// The mirror's information keeps its own URLs as "Original_" properties and takes those of the
// exported document.
void AdjustMirrorInfo(QelDocumentInfo* mirror, const QelDocumentInfo* exported)
{
    if (!mirror || !exported) return;
    for (QelProperty* url : {&mirror->SrcDocumentUrl, &mirror->DocumentUrl}) {
        const QelString name = QelString("Original_") + url->GetName();
        QelProperty original = QelProperty::Create(mirror, url->GetDataType(), name, "", true);
        SetText(original, url->Get<QelString>());
    }
    SetText(mirror->SrcDocumentUrl, exported->SrcDocumentUrl.Get<QelString>());
    SetText(mirror->DocumentUrl, exported->DocumentUrl.Get<QelString>());
}

} // namespace

bool QelNativeWriter7Impl::UsesOutsideObjects(QelDocument* document)
{
    QelArray<QelDocument*> documents;
    CollectDocuments(documents, document);
    for (int d = 0; d < documents.GetCount(); ++d) {
        const QelProperty& members = documents[d]->GetRootProperty();
        const int count = members.GetSourceObjectCount();
        for (int i = 0; i < count; ++i) {
            const QelObject* member = members.GetSourceObject(i);
            const QelObject* source = member ? member->GetReferenceSource() : nullptr;
            if (source && !DocumentHolds(documents[d], source)) return true;
        }
    }
    return false;
}

bool QelNativeWriter7Impl::CollapseExternals(QelDocument* document)
{
    if (!document) return false;
    QelProperty& members = document->GetRootProperty();
    int count = members.GetSourceObjectCount();
    for (int i = 0; i < count; ++i) {
        QelObject* member = members.GetSourceObject(i);
        if (!member) continue;
        if (QelObject* source = member->GetReferenceSource(); source && !DocumentHolds(document, source)) {
            QelDocument* mirror = GetExternalsMirror(source->GetDocument());
            if (!mirror) return false;
            MoveToDocument(source, mirror);
            count = members.GetSourceObjectCount();
        }
        if (member->GetRuntimeClassId().Is(QelDocument::ClassId) && member != mExternals) {
            if (!CollapseExternals(static_cast<QelDocument*>(member))) return false;
            count = members.GetSourceObjectCount();
        }
    }
    return CollapseExternalImplementations(document);
}

QelDocument* QelNativeWriter7Impl::GetExternalsMirror(QelDocument* outside)
{
    if (!mExternals || !mExternals->GetDocument() || !outside) return nullptr;
    if (auto* node = mExternalDocuments.Find(outside->GetUniqueID())) return node->value;
    QelDocument* parent = outside->GetDocument();
    QelDocument* base = mExternals;
    if (parent) {
        base = GetExternalsMirror(parent);
        if (!base) return nullptr;
    }
    QelDocument* mirror = QelDocument::Create(base, outside->GetName());
    if (!mirror) return nullptr;
    auto inserted = mExternalDocuments.Insert(outside->GetUniqueID(), mirror);
    if (inserted.node) inserted.node->value = mirror;
    const QelDocument* exported = mExternals->GetDocument();
    if (mirror->GetDocumentInfo() && exported->GetDocumentInfo())
        AdjustMirrorInfo(mirror->GetDocumentInfo(), exported->GetDocumentInfo());
    return mirror;
}

void QelNativeWriter7Impl::MoveToDocument(QelObject* object, QelDocument* target)
{
    if (!object || !target) return;
    // Depth first on a work list, each object once per move: a cycle of connections ends, and a
    // long chain costs no native stack.
    QelRedBlackTree<int64_t> visited;
    QelArray<QelObject*> pending;
    pending.Add(object);
    while (pending.GetCount() > 0) {
        QelObject* x = pending.RemoveLast();
        if (!x || !visited.Insert(x->GetUniqueID()).inserted) continue;
        QelDocument* home = x->GetDocument();
        if (home != target) {
            mMovedObjects.Insert(x->GetUniqueID(), MovedObject{x, home});
            x->SetDocument(nullptr);
            x->SetDocument(target);
        }
        // Pushed in reverse so that they are handled in order: reference source, root sources,
        // then the sources of each property.
        QelArray<QelObject*> next;
        next.Add(x->GetReferenceSource());
        const QelProperty& root = x->GetRootProperty();
        const int count = root.GetSourceObjectCount();
        for (int i = 0; i < count; ++i) next.Add(root.GetSourceObject(i));
        for (QelProperty p = x->GetFirstProperty(); p.IsValid(); p = x->GetNextProperty(p))
            for (int i = 0; i < p.GetSourceObjectCount(); ++i) next.Add(p.GetSourceObject(i));
        for (int i = next.GetCount() - 1; i >= 0; --i)
            if (next[i]) pending.Add(next[i]);
    }
}

bool QelNativeWriter7Impl::CollapseExternalImplementations(QelDocument* document)
{
    if (!document) return false;
    // Outside implementations of the moved objects, by document (0: none) and implementation id.
    struct Implementations {
        QelDocument* document = nullptr;
        QelRedBlackTree<int64_t, QelImplementation*> set;
    };
    QelRedBlackTree<int64_t, Implementations> byDocument;
    auto consider = [&](QelObject* object) {
        auto* implementation = QelCast<QelImplementation>(object);
        if (!implementation || DocumentHolds(document, implementation)) return;
        QelDocument* home = implementation->GetDocument();
        auto entry = byDocument.Insert(home ? home->GetUniqueID() : 0, Implementations{});
        if (!entry.node) return;
        entry.node->value.document = home;
        entry.node->value.set.Insert(implementation->GetUniqueID(), implementation);
    };
    for (auto* node = mMovedObjects.First(); node; node = mMovedObjects.Next(node)) {
        QelObject* object = node->value.object;
        consider(object->GetDefaultImplementation());
        for (int i = 0; i < object->GetDestinationObjectCount<QelImplementation>(); ++i)
            consider(object->GetDestinationObject<QelImplementation>(i));
    }
    bool result = true;
    for (auto* node = byDocument.First(); node && result; node = byDocument.Next(node)) {
        Implementations& entry = node->value;
        if (!entry.document) {
            for (auto* i = entry.set.First(); i; i = entry.set.Next(i)) MoveToDocument(i->value, mExternals);
            continue;
        }
        QelDocument* mirror = GetExternalsMirror(entry.document);
        if (!mirror) {
            result = false;
            break;
        }
        // In member order of their document.
        QelArray<QelImplementation*> members;
        for (int i = 0; i < entry.document->GetSourceObjectCount<QelImplementation>(); ++i) {
            QelImplementation* implementation = entry.document->GetSourceObject<QelImplementation>(i);
            if (implementation && entry.set.Find(implementation->GetUniqueID())) members.Add(implementation);
        }
        for (int i = 0; i < members.GetCount(); ++i) MoveToDocument(members[i], mirror);
    }
    return result;
}
