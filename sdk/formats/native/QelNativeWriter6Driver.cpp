// The export driver of the version-6 writer: the sections in their fixed order, each skipped once
// an earlier one failed, with the objects of nested documents moved into the written document for
// the time of the write (version-6 files have no nested documents) and always moved back.
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeExportGuards.h"
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeSceneRecords.h"
#include "sdk/formats/native/QelNativeWriter6.h"
#include "sdk/formats/native/QelReferenceNameList.h"
#include "sdk/io/QelProgress.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelScene.h"

namespace {

// Puts the nested documents' objects back however the write is left, each document with its
// members in the order they had.
class NestedGuard {
public:
    NestedGuard(QelDocument* document, QelNestedObjectList& list) : mDocument(document), mList(list)
    {
        QelArray<QelDocument*> pending;
        pending.Add(document);
        while (pending.GetCount() > 0) {
            QelDocument* d = pending.RemoveLast();
            const QelProperty& members = d->GetRootProperty();
            for (int i = 0; i < members.GetSourceObjectCount(QelDocument::ClassId); ++i) {
                auto* nested = static_cast<QelDocument*>(members.GetSourceObject(QelDocument::ClassId, i));
                if (!nested || mOrders.GetCount() >= kMaxDocuments) continue;
                Order* order = QelNew<Order>();
                if (!order || mOrders.Add(order) < 0) {
                    QelDelete(order);
                    continue;
                }
                order->document = nested;
                const QelProperty& inner = nested->GetRootProperty();
                for (int k = 0; k < inner.GetSourceObjectCount(); ++k) order->members.Add(inner.GetSourceObject(k));
                pending.Add(nested);
            }
        }
        QelNativeWriter6::FlattenNestedDocuments(document, list, true);
    }
    ~NestedGuard()
    {
        QelNativeWriter6::RestoreNestedDocuments(mDocument, mList);
        for (int i = 0; i < mOrders.GetCount(); ++i) {
            Order& order = *mOrders[i];
            const QelProperty& members = order.document->GetRootProperty();
            // From the first member out of place on, the members are put in again in their order.
            int first = 0;
            while (first < order.members.GetCount() && first < members.GetSourceObjectCount() &&
                   members.GetSourceObject(first) == order.members[first])
                ++first;
            for (int k = first; k < order.members.GetCount(); ++k) order.document->RemoveMember(order.members[k]);
            for (int k = first; k < order.members.GetCount(); ++k) order.document->AddMember(order.members[k]);
            QelDelete(mOrders[i]);
        }
    }
    NestedGuard(const NestedGuard&) = delete;
    NestedGuard& operator=(const NestedGuard&) = delete;

private:
    // A document nested deeper than this is left as it is: it cannot be reached by a sane scene.
    static constexpr int kMaxDocuments = 1 << 20;
    struct Order {
        QelDocument* document = nullptr;
        QelArray<QelObject*> members;
    };
    QelDocument* mDocument;
    QelNestedObjectList& mList;
    QelArray<Order*> mOrders;
};

} // namespace

void QelNativeWriter6::FlattenNestedDocuments(QelDocument* document, QelNestedObjectList& list, bool top)
{
    if (!document) return;
    if (top) list.Clear();
    const QelProperty& members = document->GetRootProperty();
    const int documents = members.GetSourceObjectCount(QelDocument::ClassId);
    for (int i = 0; i < documents; ++i) {
        auto* nested = static_cast<QelDocument*>(members.GetSourceObject(QelDocument::ClassId, i));
        QelNestedObjectList inner;
        FlattenNestedDocuments(nested, inner, false);
        list.Append(inner);
    }
    if (top) {
        for (int i = 0; i < list.GetCount(); ++i) {
            QelObject* object = list[i].object;
            object->SetInitialName(list[i].prefixedName);
            object->SetName(list[i].prefixedName);
            document->AddMember(object);
        }
        return;
    }
    // The path below the outermost document: Lib for a document Lib in it, Lib::M one level down.
    const QelString path = document->GetPathName();
    const int cut = path.Find("::");
    const QelString prefix = cut >= 0 ? path.Mid(cut + 2) : QelString();
    for (int i = members.GetSourceObjectCount() - 1; i >= 0; --i) {
        QelObject* object = members.GetSourceObject(i);
        // Nested documents stay members of their parents and get document records.
        if (!object || QelCast<QelDocument>(object)) continue;
        QelString prefixed = prefix;
        prefixed += "::";
        prefixed += object->GetNameWithoutNameSpace();
        document->RemoveMember(object);
        // The names it had, name space included, are given back after the write.
        list.Add(object, document, QelString(object->GetName()), prefixed, QelString(object->GetInitialName()));
    }
}

void QelNativeWriter6::RestoreNestedDocuments(QelDocument* document, QelNestedObjectList& list)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        const QelNestedObjectList::Entry& entry = list[i];
        entry.object->SetInitialName(entry.initialName);
        entry.object->SetName(entry.name);
        if (document) document->RemoveMember(entry.object);
        if (entry.document) entry.document->AddMember(entry.object);
    }
    list.Clear();
}

bool QelNativeWriter6::Write(QelDocument* document, QelNativeFile* file)
{
    if (!document) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Invalid document handle");
        return false;
    }
    QelNativeFile* own = mFile;
    if (file) {
        mFile = file;
    } else if (!mFile) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "File not created");
        return false;
    }
    namespace O = QelNativeExportOptions;
    mDocument = document;
    mScene = QelCast<QelScene>(document);
    mProgressSuspended = true;
    ClearTakes();
    ClearElementTextures();
    bool ok = true;
    QelDelete(mNested);
    mNested = QelNew<QelNestedObjectList>();
    if (!mNested) ok = false;
    {
        QelNestedObjectList empty;
        NestedGuard nested(document, mNested ? *mNested : empty);
        // Direct material and texture elements are made indexed for the file and put back after.
        QelDirectElementsGuard directElements(mScene);
        if (mScene) {
            mScene->PrepareMaterialLayersForWriting();
            mScene->PrepareTextureLayersForWriting();
        }
        QelArray<QelDocument*> documents;
        documents.Add(document);
        QelMediaVideosGuard media(documents);

        if (ok) ok = WriteDocumentDescription(document);
        QelDelete(mReferences);
        mReferences = QelNew<QelReferenceNameList>();
        if (ok) ok = WriteReferencesSection(document, mReferences);
        QelObjectTypeTable table;
        if (ok) {
            CountObjectTypes(document, table);
            if (mProgress) mProgress->SetTotal(float(table.GetTotal()));
            SetObjectTypeFlags(table);
            WriteDefinitionsSection(document, table);
            ok = CheckDiskSpace();
            if (ok) {
                WriteObjectsSection(document, table);
                ok = CheckDiskSpace();
            }
            if (ok) {
                WritePassword();
                ok = CheckDiskSpace();
            }
            if (ok) {
                WriteConnectionsSection(document);
                ok = CheckDiskSpace();
            }
        }
        if (ok && GetOption(O::kAnimation, true)) {
            WriteTakesAndAnimation(document);
            ok = CheckDiskSpace();
        }
        if (mScene && ok && GetOption(O::kGlobalSettings, true)) {
            mFile->WriteComment("Version 5 settings");
            mFile->WriteComment("------------------------------------------------------------------");
            mFile->WriteComment("");
            mFile->BeginWriteField("Version5");
            mFile->BeginWriteBlock();
            QelWriteNativeGlobalLightSettings(*mFile, mScene);
            WriteTimeSettings(mScene);
            QelWriteNativeRendererSetting(*mFile, mScene);
            mFile->EndWriteBlock();
            mFile->EndWriteField();
            ok = CheckDiskSpace();
        }
        if (file) {
            mFile = own;
        } else {
            mFile->CloseSection();
            if (mScene) WriteSummary(mScene, 0);
        }
    }
    ClearTakes();
    ClearElementTextures();
    return ok;
}
