// Walks over a document's members. QelVisitNestedDocuments: the documents nested in a document (its
// members that are documents, and theirs), each visited after the documents nested in it and the
// top document last. Documents read from files may nest
// deeply, so the walk keeps its own stack, and a document met twice is visited once.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/scene/QelDocument.h"

template <typename Visit> void QelVisitNestedDocuments(QelDocument* top, Visit visit)
{
    if (!top) return;
    struct Frame {
        QelDocument* document;
        int next;
    };
    QelArray<Frame> stack;
    QelRedBlackTree<QelDocument*> visited;
    stack.Add(Frame{top, 0});
    visited.Insert(top);
    while (stack.GetCount() > 0) {
        Frame& frame = stack[stack.GetCount() - 1];
        const QelProperty& members = frame.document->GetRootProperty();
        QelDocument* nested = nullptr;
        while (!nested && frame.next < members.GetSourceObjectCount()) {
            QelDocument* candidate = QelCast<QelDocument>(members.GetSourceObject(frame.next++));
            if (candidate && visited.Insert(candidate).inserted) nested = candidate;
        }
        if (nested) {
            stack.Add(Frame{nested, 0});
            continue;
        }
        QelDocument* done = frame.document;
        stack.RemoveLast();
        visit(done);
    }
}

// The members of a document of class T (or derived), in connection order, collected first so that
// the caller's pass may change or destroy some.
template <typename T> QelArray<T*> QelCollectDocumentMembers(const QelDocument* document)
{
    QelArray<T*> members;
    const QelProperty& root = document->GetRootProperty();
    const int count = root.GetSourceObjectCount(T::ClassId);
    for (int i = 0; i < count; ++i)
        if (T* member = static_cast<T*>(root.GetSourceObject(T::ClassId, i))) members.Add(member);
    return members;
}

// After an import: every member of a document nested below the top one whose name (without name
// space) starts with its document's name and "::" loses that prefix. The top document and its own
// members keep their names.
inline void QelStripSubDocumentPrefixes(QelDocument* top)
{
    QelVisitNestedDocuments(top, [top](QelDocument* done) {
        if (done == top || !done->GetDocument()) return;
        const QelString prefix = done->GetNameWithoutNameSpace() + "::";
        const QelProperty& members = done->GetRootProperty();
        for (int i = 0; i < members.GetSourceObjectCount(); ++i) {
            QelObject* member = members.GetSourceObject(i);
            if (!member) continue;
            const QelString name = member->GetNameWithoutNameSpace();
            if (name.Length() < prefix.Length() || name.Left(prefix.Length()) != prefix) continue;
            const QelString rest = name.Mid(prefix.Length());
            member->SetInitialName(rest);
            member->SetName(rest);
        }
    });
}
