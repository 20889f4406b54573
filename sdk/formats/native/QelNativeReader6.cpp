// QelNativeReader6: construction, opening and closing, the values read at open and the
// reader-interface queries.
#include "sdk/formats/native/QelNativeReader6.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader6Impl.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/QelProgress.h"
#include "sdk/io/QelStatistics.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelGlobalSettings.h"

#include "platform/PlatformFileSystem.h"

#include <cstring>

namespace {

enum Reader6Source { kReader6Path, kReader6FileObject, kReader6Stream };

} // namespace

// ---- State ------------------------------------------------------------------------------------

QelNativeReader6Impl::QelNativeReader6Impl(QelNativeReader6* owner, QelManager* owningManager,
                                           QelImporter* owningImporter, QelStatus* readerStatus)
    : manager(owningManager), importer(owningImporter), reader(owner), status(readerStatus)
{
}

QelNativeReader6Impl::~QelNativeReader6Impl()
{
    QelDelete(statistics);
    if (sceneInfo) sceneInfo->Destroy();
    ClearTakeInfos();
    templates.DestroyTemplates();
    objectsByFileName.Clear();
    models.Clear();
}

void QelNativeReader6Impl::ClearTakeInfos()
{
    for (int i = 0; i < takeInfos.GetCount(); ++i) QelDelete(takeInfos[i]);
    takeInfos.Clear();
}

QelTakeInfo* QelNativeReader6Impl::FindTakeInfo(const QelString& name) const
{
    if (name.IsEmpty()) return nullptr;
    for (int i = 0; i < takeInfos.GetCount(); ++i)
        if (takeInfos[i]->mName == name) return takeInfos[i];
    return nullptr;
}

bool QelNativeReader6Impl::GetBoolOption(const char* path, bool defaultValue) const
{
    const QelIOSettings* settings = reader->GetIOSettings();
    return settings ? settings->GetBoolProp(path, defaultValue) : defaultValue;
}

bool QelNativeReader6Impl::GetRecordOption(const char* path, bool defaultValue)
{
    if (!recordOptionsOn) return GetBoolOption(path, defaultValue);
    for (int i = 0; i < recordOptions.GetCount(); ++i) {
        const RecordOption& known = recordOptions[i];
        if (known.defaultValue == defaultValue && (known.path == path || std::strcmp(known.path, path) == 0))
            return known.value;
    }
    const bool value = GetBoolOption(path, defaultValue);
    recordOptions.Add(RecordOption{path, defaultValue, value});
    return value;
}

int QelNativeReader6Impl::GetIntOption(const char* path, int defaultValue) const
{
    const QelIOSettings* settings = reader->GetIOSettings();
    return settings ? settings->GetIntProp(path, defaultValue) : defaultValue;
}

QelString QelNativeReader6Impl::GetStringOption(const char* path, const char* defaultValue) const
{
    const QelString fallback(defaultValue);
    const QelIOSettings* settings = reader->GetIOSettings();
    return settings ? settings->GetStringProp(path, fallback) : fallback;
}

void QelNativeReader6Impl::SetBoolOption(const char* path, bool value) const
{
    if (QelIOSettings* settings = reader->GetIOSettings()) settings->SetBoolProp(path, value);
}

void QelNativeReader6Impl::SetIntOption(const char* path, int value) const
{
    if (QelIOSettings* settings = reader->GetIOSettings()) settings->SetIntProp(path, value);
}

void QelNativeReader6Impl::SetStringOption(const char* path, const char* value) const
{
    if (QelIOSettings* settings = reader->GetIOSettings()) settings->SetStringProp(path, QelString(value));
}

bool QelNativeReader6Impl::IsRegularFile(const char* path)
{
    Platform::FileStatus found;
    return path && *path && Platform::GetFileStatus(path, found) && found.isFile;
}

QelDocumentInfo* QelNativeReader6Impl::CreateDocumentInfo() const
{
    QelDocumentInfo* info = manager ? QelDocumentInfo::Create(manager, "") : nullptr;
    if (info) manager->UnregisterObject(info);
    return info;
}

// ---- Construction -----------------------------------------------------------------------------

QelNativeReader6::QelNativeReader6(QelManager* manager, QelImporter* importer, int formatId, QelStatus* status)
    : QelReader(manager, formatId, status), mImpl(QelNew<QelNativeReader6Impl>(this, manager, importer, status))
{
    SetIOSettings(importer ? importer->GetIOSettings() : nullptr);
}

QelNativeReader6::~QelNativeReader6()
{
    if (mImpl && mImpl->file) CloseFile();
    QelDelete(mImpl);
}

QelNativeFile* QelNativeReader6::GetFile() const { return mImpl ? mImpl->file : nullptr; }

// ---- Opening ----------------------------------------------------------------------------------

bool QelNativeReader6::OpenWith(int source, const char* path, QelFile* file, QelStream* stream, void* streamData)
{
    if (!mImpl) {
        if (mStatus) mStatus->SetCode(kQelStatusInsufficientMemory);
        return false;
    }
    QelNativeReader6Impl& s = *mImpl;
    if (source == kReader6Path && mDefaultRenderResolution) {
        QelCurrentCameraResolution& resolution = *mDefaultRenderResolution;
        resolution.mValid = false;
        resolution.mCameraName.Clear();
        resolution.mResolutionMode.Clear();
        resolution.mWidth = 0.0;
        resolution.mHeight = 0.0;
    }
    if (!s.file) {
        s.file = QelNew<QelNativeFile>(mStatus);
        if (!s.file) {
            if (mStatus) mStatus->SetCode(kQelStatusInsufficientMemory);
            return false;
        }
        s.file->SetCacheSize(s.GetIntOption(QelNativeReader6Options::kCacheSize, 8));
    }

    QelFileHeaderInfo temporary;
    QelFileHeaderInfo* importerHeader = s.importer ? s.importer->GetFileHeaderInfo() : nullptr;
    QelFileHeaderInfo* header = importerHeader ? importerHeader : &temporary;
    bool opened = false;
    if (source == kReader6Path) {
        const QelString full = QelPathUtils::Join(QelPathUtils::GetCurrentFolder(), path ? path : "", true);
        opened = s.file->ProjectOpen(full, this, false, false, header);
    } else if (source == kReader6FileObject) {
        s.callerFile = file;
        s.callerFilePosition = file ? file->Tell() : 0;
        opened = file && s.file->ProjectOpenFile(file, this, false, false, header);
        if (!file && mStatus) mStatus->SetCode(kQelStatusFailure, "File not opened");
    } else {
        opened = s.file->ProjectOpenStream(stream, streamData, this, false, false, header);
    }
    if (!opened) return false;

    if (source == kReader6Path) {
        const QelCurrentCameraResolution& resolution = header->mCurrentCameraResolution;
        if (resolution.mWidth != 0.0 && resolution.mHeight != 0.0 && !resolution.mResolutionMode.IsEmpty())
            SetDefaultRenderResolution(resolution.mCameraName, resolution.mResolutionMode, resolution.mWidth,
                                       resolution.mHeight);
    }
    if (s.readAxisAtOpen) ReadAxisAtOpen();
    if (s.readStatisticsAtOpen) ReadStatisticsAtOpen();
    return true;
}

void QelNativeReader6::ReadAxisAtOpen()
{
    QelNativeReader6Impl& s = *mImpl;
    QelNativeFile* file = s.file;
    QelManager* manager = GetManager();
    if (!file || !manager || !file->OpenSection(0)) return;
    if (file->BeginReadField("Objects")) {
        if (file->BeginReadBlock()) {
            QelGlobalSettings* settings = QelGlobalSettings::Create(manager, "TempGlobalSettings");
            if (settings && file->BeginReadField("GlobalSettings")) {
                if (file->BeginReadBlock()) {
                    ReadGlobalSettingsRecord(settings);
                    s.axisSystem = settings->GetAxisSystem();
                    s.systemUnit = settings->GetSystemUnit();
                    s.timeMode = int(settings->GetTimeMode());
                    file->EndReadBlock();
                }
                file->EndReadField();
            }
            if (settings) settings->Destroy();
            file->EndReadBlock();
        }
        file->EndReadField();
    }
    file->RewindBlock();
    file->CloseSection();
}

bool QelNativeReader6::OpenFile(const char* fileName) { return OpenWith(kReader6Path, fileName, nullptr, nullptr, nullptr); }

bool QelNativeReader6::OpenFile(const char* fileName, int openFlags)
{
    if (mImpl) {
        mImpl->readAxisAtOpen = (openFlags & kQelReaderOpenReadGlobalSettings) != 0;
        mImpl->readStatisticsAtOpen = (openFlags & kQelReaderOpenCountObjects) != 0;
    }
    return OpenFile(fileName);
}

bool QelNativeReader6::OpenFile(QelFile* file) { return OpenWith(kReader6FileObject, nullptr, file, nullptr, nullptr); }

bool QelNativeReader6::OpenStream(QelStream* stream, void* streamData)
{
    return OpenWith(kReader6Stream, nullptr, nullptr, stream, streamData);
}

bool QelNativeReader6::CloseFile()
{
    if (!mImpl || !mImpl->file) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "File not opened");
        return false;
    }
    return QelCloseNativeReaderFile(mImpl->file, mImpl->callerFile, mImpl->callerFilePosition);
}

bool QelNativeReader6::IsFileOpen() { return mImpl && mImpl->file; }

// ---- Queries ----------------------------------------------------------------------------------

bool QelNativeReader6::GetVersion(int& major, int& minor, int& revision)
{
    const int version = GetFile() ? GetFile()->GetSectionVersion(0) : 0;
    QelNativeFile::SplitVersion(version, major, minor, revision);
    return true;
}

bool QelNativeReader6::GetReadOptions(bool parse) { return GetReadOptions(nullptr, parse); }

bool QelNativeReader6::GetAxisInfo(QelAxisSystem* axisSystem, QelSystemUnit* systemUnit)
{
    if (!axisSystem || !systemUnit || !mImpl) return false;
    *axisSystem = mImpl->axisSystem;
    *systemUnit = mImpl->systemUnit;
    return true;
}

bool QelNativeReader6::GetStatistics(QelStatistics* statistics)
{
    if (!statistics) return false;
    if (mImpl && mImpl->statistics) {
        *statistics = *mImpl->statistics;
        return true;
    }
    statistics->Reset();
    return false;
}

bool QelNativeReader6::GetTimeMode(int& timeMode)
{
    if (!mImpl || mImpl->timeMode == 0) return false;
    timeMode = mImpl->timeMode;
    return true;
}

QelDocumentInfo* QelNativeReader6::GetSceneInfo() { return mImpl ? mImpl->sceneInfo : nullptr; }

QelArray<QelTakeInfo*>* QelNativeReader6::GetTakeInfo() { return mImpl ? &mImpl->takeInfos : nullptr; }

void QelNativeReader6::SetProgressHandler(QelProgress* progress)
{
    if (mImpl) mImpl->progress = progress;
}

void QelNativeReader6::SetExtractionFolder(const char* folder)
{
    if (GetFile()) GetFile()->SetMediaFolder(folder);
}

void QelNativeReader6::FillExtensionParameters(QelObject& parameters) { ReadObjectProperties(&parameters); }

void QelNativeReader6::ProgressStep(QelObject* object)
{
    if (!mImpl || !mImpl->progress || !mImpl->inObjectsPass || !object || mImpl->progress->IsStopped()) return;
    mImpl->progress->Update(1.0f, object->GetName());
}
