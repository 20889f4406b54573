// QelNativeReader7: construction, opening and the reader-interface queries.
#include "sdk/formats/native/QelNativeReader7.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader7Impl.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/QelProgress.h"
#include "sdk/io/QelStatistics.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelStatus.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"

namespace {

enum OpenSource { kOpenPath, kOpenFileObject, kOpenStream };

} // namespace

// ---- State ------------------------------------------------------------------------------------

QelNativeReader7Impl::QelNativeReader7Impl(QelNativeReader7* owner, QelManager* owningManager,
                                           QelImporter* owningImporter, QelStatus* readerStatus)
    : manager(owningManager), importer(owningImporter), reader(owner), status(readerStatus)
{
    if (manager) {
        tempGlobalSettings = QelGlobalSettings::Create(manager, "TempGlobalSettings");
        if (tempGlobalSettings) manager->UnregisterObject(tempGlobalSettings);
    }
}

QelNativeReader7Impl::~QelNativeReader7Impl()
{
    QelDelete(statistics);
    if (tempGlobalSettings) tempGlobalSettings->Destroy();
    if (sceneInfoCopy) sceneInfoCopy->Destroy();
    ClearTakeInfos();
    templates.DestroyTemplates();
    if (headerSceneInfo) headerSceneInfo->Destroy();
    ClearIds();
}

void QelNativeReader7Impl::ClearIds()
{
    nodes.Clear();
    idMap.Clear();
    objectMap.Clear();
}

void QelNativeReader7Impl::ClearTakeInfos()
{
    for (int i = 0; i < takeInfos.GetCount(); ++i) QelDelete(takeInfos[i]);
    takeInfos.Clear();
}

bool QelNativeReader7Impl::GetBoolOption(const char* path, bool defaultValue) const
{
    const QelIOSettings* settings = reader->GetIOSettings();
    return settings ? settings->GetBoolProp(path, defaultValue) : defaultValue;
}

int QelNativeReader7Impl::GetIntOption(const char* path, int defaultValue) const
{
    const QelIOSettings* settings = reader->GetIOSettings();
    return settings ? settings->GetIntProp(path, defaultValue) : defaultValue;
}

QelDocumentInfo* QelNativeReader7Impl::CreateDocumentInfo() const
{
    QelDocumentInfo* info = manager ? QelDocumentInfo::Create(manager, "") : nullptr;
    if (info) manager->UnregisterObject(info);
    return info;
}

QelString QelNativeReader7Impl::GetStringOption(const char* path, const char* defaultValue) const
{
    const QelString fallback(defaultValue);
    const QelIOSettings* settings = reader->GetIOSettings();
    return settings ? settings->GetStringProp(path, fallback) : fallback;
}

// ---- Header information -----------------------------------------------------------------------

QelNativeReader7HeaderInfo::~QelNativeReader7HeaderInfo()
{
    if (mSceneInfo) mSceneInfo->Destroy();
}

void QelNativeReader7HeaderInfo::Reset()
{
    QelFileHeaderInfo::Reset();
    if (mSceneInfo) mSceneInfo->Destroy();
    mSceneInfo = nullptr;
}

bool QelNativeReader7HeaderInfo::ReadExtendedHeaderInformation(QelNativeFile*)
{
    QelDocumentInfo* info = mReader ? mReader->ReadSceneInfo() : nullptr;
    if (mSceneInfo) mSceneInfo->Destroy();
    mSceneInfo = info;
    return true;
}

QelDocumentInfo* QelNativeReader7HeaderInfo::TakeSceneInfo()
{
    QelDocumentInfo* info = mSceneInfo;
    mSceneInfo = nullptr;
    return info;
}

// ---- Construction -----------------------------------------------------------------------------

QelNativeReader7::QelNativeReader7(QelManager* manager, QelImporter* importer, int formatId, QelStatus* status)
    : QelReader(manager, formatId, status), mImpl(QelNew<QelNativeReader7Impl>(this, manager, importer, status))
{
    SetIOSettings(importer ? importer->GetIOSettings() : nullptr);
}

QelNativeReader7::~QelNativeReader7()
{
    if (mImpl && mImpl->file) CloseFile();
    QelDelete(mImpl);
}

QelNativeFile* QelNativeReader7::GetFile() const { return mImpl ? mImpl->file : nullptr; }

// ---- Opening ----------------------------------------------------------------------------------

bool QelNativeReader7::OpenWith(int source, const char* path, QelFile* file, QelStream* stream, void* streamData)
{
    if (!mImpl) {
        if (mStatus) mStatus->SetCode(kQelStatusInsufficientMemory);
        return false;
    }
    QelNativeReader7Impl& s = *mImpl;
    if (!s.file) {
        s.file = QelNew<QelNativeFile>(mStatus);
        if (!s.file) {
            if (mStatus) mStatus->SetCode(kQelStatusInsufficientMemory);
            return false;
        }
        s.file->SetCacheSize(s.GetIntOption(QelNativeReader7Options::kCacheSize, 8));
    }
    s.file->SetVersion7Mode(true);

    QelNativeReader7HeaderInfo header(this);
    bool opened = false;
    if (source == kOpenPath) {
        const QelString full = QelPathUtils::Join(QelPathUtils::GetCurrentFolder(), path ? path : "", true);
        opened = s.file->ProjectOpen(full, this, false, false, &header);
    } else if (source == kOpenFileObject) {
        s.callerFile = file;
        s.callerFilePosition = file ? file->Tell() : 0;
        opened = file && s.file->ProjectOpenFile(file, this, false, false, &header);
        if (!file && mStatus) mStatus->SetCode(kQelStatusFailure, "File not opened");
    } else {
        opened = s.file->ProjectOpenStream(stream, streamData, this, false, false, &header);
    }
    if (!opened) return false;

    s.ownWriter = header.mCreator == QelNativeFile::GetCreatorText(false);
    QelDocumentInfo* previous = s.headerSceneInfo;
    s.headerSceneInfo = header.TakeSceneInfo();
    if (previous) previous->Destroy();

    const QelCurrentCameraResolution& resolution = header.mCurrentCameraResolution;
    if (resolution.mWidth != 0.0 && resolution.mHeight != 0.0 && !resolution.mResolutionMode.IsEmpty())
        SetDefaultRenderResolution(resolution.mCameraName, resolution.mResolutionMode, resolution.mWidth,
                                   resolution.mHeight);
    if (s.readGlobalSettingsAtOpen) ReadGlobalSettingsAtOpen(s.tempGlobalSettings, true);
    if (s.readStatisticsAtOpen) ReadStatisticsAtOpen();
    if (QelFileHeaderInfo* copy = s.importer ? s.importer->GetFileHeaderInfo() : nullptr)
        static_cast<QelFileHeaderInfo&>(*copy) = static_cast<const QelFileHeaderInfo&>(header);
    return true;
}

bool QelNativeReader7::OpenFile(const char* fileName) { return OpenWith(kOpenPath, fileName, nullptr, nullptr, nullptr); }

bool QelNativeReader7::OpenFile(const char* fileName, int openFlags)
{
    if (mImpl) {
        mImpl->readGlobalSettingsAtOpen = (openFlags & kQelReaderOpenReadGlobalSettings) != 0;
        mImpl->readStatisticsAtOpen = (openFlags & kQelReaderOpenCountObjects) != 0;
    }
    return OpenFile(fileName);
}

bool QelNativeReader7::OpenFile(QelFile* file) { return OpenWith(kOpenFileObject, nullptr, file, nullptr, nullptr); }

bool QelNativeReader7::OpenStream(QelStream* stream, void* streamData)
{
    return OpenWith(kOpenStream, nullptr, nullptr, stream, streamData);
}

bool QelNativeReader7::CloseFile()
{
    if (!mImpl || !mImpl->file) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "File not opened");
        return false;
    }
    return QelCloseNativeReaderFile(mImpl->file, mImpl->callerFile, mImpl->callerFilePosition);
}

bool QelNativeReader7::IsFileOpen() { return mImpl && mImpl->file; }

// ---- Queries ----------------------------------------------------------------------------------

bool QelNativeReader7::GetVersion(int& major, int& minor, int& revision)
{
    const int version = GetFile() ? GetFile()->GetSectionVersion(0) : 0;
    QelNativeFile::SplitVersion(version, major, minor, revision);
    return true;
}

bool QelNativeReader7::GetReadOptions(bool parse) { return GetReadOptions(nullptr, parse); }

bool QelNativeReader7::GetReadOptions(QelNativeFile* file, bool parse)
{
    if (!mImpl) return false;
    QelNativeReader7Impl& s = *mImpl;
    QelNativeFile* own = s.file;
    if (!file && !own) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "File not opened");
        return false;
    }
    if (file) s.file = file;

    if (s.headerSceneInfo) {
        QelDocumentInfo* copy = s.CreateDocumentInfo();
        if (copy) {
            copy->Copy(*s.headerSceneInfo);
            copy->SetSceneThumbnail(s.headerSceneInfo->GetSceneThumbnail());
        }
        if (s.sceneInfoCopy) s.sceneInfoCopy->Destroy();
        s.sceneInfoCopy = copy;
    }

    bool result = false;
    if (s.file->GetCurrentSection() < 0) {
        if (parse) {
            result = s.file->ProjectOpenMainSection();
            if (result) {
                ReadFileOptions();
                s.file->CloseSection();
            }
        }
    } else if (parse) {
        ReadFileOptions();
        result = true;
    }
    s.file = own;
    return result;
}

bool QelNativeReader7::GetAxisInfo(QelAxisSystem* axisSystem, QelSystemUnit* systemUnit)
{
    if (!axisSystem || !systemUnit || !mImpl || !mImpl->tempGlobalSettings) return false;
    *axisSystem = mImpl->tempGlobalSettings->GetAxisSystem();
    *systemUnit = mImpl->tempGlobalSettings->GetSystemUnit();
    return true;
}

bool QelNativeReader7::GetStatistics(QelStatistics* statistics)
{
    if (!statistics) return false;
    if (mImpl && mImpl->statistics) {
        *statistics = *mImpl->statistics;
        return true;
    }
    statistics->Reset();
    return false;
}

bool QelNativeReader7::GetTimeMode(int& timeMode)
{
    timeMode = mImpl && mImpl->tempGlobalSettings ? int(mImpl->tempGlobalSettings->GetTimeMode()) : 0;
    return timeMode != 0;
}

QelDocumentInfo* QelNativeReader7::GetSceneInfo() { return mImpl ? mImpl->sceneInfoCopy : nullptr; }

QelArray<QelTakeInfo*>* QelNativeReader7::GetTakeInfo() { return mImpl ? &mImpl->takeInfos : nullptr; }

void QelNativeReader7::SetProgressHandler(QelProgress* progress)
{
    if (mImpl) mImpl->progress = progress;
}

void QelNativeReader7::SetExtractionFolder(const char* folder)
{
    if (GetFile()) GetFile()->SetMediaFolder(folder);
}

void QelNativeReader7::FillExtensionParameters(QelObject& parameters)
{
    ProgressStep(&parameters);
    ReadProperties70(&parameters);
}

void QelNativeReader7::ProgressStep(QelObject* object)
{
    if (!mImpl || !mImpl->progress || mImpl->progressOff || !object) return;
    mImpl->progress->Update(1.0f, object->GetName());
}
