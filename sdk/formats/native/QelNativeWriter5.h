// QelNativeWriter5: the writer of the version-5 record layout of native scene files. The exporter
// runs it on a file another writer has open to write a character pose's scene into its
// "PoseScene" block (QelExporter::ExportNestedScene); driven directly (CreateOutputFile, Write,
// CloseOutputFile) it writes a version-5 file of its own (5800, legacy layout) that ends with a
// "Summary" section. The registry offers no version-5 writer. Every record is a flat run of fields
// ("Model" records, the node's attribute and geometry inside its record, animation as legacy
// channel trees); the section writers and the per-export state live in the writer itself.
// What a write changes in the caller's scene (default-value curve nodes, take descriptions, the
// producer cameras' display, media names, the "EMBEDDED" option) is put back afterwards.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/native/QelNativeRecordBodies.h"
#include "sdk/formats/native/QelWriter.h"

#include <initializer_list>

class QelAnimCurveNode;
class QelAnimLayer;
class QelCamera;
class QelCameraSwitcher;
class QelCharacter;
class QelCharacterPose;
class QelCluster;
class QelControlSet;
class QelDocumentInfo;
class QelFileTexture;
class QelGeometry;
class QelGeometryBase;
class QelIOBase;
class QelLayerElement;
class QelLight;
class QelMesh;
class QelNode;
class QelNodeAttribute;
class QelNull;
class QelNurbs;
class QelObject;
class QelPatch;
class QelPose;
class QelProperty;
class QelScene;
class QelSkeleton;
class QelSurfaceMaterial;
class QelTakeInfo;
class QelTexture;
class QelThumbnail;
class ZFCurveNode;

class QelNativeWriter5 : public QelWriter, private QelNativeObjectRecords {
public:
    // The writer takes the exporter's IO settings and header information; the exporter may be null.
    QelNativeWriter5(QelManager* manager, QelIOBase* exporter, int writerId, QelStatus* status);
    ~QelNativeWriter5() override;

    bool CreateOutputStream(QelStream* stream, void* streamData) override;
    bool CreateOutputFile(const char* path) override;
    bool CloseOutputFile() override;
    bool IsOutputFileOpen() override;
    bool GetWriteOptions() override { return true; }
    // The standalone write: the driver on the writer's own file between scene preparation and
    // restoration, under the "C" numeric locale.
    bool Write(QelDocument* document) override;
    // For the version name "QEL53_KT55" only: transform curve nodes on every node, pivot states
    // reset, pivot animation converted, NURBS surfaces replaced on their nodes by NURBS, names
    // encoded. The nodes and their transform animation in every take are copied first and the
    // surfaces kept aside, so RestoreScene gives the caller's scene back as it was. Always false.
    bool PrepareScene(QelScene* scene) override;
    // Undoes the preparation; true when the version name asked for it.
    bool RestoreScene(QelScene* scene) override;
    // No progress is reported.
    void SetProgress(QelProgress*) override {}
    bool SupportsStreams() override { return true; }
    // The export driver. With a file, the records go into that open file, which stays current for
    // its owner afterwards (no section closed, no summary); with null into the writer's own file,
    // closed with a summary.
    virtual bool Write(QelDocument* document, QelNativeFile* file);

    void SetFileMode(int mode) { mFileMode = mode; }
    int GetFileMode() const { return mFileMode; }

    // ---- Shared small operations ----
    // Cuts one " (Bool)", " (Number)", " (Color)", " (Integer)" or " (Vector)" suffix.
    static void StripTypeSuffix(QelString& name);
    // Indices below a's count whose x, y or z differ from b's (NaN differs); b shorter counts as
    // differing.
    static void CollectChangedPoints(const QelVector4* a, int countA, const QelVector4* b, int countB,
                                     QelArray<int>& out);
    // Some property of the object whose data type is named so has a curve node with a curve.
    static bool HasAnimatedPropertyOfType(QelObject* object, const char* legacyType);
    // The "DisplayMode" bit set of a camera's back-plate flags.
    static int GetCameraBackPlateDisplayMode(QelCamera* camera);
    static const char* CameraFormatName(int format);
    static const char* ApertureFormatName(int format);

private:
    // The record bodies shared with the other native writers.
    QelNativeFile& GetRecordFile() override { return *mFile; }
    bool WriteRecordHeader(QelObject* object, const char* typeName) override;
    bool WriteRecordProperties(QelObject*) override { return true; }
    void WriteRecordInts(const char* name, int count, const int* values) override;
    void WriteRecordDoubles(const char* name, int count, const double* values) override;
    bool WriteRecordThumbnail(QelThumbnail* thumbnail) override { return WriteThumbnail(thumbnail); }

    bool CreateFileObject();
    bool GetOption(const char* path, bool defaultValue) const;
    bool CheckDiskSpace();
    void WriteBanner(const char* title);
    void WriteDoubles(const char* name, std::initializer_list<double> values);
    // Puts the producer cameras back as they were.
    void RestoreProducerCameras();

    // Shape names around the driver (QelNativeWriter5.cpp).
    void PrepareShapeNames(QelNode* node, QelScene* scene);
    void RestoreShapeNames(QelNode* node, QelScene* scene);

    // Header and settings (QelNativeWriter5Sections.cpp).
    bool WriteSummary(QelScene* scene, int mediaCount);
    void WriteSceneInfo(QelDocumentInfo* info);
    bool WriteThumbnail(QelThumbnail* thumbnail);
    void WritePassword();
    void WriteSceneGenericPersistence(QelScene* scene);
    void WriteGlobalLightSettings(QelScene* scene);
    void WriteShadowPlanesRecord(QelScene* scene);
    void WriteRendererSettings(QelScene* scene);

    // Properties (QelNativeWriter5Properties.cpp).
    bool WriteProperties(QelObject* object);
    bool WriteAnimatedProperties(QelNode* node);

    // Takes (QelNativeWriter5Takes.cpp).
    bool WriteTakesSection(QelScene* scene);
    void WriteModelsAnimation(QelNode* node, QelAnimLayer* layer);
    void WriteObjectAnimation(QelObject* object, QelAnimLayer* layer, const char* field, bool scaleShininess);
    void WriteTransformChannels(QelNode* node);

    // Media, materials, textures, clusters (QelNativeWriter5Shading.cpp).
    void CollectAnimatedFlags(QelScene* scene);
    void ReleaseAnimatedFlags();
    bool WriteMedia(QelScene* scene, bool embed, int& mediaCount);
    bool WriteClip(const QelString& path, bool embed);
    bool WriteTexture(QelTexture* texture);
    bool WriteMaterial(QelSurfaceMaterial* material);
    bool WriteCluster(QelCluster* cluster);

    // Models (QelNativeWriter5Models.cpp).
    bool WriteModels(QelNode* node);
    bool WriteModelContents(QelNode* node);
    void WriteLimits(QelNode* node);
    void WriteLookAt(QelNode* node);
    void WriteNodeAttribute(QelNode* node);
    void WriteCameraSwitcherSection(QelScene* scene);
    // Node attributes.
    void WriteNull(QelNull* null);
    void WriteMarker(QelNode* node);
    bool WriteSkeleton(QelSkeleton* skeleton);
    void WriteLight(QelLight* light);
    void WriteCameraSwitcher(QelCameraSwitcher* switcher);
    void WriteCamera(QelCamera* camera, bool withoutType);

    // Geometry (QelNativeWriter5Geometry.cpp).
    void WriteMesh(QelMesh* mesh);
    void WriteNurbs(QelNurbs* nurbs);
    void WritePatch(QelPatch* patch);
    void WriteGeometryLinks(QelGeometry* geometry);
    void WriteGeometryLayers(QelGeometry* geometry);
    bool WriteGeometryLayer(QelGeometry* geometry, int texturedLayer);
    void WriteShape(QelGeometryBase* shape, const char* name, QelGeometry* base);

    // Characters, gobos, poses, constraints (QelNativeWriter5Characters.cpp).
    void WriteGoboManager(QelScene* scene);
    void WriteCharacters(QelScene* scene);
    void WriteCharacter(QelScene* scene, int index);
    void WriteCharacterLink(QelCharacter* character, int nodeId, QelScene* scene, bool required);
    void WriteCharacterGroup(QelCharacter* character, int group, QelScene* scene, bool required);
    void WriteCharacterFilterSet(QelCharacter* character);
    void WriteControlSet(QelControlSet* controlSet, QelScene* scene);
    void WriteConstraints(QelScene* scene);
    void WriteCharacterPoses(QelScene* scene);
    bool WritePoseScene(QelCharacterPose* pose);
    void WritePoses(QelScene* scene);

    QelNativeFile* mFile = nullptr; // owned when made by CreateOutputFile
    QelNativeFile* mOwnFile = nullptr;
    QelIOBase* mExporter;
    int mFileMode = 1;
    QelScene* mScene = nullptr; // the scene being written
    // Animated-flag records by object: 4 bytes for textures, 7 for materials.
    QelIdMap mTextureFlags;
    QelIdMap mMaterialFlags;
    // The preparation for the oldest version name, undone by RestoreScene.
    struct Preparation;
    Preparation* mPreparation = nullptr;

    // The take descriptions as written (copies, spans filled in), for the summary; the scene's
    // own descriptions stay as they are.
    QelArray<QelTakeInfo*> mTakes;
    const QelTakeInfo* FindWrittenTake(const char* name) const;
    void ClearTakes();
    // Producer camera nodes hidden for the write, with what they showed before.
    struct SavedCamera {
        QelNode* node;
        bool visible;
        bool show;
        int shading;
    };
    QelArray<SavedCamera> mSavedCameras;
};
