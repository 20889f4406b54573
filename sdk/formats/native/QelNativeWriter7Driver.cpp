// The export driver of the version-7 writer: the sections in their fixed order, each skipped once
// an earlier one failed, with the externals collapsed around them and always restored.
#include "sdk/core/QelMemory.h"
#include "sdk/formats/native/QelNativeExportGuards.h"
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/formats/native/QelReferenceNameList.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

QelNativeWriter7Impl::QelNativeWriter7Impl(QelManager* manager, QelIOBase* exporter, QelNativeWriter7* writer,
                                           QelStatus* status)
    : mManager(manager), mStatus(status), mExporter(exporter), mWriter(writer)
{
}

QelNativeWriter7Impl::~QelNativeWriter7Impl()
{
    QelDelete(mReferences);
    QelDelete(mFile);
}

bool QelNativeWriter7Impl::GetOption(const char* path, bool defaultValue) const
{
    return mIOSettings ? mIOSettings->GetBoolProp(path, defaultValue) : defaultValue;
}

QelObject* QelNativeWriter7Impl::IdObjectOf(QelObject* object) const
{
    return mScene && object && object == mScene->GetRootNode() ? nullptr : object;
}

int64_t QelNativeWriter7Impl::IdOf(const QelObject* object)
{
    const QelObject* id = IdObjectOf(const_cast<QelObject*>(object));
    if (!id) return 0;
    // Plug-in parameter records carry their objects' unique ids: those objects are made after every
    // object named here, so their ids lie above these numbers.
    const auto entry = mIds.Insert(id->GetUniqueID(), int64_t(mIds.GetCount()) + 1);
    if (entry.node) return entry.node->value;
    if (mStatus) mStatus->SetCode(kQelStatusInsufficientMemory);
    return 0;
}

bool QelNativeWriter7Impl::CheckDiskSpace()
{
    if (!mStatus || mStatus->GetCode() == kQelStatusSuccess) return true;
    mStatus->SetCode(kQelStatusFailure, "out of disk space");
    return false;
}

namespace {

// Restores the externals however the write is left.
class ExternalsGuard {
public:
    ExternalsGuard(QelNativeWriter7Impl& impl, bool active) : mImpl(impl), mActive(active) {}
    ~ExternalsGuard()
    {
        if (mActive) mImpl.RestoreExternals();
    }
    ExternalsGuard(const ExternalsGuard&) = delete;
    ExternalsGuard& operator=(const ExternalsGuard&) = delete;

private:
    QelNativeWriter7Impl& mImpl;
    bool mActive;
};

} // namespace

bool QelNativeWriter7Impl::WriteDocument(QelDocument* document, QelNativeFile* file)
{
    if (!document) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Invalid document handle");
        return false;
    }
    mScene = QelCast<QelScene>(document);
    mDocument = document;
    QelNativeFile* own = mFile;
    if (file) {
        mFile = file;
    } else if (!mFile) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "File not created");
        return false;
    }
    mAborted = false;
    mProgressSuspended = true;
    mObjectTypes.Clear();
    mIds.Clear();

    ApplyCompressionOptions();
    bool ok = WriteHeader(document);
    const bool collapse = GetOption(QelNativeExportOptions::kCollapseExternals, true);
    {
        ExternalsGuard guard(*this, collapse);
        if (ok && collapse) ok = StartExternalsCollapse(document);
        QelDirectElementsGuard directElements(mScene);
        if (mScene) {
            mScene->PrepareMaterialLayersForWriting();
            mScene->PrepareTextureLayersForWriting();
        }
        QelArray<QelDocument*> documents;
        CollectDocuments(documents, document);
        QelMediaVideosGuard media(documents);
        if (ok) ok = WriteDocumentsSection(document);

        QelDelete(mReferences);
        mReferences = QelNew<QelReferenceNameList>();
        if (ok) ok = WriteReferencesSection(document, mReferences);
        if (ok) {
            WriteDefinitionsSection(document);
            ok = CheckDiskSpace();
            if (ok) {
                WriteObjectsSection(document);
                ok = CheckDiskSpace() && !mAborted;
            }
        }
        ApplyPassword();
        if (ok) {
            WriteConnectionsSection(document);
            ok = CheckDiskSpace();
        }
        if (ok && GetOption(QelNativeExportOptions::kAnimation, true)) {
            WriteTakesSection(document);
            ok = CheckDiskSpace();
        }
        if (file) mFile = own;
        else mFile->CloseSection();
    }
    return ok;
}

bool QelNativeWriter7Impl::StartExternalsCollapse(QelDocument* document)
{
    if (!document || mExternals) return false;
    // Nothing outside is used: no container is made only to be destroyed again.
    if (!UsesOutsideObjects(document)) return true;
    mExternals = QelDocument::Create(document, "Externals");
    if (!mExternals) return false;
    const bool result = CollapseExternals(document);
    if (mMovedObjects.GetCount() == 0) {
        mExternals->Destroy(true);
        mExternals = nullptr;
        mExternalDocuments.Clear();
    }
    return result;
}

bool QelNativeWriter7Impl::RestoreExternals()
{
    for (auto* node = mMovedObjects.First(); node; node = mMovedObjects.Next(node)) {
        QelObject* object = node->value.object;
        object->SetDocument(nullptr);
        object->SetDocument(node->value.home);
        // Never left inside the container about to be destroyed with its members.
        if (object->GetDocument() != node->value.home) object->SetDocument(nullptr);
    }
    mMovedObjects.Clear();
    mExternalDocuments.Clear();
    if (mExternals) {
        mExternals->Destroy(true);
        mExternals = nullptr;
    }
    return true;
}
