// The connections section of version-7 files: one "C" record per connection between objects and
// properties of the written documents, the ends named by the ids of the objects section.
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelScene.h"

namespace {

bool Saved(const QelObject* object) { return object && object->GetObjectFlags(kQelObjectFlagSavable); }
bool Hidden(const QelProperty& property) { return property.GetFlag(kQelPropertyFlagNotSavable); }

} // namespace

void QelNativeWriter7Impl::WriteConnectionComment(const char* first, const char* second)
{
    mFile->WriteComment("");
    QelString text(first);
    text += ", ";
    text += second;
    mFile->WriteComment(text);
}

void QelNativeWriter7Impl::BeginConnection(const char* kind, const QelObject* first, const QelObject* second)
{
    if (!mFile->IsBinary())
        WriteConnectionComment(first ? first->GetNameWithTypePrefix().Buffer() : "", second->GetNameWithTypePrefix());
    mFile->BeginWriteField("C");
    mFile->WriteString(kind);
}

bool QelNativeWriter7Impl::WriteConnectionOO(QelObject* source, QelObject* destination)
{
    if (!source || !destination || source == destination) return false;
    if (QelCast<QelNodeAttribute>(source) && QelCast<QelNode>(destination) &&
        !GetOption(QelNativeExportOptions::kModel, true))
        return true;
    BeginConnection("OO", source, destination);
    mFile->WriteLongLong(IdOf(source));
    mFile->WriteLongLong(IdOf(destination));
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteSubDocumentConnection(QelDocument* document, QelDocument* subDocument)
{
    if (!document || !subDocument) return false;
    BeginConnection("OO", subDocument, document);
    mFile->WriteLongLong(IdOf(subDocument));
    mFile->WriteLongLong(IdOf(document));
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteConnectionOP(QelDocument* document, QelObject* source, const QelProperty& destination)
{
    QelObject* owner = destination.GetOwner();
    if (!source || !owner || !destination.IsValid()) return false;
    const bool self = source == document;
    BeginConnection(self ? "EP" : "OP", self ? nullptr : source, owner);
    if (!self) mFile->WriteLongLong(IdOf(source));
    mFile->WriteLongLong(IdOf(owner));
    mFile->WriteString(destination.GetHierarchicalName());
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteConnectionPO(const QelProperty& source, QelObject* destination)
{
    QelObject* owner = source.GetOwner();
    if (!destination || !owner || !source.IsValid()) return false;
    BeginConnection("PO", owner, destination);
    mFile->WriteLongLong(IdOf(owner));
    mFile->WriteString(source.GetHierarchicalName());
    mFile->WriteLongLong(IdOf(destination));
    mFile->EndWriteField();
    return true;
}

bool QelNativeWriter7Impl::WriteConnectionPP(const QelProperty& source, const QelProperty& destination)
{
    QelObject* from = source.GetOwner();
    QelObject* to = destination.GetOwner();
    if (!from || !to || !source.IsValid() || !destination.IsValid()) return false;
    BeginConnection("PP", from, to);
    mFile->WriteLongLong(IdOf(from));
    mFile->WriteString(source.GetHierarchicalName());
    mFile->WriteLongLong(IdOf(to));
    mFile->WriteString(destination.GetHierarchicalName());
    mFile->EndWriteField();
    return true;
}

void QelNativeWriter7Impl::WriteObjectConnections(QelDocument* document, QelObject* member)
{
    if (!Saved(member)) return;
    const QelProperty& root = member->GetRootProperty();
    if (auto* nested = QelCast<QelDocument>(member)) {
        WriteSubDocumentConnection(document, nested);
    } else {
        const int count = root.GetSourceObjectCount();
        for (int i = 0; i < count; ++i) {
            QelObject* source = root.GetSourceObject(i);
            if (Saved(source) && source->GetDocument() == document) WriteConnectionOO(source, member);
        }
    }
    for (QelProperty q = member->GetFirstProperty(); q.IsValid(); q = member->GetNextProperty(q)) {
        if (Hidden(q)) continue;
        for (int i = 0; i < q.GetSourcePropertyCount(); ++i) {
            const QelProperty r = q.GetSourceProperty(i);
            if (!Hidden(r) && Saved(r.GetOwner())) WriteConnectionPP(r, q);
        }
        for (int i = 0; i < q.GetSourceObjectCount(); ++i) {
            QelObject* source = q.GetSourceObject(i);
            if (Saved(source)) WriteConnectionOP(document, source, q);
        }
    }
    const int properties = root.GetSourcePropertyCount();
    for (int i = 0; i < properties; ++i) {
        const QelProperty r = root.GetSourceProperty(i);
        if (r.IsValid() && !Hidden(r)) WriteConnectionPO(r, member);
    }
}

void QelNativeWriter7Impl::WriteConnectionsSection(QelDocument* document)
{
    if (!document) return;
    WriteSectionBanner(" Object connections");
    mFile->BeginWriteField("Connections");
    mFile->BeginWriteBlock();
    QelArray<QelDocument*> documents;
    CollectDocuments(documents, document);
    const bool characterFirst = GetOption(QelNativeExportOptions::kCharacter, true);
    for (int d = 0; d < documents.GetCount(); ++d) {
        QelDocument* current = documents[d];
        const QelProperty& members = current->GetRootProperty();
        QelScene* scene = QelCast<QelScene>(current);
        if (!scene || !characterFirst) {
            const int count = members.GetSourceObjectCount();
            for (int i = 0; i < count; ++i) WriteObjectConnections(current, members.GetSourceObject(i));
            continue;
        }
        // Control-set plugs, then characters, then every other member.
        QelArray<QelObject*> done;
        for (int i = 0; i < scene->GetControlSetPlugCount(); ++i) {
            QelObject* plug = scene->GetControlSetPlug(i);
            done.Add(plug);
            WriteObjectConnections(current, plug);
        }
        const int constraints = members.GetSourceObjectCount(QelConstraint::ClassId);
        for (int i = 0; i < constraints; ++i) {
            auto* constraint = static_cast<QelConstraint*>(members.GetSourceObject(QelConstraint::ClassId, i));
            if (!constraint || constraint->GetConstraintType() != kQelConstraintCharacter) continue;
            done.Add(constraint);
            WriteObjectConnections(current, constraint);
        }
        const int count = members.GetSourceObjectCount();
        for (int i = 0; i < count; ++i) {
            QelObject* member = members.GetSourceObject(i);
            if (done.Find(member) < 0) WriteObjectConnections(current, member);
        }
    }
    mFile->EndWriteBlock();
    mFile->EndWriteField();
}
