#include "sdk/io/QelExporter.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelStream.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeWriter5.h"
#include "sdk/formats/native/QelWriter.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelDocument.h"

#include <new>

QelClassId QelExporter::ClassId;

namespace {

constexpr const char* kExporterNotCreated = "File not created";

// Stored only when it differs.
void ExporterSetUrl(QelProperty& property, const QelString& url)
{
    if (property.IsValid() && property.GetString() != url) property.Set(&url, kQelValueString, true);
}

} // namespace

QelExporter* QelExporter::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelExporter*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelExporter* QelExporter::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelExporter*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelExporter::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelExporter));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelExporter(manager, name), source);
}

void QelExporter::Construct(const QelObject* source)
{
    QelIOBase::Construct(source);
    mFileFormat = -1;
    mFileVersion.Clear();
    mWriterMode = 0;
    mIOSettings = nullptr;
    mSettingsAreExternal = true;
    mHeaderInfo = QelNew<QelFileHeaderInfo>();
    Reset();
}

void QelExporter::Destruct(bool recursive)
{
    Reset();
    ReleaseIOSettings();
    QelDelete(mHeaderInfo);
    mHeaderInfo = nullptr;
    QelIOBase::Destruct(recursive);
}

// ---- Set-up ------------------------------------------------------------------------------------

bool QelExporter::Initialize(const char* fileName, int fileFormat, QelIOSettings* settings)
{
    Reset();
    SetIOSettings(settings, false);
    mFileFormat = fileFormat < 0 ? DetectWriterFileFormat(fileName) : fileFormat;
    return QelIOBase::Initialize(fileName, mFileFormat, settings);
}

bool QelExporter::Initialize(QelStream* stream, void* streamData, int fileFormat, QelIOSettings* settings)
{
    Reset();
    SetIOSettings(settings, false);
    if (stream && fileFormat < 0) fileFormat = stream->GetWriterId();
    mFileFormat = fileFormat;
    mStream = stream;
    mStreamData = streamData;
    return true;
}

void QelExporter::SetIOSettings(QelIOSettings* settings, bool noDefault) { ChooseIOSettings(settings, noDefault); }

void QelExporter::Reset()
{
    ReleaseWriter();
    mStatus.Clear();
    if (mHeaderInfo) mHeaderInfo->mCurrentCameraResolution = QelCurrentCameraResolution();
    mStream = nullptr;
    mStreamData = nullptr;
}

void QelExporter::ReleaseWriter()
{
    mWorker.Join();
    mWorker.Clear();
    QelDelete(mWriter);
    mWriter = nullptr;
}

bool QelExporter::SetFileExportVersion(const QelString& version, int writerMode)
{
    mFileVersion = version;
    mWriterMode = writerMode;
    if (!mWriter) return true;
    mWriter->SetExportMode(writerMode);
    return mWriter->SetFileExportVersion(version);
}

void QelExporter::SetDefaultRenderResolution(const QelString& cameraName, const QelString& resolutionMode, double width,
                                             double height)
{
    if (!mHeaderInfo || resolutionMode.IsEmpty() || !(width > 0.0) || !(height > 0.0)) return;
    QelCurrentCameraResolution& block = mHeaderInfo->mCurrentCameraResolution;
    block.mCameraName = cameraName;
    block.mResolutionMode = resolutionMode;
    block.mWidth = width;
    block.mHeight = height;
    block.mValid = true;
}

// ---- Queries -----------------------------------------------------------------------------------

bool QelExporter::IsNativeFormat() const
{
    const QelIOPluginRegistry* registry = GetManager() ? GetManager()->GetIOPluginRegistry() : nullptr;
    return registry && registry->IsNativeWriter(mFileFormat);
}

const char* const* QelExporter::GetCurrentWritableVersions() const
{
    const QelIOPluginRegistry* registry = GetManager() ? GetManager()->GetIOPluginRegistry() : nullptr;
    return registry ? registry->GetWriterVersions(mFileFormat) : nullptr;
}

bool QelExporter::IsExporting(bool& result)
{
    if (mWorker.IsRunning()) return true;
    if (!mWorker.HasThread()) return false;
    mWorker.Join();
    result = mWorker.GetResult();
    return false;
}

QelWriter* QelExporter::EnsureWriter()
{
    const QelIOPluginRegistry* registry = GetManager() ? GetManager()->GetIOPluginRegistry() : nullptr;
    if (!mWriter && registry) mWriter = registry->CreateWriter(GetManager(), this, mFileFormat);
    return mWriter;
}

bool QelExporter::GetExportOptions()
{
    if (!EnsureWriter()) {
        mStatus.SetCode(kQelStatusFailure, kExporterNotCreated);
        return false;
    }
    mWriter->GetWriteOptions();
    return true;
}

// ---- Nested scenes -----------------------------------------------------------------------------

bool QelExporter::ExportNestedScene(QelDocument* scene, QelNativeFile* file)
{
    QelNativeWriter5 writer(GetManager(), this, mFileFormat, &mStatus);
    if (!file) {
        mStatus.SetCode(kQelStatusFailure, kExporterNotCreated);
        return false;
    }
    if (!writer.Write(scene, file)) {
        mStatus.SetCode(kQelStatusFailure, "Out of disk space");
        return false;
    }
    return true;
}

bool QelExporter::CheckNestedTarget(QelNativeFile* file)
{
    QelNativeWriter5 writer(GetManager(), this, mFileFormat, &mStatus);
    if (!file) {
        mStatus.SetCode(kQelStatusFailure, kExporterNotCreated);
        return false;
    }
    return true;
}

// ---- Export ------------------------------------------------------------------------------------

bool QelExporter::Export(QelDocument* document, bool nonBlocking)
{
    mProgress.Reset();
    if (!nonBlocking) return ExportBody(document);
    if (mWorker.Start(&QelExporter::ExportThread, this, document)) return true;
    mStatus.SetCode(kQelStatusFailure);
    return false;
}

bool QelExporter::ExportThread(void* exporter, QelDocument* document)
{
    return static_cast<QelExporter*>(exporter)->ExportBody(document);
}

bool QelExporter::PrepareWriter()
{
    if (!mStream && mFileName.IsEmpty()) return false;
    if (!EnsureWriter()) return false;
    if (mStream && !mWriter->SupportsStreams()) return false;
    mWriter->SetFileExportVersion(mFileVersion);
    mWriter->SetFileName(mFileName);
    return mStream ? mWriter->CreateOutputStream(mStream, mStreamData) : mWriter->CreateOutputFile(mFileName);
}

bool QelExporter::ExportBody(QelDocument* document)
{
    if (!PrepareWriter()) {
        ReleaseWriter();
        mStatus.SetCode(kQelStatusFailure, kExporterNotCreated);
        return false;
    }
    mWriter->SetProgress(&mProgress);
    mWriter->SetExportMode(mWriterMode);

    bool result = false;
    if (document) {
        if (QelDocumentInfo* info = document->GetDocumentInfo()) {
            const QelString url = QelPathUtils::Normalize(mFileName);
            ExporterSetUrl(info->SrcDocumentUrl, url);
            ExporterSetUrl(info->DocumentUrl, url);
        }
        result = mWriter->Write(document);
    }
    // A writer that reports into a status of its own hands its failure on.
    if (!result && mWriter->GetStatus() && mWriter->GetStatus() != &mStatus) mStatus = *mWriter->GetStatus();
    ReleaseWriter();
    mProgress.Complete("");
    return result;
}
