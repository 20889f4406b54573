// QelNativeReader7Impl: the private state of one QelNativeReader7 (internal to the native readers):
// the file object, the id maps of the read in progress, the templates, the take descriptions and
// the values the open read from the header. Also the header-information record the open uses and
// the record-object creation shared by the reader's source files.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeIdTable.h"
#include "sdk/formats/native/QelNativeReader7.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/formats/native/QelTemplateMap.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelStatus.h"

#include <cstdint>

class QelDocumentInfo;
class QelFile;
class QelGlobalSettings;
class QelIOSettings;
class QelNode;
class QelProgress;
class QelScene;
class QelFileStatistics;
class QelStatus;
class QelTakeInfo;

// The import options the reader consults and writes.
namespace QelNativeReader7Options {
inline constexpr const char* kCacheSize = "Import|AdvOptGrp|Cache|CacheSize";
inline constexpr const char* kPassword = "Import|AdvOptGrp|FileFormat|Qel|Password";
inline constexpr const char* kPasswordEnable = "Import|AdvOptGrp|FileFormat|Qel|Password_Enable";
inline constexpr const char* kAnimation = "Import|AdvOptGrp|FileFormat|Qel|Animation";
inline constexpr const char* kShape = "Import|AdvOptGrp|FileFormat|Qel|Shape";
inline constexpr const char* kExtractEmbedded = "Import|AdvOptGrp|FileFormat|Qel|ExtractEmbeddedData";
inline constexpr const char* kExtractFolder = "Import|IncludeGrp|EmbedTexture|ExtractFolder";
inline constexpr const char* kModelCount = "Import|AdvOptGrp|FileFormat|Qel|Model_Count";
inline constexpr const char* kTemplate = "Import|AdvOptGrp|FileFormat|Qel|Template";
inline constexpr const char* kDeviceCount = "Import|AdvOptGrp|FileFormat|Qel|Device_Count";
inline constexpr const char* kCurrentTake = "Import|AdvOptGrp|FileFormat|Qel|Current_Take_Name";
} // namespace QelNativeReader7Options

class QelNativeReader7Impl {
public:
    QelNativeReader7Impl(QelNativeReader7* owner, QelManager* manager, QelImporter* importer, QelStatus* status);
    ~QelNativeReader7Impl();
    QelNativeReader7Impl(const QelNativeReader7Impl&) = delete;
    QelNativeReader7Impl& operator=(const QelNativeReader7Impl&) = delete;

    // Empties the node list and both id maps.
    void ClearIds();
    void ClearTakeInfos();
    // The option's value in the reader's IO settings, or the default without them.
    bool GetBoolOption(const char* path, bool defaultValue) const;
    int GetIntOption(const char* path, int defaultValue) const;
    QelString GetStringOption(const char* path, const char* defaultValue = "") const;
    // A new document-information object with an empty name, outside the manager's list (its
    // document or this reader owns it); null on failure.
    QelDocumentInfo* CreateDocumentInfo() const;

    QelNativeFile* file = nullptr; // owned
    // A caller's file object the file is open over, and where it stood before: closing puts it
    // back, so that a probe leaves the object as it found it.
    QelFile* callerFile = nullptr;
    int64_t callerFilePosition = 0;
    QelManager* manager;
    QelImporter* importer;
    QelNativeReader7* reader;
    QelStatus* status;
    // Every node made from a "Model" record during the read, in creation order.
    QelArray<QelNode*> nodes;
    QelNativeIdTable<int64_t, QelObject*> idMap;
    QelNativeIdTable<const QelObject*, int64_t> objectMap;
    QelDocumentInfo* headerSceneInfo = nullptr; // owned until Read hands it to the document
    bool readGlobalSettingsAtOpen = false;
    QelGlobalSettings* tempGlobalSettings = nullptr; // owned, "TempGlobalSettings"
    bool readStatisticsAtOpen = true;
    QelFileStatistics* statistics = nullptr; // owned, made on first use
    QelTemplateMap templates;
    QelScene* targetScene = nullptr;
    QelArray<QelTakeInfo*> takeInfos; // owned
    QelDocumentInfo* sceneInfoCopy = nullptr; // owned
    QelProgress* progress = nullptr; // not owned
    bool progressOff = true;
    bool cancelled = false;
    // The open file's header names our own writer as its creator.
    bool ownWriter = false;
    // An ASCII file of our writer that carries animation but ends before its "Takes" section:
    // read as far as it goes, and reported as damaged.
    bool takesMissing = false;
    // Such a file has no "Takes" section: whether its objects hold animation is seen when the
    // objects are read, so that their block is read once.
    bool checkTakes = false;
};

// The open's header-information record: besides the standard values it reads the header
// extension's "SceneInfo" into a document-information object it holds until taken.
class QelNativeReader7HeaderInfo : public QelFileHeaderInfo {
public:
    explicit QelNativeReader7HeaderInfo(QelNativeReader7* reader) : mReader(reader) {}
    ~QelNativeReader7HeaderInfo() override;
    void Reset() override;
    bool ReadExtendedHeaderInformation(QelNativeFile* file) override;

    // Hands the document information over (null when none); the record holds none afterwards.
    QelDocumentInfo* TakeSceneInfo();

private:
    QelNativeReader7* mReader;
    QelDocumentInfo* mSceneInfo = nullptr;
};

template <typename... Args> void QelNativeReader7::ReportRecord(const char* format, Args... args)
{
    if (!mStatus) return;
    if constexpr (sizeof...(Args) == 0)
        mStatus->SetCodeAndMessage(kQelStatusFailure, format);
    else
        mStatus->SetCode(kQelStatusFailure, format, args...);
}

template <typename T>
T* QelNativeReader7::CreateRecordObject(const char* name, QelObject* referenced, const char* definition)
{
    T* result = QelCreateNativeRecordObject<T>(GetManager(), name, referenced, definition, 0);
    if (result) ApplyTemplates(mImpl->templates, result);
    return result;
}
