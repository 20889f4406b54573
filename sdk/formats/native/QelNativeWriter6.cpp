#include "sdk/formats/native/QelNativeWriter6.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelExportEvents.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeExportOptions.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelReferenceNameList.h"
#include "sdk/formats/native/QelSceneAdaptation.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOBase.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

namespace {

constexpr const char* kDefaultVersionName6 = "QEL201000";
constexpr const char* kTemplateVersionName6 = "QEL200900v7";
constexpr int kFileVersion6 = 6100;

} // namespace

void QelNestedObjectList::Add(QelObject* object, QelDocument* document, const QelString& name,
                              const QelString& prefixedName, const QelString& initialName)
{
    Entry* entry = QelNew<Entry>(Entry{object, document, name, prefixedName, initialName});
    if (entry && mEntries.Add(entry) < 0) QelDelete(entry);
}

void QelNestedObjectList::Append(QelNestedObjectList& other)
{
    for (int i = 0; i < other.mEntries.GetCount(); ++i)
        if (mEntries.Add(other.mEntries[i]) < 0) QelDelete(other.mEntries[i]);
    other.mEntries.Clear();
}

void QelNestedObjectList::Clear()
{
    for (int i = 0; i < mEntries.GetCount(); ++i) QelDelete(mEntries[i]);
    mEntries.Clear();
}

QelNativeWriter6::QelNativeWriter6(QelManager* manager, QelIOBase* exporter, int fileMode, int writerId,
                                   QelStatus* status)
    : QelWriter(manager, writerId, status), mExporter(exporter), mFileMode(fileMode),
      mAdaptation(QelNew<QelSceneAdaptation>())
{
    SetIOSettings(exporter ? exporter->GetIOSettings() : nullptr);
}

QelWriter* QelNativeWriter6::Create(QelManager* manager, QelExporter* exporter, int subIndex, int id)
{
    // The registry's entries in order: binary, ASCII, encrypted.
    static constexpr int kModes[] = {1, 0, 2};
    if (subIndex < 0 || subIndex > 2) return nullptr;
    return QelNew<QelNativeWriter6>(manager, exporter, kModes[subIndex], id, exporter ? &exporter->GetStatus() : nullptr);
}

QelNativeWriter6::~QelNativeWriter6()
{
    if (mFile) CloseOutputFile();
    QelDelete(mNested);
    QelDelete(mReferences);
    QelDelete(mAdaptation);
    ClearTakes();
    ClearElementTextures();
}

bool QelNativeWriter6::GetOption(const char* path, bool defaultValue) const
{
    return mIOSettings ? mIOSettings->GetBoolProp(path, defaultValue) : defaultValue;
}

int QelNativeWriter6::GetTargetVersion() const { return QelNativeFile::GetVersionFromName(mFileExportVersion); }

bool QelNativeWriter6::CreateFileObject()
{
    if (!mFile) {
        mFile = QelNew<QelNativeFile>(mStatus);
        if (!mFile) return false;
        mFile->SetCacheSize(mIOSettings ? mIOSettings->GetIntProp(QelNativeExportOptions::kCacheSize, 8) : 8);
    }
    // Version-6 files carry lists as runs of single values.
    mFile->SetVersion7Mode(false);
    return true;
}

namespace {

// The exporter's header information, set up for a version-6 file; the fallback when there is no
// exporter.
QelFileHeaderInfo* HeaderInfoFor(QelIOBase* exporter, QelFileHeaderInfo& fallback)
{
    auto* owner = QelCast<QelExporter>(exporter);
    QelFileHeaderInfo* info = owner && owner->GetFileHeaderInfo() ? owner->GetFileHeaderInfo() : &fallback;
    info->mFileVersion = kFileVersion6;
    info->mCreationTimeStampValid = false;
    return info;
}

} // namespace

bool QelNativeWriter6::CreateOutputFile(const char* path)
{
    if (!CreateFileObject()) return false;
    QelFileHeaderInfo fallback;
    QelFileHeaderInfo* info = HeaderInfoFor(mExporter, fallback);
    const QelString full = QelPathUtils::Join(QelPathUtils::GetCurrentFolder(), path ? path : "", true);
    return mFile->ProjectCreateWithHeader(full, this, mFileMode == 1 || mFileMode == 2, mFileMode == 2, info);
}

bool QelNativeWriter6::CreateOutputStream(QelStream* stream, void* streamData)
{
    if (!CreateFileObject()) return false;
    QelFileHeaderInfo fallback;
    QelFileHeaderInfo* info = HeaderInfoFor(mExporter, fallback);
    return mFile->ProjectCreateStreamWithHeader(stream, streamData, this, mFileMode == 1 || mFileMode == 2,
                                                mFileMode == 2, info);
}

bool QelNativeWriter6::CloseOutputFile()
{
    if (!mFile) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "File not opened");
        return false;
    }
    const bool closed = mFile->CloseProject();
    QelDelete(mFile);
    mFile = nullptr;
    return closed;
}

bool QelNativeWriter6::IsOutputFileOpen() { return mFile != nullptr; }

bool QelNativeWriter6::Write(QelDocument* document)
{
    if (!document) {
        if (mStatus) mStatus->SetCode(kQelStatusFailure, "Invalid document handle");
        return false;
    }
    // Numbers go to the file through locale-independent conversions: no locale switch is needed.
    if (mFileExportVersion.IsEmpty()) mFileExportVersion = kDefaultVersionName6;
    mWriteTemplates = mFileExportVersion == kTemplateVersionName6;
    mProperties70 = mWriteTemplates;
    QelScene* scene = QelCast<QelScene>(document);
    mScene = scene;
    mDocument = document;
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
    mDocument = nullptr;
    return result;
}

void QelNativeWriter6::WriteObjectProperties(QelObject* object) { StepAndWriteObjectProperties(object); }

bool QelNativeWriter6::CheckDiskSpace()
{
    if (!mStatus || mStatus->GetCode() == kQelStatusSuccess) return true;
    mStatus->SetCode(kQelStatusFailure, "Out of disk space");
    return false;
}

void QelNativeWriter6::WriteBanner(const char* title)
{
    static constexpr const char* kRule = "------------------------------------------------------------------";
    mFile->WriteComment("");
    mFile->WriteComment(title);
    mFile->WriteComment(kRule);
    mFile->WriteComment("");
}
