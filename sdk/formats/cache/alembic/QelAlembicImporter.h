// QelAlembicImporter: the bridge between an Alembic archive and the scene SDK. One importer opens
// one archive and builds a table of its importable objects (transforms, polygon meshes, curves,
// subdivision surfaces, NURBS patches, materials) in depth-first order, each with its wrapper and
// its list of cache channels (its animated properties).
// ImportScene makes a node per transform and geometry object, meshes, materials, node transforms
// with their keys, a cache object named after the archive with one vertex-cache deformer per
// animated mesh property, and an animation stack over the archive's time range.
// The channel interface serves a QelCache of file type 3: a channel is named by an object's full
// name and a property name in brackets ("/xform1/meshShape1[P]"), and its samples are read per
// time. Each channel keeps the property it decoded, so a sample read is a seek and a read.
// Deformers of channels other than positions, normals and UVs are made inactive: the viewer would
// play them as positions. Failures are false and empty results; nothing throws.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/cache/alembic/QelAlembicObject.h"
#include "sdk/formats/cache/alembic/archive/Abc.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QelAlembicMaterialImporter;
class QelAlembicMeshImporter;
class QelAnimLayer;
class QelCache;
class QelNode;
class QelScene;

// Channel kinds: what a channel's values are.
enum QelAlembicChannelKind : int {
    kQelAlembicChannelPositions = 0,
    kQelAlembicChannelNormals = 1,
    kQelAlembicChannelUVs = 2,
    kQelAlembicChannelOther = 5,
};

struct QelAlembicChannel {
    int propertyIndex = 0;
    bool isArray = false;
    QelString name;
    int bytesPerPoint = 0;
    int valuesPerPoint = 0;
    int pointCount = 0;
    bool isFloat = false;
    int kind = kQelAlembicChannelOther;
    // What the reads need, opened once: the positions, or the normal or UV parameter.
    std::shared_ptr<void> decoded;
};

struct QelAlembicChannelList {
    std::vector<QelAlembicChannel*> channels;
    QelAlembicObjectHandle* handle = nullptr;
};

struct QelAlembicChannelRef {
    int objectIndex = 0;
    int channelIndex = -1;
};

class QelAlembicImporter {
public:
    explicit QelAlembicImporter(bool buildHierarchy = true);
    ~QelAlembicImporter();
    QelAlembicImporter(const QelAlembicImporter&) = delete;
    QelAlembicImporter& operator=(const QelAlembicImporter&) = delete;

    // Opens the archive once (a second call with the same name is true at once). False for an
    // empty name or an archive that cannot be read; GetOpenError then says why.
    bool Open(const char* fileName, int ogawaStreams);
    // The same over bytes in memory (the archive keeps its own copy).
    bool OpenFromMemory(const void* bytes, size_t size);
    bool IsValid() const;
    const std::string& GetOpenError() const { return mOpenError; }
    void GetArchiveInfo(QelString& applicationWriter, QelString& alembicVersion, uint32_t& apiVersion,
                        QelString& dateWritten, QelString& userDescription) const;
    // False only for a null scene.
    bool ImportScene(QelScene* scene);
    // Nothing to close: the archive layer holds no library-wide state.
    static void Shutdown() {}

    // The channel interface.
    bool FindChannel(const char* name, int& channel);
    int GetChannelCount() const;
    int GetChannelSampleCount(int channel);
    bool GetChannelName(int channel, QelString& name);
    void GetChannelTimeRange(int channel, QelTime& start, QelTime& stop);
    int GetChannelBytesPerPoint(int channel);
    int GetChannelValuesPerPoint(int channel);
    int GetChannelPointCount(int channel);
    bool IsChannelFloat(int channel);
    bool ReadChannelSample(int channel, float* buffer, unsigned pointCount, const QelTime& time);

    // The object table, in depth-first order of the archive.
    int GetObjectCount() const { return int(mHandles.size()); }
    const QelAlembicObjectHandle* GetHandle(int index) const;
    QelCache* GetCache() const { return mCache; }

    // A transform node's local transform from a sample, and its keys over a range; public for the
    // tests.
    static void SetNodeTransform(QelNode* node, const Alembic::Abc::IObject& object, double time);
    // Keys at start, start + step ... stop (an acyclic transform: at its own sample times), at
    // most kMaxTransformKeys times and, when a budget is given, no more times than it has left
    // (it is charged for them); curves that do not change are reduced away.
    static void AnimateNodeTransform(const QelTime& start, const QelTime& stop, const Alembic::Abc::IObject& transform,
                                     QelNode* node, QelAnimLayer* layer, int64_t* budget = nullptr);
    static constexpr int kMaxTransformKeys = 1 << 20;
    // The key times one import may spend on its transforms: a range far longer than the samples
    // stored in the file would otherwise cost time without bound. A file stores at least eight
    // bytes for every sample it means to key.
    static int64_t KeyBudget(uint64_t fileBytes);

private:
    bool Adopt(const Alembic::Abc::IArchive& archive, int coreType, const char* name);
    void BuildObjectTable();
    void CollectObjects(const Alembic::Abc::IObject& object, int& counter);
    QelAlembicObjectHandle* FindHandle(const Alembic::Abc::IObject& object) const;
    void ImportObjectTree(const Alembic::Abc::IObject& object, QelNode* parentNode, QelScene* scene);
    QelObject* ImportObject(const Alembic::Abc::IObject& object, QelNode* parentNode, QelScene* scene);
    void AssignMaterial(QelAlembicObjectHandle* handle);
    void BuildChannels(QelAlembicChannelList& list);
    // The channel record a channel number selects (and the object it makes current); null when
    // the number or the record is not there.
    QelAlembicChannel* Select(int channel);

    Alembic::Abc::IArchive mArchive;
    int mCoreType = 2;
    QelString mFileName;
    std::string mOpenError;
    bool mBuildHierarchy = true;
    QelNode* mRootNode = nullptr;
    int mCurrentObject = -1;
    QelString mApplicationWriter, mAlembicVersion;
    uint32_t mApiVersion = 0;
    QelString mDateWritten, mUserDescription;
    QelCache* mCache = nullptr;
    bool mNoAnimatedGeometry = true;
    QelAlembicMaterialImporter* mMaterialImporter = nullptr;
    QelAlembicMeshImporter* mMeshImporter = nullptr;
    std::vector<QelAlembicObjectHandle*> mHandles;
    std::map<std::string, int> mNameIndex;
    std::map<const Alembic::Abc::ObjectData*, int> mReaderIndex;
    std::map<const QelAlembicObjectHandle*, QelNode*> mNodeOfHandle;
    std::vector<QelAlembicChannelList*> mChannelLists;
    std::vector<QelAlembicChannelRef*> mChannelRefs;
};
