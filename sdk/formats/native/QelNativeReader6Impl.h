// QelNativeReader6Impl: the private state of one QelNativeReader6 (internal to the native readers):
// the file object, the full-name map and node list of the read in progress, the templates, the take
// descriptions, the values the open read, and the object creation shared by the reader's files.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelCurveNodeHandle.h"
#include "sdk/formats/native/QelNativeReader6.h"
#include "sdk/formats/native/QelNativeReader7.h"
#include "sdk/formats/native/QelNativeRecordReading.h"
#include "sdk/formats/native/QelTemplateMap.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelSystemUnit.h"

class QelAnimLayer;
class QelFileStatistics;
class QelNode;
class QelProgress;
class QelScene;
class QelTakeInfo;

// The import options the reader consults and writes.
namespace QelNativeReader6Options {
inline constexpr const char* kCacheSize = "Import|AdvOptGrp|Cache|CacheSize";
inline constexpr const char* kPassword = "Import|AdvOptGrp|FileFormat|Qel|Password";
inline constexpr const char* kPasswordEnable = "Import|AdvOptGrp|FileFormat|Qel|Password_Enable";
inline constexpr const char* kTemplate = "Import|AdvOptGrp|FileFormat|Qel|Template";
inline constexpr const char* kCurrentTake = "Import|AdvOptGrp|FileFormat|Qel|Current_Take_Name";
inline constexpr const char* kModelCount = "Import|AdvOptGrp|FileFormat|Qel|Model_Count";
inline constexpr const char* kDeviceCount = "Import|AdvOptGrp|FileFormat|Qel|Device_Count";
inline constexpr const char* kCharacterCount = "Import|AdvOptGrp|FileFormat|Qel|Character_Count";
inline constexpr const char* kActorCount = "Import|AdvOptGrp|FileFormat|Qel|Actor_Count";
inline constexpr const char* kConstraintCount = "Import|AdvOptGrp|FileFormat|Qel|Constraint_Count";
inline constexpr const char* kMediaCount = "Import|AdvOptGrp|FileFormat|Qel|Media_Count";
inline constexpr const char* kMergeLayers = "Import|AdvOptGrp|FileFormat|Qel|Merge_Layer_and_Timewarp";
inline constexpr const char* kExtractFolder = "Import|IncludeGrp|EmbedTexture|ExtractFolder";
inline constexpr const char* kTexture = "Import|AdvOptGrp|FileFormat|Qel|Texture";
inline constexpr const char* kConstraint = "Import|AdvOptGrp|FileFormat|Qel|Constraint";
inline constexpr const char* kGlobalSettings = "Import|AdvOptGrp|FileFormat|Qel|Global_Settings";
inline constexpr const char* kAnimation = "Import|AdvOptGrp|FileFormat|Qel|Animation";
inline constexpr const char* kExtractEmbedded = "Import|AdvOptGrp|FileFormat|Qel|ExtractEmbeddedData";
} // namespace QelNativeReader6Options

// The time warps of the take being read: the legacy channels by id, for the channel reader (through
// a QelTimeWarpScope), and the scene's curves by the same ids.
struct QelTakeTimeWarps {
    QelIdMap timeWarps; // id to legacy channel, owned here
    QelIdMap* timeWarpSet = nullptr;

    QelTakeTimeWarps() = default;
    QelTakeTimeWarps(const QelTakeTimeWarps&) = delete;
    QelTakeTimeWarps& operator=(const QelTakeTimeWarps&) = delete;
    ~QelTakeTimeWarps();
};

class QelNativeReader6Impl {
public:
    QelNativeReader6Impl(QelNativeReader6* owner, QelManager* manager, QelImporter* importer, QelStatus* status);
    ~QelNativeReader6Impl();
    QelNativeReader6Impl(const QelNativeReader6Impl&) = delete;
    QelNativeReader6Impl& operator=(const QelNativeReader6Impl&) = delete;

    void ClearTakeInfos();
    // The take of the name the summary listed; null for an empty name or one it did not list.
    QelTakeInfo* FindTakeInfo(const QelString& name) const;
    bool GetBoolOption(const char* path, bool defaultValue) const;
    // An option that every record of its kind asks for: during a read each is looked up once (a
    // lookup by path per record was a tenth of a legacy file's read), outside one every time. The
    // path is one of the option names, which outlive the read.
    bool GetRecordOption(const char* path, bool defaultValue);
    // Remembers the record options for the span of one read.
    class RecordOptionScope {
    public:
        explicit RecordOptionScope(QelNativeReader6Impl& impl) : mImpl(impl)
        {
            mImpl.recordOptions.RemoveAll();
            mImpl.recordOptionsOn = true;
        }
        ~RecordOptionScope()
        {
            mImpl.recordOptionsOn = false;
            mImpl.recordOptions.RemoveAll();
        }
        RecordOptionScope(const RecordOptionScope&) = delete;
        RecordOptionScope& operator=(const RecordOptionScope&) = delete;

    private:
        QelNativeReader6Impl& mImpl;
    };
    int GetIntOption(const char* path, int defaultValue) const;
    QelString GetStringOption(const char* path, const char* defaultValue = "") const;
    void SetBoolOption(const char* path, bool value) const;
    void SetIntOption(const char* path, int value) const;
    void SetStringOption(const char* path, const char* value) const;
    // Paths named inside a file (take files, caches) are read only when they are regular files:
    // never a folder, a device or a pipe.
    static bool IsRegularFile(const char* path);
    // A new document-information object with an empty name, outside the manager's list.
    QelDocumentInfo* CreateDocumentInfo() const;

    QelNativeFile* file = nullptr; // owned
    QelFile* callerFile = nullptr;
    int64_t callerFilePosition = 0;
    QelManager* manager;
    QelImporter* importer;
    QelNativeReader6* reader;
    QelStatus* status;

    // Every node made from a "Model" record during the read, in creation order.
    QelArray<QelNode*> models;
    // Full file names ("Model::Cube") to the objects made for them; the first object keeps a name.
    QelRedBlackTree<QelString, QelObject*> objectsByFileName;
    QelScene* targetScene = nullptr;

    bool readAxisAtOpen = false;
    QelAxisSystem axisSystem;
    QelSystemUnit systemUnit;
    int timeMode = 0;
    bool readStatisticsAtOpen = true;
    QelFileStatistics* statistics = nullptr; // owned, made on first use
    QelArray<QelTakeInfo*> takeInfos;        // owned
    QelDocumentInfo* sceneInfo = nullptr;    // owned until the import takes it
    QelAnimLayer* currentAnimLayer = nullptr;
    // While a take's content is read: its time warps by id (legacy channels) and the scene's
    // time-warp set of the take (curves by the same ids); neither owned.
    QelIdMap* timeWarps = nullptr;
    QelIdMap* timeWarpSet = nullptr;
    QelTemplateMap templates;
    QelProgress* progress = nullptr; // not owned
    bool inObjectsPass = false;
    // The vectors of the last camera record of this read, which the producer cameras' models take
    // back from their property blocks; every read starts them at zero.
    QelVector4 lastCameraPosition;
    QelVector4 lastCameraUpVector;
    QelVector4 lastCameraInterest;
    struct RecordOption {
        const char* path;
        bool defaultValue;
        bool value;
    };
    QelArray<RecordOption> recordOptions;
    bool recordOptionsOn = false;
    // Depth of nested "Document" blocks the references section follows.
    static constexpr int kMaxDocumentDepth = 64;
};

template <typename T>
T* QelNativeReader6::CreateObject(const char* name, QelObject* referenced, const char* className)
{
    // A version-6 clone keeps the referenced object as its reference source.
    T* result = QelCreateNativeRecordObject<T>(GetManager(), name, referenced, className, 1);
    ApplyClassTemplate(result);
    return result;
}
