// QelUlvReader: reads a ULV scene file (Z-up, key frames at 30 fps) into a scene through the ULV
// file toolkit: meshes split by smoothing groups, Phong materials with up to two file textures,
// omni and spot lights, cameras with target markers, one node per key-framer node with its
// hierarchy, and the take "Take 001" with its layer "Base Layer" of TCB curves. Positions (x, y, z)
// become (x, z, -y) and scalings (x, z, y). The toolkit's state is process-wide: each operation
// holds its lock, and each read starts from a clear error stack, so one bad file does not fail
// every later read. A toolkit failure ends the read with status 1 and the toolkit's message.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelString.h"
#include "sdk/io/QelReader.h"

class QelAnimLayer;
class QelAnimStack;
class QelCamera;
class QelFileTexture;
class QelImporter;
class QelLight;
class QelMarker;
class QelMesh;
class QelNameMap;
class QelNode;
class QelProperty;
struct KeyHeaderulv;
struct Fileulv;
struct Databaseulv;
struct MeshSettingsulv;
struct Meshulv;
struct Materialulv;
struct Lightulv;
struct Cameraulv;
struct ObjectMotionulv;
struct OmnilightMotionulv;
struct SpotlightMotionulv;
struct CameraMotionulv;
struct QelUlvReaderIndex;

class QelUlvReader : public QelReader {
public:
    static constexpr const char* kTextureOption = "Import|AdvOptGrp|FileFormat|Brasko_ulv|Texture";
    static constexpr const char* kMaterialOption = "Import|AdvOptGrp|FileFormat|Brasko_ulv|Material";
    static constexpr const char* kAnimationOption = "Import|AdvOptGrp|FileFormat|Brasko_ulv|Animation";
    static constexpr const char* kMeshOption = "Import|AdvOptGrp|FileFormat|Brasko_ulv|Mesh";
    static constexpr const char* kLightOption = "Import|AdvOptGrp|FileFormat|Brasko_ulv|Light";
    static constexpr const char* kCameraOption = "Import|AdvOptGrp|FileFormat|Brasko_ulv|Camera";
    static constexpr const char* kFilterOption = "Import|AdvOptGrp|FileFormat|Brasko_ulv|Filter";
    static constexpr const char* kAmbientLightOption = "Import|AdvOptGrp|FileFormat|Brasko_ulv|AmbientLight";
    static constexpr const char* kSmoothgroupOption = "Import|AdvOptGrp|FileFormat|Brasko_ulv|Smoothgroup";
    static constexpr const char* kReferenceNodeOption = "Import|AdvOptGrp|FileFormat|Brasko_ulv|ReferenceNode";
    static constexpr const char* kRescalingOption = "Import|AdvOptGrp|FileFormat|Brasko_ulv|Rescaling";

    // The registry's create callback: a reader with the importer's status and IO settings.
    static QelReader* Create(QelManager* manager, QelImporter* importer, int subIndex, int id);

    QelUlvReader(QelManager* manager, int formatId, QelStatus* status);
    ~QelUlvReader() override;

    using QelReader::OpenFile;
    // False, with status 1 and the toolkit's message, when the file cannot be opened.
    bool OpenFile(const char* fileName) override;
    // A memory file is read in place (its block must outlive the read); other file objects go
    // through the base.
    bool OpenFile(QelFile* file) override;
    bool CloseFile() override;
    bool IsFileOpen() override;
    bool GetReadOptions(bool mayOpenSection) override;
    // The document must be a scene: else status 1 "Invalid document handle" (null) or "Document
    // not supported". A toolkit failure: status 1 with the toolkit's message, false.
    bool Read(QelDocument* document) override;

    virtual bool BuildScene(QelScene* scene);
    virtual bool CreateObjects();

    // The key-framer tracks: a static value from the first key (or the default), and with
    // Animation on one TCB curve per channel in the take's layer.
    bool ReadPositionTrack(QelNode* node, uint32_t count, const KeyHeaderulv* keys, const float* values);
    bool ReadRotationTrack(QelNode* node, uint32_t count, const KeyHeaderulv* keys, const float* values);
    bool ReadScaleTrack(QelNode* node, uint32_t count, const KeyHeaderulv* keys, const float* values);
    bool ReadColorTrack(QelNode* node, uint32_t count, const KeyHeaderulv* keys, const float* values);
    bool ReadHotspotTrack(QelNode* node, uint32_t count, const KeyHeaderulv* keys, const float* values);
    bool ReadFieldOfViewTrack(QelNode* node, uint32_t count, const KeyHeaderulv* keys, const float* values);
    bool ReadRollTrack(QelNode* node, uint32_t count, const KeyHeaderulv* keys, const float* values);

private:
    struct TexturePair {
        QelFileTexture* first = nullptr;
        QelFileTexture* second = nullptr;
    };

    bool ReadRecords();
    bool ReadMaterials();
    bool BuildMesh(const Meshulv& record, QelMesh* mesh);
    bool SetupCamera(const Cameraulv& record, QelCamera* camera);
    bool CreateNodes();
    QelNode* TopNode() const;
    QelNode* FindSceneNode(const char* name) const;
    // The scene's node of that name, else the node this read made for it and has yet to attach.
    QelNode* FindParentNode(const char* name) const;
    // Puts the child under the node of that parent name, or under the top node; the parent used.
    QelNode* Attach(QelNode* child, const char* parentName);
    void NoteSceneNode(QelNode* node);
    bool AttachMeshNodes();
    bool AttachOmniLightNodes();
    bool AttachSpotLightNodes();
    bool AttachCameraNodes();
    bool AnimateMeshNodes();
    bool AnimateOmniLights();
    bool AnimateSpotLights();
    bool AnimateCameras();
    // The static value and, with Animation on, one curve per channel of the used keys: converted
    // holds channels values per used key, in the order of used.
    void ApplyTrack(QelProperty& property, int channels, const uint32_t* used, uint32_t usedCount,
                    const KeyHeaderulv* keys, const double* converted, const double* staticValue, bool rotation);
    void ConvertPosition(const float* value, double* out) const;
    void ReleaseRecords();
    bool ToolkitFailed();

    // Options.
    bool mTexture = true;
    bool mMaterial = true;
    bool mAnimation = true;
    bool mMesh = true;
    bool mLight = true;
    bool mCamera = true;
    bool mFilter = false;
    bool mAmbientLight = true;
    bool mSmoothgroup = true;
    bool mReferenceNode = false;
    bool mRescaling = true;

    Fileulv* mFile = nullptr;
    Databaseulv* mDatabase = nullptr;
    MeshSettingsulv* mSettings = nullptr;
    double mUnitScale = 1.0;
    float mAmbient[3] = {0, 0, 0};
    // The file's solid background colour, read once per read: every camera takes it.
    float mSolidColor[3] = {0, 0, 0};

    QelArray<Meshulv*> mMeshRecords;
    QelArray<QelMesh*> mMeshes;
    QelArray<ObjectMotionulv*> mMeshMotions;
    QelArray<QelNode*> mMeshNodes;
    QelAnimStack* mTake = nullptr;
    QelAnimLayer* mLayer = nullptr;
    QelScene* mScene = nullptr;
    QelNode* mReference = nullptr;
    QelString mFileName;
    QelArray<Materialulv*> mMaterials;
    QelNameMap* mTextureTable = nullptr;
    QelArray<Lightulv*> mOmniRecords;
    QelArray<QelLight*> mOmniLights;
    QelArray<QelNode*> mOmniNodes;
    QelArray<OmnilightMotionulv*> mOmniMotions;
    QelArray<Lightulv*> mSpotRecords;
    QelArray<QelLight*> mSpotLights;
    QelArray<QelMarker*> mSpotTargets;
    QelArray<QelNode*> mSpotNodes;
    QelArray<QelNode*> mSpotTargetNodes;
    QelArray<SpotlightMotionulv*> mSpotMotions;
    QelArray<Cameraulv*> mCameraRecords;
    QelArray<CameraMotionulv*> mCameraMotions;
    QelArray<QelCamera*> mCameras;
    QelArray<QelMarker*> mCameraTargets;
    QelArray<QelNode*> mCameraNodes;
    QelArray<QelNode*> mCameraTargetNodes;
    QelArray<TexturePair*> mTexturePairs;
    QelUlvReaderIndex* mIndex = nullptr; // during a read
};
