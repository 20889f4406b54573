// QelNativeReader7: the reader of native scene files of major version 7, binary and ASCII. The
// import framework makes it once a file's major version is known to be 7 and drives it through
// the reader interface (open, options, read). It owns one QelNativeFile and a private state.
// Read walks the sections of the main section in this order: global settings, documents,
// references, definitions (templates), objects, connections, takes, embedded files; then it runs
// the post-read passes on the scene. A record that cannot be read is left out and the read goes
// on; only a file that cannot be opened, a wrong password, a bad "Documents" section or a
// cancelled progress make Read fail. While reading, ids of the file map to the objects made for
// them (the first object registered under an id keeps it; id 0 is the scene's root node).
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelClassId.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelString.h"
#include "sdk/io/QelReader.h"
#include "sdk/object/QelValueType.h"

#include <cstdint>

class QelBindingTableBase;
class QelBoundary;
class QelCamera;
class QelCameraStereo;
class QelCameraSwitcher;
class QelCharacterLink;
class QelGeometryBase;
class QelLayerContainer;
class QelLayerElement;
class QelLayerElementArray;
class QelLayerElementNormal;
class QelLine;
class QelMarker;
class QelMesh;
class QelNull;
class QelNurbs;
class QelNurbsCurve;
class QelNurbsSurface;
class QelPatch;
class QelSkeleton;
class QelTrimNurbsSurface;
class QelBindingOperator;
class QelBindingTable;
class QelBlendShape;
class QelCharacter;
class QelCharacterPose;
class QelCluster;
class QelConstraint;
class QelContainer;
class QelFileTexture;
class QelImplementation;
class QelLayeredTexture;
class QelNode;
class QelNodeAttribute;
class QelPose;
class QelSelectionNode;
class QelGeometryWeightedMap;
class QelSelectionSet;
class QelSkin;
class QelSurfaceMaterial;
class QelThumbnail;
class QelVertexCacheDeformer;
class QelVideo;
class QelBinaryDataSink;
class QelBlendShapeChannel;
class QelDocument;
class QelDocumentInfo;
class QelGeometry;
class QelGlobalSettings;
class QelImporter;
class QelNativeFile;
class QelNativeReader7Impl;
class QelProperty;
class QelReferenceList;
class QelScene;
class QelShape;
class QelTemplateMap;

class QelNativeReader7 : public QelReader {
public:
    QelNativeReader7(QelManager* manager, QelImporter* importer, int formatId, QelStatus* status);
    ~QelNativeReader7() override;

    // ---- The reader interface ----
    // major = version / 1000, minor = (version % 1000) / 100, revision = version % 100 of section 0.
    bool GetVersion(int& major, int& minor, int& revision) override;
    // Opens the caller's file object in place (it stays the caller's).
    bool OpenFile(QelFile* file) override;
    // Bit 0 of the flags: read the global settings at open; bit 1: count the objects at open.
    bool OpenFile(const char* fileName, int openFlags) override;
    bool OpenStream(QelStream* stream, void* streamData) override;
    bool OpenFile(const char* fileName) override;
    bool CloseFile() override;
    bool IsFileOpen() override;
    bool GetReadOptions(bool parse) override;
    bool Read(QelDocument* document) override;
    // A progress step, then the current record's property block into the parameters object.
    void FillExtensionParameters(QelObject& parameters) override;
    // From the global settings read at open (the SDK's defaults when they were not read).
    bool GetAxisInfo(QelAxisSystem* axisSystem, QelSystemUnit* systemUnit) override;
    bool GetStatistics(QelStatistics* statistics) override;
    bool GetTimeMode(int& timeMode) override;
    QelDocumentInfo* GetSceneInfo() override;
    QelArray<QelTakeInfo*>* GetTakeInfo() override;
    void SetProgressHandler(QelProgress* progress) override;
    void SetExtractionFolder(const char* folder) override;
    bool SupportsStreams() override { return true; }

    // The same over a caller's open file object, used in place of the reader's own for this call
    // (a protected file needs its password either way).
    virtual bool GetReadOptions(QelNativeFile* file, bool parse);
    virtual bool Read(QelDocument* document, QelNativeFile* file);

    // ---- Property blocks and templates ----
    // The "Properties70" block of the current record into the object; always true.
    bool ReadProperties70(QelObject* object);
    // A progress step with the object's name, then its property block; always true.
    bool ReadObjectProperties(QelObject* object);
    // "Definitions": the object-type words in file order and one template per known class.
    bool ReadDefinitions(QelDocument* document, QelArray<QelString*>& objectTypes);
    // The type counts of "Definitions" into the statistics, for GetStatistics.
    void ReadStatisticsAtOpen();
    // The template of the object's own runtime class onto the object: values the object still
    // inherits and flags it does not set itself; missing properties are made. False when the class
    // has no template.
    static bool ApplyTemplates(const QelTemplateMap& templates, QelObject* object);
    // Layer-element mapping and reference words ("ByVertice" 1 ... "AllSame" 5; "Index" 1,
    // "IndexToDirect" 2); 0 for any other word.
    static int MappingModeFromName(const char* word);
    static int ReferenceModeFromName(const char* word);

    // ---- Objects ----
    // The "Objects" section, type by type in the order of the (reordered) list; false only when
    // the progress was stopped.
    bool ReadObjects(QelDocument* document, QelArray<QelString*>& objectTypes, QelReferenceList& references);
    // Node attributes, models, materials, procedural textures, textures and videos first;
    // constraints and timeline records last.
    static void OrderObjectTypes(QelArray<QelString*>& objectTypes);
    // Creates the object of one record (its block current), reads it and registers it; always true.
    bool ReadObject(QelDocument* document, const char* type, const char* subType, const char* name, int64_t id,
                    QelObject* referenced, QelReferenceList& references);
    // The object of the record's class T: a clone of the referenced object when that is a T (the
    // referenced object itself when its content is not available), else an object of the class
    // named by definition when that is a T, else T's own; templates applied. Null on failure.
    template <typename T>
    T* CreateRecordObject(const char* name, QelObject* referenced, const char* definition = nullptr);
    // Generic records: a clone of the referenced object (or the object itself when its content is
    // not available), else an object of the class; templates applied.
    QelObject* CreateFromReference(const char* name, QelObject* referenced, const QelClassId& classId);
    // The object of a record of a resolved class: from the referenced object when given, else a
    // new object of the class with the templates applied; null when neither can be made.
    QelObject* CreateClassObject(const char* name, QelObject* referenced, const QelClassId& classId);
    // The class of a record no reader claims, with the base class a runtime class derives from.
    QelClassId ResolveClass(const char* type, const char* subType, const QelClassId& base);
    QelClassId ResolveNodeAttributeClass(const char* type, const char* subType);
    QelClassId ResolveConstraintClass(const char* type, const char* subType);
    QelClassId ResolveDeformerClass(const char* type, const char* subType);
    QelClassId ResolveGeometryClass(const char* type, const char* subType);
    QelClassId ResolveObjectClass(const char* type, const char* subType);

    // Ids of this read.
    void RegisterObject(int64_t id, QelObject* object);
    // Also makes the object a member of the document.
    void RegisterDocumentObject(int64_t id, QelObject* object, QelDocument* document);
    void UnregisterObject(QelObject* object);
    // The object of an id (the scene's root node for 0 while a scene is read); null when none.
    QelObject* GetObjectFromId(int64_t id) const;
    // The id of an object, -1 when it has none.
    int64_t GetIdFromObject(const QelObject* object) const;

    // Value copies for the record readers: the next value of the current field. n items are
    // written (missing ones zero); nothing for n <= 0.
    void ReadByteBuffer(int n, unsigned char* buffer);
    void ReadDoubleBuffer(int n, double* buffer);

    // ---- Connections ----
    bool ReadConnections(QelDocument* document);

    // ---- Documents, references, scene information, embedded files ----
    // The "SceneInfo" field of the current block; null when absent or not of type "UserData".
    QelDocumentInfo* ReadSceneInfo();
    QelDocumentInfo* ReadDocumentInfo(const char* type);
    // False when "Documents" has no positive "Count" or a document cannot be made.
    bool ReadDocuments(QelDocument* document);
    QelDocument* CreateSubDocument(const char* classWord, const char* name, bool hasRootNode);
    void RegisterRootNode(QelDocument* document, int64_t id);
    bool ReadReferences(QelDocument* document, QelReferenceList& references);
    void ReadDocumentPath(QelString& rootDocumentName, QelString& documentPath, QelString& lastDocumentName);
    // The "Embedding" section: files extracted into the media folder, consumers relinked.
    bool ReadEmbedding(QelDocument* document);
    void ReadConsumers(const char* fileName);
    // The payload of the current field: a byte count, then "BinaryData" chunks in its block.
    bool ReadBinaryDataChunks(QelBinaryDataSink& sink);
    // Members of sub-documents lose their document's "Name::" prefix.
    void StripDocumentNamePrefixes(QelDocument* document);

    // ---- Takes, file options and global settings at open ----
    // Writes the per-file import options and reads the take descriptions (main section open).
    void ReadFileOptions();
    void ReadTakeInfos();
    bool ReadTakes(QelDocument* document);
    void ReadGlobalSettingsAtOpen(QelGlobalSettings* settings, bool open);

    // ---- Property-only records ----
    bool ReadAnimationStack(QelObject* stack);
    bool ReadAnimationLayer(QelObject* layer);
    bool ReadAnimationCurveNode(QelObject* curveNode);
    void ReadAnimationCurve(QelObject* curve);
    bool ReadSceneReference(QelObject* reference);
    bool ReadDocument(QelObject* document);
    bool ReadCollection(QelObject* collection);
    bool ReadGlobalSettings(QelGlobalSettings* settings);
    bool ReadGenericNode(QelObject* node);
    // The record's version field and its property block: the whole of the records that hold no more.
    bool ReadVersionAndProperties(QelObject* object, const char* versionField, int defaultVersion);

    // ---- Mesh and shape records ----
    bool ReadMesh(QelMesh* mesh);
    void ReadMeshSmoothness(QelMesh* mesh);
    void ReadMeshVertices(QelGeometryBase* geometry);
    void ReadMeshPolygonIndex(QelMesh* mesh);
    void ReadMeshEdges(QelMesh* mesh);
    bool ReadShape(QelShape* shape);
    // A shape's normal element of layer 0, made where missing, set to one direct normal a point.
    static QelLayerElementNormal* ControlPointNormals(QelGeometryBase* shape);
    // The block of the current legacy "Shape" field; always true.
    bool ReadShapeBlock(QelShape* shape);

    // ---- Layer elements and layers ----
    // Every element field of the current block, then the "Layer" blocks that place them.
    bool ReadLayerElements(QelLayerContainer* geometry);

    // ---- NURBS, patch, curve, trimmed-surface, boundary and line records ----
    // False after a validation error (reported through the status).
    bool ReadNurbs(QelNurbs* nurbs);
    bool ReadNurbsSurface(QelNurbsSurface* surface);
    bool ReadPatch(QelPatch* patch);
    bool ReadNurbsCurve(QelNurbsCurve* curve);
    bool ReadTrimNurbsSurface(QelTrimNurbsSurface* surface);
    bool ReadBoundary(QelBoundary* boundary);
    bool ReadLine(QelLine* line);

    // ---- Node attribute and model records ----
    QelNodeAttribute* ReadNodeAttribute(const char* subType, const char* name, int64_t id, QelObject* referenced);
    bool ReadNull(QelNull* null);
    bool ReadMarker(QelMarker* marker);
    bool ReadCamera(QelCamera* camera);
    bool ReadCameraStereoPrecompFile(QelCameraStereo* stereo);
    bool ReadCameraSwitcher(QelCameraSwitcher* switcher);
    void ReadGlobalCameraSwitcher(QelScene* scene);
    void RemapCameraSwitcherIndices(QelScene* scene);
    bool ReadModel(QelNode* node, const char* subType);
    void ReadModelShading(QelNode* node);
    void ReadModelCulling(QelNode* node);
    void ReadModelTargetRotations(QelNode* node);

    // ---- Texture, material, video, container and binding records ----
    bool ReadTexture(QelFileTexture* texture);
    bool ReadLayeredTexture(QelLayeredTexture* texture);
    bool ReadProceduralTexture(QelObject* texture);
    // Creates and reads the material of a "Material" record; null when none can be made.
    QelSurfaceMaterial* ReadMaterial(const char* name, const char* subType, QelSurfaceMaterial* referenced);
    bool ReadVideo(QelVideo* video);
    bool ReadContainer(QelContainer* container);
    bool ReadImplementation(QelImplementation* implementation);
    bool ReadBindingTable(QelBindingTable* table);
    bool ReadBindingOperator(QelBindingOperator* bindingOperator);

    // ---- Deformer, blend-shape, constraint and cache records ----
    bool ReadDeformerSkin(QelSkin* skin);
    bool ReadCluster(QelCluster* cluster);
    bool ReadVertexCacheDeformer(QelVertexCacheDeformer* deformer);
    bool ReadBlendShape(QelBlendShape* blendShape);
    bool ReadBlendShapeChannel(QelBlendShapeChannel* channel);
    bool ReadCache(QelObject* cache);
    // False when constraints are not imported (the dispatch then destroys the constraint).
    bool ReadConstraint(QelConstraint* constraint);
    // The legacy "Link" and "Shape" fields of a geometry record.
    bool ReadGeometryLinks(QelGeometry* geometry);
    bool ReadGeometryShapes(QelGeometry* geometry);
    bool ReadLink(QelCluster* cluster);

    // ---- Character, pose, thumbnail and selection records ----
    bool ReadCharacter(QelCharacter* character);
    // False without a pose scene (the dispatch then destroys the pose).
    bool ReadCharacterPose(QelCharacterPose* pose);
    bool ReadPoseNodeProperty(QelProperty& property, int index);
    bool ReadPose(QelScene* scene, QelPose* pose, bool bindPose);
    bool ReadThumbnail(QelThumbnail* thumbnail);
    // The "Thumbnail" field of the scene information; null when absent, encoded or empty.
    QelThumbnail* ReadSceneInfoThumbnail();
    bool ReadSelectionNode(QelSelectionNode* node);
    bool ReadSelectionSet(QelSelectionSet* set);
    // Source and destination counts and the "IndexMapping" lists of a weighted map.
    bool ReadGeometryWeightedMap(QelGeometryWeightedMap* map);

    // ---- Post-read passes ----
    // Shapes stored as offsets of the points they move become whole shapes of their base geometry.
    void ExpandSparseShapes(QelScene* scene);
    void ExpandShapeNormals(QelShape* shape, QelMesh* mesh, const QelArray<int>& indices);
    // Files before 7.2 kept layered-texture alphas on the textures.
    void UpgradeLayeredTextureAlphas(QelScene* scene);
    void RebuildTrimSurfaces(QelScene* scene);

    QelNativeFile* GetFile() const;
    QelNativeReader7Impl* GetImpl() const { return mImpl; }

private:
    bool OpenWith(int source, const char* path, QelFile* file, QelStream* stream, void* streamData);
    // One progress step for the object, when progress is on.
    void ProgressStep(QelObject* object);
    bool CheckPassword();
    // Fails an ASCII file missing a section that writers always write; notes one of our writer's
    // files without takes, whose objects then tell whether it ends before them.
    bool CheckAsciiSections();
    // Enters the objects' block of such a file when a failure kept them from being read, so that a
    // damaged block is still reported.
    void CheckUnreadObjects();
    void RunPostReadPasses(QelScene* scene);
    void AdoptProducerCamerasAndSwitchers(QelScene* scene);
    void UpgradeLegacyLightsAndCharacters(QelScene* scene);
    void ReverseConstraintReferences(QelScene* scene);
    void PlaceProducerCameras(QelScene* scene);
    void ConvertLegacyShapeWeight(QelScene* scene, QelShape* shape, QelBlendShapeChannel* channel,
                                  QelGeometry* geometry);
    void ReadPropertyRecord(QelObject* object, int index);
    // The value of a property record by the property's value type; an enum's value is returned.
    int ReadPropertyValue(QelProperty& property, QelValueType valueType);
    void ReadPropertyLimits(QelProperty& property, QelValueType valueType, int enumValue);
    void ReadPropertyTemplates();
    void ReadObjectRecord(QelDocument* document, const char* type, QelReferenceList& references);
    void ReadGeometryRecord(QelDocument* document, const char* subType, const char* name, int64_t id,
                            QelObject* referenced);
    // The geometry sub-types with readers of their own: the object made and read; false for others.
    bool ReadGeometryContent(const char* subType, const char* name, QelObject* referenced, QelObject*& object);
    void ReadDeformerRecord(QelDocument* document, const char* subType, const char* name, int64_t id,
                            QelObject* referenced);
    void ReadPoseRecord(QelScene* scene, const char* subType, const char* name, int64_t id);
    void ReadConstraintRecord(QelDocument* document, const char* subType, const char* name, int64_t id,
                              QelObject* referenced);
    QelObject* CreateFromClassName(const char* className, const char* name, QelObject* referenced);
    // Records whose content does not hold together: code 1 with the message, the read goes on.
    template <typename... Args> void ReportRecord(const char* format, Args... args);
    void ReadShapeContent(QelShape* shape);
    void CheckMeshTopology(QelMesh* mesh);
    // Elements whose arrays do not cover what their mapping asks for leave the geometry.
    void CheckLayerElements(QelLayerContainer* geometry);
    // Deformers whose indices name no control point of their geometry lose those entries.
    void CheckDeformerIndices(QelScene* scene);
    bool ReadSkeleton(QelSkeleton* skeleton);
    void UpgradeLegacyMaterial(QelSurfaceMaterial* material);
    bool ReadBindingEntries(QelBindingTableBase* table);
    QelMatrix ReadMatrixField(const char* field, bool& present);
    bool ReadNestedPoseScene(QelScene* scene);
    bool ReadThumbnailContent(QelThumbnail* thumbnail, bool sceneInfo);
    // The path beside the scene file that a relative name gives, when a file (not a folder) is there.
    bool FindBesideScene(const char* relative, QelString& found);
    // The file's media folder, made where missing: inside the folder the import options name for
    // extraction when they name one. Empty when none can be made.
    QelString CreateMediaFolder();

    QelNativeReader7Impl* mImpl;
};
