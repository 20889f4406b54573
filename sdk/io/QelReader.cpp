#include "sdk/io/QelReader.h"

#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelPlugin.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelNameRecord.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/io/processors/QelNameClashCollector.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "sdk/scene/QelNode.h"
#include "platform/PlatformFileSystem.h"

#include <cstdio>
#include <string>

namespace {

constexpr size_t kReaderCopyBlockSize = 32768;

} // namespace

QelReader::QelReader(QelManager* manager, int formatId, QelStatus* status)
    : mStatus(status), mManager(manager), mDefaultRenderResolution(QelNew<QelCurrentCameraResolution>()),
      mFormatId(formatId)
{
}

QelReader::~QelReader()
{
    QelDelete(mDefaultRenderResolution);
    DeleteTemporaryFile();
}

bool QelReader::GetVersion(int& major, int& minor, int& revision)
{
    major = minor = revision = 0;
    return false;
}

bool QelReader::OpenFile(QelFile* file)
{
    if (!file) return false;
    const QelString path = file->GetFilePath();
    if (!path.IsEmpty() && QelFileUtils::Exists(path)) return OpenFile(path.Buffer());
    const QelString copy = CopyToTemporaryFile(*file);
    if (copy.IsEmpty()) return false;
    DeleteTemporaryFile();
    mTemporaryFile = copy;
    return OpenFile(mTemporaryFile.Buffer());
}

QelString QelReader::CopyToTemporaryFile(QelFile& file)
{
    // Created and opened in one step and written through that handle: the name is never opened
    // again for writing, so nothing put at it meanwhile (a link to another file) is followed.
    std::string made;
    std::FILE* copy = Platform::CreateOpenTemporaryFile(nullptr, "kqelreader", "wb", made);
    if (!copy) return QelString();
    bool complete = false;
    if (void* buffer = QelCalloc(1, kReaderCopyBlockSize)) {
        file.Seek(0, 0);
        for (;;) {
            const size_t read = file.Read(buffer, kReaderCopyBlockSize);
            if (read == 0) {
                complete = true;
                break;
            }
            if (std::fwrite(buffer, 1, read, copy) < read) break;
        }
        QelFree(buffer);
    }
    if (std::fclose(copy) != 0) complete = false;
    QelString path(made.c_str());
    if (!complete) {
        QelFileUtils::Delete(path);
        path.Clear();
    }
    return path;
}

void QelReader::DeleteTemporaryFile()
{
    if (mTemporaryFile.IsEmpty()) return;
    QelFileUtils::Delete(mTemporaryFile);
    mTemporaryFile.Clear();
}

bool QelReader::OpenFile(const char* fileName, int) { return OpenFile(fileName); }

bool QelReader::OpenStream(QelStream*, void*) { return false; }

void QelReader::FillExtensionParameters(QelObject&) {}

bool QelReader::GetAxisInfo(QelAxisSystem*, QelSystemUnit*) { return false; }

bool QelReader::GetStatistics(QelStatistics*) { return false; }

bool QelReader::GetTimeMode(int& timeMode)
{
    timeMode = 0;
    return false;
}

QelDocumentInfo* QelReader::GetSceneInfo() { return nullptr; }

QelArray<QelTakeInfo*>* QelReader::GetTakeInfo() { return nullptr; }

bool QelReader::GetDefaultRenderResolution(QelString& cameraName, QelString& resolutionMode, double& width,
                                           double& height)
{
    if (!mDefaultRenderResolution || !mDefaultRenderResolution->mValid) return false;
    cameraName = mDefaultRenderResolution->mCameraName;
    resolutionMode = mDefaultRenderResolution->mResolutionMode;
    width = mDefaultRenderResolution->mWidth;
    height = mDefaultRenderResolution->mHeight;
    return true;
}

void QelReader::SetProgressHandler(QelProgress*) {}

void QelReader::SetExtractionFolder(const char*) {}

QelImportBudget& QelReader::GetImportBudget() { return mIOSettings ? mIOSettings->GetImportBudget() : mOwnBudget; }

bool QelReader::ListDuplicateNodeNames(QelNode* start, QelString& names)
{
    if (!start) return true;
    QelNameClashCollector collector(nullptr);
    collector.SetOption(QelNameClashCollector::kCheckNodeNames, true);
    collector.SetOption(QelNameClashCollector::kCheckMaterialNames, false);
    collector.SetOption(QelNameClashCollector::kCheckTextureNames, false);
    collector.Walk(start);
    const QelArray<QelObject*>& clashing = collector.GetClashingNodes();
    // Each repeated name once, in the order the repeats were met.
    QelNameRecordTable listed;
    for (int i = 0; i < clashing.GetCount(); ++i) {
        const char* name = clashing[i]->GetName();
        if (listed.Find(name)) continue;
        listed.Add(name);
        names += "\n    ";
        names += name;
    }
    return clashing.GetCount() == 0;
}

void QelReader::SetDefaultRenderResolution(const char* cameraName, const char* resolutionMode, double width,
                                           double height)
{
    if (!mDefaultRenderResolution || mDefaultRenderResolution->mValid) return;
    mDefaultRenderResolution->mCameraName = cameraName;
    mDefaultRenderResolution->mResolutionMode = resolutionMode;
    mDefaultRenderResolution->mWidth = width;
    mDefaultRenderResolution->mHeight = height;
    mDefaultRenderResolution->mValid = true;
}

bool QelReader::IsBuiltIn() const
{
    const QelIOPluginRegistry* registry = mManager ? mManager->GetIOPluginRegistry() : nullptr;
    return registry && registry->IsBuiltInReader(mFormatId);
}

void QelReader::NotifyExtensionsBeforeRead(QelScene* scene)
{
    if (!mManager) return;
    const QelArray<QelPlugin*> plugins = mManager->GetPlugins();
    for (int i = 0; i < plugins.GetCount(); ++i) plugins[i]->OnBeforeRead(scene);
}

void QelReader::NotifyExtensionsAfterRead(QelScene* scene)
{
    if (!mManager) return;
    const QelArray<QelPlugin*> plugins = mManager->GetPlugins();
    for (int i = 0; i < plugins.GetCount(); ++i) plugins[i]->OnAfterRead(scene);
}

void QelReader::ReadExtensionParameters(const char* extensionName, const char* version)
{
    if (!mManager) return;
    if (QelPlugin* plugin = mManager->FindPlugin(extensionName, version)) {
        const QelString name = QelString(extensionName) + " Parameters";
        QelObject* parameters = QelObject::Create(mManager, name);
        if (!parameters) return;
        FillExtensionParameters(*parameters);
        plugin->OnReadParameters(parameters);
        parameters->Destroy();
        return;
    }
    QelUserNotification* notification = mManager->GetUserNotification();
    if (!notification) return;
    notification->AddEntry(kQelNotificationFile, "Missing QEL Plug-in Extension",
                           "An QEL extension plug-in used during the import process is missing.",
                           kQelNotificationWarning);
    notification->AddDetail(kQelNotificationFile,
                            QelString("The QEL plug-in cannot locate QEL plug-in extension ") + extensionName +
                                " version " + version +
                                " that is associated with this file. The import process will continue without "
                                "it, which may cause unexpected results.");
}
