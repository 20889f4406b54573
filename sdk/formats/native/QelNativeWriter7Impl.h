// QelNativeWriter7Impl: the per-export state and the section writers of the version-7 native
// writer (internal to the writer). The export driver writes the sections in a fixed order:
// header (with scene information and global settings), documents, references, definitions with
// property templates, objects, password, connections, takes. Every record goes through the native
// file object; failures of the file layer stay in the writer's status and the driver turns them
// into "out of disk space" after a section. Object ids in the file are the objects' unique ids,
// 0 for the exported scene's root node.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/native/QelNativeRecordBodies.h"
#include "sdk/formats/native/QelObjectTypeTable.h"

#include <cstdint>

class QelAffineMatrix;
class QelBinaryDataSource;
class QelBindingTableBase;
class QelBlendShape;
class QelBlendShapeChannel;
class QelBoundary;
class QelCamera;
class QelCameraStereo;
class QelCameraSwitcher;
class QelCharacter;
class QelCharacterLink;
class QelCharacterPose;
class QelCluster;
class QelCollection;
class QelConstraint;
class QelContainer;
class QelFileTexture;
class QelGeometry;
class QelGeometryWeightedMap;
class QelIdMap;
class QelLayerElement;
class QelLayerElementArray;
class QelLayeredTexture;
class QelLine;
class QelMesh;
class QelNodeAttribute;
class QelNurbs;
class QelNurbsCurve;
class QelNurbsSurface;
class QelPatch;
class QelPose;
class QelProceduralTexture;
class QelSelectionNode;
class QelSelectionSet;
class QelShape;
class QelSkeleton;
class QelSkin;
class QelSurfaceMaterial;
class QelTrimNurbsSurface;
class QelVideo;
struct QelVector4;
class QelDocument;
class QelDocumentInfo;
class QelGlobalSettings;
class QelIOBase;
class QelIOSettings;
class QelManager;
class QelNativeFile;
class QelNativeWriter7;
class QelNode;
class QelObject;
class QelProgress;
class QelProperty;
class QelReferenceNameList;
class QelScene;
class QelStatus;
class QelThumbnail;

// Objects of one class gathered for writing, ordered by reference depth (the number of steps to an
// object without reference source), equal depths in the order they were gathered.
class QelObjectDepthArray {
public:
    struct Entry {
        QelObject* object;
        int depth;
    };
    // After the last entry of a depth at most this one's.
    bool Insert(QelObject* object, int depth);
    int GetCount() const { return mEntries.GetCount(); }
    const Entry& operator[](int index) const { return mEntries[index]; }

private:
    QelArray<Entry> mEntries;
};

class QelNativeWriter7Impl : public QelNativeObjectRecords {
public:
    QelNativeWriter7Impl(QelManager* manager, QelIOBase* exporter, QelNativeWriter7* writer, QelStatus* status);
    ~QelNativeWriter7Impl() override;
    QelNativeWriter7Impl(const QelNativeWriter7Impl&) = delete;
    QelNativeWriter7Impl& operator=(const QelNativeWriter7Impl&) = delete;

    // The record bodies shared with the version-6 writer.
    QelNativeFile& GetRecordFile() override { return *mFile; }
    bool WriteRecordHeader(QelObject* object, const char* typeName) override
    {
        return WriteObjectHeader(object, typeName);
    }
    bool WriteRecordProperties(QelObject* object) override { return StepAndWriteObjectProperties(object); }
    void WriteRecordInts(const char* name, int count, const int* values) override
    {
        WriteIntValuesField(name, count, values);
    }
    bool WriteRecordThumbnail(QelThumbnail* thumbnail) override { return WriteThumbnailRecord(thumbnail); }
    void WriteRecordDoubles(const char* name, int count, const double* values) override
    {
        WriteDoubleArrayField(name, count, values);
    }

    // ---- Export driver (QelNativeWriter7Driver.cpp) ----
    bool WriteDocument(QelDocument* document, QelNativeFile* file);
    bool StartExternalsCollapse(QelDocument* document);
    bool RestoreExternals();
    // Null for the exported scene's root node (written as id 0), else the object.
    QelObject* IdObjectOf(QelObject* object) const;
    // The id written for the object: numbers given in the order objects are first named in the
    // file, 0 for the exported scene's root node, so that a write repeated gives the same file.
    int64_t IdOf(const QelObject* object);
    // An error code in the status becomes "out of disk space"; false then.
    bool CheckDiskSpace();

    // ---- Externals collapse (QelNativeWriter7Externals.cpp) ----
    // True when a member of the document or of a nested one has a reference source outside it.
    static bool UsesOutsideObjects(QelDocument* document);
    bool CollapseExternals(QelDocument* document);
    QelDocument* GetExternalsMirror(QelDocument* outside);
    void MoveToDocument(QelObject* object, QelDocument* target);
    bool CollapseExternalImplementations(QelDocument* document);

    // ---- Header, documents, references, definitions (QelNativeWriter7Sections.cpp) ----
    void ApplyCompressionOptions();
    bool WriteHeader(QelDocument* document);
    void WriteSceneInfo(QelDocumentInfo* info);
    bool WriteThumbnailRecord(QelThumbnail* thumbnail);
    void WriteGlobalSettings(QelGlobalSettings* settings);
    bool WriteDocumentsSection(QelDocument* document);
    bool WriteDocumentRecord(QelDocument* document, bool notFirst);
    // The document itself, then depth first every nested document, each once.
    static void CollectDocuments(QelArray<QelDocument*>& documents, QelDocument* document);
    bool WriteReferencesSection(QelDocument* document, QelReferenceNameList* references);
    void WriteDefinitionsSection(QelDocument* document);
    void CountObjectTypes(QelDocument* document);
    void SetObjectTypeFlags();
    void WritePropertyTemplate(const QelClassId& classId);
    void ApplyPassword();
    void WriteSectionBanner(const char* title);

    // ---- Property blocks and binary data (QelNativeWriter7Properties.cpp) ----
    bool WriteObjectProperties(QelObject* object);
    bool StepAndWriteObjectProperties(QelObject* object);
    void StepProgress(QelObject* object);
    void WriteProperty(const QelProperty& property);
    void WriteBinaryData(QelBinaryDataSource& source);

    // ---- Objects section (QelNativeWriter7Objects.cpp) ----
    void WriteObjectsSection(QelDocument* document);
    bool WriteObjectHeader(QelObject* object, const char* typeName, const char* subType);
    bool WriteObjectHeader(QelObject* object, const char* typeName);
    bool WriteModels(QelScene* scene, bool plainLoop);
    bool WriteDeformers(QelDocument* document);
    bool WriteAnimationObjects(QelDocument* document);
    bool WriteCollections(QelDocument* document);
    bool WriteGlobalSettingsObject(QelDocument* document);
    bool WriteGenericObjects(QelDocument* document);
    // A record that holds only the object's header and property block: the generic record, and
    // the record of the classes whose own record writer adds nothing else.
    bool WriteGenericRecord(QelObject* object);
    // The class loop: every object of the class (and of nested documents), by reference depth,
    // that has the save flag, handed to the writer.
    using ObjectWriter = bool (QelNativeWriter7Impl::*)(QelObject* object);
    bool WriteObjectsOfClass(QelDocument* document, const QelClassId& classId, ObjectWriter writer);
    // The collector of a class: the document's objects of the class, then those of its nested
    // documents, by reference depth; skip is left out.
    static void CollectObjectsOfClass(QelDocument* document, const QelClassId& classId, QelObjectDepthArray& out,
                                      const QelObject* skip = nullptr);
    static int GetReferenceDepth(const QelObject* object);

    // ---- Connections section (QelNativeWriter7Connections.cpp) ----
    void WriteConnectionsSection(QelDocument* document);
    void WriteObjectConnections(QelDocument* document, QelObject* member);
    bool WriteConnectionOO(QelObject* source, QelObject* destination);
    bool WriteSubDocumentConnection(QelDocument* document, QelDocument* subDocument);
    bool WriteConnectionOP(QelDocument* document, QelObject* source, const QelProperty& destination);
    bool WriteConnectionPO(const QelProperty& source, QelObject* destination);
    bool WriteConnectionPP(const QelProperty& source, const QelProperty& destination);
    void WriteConnectionComment(const char* first, const char* second);
    // Opens a "C" record of the kind after its comment naming both ends (ASCII files only: binary
    // files do not even put the names together).
    void BeginConnection(const char* kind, const QelObject* first, const QelObject* second);

    // Adapts a class writer to the loops, which hand out objects.
    template <typename T, bool (QelNativeWriter7Impl::*Write)(T*)> bool Adapt(QelObject* object)
    {
        return (this->*Write)(static_cast<T*>(object));
    }

    // ---- Models and node attributes (QelNativeWriter7Models.cpp) ----
    bool WriteModelObject(QelObject* node);
    void WriteModelProperties(QelNode* node);
    void WriteShading(QelNode* node);
    void WriteCulling(QelNode* node);
    bool WriteNodeAttributeObject(QelObject* attribute);
    void WriteNodeAttributeContent(QelNodeAttribute* attribute);
    void WriteTypeFlags(QelObject* object);
    void WriteNullAttribute(QelNodeAttribute* attribute);
    void WriteSkeletonAttribute(QelSkeleton* skeleton);
    bool WriteCamera(QelCamera* camera);
    bool WriteCameraStereo(QelCameraStereo* stereo);
    void WriteCameraSwitcher(QelCameraSwitcher* switcher);
    void WriteLight();

    // ---- Geometry (QelNativeWriter7Geometry.cpp) ----
    bool WriteGeometry(QelGeometry* geometry);
    void WriteMesh(QelMesh* mesh);
    void WriteMeshSubdivision(QelMesh* mesh);
    void WriteMeshVertices(QelMesh* mesh);
    void WriteMeshPolygonVertexIndex(QelMesh* mesh);
    void WriteMeshEdges(QelMesh* mesh);
    void WriteNurbs(QelNurbs* nurbs);
    void WriteNurbsSurface(QelNurbsSurface* surface);
    void WriteNurbsCurve(QelNurbsCurve* curve);
    bool WriteTrimNurbsSurface(QelTrimNurbsSurface* surface);
    bool WriteBoundary(QelBoundary* boundary);
    void WriteLine(QelLine* line);
    void WritePatch(QelPatch* patch);
    void WritePatchType(int type);
    // nested: inside its base geometry's record (7100 files), else in its own record.
    bool WriteShape(QelShape* shape, bool nested = false);
    void WritePointArray(const char* name, int count, const QelVector4* points, const QelAffineMatrix& matrix,
                         bool withWeight);
    // A field of one array (count tuples of tupleSize values, stride bytes apart, 0: packed);
    // nothing when it is empty.
    void WriteDoubleArrayField(const char* name, int count, const double* values, int tupleSize = 1, int stride = 0);
    void WriteIntValuesField(const char* name, int count, const int* values);

    // ---- Layer elements (QelNativeWriter7LayerElements.cpp) ----
    bool WriteNormalElements(QelGeometry* geometry, QelIdMap& map);
    bool WriteBinormalElements(QelGeometry* geometry, QelIdMap& map);
    bool WriteTangentElements(QelGeometry* geometry, QelIdMap& map);
    bool WriteMaterialElements(QelGeometry* geometry, QelIdMap& map);
    bool WritePolygonGroupElements(QelGeometry* geometry, QelIdMap& map);
    bool WriteColorElements(QelGeometry* geometry, QelIdMap& map);
    bool WriteUVElements(QelGeometry* geometry, QelIdMap& map);
    bool WriteChannelUVElements(QelGeometry* geometry, int channel, QelIdMap& map);
    bool WriteSmoothingElements(QelGeometry* geometry, QelIdMap& map);
    bool WriteUserDataElements(QelGeometry* geometry, QelIdMap& map);
    bool WriteVisibilityElements(QelGeometry* geometry, QelIdMap& map);
    bool WriteEdgeCreaseElements(QelGeometry* geometry, QelIdMap& map);
    bool WriteVertexCreaseElements(QelGeometry* geometry, QelIdMap& map);
    bool WriteHoleElements(QelGeometry* geometry, QelIdMap& map);
    bool WriteLayers(QelGeometry* geometry, QelIdMap& map);
    void WriteIntArrayField(const char* name, QelLayerElementArray* array);
    void WriteIntArrayValues(QelLayerElementArray* array);
    void WriteFloatArrayValues(QelLayerElementArray* array);
    void WriteDoubleArrayValues(QelLayerElementArray* array);
    void WriteBoolArrayValues(QelLayerElementArray* array);
    // A field of the array's items typed by the value type (bool, int, float, else double).
    void WriteArrayField(const char* name, QelLayerElementArray* array, int valueType);
    void BeginElementRecord(const char* name, int index, int version, QelLayerElement* element, QelIdMap& map);
    void EndElementRecord();
    void WriteVectorElements(QelGeometry* geometry, QelIdMap& map, int kind, const char* field);
    // Each element of the kind, in layer order, with its typed index.
    template <typename Write> void ForEachElement(QelGeometry* geometry, int kind, Write write);

    // ---- Constraints, characters, control sets, weighted maps (QelNativeWriter7Characters.cpp) ----
    bool WriteConstraints(QelDocument* document);
    void WriteConstraint(QelConstraint* constraint, QelScene* scene);
    void WriteCharacterBody(QelCharacter* character, QelScene* scene);
    bool WriteControlSetPlugs(QelDocument* document);
    bool WriteGeometryWeightedMaps(QelDocument* document);
    void WriteGeometryWeightedMapBody(QelGeometryWeightedMap* map);

    // ---- Poses, selections, collections (QelNativeWriter7Poses.cpp) ----
    bool WriteCharacterPoses(QelDocument* document);
    void WriteCharacterPoseScene(QelCharacterPose* pose, QelScene* scene);
    void WritePoseNode(QelNode* node, QelNode* parent);
    bool WritePose(QelPose* pose);
    void WritePoseNodes(QelPose* pose);
    bool WriteSelectionNodes(QelDocument* document);
    void WriteSelectionNodeBody(QelSelectionNode* node);
    bool WriteSelectionSets(QelDocument* document);
    void WriteSelectionSetMembers(QelSelectionSet* set);
    bool WriteCollection(QelCollection* collection);

    // ---- Materials, textures, thumbnails, videos (QelNativeWriter7Shading.cpp) ----
    bool WriteMaterial(QelSurfaceMaterial* material);
    bool WriteFileTexture(QelFileTexture* texture);
    bool WriteLayeredTexture(QelLayeredTexture* texture);
    bool WriteProceduralTexture(QelProceduralTexture* texture);
    bool WriteThumbnail(QelThumbnail* thumbnail);
    bool WriteVideos(QelDocument* document);
    bool WriteVideo(QelVideo* video, const QelString& fileName, bool embed);

    // ---- Deformers, bindings, caches, containers (QelNativeWriter7Deformers.cpp) ----
    bool WriteSkin(QelSkin* skin);
    bool WriteCluster(QelCluster* cluster);
    bool WriteBlendShape(QelBlendShape* blendShape);
    bool WriteBlendShapeChannel(QelBlendShapeChannel* channel);
    bool WriteVertexCacheDeformer(QelObject* deformer);
    bool WriteGenericNode(QelObject* node);
    bool WriteImplementation(QelObject* implementation);
    bool WriteCache(QelObject* cache);
    bool WriteBindingTable(QelObject* table);
    bool WriteBindingOperator(QelObject* op);
    bool WriteBindingTableBase(QelBindingTableBase* table, const char* field);
    bool WriteContainer(QelContainer* container);
    bool WriteSceneReference(QelObject* reference);
    bool WriteVersionedRecord(QelObject* object, const char* field);

    // ---- Animation records and the takes section (QelNativeWriter7Takes.cpp) ----
    bool WriteAnimationCurveObject(QelObject* curve);
    bool WriteAnimationCurveNodeObject(QelObject* node);
    bool WriteAnimationLayerObject(QelObject* layer);
    bool WriteAnimationStackObject(QelObject* stack);
    void WriteTakesSection(QelDocument* document);

    bool GetOption(const char* path, bool defaultValue) const;

    // State, in the order of the writer's description.
    QelNativeFile* mFile = nullptr; // owned until CloseOutputFile
    QelManager* mManager;
    QelStatus* mStatus;
    QelIOBase* mExporter;
    QelNativeWriter7* mWriter;
    QelReferenceNameList* mReferences = nullptr; // owned; new for every run
    int mFileMode = 1;                           // 0 ASCII, 1 binary, 2 encrypted binary
    QelIOSettings* mIOSettings = nullptr;
    QelDocument* mExternals = nullptr;
    QelObjectTypeTable mObjectTypes;
    QelScene* mScene = nullptr;
    QelDocument* mDocument = nullptr;
    QelProgress* mProgress = nullptr;
    bool mProgressSuspended = true;
    bool mAborted = false;
    // Objects moved into the externals container, by unique id: the object and its home document.
    struct MovedObject {
        QelObject* object;
        QelDocument* home;
    };
    QelRedBlackTree<int64_t, MovedObject> mMovedObjects;
    // Outside documents, by unique id, and their mirrors inside the externals container.
    QelRedBlackTree<int64_t, QelDocument*> mExternalDocuments;
    // The file's object ids by unique id, for one run of the driver.
    QelRedBlackTree<int64_t, int64_t> mIds;
};
