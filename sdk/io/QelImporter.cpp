#include "sdk/io/QelImporter.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelStream.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeReader5.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelReader.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelDocument.h"

#include <new>

QelClassId QelImporter::ClassId;

namespace {

constexpr const char* kImporterTakeNameOption = "Import|AdvOptGrp|FileFormat|Qel|Current_Take_Name";
constexpr int kImporterNewestMajorVersion = 7;

} // namespace

QelImporter* QelImporter::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelImporter*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelImporter* QelImporter::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelImporter*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelImporter::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelImporter));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelImporter(manager, name), source);
}

void QelImporter::Construct(const QelObject* source)
{
    QelIOBase::Construct(source);
    mFileFormat = -1;
    mIOSettings = nullptr;
    mSettingsAreExternal = true;
    mHeaderInfo = QelNew<QelFileHeaderInfo>();
    Reset();
}

void QelImporter::Destruct(bool recursive)
{
    Reset();
    QelDelete(mHeaderInfo);
    mHeaderInfo = nullptr;
    ReleaseIOSettings();
    QelIOBase::Destruct(recursive);
}

// ---- Set-up ------------------------------------------------------------------------------------

bool QelImporter::Initialize(const char* fileName, int fileFormat, QelIOSettings* settings)
{
    Reset();
    SetIOSettings(settings, false);
    mFileFormat = fileFormat < 0 ? DetectReaderFileFormat(fileName) : fileFormat;
    QelIOBase::Initialize(fileName, mFileFormat, settings);
    if (!Open(Source::FileName, nullptr, nullptr, nullptr)) return false;
    SizeProgress();
    return true;
}

bool QelImporter::Initialize(QelStream* stream, void* streamData, int fileFormat, QelIOSettings* settings)
{
    Reset();
    SetIOSettings(settings, false);
    if (stream && fileFormat < 0) fileFormat = stream->GetReaderId();
    mFileFormat = fileFormat;
    if (!Open(Source::Stream, stream, streamData, nullptr)) return false;
    SizeProgress();
    return true;
}

bool QelImporter::Initialize(QelFile* file, QelIOSettings* settings)
{
    Reset();
    SetIOSettings(settings, false);
    mFileFormat = 0;
    if (!Open(Source::FileObject, nullptr, nullptr, file)) return false;
    SizeProgress();
    return true;
}

void QelImporter::SetIOSettings(QelIOSettings* settings, bool noDefault) { ChooseIOSettings(settings, noDefault); }

QelImportBudget& QelImporter::GetImportBudget()
{
    if (!mIOSettings) ChooseIOSettings(nullptr, false);
    return mIOSettings ? mIOSettings->GetImportBudget() : mOwnBudget;
}

void QelImporter::SetExtractionFolder(const char* folder) { mExtractionFolder = folder ? folder : ""; }

// ---- Opening -----------------------------------------------------------------------------------

bool QelImporter::Open(Source source, QelStream* stream, void* streamData, QelFile* file)
{
    const bool missing = source == Source::Stream ? !stream
                         : source == Source::FileObject ? !file && mFileName.IsEmpty()
                                                          : mFileName.IsEmpty();
    if (missing) {
        mStatus.SetCode(kQelStatusFailure, "Uninitialized filename");
        return false;
    }
    ReleaseReader();
    if (source == Source::Stream) {
        mStream = stream;
        mStreamData = streamData;
    } else if (source == Source::FileObject) {
        mFile = file;
    }

    // Opening may read and extract already (packages), so the budget counts from here; an import
    // opened inside another one (a package's scene) goes on counting against the outer one's.
    QelImportBudget::Scope budgetScope(GetImportBudget(), true);
    QelIOPluginRegistry* registry = GetManager() ? GetManager()->GetIOPluginRegistry() : nullptr;
    if (registry) mReader = registry->CreateReader(GetManager(), this, mFileFormat);
    if (!mReader) {
        // A native file of a version no reader knows keeps the version failure the native reader
        // creation reported; anything else is a file type nobody reads.
        const bool newerNative = registry && registry->IsNativeReader(mFileFormat) &&
                                 mStatus.GetCode() == kQelStatusInvalidFileVersion;
        if (!newerNative) mStatus.SetCode(kQelStatusFailure, "Unexpected file type");
        QelDelete(mFile);
        mFile = nullptr;
        return false;
    }
    if (source == Source::Stream && !mReader->SupportsStreams()) {
        mStatus.SetCode(kQelStatusFailure, "Reader doesn't support streams");
        return false;
    }

    const int openFlags = (mReadGlobalSettingsOnOpen ? kQelReaderOpenReadGlobalSettings : 0) |
                          (mCountObjectsOnOpen ? kQelReaderOpenCountObjects : 0);
    bool opened = false;
    if (source == Source::Stream)
        opened = mReader->OpenStream(mStream, mStreamData);
    else if (source == Source::FileObject && mFile)
        opened = mReader->OpenFile(mFile);
    else
        opened = mReader->OpenFile(mFileName.Buffer(), openFlags);
    if (!opened) {
        if (mReader->GetStatus() && mReader->GetStatus() != &mStatus) mStatus = *mReader->GetStatus();
        // A reader that fails without saying why must not leave a success status behind.
        if (mStatus.IsSuccess()) mStatus.SetCode(kQelStatusFailure);
        ReleaseReader();
        return false;
    }

    mReader->GetAxisInfo(&mAxisSystem, &mSystemUnit);
    mReader->GetTimeMode(mTimeMode);
    mReader->GetStatistics(&mStatistics);
    mReader->GetVersion(mMajorVersion, mMinorVersion, mRevision);

    if (registry->IsNativeReader(mFileFormat)) {
        if (!mHeaderInfo) {
            mStatus.SetCode(kQelStatusFailure);
            return false;
        }
        if (mMajorVersion > kImporterNewestMajorVersion) {
            mStatus.SetCode(kQelStatusInvalidFileVersion, "QEL File version %d is not supported in this product",
                            mMajorVersion);
            ReleaseReader();
            return false;
        }
        QelCurrentCameraResolution& block = mHeaderInfo->mCurrentCameraResolution;
        block.mValid = mReader->GetDefaultRenderResolution(block.mCameraName, block.mResolutionMode,
                                                             block.mWidth, block.mHeight);
    }
    return true;
}

void QelImporter::SizeProgress() { mProgress.SetTotal(float(mStatistics.GetTotalCount())); }

void QelImporter::ReleaseReader()
{
    // The import body itself may reopen the file: it does not wait for its own thread.
    mWorker.Join();
    QelDelete(mReader);
    mReader = nullptr;
    mAxisSystem = QelAxisSystem();
    mSystemUnit = QelSystemUnit();
    mStatistics.Reset();
    mTimeMode = 0;
    mWorker.Clear();
    QelDelete(mFile);
    mFile = nullptr;
    mStream = nullptr;
    mStreamData = nullptr;
    mHeaderRead = false;
}

void QelImporter::ClearTakes()
{
    for (int i = 0; i < mTakes.GetCount(); ++i) QelDelete(mTakes[i]);
    mTakes.Clear();
}

void QelImporter::Reset()
{
    ReleaseReader();
    ClearTakes();
    mActiveTakeName.Clear();
    if (mSceneInfo) mSceneInfo->Destroy();
    mSceneInfo = nullptr;
    mMajorVersion = mMinorVersion = mRevision = 0;
    mFileName.Clear();
    mStatus.Clear();
    if (mHeaderInfo) mHeaderInfo->Reset();
}

// ---- Import ------------------------------------------------------------------------------------

bool QelImporter::Import(QelDocument* document, bool nonBlocking)
{
    if (!nonBlocking) return ImportBody(document);
    if (mWorker.Start(&QelImporter::ImportThread, this, document)) {
        mStatus.Clear();
        return true;
    }
    mStatus.SetCode(kQelStatusFailure);
    return false;
}

bool QelImporter::ImportThread(void* importer, QelDocument* document)
{
    return static_cast<QelImporter*>(importer)->ImportBody(document);
}

bool QelImporter::IsImporting(bool& result)
{
    if (mWorker.IsRunning()) return true;
    if (!mWorker.HasThread()) return false;
    mWorker.Join();
    result = mWorker.GetResult();
    return false;
}

bool QelImporter::ImportBody(QelDocument* document)
{
    if (!mReader && !Open(Source::FileName, nullptr, nullptr, nullptr)) return false;
    QelImportBudget::Scope budgetScope(GetImportBudget(), false);
    mReader->SetProgressHandler(&mProgress);
    if (!mExtractionFolder.IsEmpty()) mReader->SetExtractionFolder(mExtractionFolder);
    mProgress.Reset();
    if (IsNativeFormat()) FetchReadOptions();

    const bool result = mReader->Read(document);
    QelDocumentInfo* info = document ? document->GetDocumentInfo() : nullptr;
    if (result && document) {
        if (!info) {
            info = QelDocumentInfo::Create(GetManager(), "");
            document->SetDocumentInfo(info);
            info = document->GetDocumentInfo();
        }
        if (info && mSceneInfo) {
            const QelString embeddedUrl = info->DocumentEmbeddedUrl.GetString();
            info->Copy(*mSceneInfo);
            if (!embeddedUrl.IsEmpty()) info->DocumentEmbeddedUrl.Set(embeddedUrl);
        }
    }
    if (info) info->SrcDocumentUrl.Set(QelPathUtils::Normalize(mFileName));
    if (!result) {
        if (mReader->GetStatus() && mReader->GetStatus() != &mStatus) mStatus = *mReader->GetStatus();
        if (mStatus.IsSuccess()) mStatus.SetCode(kQelStatusFailure);
    }
    mProgress.Complete("");
    return result;
}

bool QelImporter::ImportFromNativeFile(QelDocument* document, QelNativeFile* file)
{
    if (!document || !file) {
        mStatus.SetCode(kQelStatusInvalidParameter);
        return false;
    }
    // Nested scenes (character poses) are stored in the version-5 layout.
    QelNativeReader5* reader = QelNew<QelNativeReader5>(GetManager(), this, -1, &mStatus);
    if (!reader) {
        mStatus.SetCode(kQelStatusInsufficientMemory);
        return false;
    }
    reader->SetIOSettings(mIOSettings);
    const bool result = reader->Read(document, file);
    QelDelete(reader);
    return result;
}

// ---- Header values -----------------------------------------------------------------------------

bool QelImporter::FetchReadOptions()
{
    if (!mReader && !Open(Source::FileName, nullptr, nullptr, nullptr)) return false;
    if (!mReader->GetReadOptions(true)) {
        mStatus.SetCode(kQelStatusFailure);
        return false;
    }
    CollectTakesAndSceneInfo();
    return true;
}

void QelImporter::CollectTakesAndSceneInfo()
{
    ClearTakes();
    if (const QelArray<QelTakeInfo*>* takes = mReader->GetTakeInfo()) {
        for (int i = 0; i < takes->GetCount(); ++i) {
            if (!(*takes)[i]) continue;
            QelTakeInfo* copy = QelNew<QelTakeInfo>(*(*takes)[i]);
            if (copy && mTakes.Add(copy) < 0) QelDelete(copy);
        }
    }
    if (mSceneInfo) mSceneInfo->Destroy();
    mSceneInfo = nullptr;
    if (QelDocumentInfo* info = mReader->GetSceneInfo()) {
        QelThumbnail* thumbnail = info->GetSceneThumbnail();
        mSceneInfo = QelDocumentInfo::Create(GetManager(), "");
        if (mSceneInfo) {
            mSceneInfo->Copy(*info);
            mSceneInfo->SetSceneThumbnail(thumbnail);
        }
    }
    mActiveTakeName = mIOSettings ? mIOSettings->GetStringProp(kImporterTakeNameOption, QelString()) : QelString();
}

bool QelImporter::EnsureHeaderRead()
{
    if (mHeaderRead) return true;
    mHeaderRead = FetchReadOptions();
    return mHeaderRead;
}

int QelImporter::GetTakeCount() { return EnsureHeaderRead() ? mTakes.GetCount() : 0; }

QelTakeInfo* QelImporter::GetTakeInfo(int index) { return EnsureHeaderRead() ? mTakes.GetAt(index) : nullptr; }

QelString QelImporter::GetActiveTakeName() { return EnsureHeaderRead() ? mActiveTakeName : QelString(); }

QelDocumentInfo* QelImporter::GetSceneInfo() { return EnsureHeaderRead() ? mSceneInfo : nullptr; }

// ---- Queries -----------------------------------------------------------------------------------

bool QelImporter::HasNativeExtension() const
{
    const QelIOPluginRegistry* registry = GetManager() ? GetManager()->GetIOPluginRegistry() : nullptr;
    const char* native = registry ? registry->GetReaderExtension(registry->GetNativeReaderId()) : nullptr;
    return native && QelPathUtils::GetExtensionName(mFileName).CompareNoCase(native) == 0;
}

bool QelImporter::IsNativeFormat() const
{
    const QelIOPluginRegistry* registry = GetManager() ? GetManager()->GetIOPluginRegistry() : nullptr;
    return registry && registry->IsNativeReader(mFileFormat);
}

void QelImporter::GetFileVersion(int& major, int& minor, int& revision) const
{
    if (mMajorVersion >= 1 && mMajorVersion <= 4) {
        major = 5;
        minor = 0;
        revision = 0;
        return;
    }
    major = mMajorVersion;
    minor = mMinorVersion;
    revision = mRevision;
}

bool QelImporter::GetAxisInfo(QelAxisSystem* axisSystem, QelSystemUnit* systemUnit) const
{
    if (!axisSystem || !systemUnit) return false;
    *axisSystem = mAxisSystem;
    *systemUnit = mSystemUnit;
    return true;
}

bool QelImporter::GetStatistics(QelStatistics* statistics) const
{
    if (!statistics) return false;
    *statistics = mStatistics;
    return true;
}

bool QelImporter::GetTimeMode(int& timeMode) const
{
    if (mTimeMode == 0) return false;
    timeMode = mTimeMode;
    return true;
}

bool QelImporter::GetDefaultRenderResolution(QelString& cameraName, QelString& resolutionMode, double& width,
                                             double& height) const
{
    if (!mHeaderInfo) return false;
    const QelCurrentCameraResolution& block = mHeaderInfo->mCurrentCameraResolution;
    if (block.mValid) {
        cameraName = block.mCameraName;
        resolutionMode = block.mResolutionMode;
        width = block.mWidth;
        height = block.mHeight;
    }
    return block.mValid;
}
