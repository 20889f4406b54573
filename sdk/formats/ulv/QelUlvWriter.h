// QelUlvWriter: writes a scene as a ULV mesh file (Z-up, key frames at 30 fps) through the ULV file
// toolkit. One database is built per write: a triangle mesh per mesh node (NURBS and patches are
// triangulated first) with its materials, omni and spot lights, cameras, and per written node a
// key-framer node carrying its hierarchy and animation; nodes that are neither carry the hierarchy
// as "$$$DUMMY" objects. Names are cut to the format's fields and made unique (QelUlvNameRenamer).
// Positions (x, y, z) become (x, -z, y) and scalings (x, z, y).
// The file is written beside the target under a temporary name and renamed over it once whole, so
// a failed export leaves an existing file as it was. Every toolkit failure ends the write with
// status 1 and the toolkit's text; the database is released on every path. The toolkit's state is
// process-wide: the write holds its lock and starts from a clear error stack.
// The write prepares the scene as the other writers do (names, textures moved into layer elements,
// NURBS and patches triangulated as copies, a "Default" material on textured meshes without one)
// and puts it back afterwards (QelWriterSceneRecord); empty transform curves stay empty. The format
// has no built-in registry entry: a host registers Create as a plug-in writer.
#pragma once

#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelWriter.h"
#include "sdk/formats/native/QelWriterSceneRecord.h"

#include <map>
#include <set>
#include <string>
#include <tuple>

class QelAnimCurve;
class QelAnimLayer;
class QelAnimStack;
class QelCamera;
class QelExporter;
class QelIOSettings;
class QelLight;
class QelMesh;
class QelNode;
class QelProperty;
class QelScene;
struct Fileulv;
struct Databaseulv;
struct MeshSettingsulv;
struct Meshulv;
struct Materialulv;
struct TextureMapulv;
struct Lightulv;
struct Cameraulv;
struct KeyTrackulv;
struct ObjectMotionulv;
struct OmnilightMotionulv;
struct SpotlightMotionulv;
struct CameraMotionulv;
class QelTexture;

class QelUlvWriter : public QelWriter {
public:
    static constexpr const char* kTextureOption = "Export|AdvOptGrp|FileFormat|Brasko_ulv|Texture";
    static constexpr const char* kMaterialOption = "Export|AdvOptGrp|FileFormat|Brasko_ulv|Material";
    static constexpr const char* kAnimationOption = "Export|AdvOptGrp|FileFormat|Brasko_ulv|Animation";
    static constexpr const char* kMeshOption = "Export|AdvOptGrp|FileFormat|Brasko_ulv|Mesh";
    static constexpr const char* kLightOption = "Export|AdvOptGrp|FileFormat|Brasko_ulv|Light";
    static constexpr const char* kCameraOption = "Export|AdvOptGrp|FileFormat|Brasko_ulv|Camera";
    static constexpr const char* kAmbientLightOption = "Export|AdvOptGrp|FileFormat|Brasko_ulv|AmbientLight";
    static constexpr const char* kReferenceNodeOption = "Export|AdvOptGrp|FileFormat|Brasko_ulv|ReferenceNode";
    static constexpr const char* kRescalingOption = "Export|AdvOptGrp|FileFormat|Brasko_ulv|Rescaling";
    static constexpr const char* kTexuvbyPolyOption = "Export|AdvOptGrp|FileFormat|Brasko_ulv|TexuvbyPoly";
    static constexpr double kRescaleFactor = 0.393700787;

    // The registry's create callback: a writer with the exporter's status and IO settings.
    static QelWriter* Create(QelManager* manager, QelExporter* exporter, int subIndex, int id);
    // The registry's options callback: the ten options under "Export|AdvOptGrp|FileFormat|
    // Brasko_ulv", each with the default the writer reads when it is missing (true).
    static void AddExportOptions(QelIOSettings* settings);

    QelUlvWriter(QelManager* manager, int writerId, QelStatus* status);
    ~QelUlvWriter() override;

    // Makes a temporary file beside the target (its folder made first) and opens it through the
    // toolkit. False with status 1 when the target is a folder or read-only, or the file cannot
    // be made or opened (the toolkit's text).
    bool CreateOutputFile(const char* path) override;
    // Drops a file never written whole; the target stays as it was.
    bool CloseOutputFile() override;
    bool IsOutputFileOpen() override;
    bool GetWriteOptions() override { return true; }
    // The document must be a scene: else status 1 "Invalid document handle" (null) or "Document
    // not supported". A toolkit failure: status 1 with the toolkit's text, false.
    bool Write(QelDocument* document) override;
    // Notes the scene for the restore after the write; names converted for the format; textures
    // moved from material channels into the texture layer elements. True.
    bool PrepareScene(QelScene* scene) override;
    // Textures back onto the materials; answers false. Write does not call it.
    bool RestoreScene(QelScene* scene) override;

    bool PrepareExport();
    void WriteNode(QelNode* node);
    bool FinishExport();

    // Meshes.
    // Null for a null mesh, one without polygons or control points, and one with more vertices or
    // faces than the format's 16-bit counts hold (with a notification detail). With the UV-by-
    // polygon option, a mesh whose UVs map by polygon vertex is written with one vertex per
    // polygon corner, each with its own UV; the scene's mesh is not changed for it.
    Meshulv* ConvertMesh(QelMesh* mesh, const QelVector4& t, const QelVector4& r, const QelVector4& s,
                         const char* nodeName);
    static void ConvertRotation(QelVector4& out, const QelVector4& in);

    // Materials and texture files.
    Materialulv* ConvertMaterial(QelMesh* mesh, int materialIndex, int firstTexture, int secondTexture);
    bool CopyTextureFile(const char* source);
    // Cuts a long name to at most 12 characters, keeping its extension where it fits: false when
    // it changed.
    static bool ShortenFileName(QelString& name);

    // Lights, cameras and key-framer nodes.
    Lightulv* ConvertOmnilight(QelLight* light, const QelVector4& t, const char* nodeName);
    Lightulv* ConvertSpotlight(QelLight* light, const QelVector4& t, const QelVector4& r, const char* nodeName);
    Cameraulv* ConvertCamera(QelCamera* camera, const QelVector4& t, const char* nodeName);
    ObjectMotionulv* ConvertObjectMotion(QelNode* node);
    OmnilightMotionulv* ConvertOmnilightMotion(QelNode* node);
    SpotlightMotionulv* ConvertSpotlightMotion(QelNode* node);
    CameraMotionulv* ConvertCameraMotion(QelNode* node);

    // One channel of a track: a curve of the scene or of the conversion, or a constant.
    struct Source {
        QelAnimCurve* curve = nullptr;
        double value = 0.0;
        double At(const QelTime& time) const;
    };
    bool FillPositionTrack(KeyTrackulv& track, const Source* sources, uint32_t count);
    bool FillRotationTrack(KeyTrackulv& track, const Source* sources, uint32_t count);
    bool FillScaleTrack(KeyTrackulv& track, const Source* sources, uint32_t count);
    bool FillColorTrack(KeyTrackulv& track, const Source* sources, uint32_t count);
    bool FillValueTrack(KeyTrackulv& track, const Source& source, uint32_t count);

    // The parent name a key-framer node of the node refers to; objects follow the reference-root
    // rule.
    QelString ParentName(QelNode* node, bool object) const;
    int GetMeshCounter() const { return mMeshCounter; }

private:
    bool ToolkitFailed();
    void ReportDetail(const QelString& text);
    void Discard();
    // The three channel sources of a node property; with adding, an empty curve's channel takes the
    // static value as a key at frame 0 would hold it.
    void ChannelSources(QelProperty& property, Source* sources, bool adding);
    Source ValueSource(QelProperty& property);
    uint32_t KeyCount(QelNode* node, bool animated) const;
    QelString TargetParentName(QelNode* target, const char* ownParent) const;
    void FillTexture(TextureMapulv& map, QelTexture* texture, const char* materialName, bool second);
    bool IsLookAtTarget(QelNode* node) const;

    // Options, in the order they are read.
    bool mTexture = true;
    bool mMaterial = true;
    bool mAnimation = true;
    bool mMesh = true;
    bool mLight = true;
    bool mCamera = true;
    bool mAmbientLight = true;
    bool mTexuvbyPoly = false;
    bool mReferenceNode = false;
    bool mRescaling = true;

    Fileulv* mFile = nullptr;
    Databaseulv* mDatabase = nullptr;
    MeshSettingsulv* mMeshSettings = nullptr;
    double mRescale = 1.0;
    int mMeshCounter = 0;
    QelAnimStack* mAnimStack = nullptr;
    QelAnimLayer* mAnimLayer = nullptr;
    QelScene* mScene = nullptr;
    QelNode* mRootNode = nullptr;
    QelTime mStart;
    QelTime mStop;
    bool mAnimationFlag = true;

    // Makes the temporary file for the target and its toolkit record (mFile, mTemporary); false with
    // a toolkit error pending when the target may not be replaced or nothing could be made.
    bool OpenTemporary(const QelString& target);
    QelString mTemporary; // the file being written, until renamed over the target
    struct Targets;
    Targets* mTargets = nullptr; // nodes that are another node's look-at target, during a write
    // The name each (material, texture, second texture) was written under during a write: a
    // material shared by several meshes is written once, under its own name.
    std::map<std::tuple<const QelObject*, const QelTexture*, const QelTexture*>, std::string> mMaterialNames;
    std::set<const QelObject*> mNamedMaterials;
    QelWriterSceneRecord mRecord;
};
