#include "sdk/formats/native/QelNativeWriter7.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelExportEvents.h"
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelSceneAdaptation.h"
#include "sdk/formats/native/QelNativeWriter7Impl.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOBase.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelProgress.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

#include <cstdio>

namespace {

constexpr const char* kDefaultVersionName = "QEL201400";

// The three file versions older than the default one, by version code.
struct VersionRow {
    int code;
    int fileVersion;
};
constexpr VersionRow kVersionRows[] = {{201100, 7100}, {201200, 7200}, {201300, 7300}};

} // namespace

QelNativeWriter7::QelNativeWriter7(QelManager* manager, QelIOBase* exporter, int fileMode, int writerId,
                                   QelStatus* status)
    : QelNativeWriter7(manager, exporter, writerId, status)
{
    SetFileMode(fileMode);
}

QelNativeWriter7::QelNativeWriter7(QelManager* manager, QelIOBase* exporter, int writerId, QelStatus* status)
    : QelWriter(manager, writerId, status),
      mImpl(QelNew<QelNativeWriter7Impl>(manager, exporter, this, status)),
      mAdaptation(QelNew<QelSceneAdaptation>())
{
    SetIOSettings(exporter ? exporter->GetIOSettings() : nullptr);
}

QelWriter* QelNativeWriter7::Create(QelManager* manager, QelExporter* exporter, int subIndex, int id)
{
    // The registry's entries in order: binary, ASCII, encrypted.
    static constexpr int kModes[] = {1, 0, 2};
    if (subIndex < 0 || subIndex > 2) return nullptr;
    return QelNew<QelNativeWriter7>(manager, exporter, kModes[subIndex], id, exporter ? &exporter->GetStatus() : nullptr);
}

QelNativeWriter7::~QelNativeWriter7()
{
    if (mImpl && mImpl->mFile) CloseOutputFile();
    QelDelete(mImpl);
    QelDelete(mAdaptation);
}

void QelNativeWriter7::SetFileMode(int mode)
{
    if (mImpl) mImpl->mFileMode = mode;
}

int QelNativeWriter7::GetFileMode() const { return mImpl ? mImpl->mFileMode : 1; }

void QelNativeWriter7::SetIOSettings(QelIOSettings* settings)
{
    QelWriter::SetIOSettings(settings);
    if (mImpl) mImpl->mIOSettings = settings;
}

void QelNativeWriter7::SetProgress(QelProgress* progress)
{
    if (mImpl) mImpl->mProgress = progress;
}

bool QelNativeWriter7::CreateFileObject()
{
    if (!mImpl) return false;
    if (!mImpl->mFile) {
        mImpl->mFile = QelNew<QelNativeFile>(mStatus);
        if (!mImpl->mFile) return false;
        mImpl->mFile->SetCacheSize(mIOSettings ? mIOSettings->GetIntProp(QelNativeExportOptions::kCacheSize, 8) : 8);
    }
    mImpl->mFile->SetVersion7Mode(true);
    return true;
}

int QelNativeWriter7::GetTargetVersion() const { return QelNativeFile::GetVersionFromName(mFileExportVersion); }

int QelNativeWriter7::ChooseFileVersion()
{
    const int code = QelNativeFile::GetVersionFromName(mFileExportVersion);
    if (code == -1) mFileExportVersion = kDefaultVersionName;
    for (const VersionRow& row : kVersionRows)
        if (row.code == code) return row.fileVersion;
    return 7400;
}

bool QelNativeWriter7::CreateOutputFile(const char* path)
{
    if (!CreateFileObject()) return false;
    const QelString full = QelPathUtils::Join(QelPathUtils::GetCurrentFolder(), path ? path : "", true);
    const int mode = GetFileMode();
    return mImpl->mFile->ProjectCreate(full, this, ChooseFileVersion(), mode == 1 || mode == 2, mode == 2);
}

bool QelNativeWriter7::CreateOutputStream(QelStream* stream, void* streamData)
{
    if (!CreateFileObject()) return false;
    const int mode = GetFileMode();
    return mImpl->mFile->ProjectCreateStream(stream, streamData, this, ChooseFileVersion(), mode == 1 || mode == 2,
                                             mode == 2);
}

bool QelNativeWriter7::CloseOutputFile()
{
    if (!mImpl || !mImpl->mFile) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "File not opened");
        return false;
    }
    const bool closed = mImpl->mFile->CloseProject();
    QelDelete(mImpl->mFile);
    mImpl->mFile = nullptr;
    return closed;
}

bool QelNativeWriter7::IsOutputFileOpen() { return mImpl && mImpl->mFile; }

bool QelNativeWriter7::GetWriteOptions()
{
    if (!mIOSettings) return false;
    mIOSettings->SetBoolProp(QelNativeExportOptions::kEmbedded, true);
    mIOSettings->SetBoolProp(QelNativeExportOptions::kCollapseExternals, true);
    mIOSettings->SetBoolProp(QelNativeExportOptions::kCompressArrays, true);
    QelProperty skipped = mIOSettings->GetProperty(QelNativeExportOptions::kEmbeddedSkippedProperties);
    if (!skipped.IsValid()) return true;
    skipped.DestroyChildren();
    static constexpr const char* kSkipped[] = {"thumbnail", "DescAbsoluteURL", "DescRelativeURL"};
    const QelDataType& text = QelGetStandardDataType(kQelDataTypeZString);
    for (int i = 0; i < 3; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "#%d", i);
        QelProperty child = QelProperty::Create(skipped, text, name, "", false);
        child.Set(QelString(kSkipped[i]));
    }
    return true;
}

bool QelNativeWriter7::Write(QelDocument* document)
{
    if (!document) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Invalid document handle");
        return false;
    }
    if (!mImpl || (mStatus && mStatus->GetCode() != kQelStatusSuccess)) return false;
    // Numbers go to the file through locale-independent conversions: no locale switch is needed.
    QelScene* scene = QelCast<QelScene>(document);
    mImpl->mScene = scene;
    mImpl->mDocument = document;
    QelManager* manager = document->GetManager();
    if (manager) manager->EmitPluginsEvent(QelEventPreExport(document));
    if (scene) {
        PrepareScene(scene);
        NotifyPluginsBeforeWrite(scene);
    }
    const bool result = Write(document, nullptr);
    if (scene) {
        NotifyPluginsAfterWrite(scene);
        RestoreScene(scene);
    }
    if (manager) manager->EmitPluginsEvent(QelEventPostExport(document));
    mImpl->mScene = nullptr;
    mImpl->mDocument = nullptr;
    return result;
}

bool QelNativeWriter7::Write(QelDocument* document, QelNativeFile* file)
{
    return mImpl && mImpl->WriteDocument(document, file);
}

void QelNativeWriter7::WriteObjectProperties(QelObject* object)
{
    if (mImpl) mImpl->StepAndWriteObjectProperties(object);
}
