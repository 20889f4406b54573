// QelNativeReader6: the reader of native scene files of major version 6, binary and ASCII. The
// import framework makes it once a file's major version is known to be 6 and drives it through the
// reader interface (open, options, read). It owns one QelNativeFile and a private state.
// Read walks the main section in this order: document name, references, definitions (templates),
// camera switcher, objects (by the definitions' type words), global settings ("Version5" block),
// connections, takes; then it runs the post-read fix-ups on a scene. Objects are known by their
// full file names ("Model::Cube"): the first object made under a name keeps it, and "Model::Scene"
// always names the scene's root node.
// Only a missing file, a section that cannot be opened, a wrong password (status 5) or a take file
// that cannot be read make Read fail; nothing made before a failure is rolled back.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelClassId.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/io/QelReader.h"

#include <vector>

class QelAnimCurveNode;
class QelAnimStack;
class QelCamera;
class QelCameraStereo;
class QelCameraSwitcher;
class QelGeometry;
class QelBoundary;
class QelNurbs;
class QelNurbsCurve;
class QelNurbsSurface;
class QelPatch;
class QelSubDiv;
class QelTrimNurbsSurface;
class QelBindingOperator;
class QelBindingTable;
class QelCharacter;
class QelCharacterPose;
class QelContainer;
class QelVideo;
class QelSelectionNode;
class QelSelectionSet;
class QelCluster;
class QelPose;
class QelFileTexture;
class QelShape;
class QelSkin;
class QelVertexCacheDeformer;
class QelLayerContainer;
class QelLayeredTexture;
class QelSurfaceMaterial;
class QelLight;
class QelMesh;
class QelNode;
class QelNodeAttribute;
class QelConstraint;
class QelDocument;
class QelDocumentInfo;
class QelGlobalSettings;
class QelIdMap;
class QelImporter;
class QelNativeFile;
class QelNativeReader6Impl;
class QelProperty;
class QelReferenceList;
class QelScene;
class QelTakeInfo;
struct QelTakeTimeWarps;
class QelTemplateMap;
class QelThumbnail;
class ZFCurveNode;

class QelNativeReader6 : public QelReader {
public:
    QelNativeReader6(QelManager* manager, QelImporter* importer, int formatId, QelStatus* status);
    ~QelNativeReader6() override;

    // ---- The reader interface ----
    // major = version / 1000, minor = (version % 1000) / 100, revision = version % 100 of section 0.
    bool GetVersion(int& major, int& minor, int& revision) override;
    bool OpenFile(QelFile* file) override;
    // Bit 0 of the flags: read axis system, unit and time mode at open; bit 1: the statistics.
    bool OpenFile(const char* fileName, int openFlags) override;
    bool OpenStream(QelStream* stream, void* streamData) override;
    bool OpenFile(const char* fileName) override;
    bool CloseFile() override;
    bool IsFileOpen() override;
    bool GetReadOptions(bool parse) override;
    bool Read(QelDocument* document) override;
    // A progress step, then the current record's property block without attribute lines.
    void FillExtensionParameters(QelObject& parameters) override;
    bool GetAxisInfo(QelAxisSystem* axisSystem, QelSystemUnit* systemUnit) override;
    bool GetStatistics(QelStatistics* statistics) override;
    bool GetTimeMode(int& timeMode) override;
    QelDocumentInfo* GetSceneInfo() override;
    QelArray<QelTakeInfo*>* GetTakeInfo() override;
    void SetProgressHandler(QelProgress* progress) override;
    void SetExtractionFolder(const char* folder) override;
    bool SupportsStreams() override { return true; }

    // The same over a caller's open file object, used in place of the reader's own for this call.
    virtual bool GetReadOptions(QelNativeFile* file, bool parse);
    // The read driver; a given file is read from its current section (nested reads).
    virtual bool Read(QelDocument* document, QelNativeFile* file);

    // ---- Property blocks ----
    // "Properties70" (looked for first) or "Properties60" of the current block into the object;
    // false only when neither field exists. Lines flagged "N" (node-attribute properties) are read
    // only when readAttributeProperties is set.
    bool ReadPropertyBlock(QelObject* object, bool readAttributeProperties);
    // A progress step with the object's name, then its property block.
    bool ReadObjectProperties(QelObject* object);
    bool ReadRecordProperties(QelObject* object, bool readAttributeProperties);

    // ---- Document name, references, definitions ----
    void ReadDocumentName(QelDocument* document);
    bool ReadReferences(QelDocument* document, QelReferenceList& references);
    void ResolveReferences(QelDocument* document, QelReferenceList& references);
    bool ReadDefinitions(QelDocument* document, QelArray<QelString*>& objectTypes);
    // The template of the object's runtime class (exact class) onto the object.
    bool ApplyClassTemplate(QelObject* object);

    // ---- Objects ----
    bool ReadObjects(QelDocument* document, const QelArray<QelString*>& objectTypes, QelReferenceList& references);
    // The dispatch for one record (its block current).
    void ReadObject(QelDocument* document, const char* type, const char* subType, const char* shortName,
                    const char* fullName, QelObject* referenced, QelReferenceList& references);
    // The object of class T for a record: a clone of the referenced object when that is a T (the
    // object itself when its content cannot be loaded), else one of the class registered under
    // className when that is a T, else T's own; the class template applied. Null on failure.
    template <typename T>
    T* CreateObject(const char* name, QelObject* referenced, const char* className = nullptr);
    // The same for a resolved class: any clone of the referenced object, else the class's object.
    QelObject* CreateObjectOfClass(const char* name, QelObject* referenced, const QelClassId& classId);
    // The object the file knows under a full name; null when none.
    QelObject* FindObject(const char* fullName) const;
    // Enters the object under the full name (a name taken stays with its first object).
    void RegisterObject(const char* fullName, QelObject* object);
    // Also makes the object a member of the document.
    void RegisterDocumentObject(const char* fullName, QelObject* object, QelDocument* document);
    // The object leaves the name map under every name it holds there.
    void UnregisterObject(QelObject* object);

    // ---- Models and node attributes ----
    // The current model record into the node: flags, shading, culling, target rotations, its
    // attribute (shared by "NodeAttributeName" or made from the sub-type), its property block, the
    // attribute's properties from the node's, and the producer cameras' vectors; always true.
    bool ReadModel(QelNode* node, const char* subType, QelReferenceList& references);
    // The attribute a class word makes, its record fields read; entered under the full name when
    // one is given. Null for a word that makes none.
    QelNodeAttribute* CreateNodeAttribute(const char* word, const char* name, const char* fullName,
                                          QelObject* referenced);
    // The camera's vectors and display fields; the last-camera vectors follow the record.
    bool ReadCamera(QelCamera* camera);
    // "LightTypeVersion" above 201: colour, intensity, cone and fog; then type and cast-light.
    bool ReadLight(QelLight* light);
    // A binary file's embedded precomposition of a stereo camera, into the media folder.
    bool ExtractStereoPrecomp(QelCameraStereo* stereo);

    // ---- Textures and materials ----
    // Names, file names (looked for beside the scene when missing), media name, property block,
    // UV translation and scaling, alpha source and cropping; always true.
    bool ReadTexture(QelFileTexture* texture);
    // Blend modes (0 to 30, else 5) at full alpha, then the property block's result.
    bool ReadLayeredTexture(QelLayeredTexture* texture);
    // The material the record makes (a clone of the referenced one, the registered definition
    // class, or the class of the shading model), read; null when none is made.
    QelSurfaceMaterial* ReadMaterial(const char* name, const char* shadingModel, QelSurfaceMaterial* referenced);

    // ---- Geometry ----
    // Geometry version, subdivision settings, points, polygons, edges and layers; then the checks
    // that keep polygons and elements within the mesh. Always true.
    bool ReadMesh(QelMesh* mesh);
    // Every layer element of the current block and the "Layer" records that place them.
    bool ReadLayers(QelLayerContainer* geometry);
    // The layers, then the "Link" and "Shape" lists; then the elements are held to the geometry.
    void ReadGeometryLists(QelGeometry* geometry);
    // Surface and curve records: false after a data error (reported through the status), with
    // what could be read kept. Each reads its record's fields; the property block is the caller's.
    bool ReadNurbs(QelNurbs* nurbs);
    bool ReadNurbsSurface(QelNurbsSurface* surface);
    // Always true.
    bool ReadPatch(QelPatch* patch);
    bool ReadNurbsCurve(QelNurbsCurve* curve);
    // The flip-normals flag and the layers; the surface and its boundaries come by connections.
    bool ReadTrimNurbsSurface(QelTrimNurbsSurface* surface);
    bool ReadBoundary(QelBoundary* boundary);
    // Level count (scheme 0, pattern 3), current level and smoothness; always true.
    bool ReadSubdiv(QelSubDiv* subdiv);

    // ---- Deformers ----
    // Each reads its "Deformer" object's block; always true.
    bool ReadDeformerSkin(QelSkin* skin);
    bool ReadDeformerCluster(QelCluster* cluster);
    bool ReadDeformerVertexCache(QelVertexCacheDeformer* deformer);
    // One "Link" record (the current field): the linked node's name and the cluster's fields.
    bool ReadClusterLink(QelCluster* cluster);
    // One "Shape" record's block: the base geometry's points (and normals) moved by the offsets.
    bool ReadShape(QelShape* shape, QelGeometry* base);
    // The geometry record's "Link" records into a skin made for them, and its "Shape" records
    // into a blend shape; false when an object cannot be made.
    bool ReadLinkList(QelGeometry* geometry);
    bool ReadShapeList(QelGeometry* geometry);

    // ---- Media ----
    // The video's names and flags, its embedded content extracted into the media folder, a missing
    // file looked for beside the scene; true when it ends with a file name. A video made from a
    // referenced one takes its property block only.
    bool ReadVideo(QelVideo* video, bool referenced);
    // Version, property block, then the embedded templates into the templates folder.
    bool ReadContainer(QelContainer* container);
    // Format, size and one int per image byte; true when a size was set and the block read.
    bool ReadThumbnailRecord(QelThumbnail* thumbnail);
    // File textures' names normalised; cameras' plates and lights' files named by a texture's
    // media name take its file name. Always true.
    bool RelocateMedia(QelDocument* document);
    // Cameras' backgrounds (and foregrounds) and lights' files named by media name i take file
    // name i (first match, exact).
    void RelocateSceneMedia(QelScene* scene, const std::vector<QelString>& mediaNames,
                            const std::vector<QelString>& fileNames, bool foregrounds);

    // ---- Poses ----
    // "NbPoseNodes" entries of "PoseNode" records, each a node known by name with its matrix
    // (local only in rest poses); unknown names are skipped. Always true.
    bool ReadPoseNodes(QelScene* scene, QelPose* pose, bool bindPose);
    // The "PoseScene" block, read into the pose's scene; false without one or when it fails.
    bool ReadCharacterPose(QelCharacterPose* pose);
    // The pose's scene, read by a nested version-5 reader over this file in the legacy layout, with
    // the pose-scene options off for the while.
    bool ReadPoseScene(QelCharacterPose* pose);

    // ---- Characters ----
    // After its property block: the lock flags into its properties, then its links, changed in
    // place; always true.
    bool ReadCharacter(QelCharacter* character);

    // ---- Records that hold little beyond their property block ----
    // "Version" (read, not used), a progress step and the property block; the block's result.
    bool ReadVersionAndProperties(QelObject* object, int defaultVersion);
    // Then the entry table.
    bool ReadBindingOperator(QelBindingOperator* bindingOperator);
    // Then the entry table and the embedded description files ("DescAbsoluteURL" and
    // "DescRelativeURL" list those extracted, joined by "|").
    bool ReadBindingTable(QelBindingTable* table);
    // Then "IsTheNodeInSet" and the index lists.
    bool ReadSelectionNode(QelSelectionNode* node);
    bool ReadSelectionSet(QelSelectionSet* set);

    // ---- Records of this step ----
    // False when constraints are not imported (the dispatch then destroys the constraint).
    bool ReadConstraint(QelConstraint* constraint);
    // Properties, then the repair of a cache file's absolute path from its relative name.
    bool ReadCache(QelObject* cache);
    bool ReadGlobalSettingsRecord(QelGlobalSettings* settings);

    // ---- Connections ----
    bool ReadConnections(QelDocument* document);
    // A deformer, weighted map, or a texture on a light or camera node reaches the node's attribute.
    static void RedirectToNodeAttribute(QelObject* source, QelObject*& destination);

    // ---- Takes ----
    bool ReadTakes(QelDocument* document);
    bool ReadTake(QelScene* scene, QelTakeInfo* take);
    bool ReadTakeContent(QelNativeFile* file, QelScene* scene, QelAnimStack* stack, QelTakeInfo* take);
    // "TimeWarps" of the current block into the take's warps and the scene's time-warp set.
    void ReadTimeWarps(QelNativeFile* file, QelScene* scene, QelTakeTimeWarps& warps);
    void ReadChannels(QelNativeFile* file, QelObject* object, QelAnimStack* stack, bool inTransform);
    void FillCurveNodes(QelNativeFile* file, QelProperty& property, QelAnimStack* stack);
    void ConvertLegacyChannel(ZFCurveNode* channel, int count, QelAnimCurveNode* curveNode);
    // Shifts the stack's curves so that the take starts at its import offset (absolute with offset
    // type 1); a stack without animated nodes is not shifted.
    bool ApplyTakeOffset(QelScene* scene, QelAnimStack* stack, int offsetType, QelTime importOffset);

    // ---- Summary, read options, scene information ----
    bool ReadSummary();
    void ReadOptionsFromMainSection();
    void ReadTakeList();
    void WriteSummary();
    void ReadStatisticsAtOpen();
    QelDocumentInfo* ReadSceneInfoField();
    QelDocumentInfo* ReadSceneInfo(const char* type);
    QelThumbnail* ReadThumbnail();

    // ---- Global settings ("Version5" block) ----
    void ReadGlobalSettingsBlock(QelScene* scene);
    void ReadAmbientSettings(QelScene* scene);
    void ReadFogOptions(QelScene* scene);
    void ReadShadowPlanes(QelScene* scene);
    void ReadRendererSetting(QelScene* scene);
    void ReadTimeSettings(QelScene* scene);

    // ---- Post-read fix-ups ----
    void ReadSwitcherBlock(QelScene* scene);
    void ReadCameraSwitcherFields(QelCameraSwitcher* switcher);
    void FoldCameraNodes(QelScene* scene);
    void RemapCameraSwitcherIndices(QelScene* scene);
    void RebuildTrimSurfaceRegions(QelScene* scene);
    void LinkSubdivisionMeshes(QelScene* scene);
    void ConvertShapeProperties(QelScene* scene);
    void CopyLayeredTextureAlphas(QelScene* scene);
    void ConvertLightAngles(QelScene* scene);
    void UpgradeCharacters(QelScene* scene);
    void ReverseConstraintLinks(QelScene* scene);
    void BindProducerCameraTranslations(QelScene* scene);

    // ---- Import events ----
    // Members of sub-documents lose their document's "Name::" prefix.
    static void StripSubDocumentNames(QelDocument* document);

    QelNativeFile* GetFile() const;
    QelNativeReader6Impl* GetImpl() const { return mImpl; }

protected:
    friend class QelNativeReader5;
    // The layout generation of the file's records (6 here, 5 for the version-5 reader).
    virtual int RecordVersion() const { return 6; }

private:
    bool ReadNodeAttributeReference(QelNode* node, const char* subType, QelReferenceList& references);
    void CopyAttributePropertiesFromNode(QelNode* node);
    void RestoreProducerCamera(QelNode* node);
    void ApplyClusterObjectFields(QelCluster* cluster);
    bool OpenWith(int source, const char* path, QelFile* file, QelStream* stream, void* streamData);
    void ReadAxisAtOpen();
    void ProgressStep(QelObject* object);
    bool CheckPassword();
    void RunFixUps(QelScene* scene);
    void ReadPropertyLine(QelObject* object, int index, bool readAttributeProperties, bool properties70);
    void ReadGeometryRecord(QelDocument* document, const char* subType, const char* shortName, const char* fullName,
                            QelObject* referenced);
    void ReadDeformerRecord(QelDocument* document, const char* subType, const char* shortName, const char* fullName,
                            QelObject* referenced);
    void ReadConstraintRecord(QelDocument* document, const char* subType, const char* shortName,
                              const char* fullName, QelObject* referenced);
    void ReadGenericRecord(QelDocument* document, const char* type, const char* subType, const char* shortName,
                           const char* fullName, QelObject* referenced, const QelClassId& base);
    void ReadTakeDescription(QelNativeFile& file, QelTakeInfo& take);
    void ReadSummaryCounts();

    QelNativeReader6Impl* mImpl;
};
