// QelNativeWriter6: the writer of native scene files of version 6 (6100), binary, ASCII or
// encrypted binary, for the version names "QEL201000", "QEL200900", "QEL200611" and
// "QEL200900v7" (the last with property templates and "Properties70" blocks). The twin of the
// version-7 writer with the older layout: the header is written when the file is created; objects
// are named by their prefixed names (no ids); objects of nested documents are moved into the
// written document for the time of the write; animation goes into a takes section of legacy
// channels; a "Version5" settings record ends the main section and binary files get a summary
// section. Write adapts the scene for the target and undoes it afterwards, so the caller's scene
// means the same. The section writers and the per-export state live in the writer itself.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelString.h"
#include "sdk/formats/native/QelNativeRecordBodies.h"
#include "sdk/formats/native/QelObjectTypeTable.h"
#include "sdk/formats/native/QelWriter.h"
#include "sdk/object/QelProperty.h"
#include "sdk/scene/QelDocument.h"

#include <algorithm>

class QelAnimLayer;
class QelBindingTable;
class QelCharacterPose;
class QelCluster;
class QelConstraint;
class QelFileTexture;
class QelLayerElement;
class QelLayeredTexture;
class QelSelectionNode;
class QelSelectionSet;
class QelSurfaceMaterial;
class QelVideo;
class QelAnimStack;
class QelDocumentInfo;
class QelExporter;
class QelGeometry;
class QelGlobalSettings;
class QelIOBase;
class QelBoundary;
class QelMesh;
class QelNurbs;
class QelNurbsCurve;
class QelNurbsSurface;
class QelPatch;
class QelTrimNurbsSurface;
class QelNodeAttribute;
class QelProperty;
class QelReferenceNameList;
class QelTakeInfo;
class QelThumbnail;
struct QelSceneAdaptation;

// The objects moved out of nested documents for a version-6 write: each with its home document,
// the names it had (initial and current, name space included) and the name the file gives it
// (its name without name space prefixed by the nested documents' path).
class QelNestedObjectList {
public:
    struct Entry {
        QelObject* object;
        QelDocument* document;
        QelString name;        // the current name it had
        QelString prefixedName;
        QelString initialName; // the initial name it had
    };
    QelNestedObjectList() = default;
    ~QelNestedObjectList() { Clear(); }
    QelNestedObjectList(const QelNestedObjectList&) = delete;
    QelNestedObjectList& operator=(const QelNestedObjectList&) = delete;

    void Add(QelObject* object, QelDocument* document, const QelString& name, const QelString& prefixedName,
             const QelString& initialName);
    // Takes over every entry of the other list, which ends empty.
    void Append(QelNestedObjectList& other);
    void Clear();
    int GetCount() const { return mEntries.GetCount(); }
    const Entry& operator[](int index) const { return *mEntries[index]; }

private:
    QelArray<Entry*> mEntries; // owned

};

class QelNativeWriter6 : public QelWriter, private QelNativeObjectRecords {
public:
    // fileMode: 0 ASCII, 1 binary, 2 encrypted binary. The writer takes the exporter's IO
    // settings and header information; the exporter may be null.
    QelNativeWriter6(QelManager* manager, QelIOBase* exporter, int fileMode, int writerId, QelStatus* status);
    ~QelNativeWriter6() override;
    // The registry's create callback: entry 0 binary, 1 ASCII, 2 encrypted; null for any other.
    static QelWriter* Create(QelManager* manager, QelExporter* exporter, int subIndex, int id);

    bool CreateOutputStream(QelStream* stream, void* streamData) override;
    bool CreateOutputFile(const char* path) override;
    bool CloseOutputFile() override;
    bool IsOutputFileOpen() override;
    // Nothing to set.
    bool GetWriteOptions() override { return true; }
    bool Write(QelDocument* document) override;
    bool PrepareScene(QelScene* scene) override;
    // True exactly when the version used is below 200900.
    bool RestoreScene(QelScene* scene) override;
    // A progress step (never cancelling), then the object's property block.
    void WriteObjectProperties(QelObject* object) override;
    void SetProgress(QelProgress* progress) override { mProgress = progress; }
    bool SupportsStreams() override { return true; }
    // The export driver. With a file, the sections go into that open file, which stays open (and
    // gets no summary); with null into the writer's own file.
    virtual bool Write(QelDocument* document, QelNativeFile* file);

    void SetFileMode(int mode) { mFileMode = mode; }
    int GetFileMode() const { return mFileMode; }
    // The version number of the version name (201000 ...; 0 for "QEL200900v7" and unknown names).
    int GetTargetVersion() const;

    // Node attributes written inside their node's record, and the separately written geometry.
    static bool IsSeparateGeometry(const QelObject* object);
    static bool IsWrittenAsOwnObject(const QelObject* object);
    static QelObject* GetCarrierObject(QelObject* object);
    static int GetReferenceDepth(const QelObject* object);

    // Moves the objects of the nested documents into the document under prefixed names (top: the
    // written document), and back.
    static void FlattenNestedDocuments(QelDocument* document, QelNestedObjectList& list, bool top);
    static void RestoreNestedDocuments(QelDocument* document, QelNestedObjectList& list);

private:
    // The record bodies shared with the version-7 writer.
    QelNativeFile& GetRecordFile() override { return *mFile; }
    bool WriteRecordHeader(QelObject* object, const char* typeName) override
    {
        return WriteObjectHeader(object, typeName);
    }
    bool WriteRecordProperties(QelObject* object) override { return StepAndWriteObjectProperties(object); }
    void WriteRecordInts(const char* name, int count, const int* values) override;
    bool WriteRecordThumbnail(QelThumbnail* thumbnail) override { return WriteThumbnailRecord(thumbnail); }
    void WriteRecordDoubles(const char* name, int count, const double* values) override;

    bool CreateFileObject();
    bool GetOption(const char* path, bool defaultValue) const;
    bool CheckDiskSpace();
    void WriteBanner(const char* title);

    // Sections (QelNativeWriter6Sections.cpp).
    bool WriteDocumentDescription(QelDocument* document);
    bool WriteReferencesSection(QelDocument* document, QelReferenceNameList* references);
    void CountObjectTypes(QelDocument* document, QelObjectTypeTable& table);
    void SetObjectTypeFlags(QelObjectTypeTable& table);
    void WriteDefinitionsSection(QelDocument* document, QelObjectTypeTable& table);
    void WritePropertyTemplate(const QelClassId& classId, QelDocument* document, bool& done);
    void WritePassword();
    bool WriteThumbnailRecord(QelThumbnail* thumbnail);
    bool WriteThumbnail(QelThumbnail* thumbnail);
    void WriteSceneInfo(QelDocumentInfo* info);
    void WriteGlobalSettings(QelGlobalSettings* settings);
    void WriteTimeSettings(QelScene* scene);
    bool WriteSummary(QelScene* scene, int mediaCount);

    // Property blocks (QelNativeWriter6Properties.cpp).
    bool WriteObjectPropertyBlock(QelObject* object);
    bool StepAndWriteObjectProperties(QelObject* object);
    void WriteProperty(const QelProperty& property, bool fromNodeAttribute);

    // Objects (QelNativeWriter6Objects.cpp).
    void WriteObjectsSection(QelDocument* document, const QelObjectTypeTable& table);
    bool WriteObjectHeader(QelObject* object, const char* typeName);
    // Header, block, progress step and property block, block closed: the records that carry only
    // the object's header and property block (and a "Version" field when given, > 0).
    bool WritePlainRecord(QelObject* object, const char* typeName, int version = 0);
    bool WriteModels(QelScene* scene, bool includeRoot);
    bool WriteDocumentModels(QelDocument* document);
    bool WriteNodeAttributeObjects(QelDocument* document);
    bool WriteGenericNodes(QelScene* scene);
    bool WriteThumbnails(QelDocument* document);
    // Every direct member of the class (by runtime class when exact) with the record writer.
    template <typename WriteFn> void ForEachMember(QelDocument* document, const QelClassId& classId, WriteFn write);
    // Members of the class ordered by reference depth.
    template <typename WriteFn>
    void ForEachMemberByDepth(QelDocument* document, const QelClassId& classId, WriteFn write);
    void WriteGenericObjects(QelDocument* document, const QelObjectTypeTable& table);

    // Models and node attributes (QelNativeWriter6Models.cpp).
    bool WriteModelContent(QelNode* node);
    void WriteNodeAttributeContent(QelNodeAttribute* attribute);
    void WriteSubdivision(QelNodeAttribute* subdivision);
    // Meshes (QelNativeWriter6Geometry.cpp).
    void WriteMesh(QelMesh* mesh);
    void WriteNurbs(QelNurbs* nurbs);
    void WriteNurbsSurface(QelNurbsSurface* surface);
    void WriteNurbsCurve(QelNurbsCurve* curve);
    void WriteTrimNurbsSurface(QelTrimNurbsSurface* surface);
    void WriteBoundary(QelBoundary* boundary);
    void WritePatch(QelPatch* patch);
    void WriteGeometry(QelGeometry* geometry);
    // Texture elements need the node: their items name the node's textures by position.
    void WriteTextureElements(QelGeometry* geometry, QelNode* node, QelIdMap& map);
    int GetNodeTextureIndex(QelNode* node, QelLayerElement* element, int item);
    // The older targets keep textures in layer elements, not on material channels. The writer
    // builds those elements on a copy of each geometry (the caller's scene stays as it is) and
    // connects the textures they use to the model; these are the textures a node gets that way
    // beyond those already connected to it, in the order the file numbers them.
    bool UsesOldVersionName() const;
    const QelArray<QelObject*>& ElementTexturesOf(QelNode* node);
    void ClearElementTextures();
    // The target's readers know smoothing by edge, as bools, only.
    bool HasBoolSmoothing() const;

    // Materials, textures, videos, deformers (QelNativeWriter6Shading.cpp).
    bool WriteMaterial(QelSurfaceMaterial* material);
    bool WriteFileTexture(QelFileTexture* texture);
    bool WriteLayeredTexture(QelLayeredTexture* texture);
    bool WriteVideo(QelVideo* video);
    bool WriteDeformers(QelDocument* document);
    bool WriteCluster(QelCluster* cluster);
    // The entries, and with media embedded in a binary file the description files it names.
    bool WriteBindingTable(QelBindingTable* table);

    // Constraints, characters, poses, selections (QelNativeWriter6Characters.cpp).
    bool WriteConstraints(QelScene* scene);
    bool WriteConstraint(QelConstraint* constraint);
    bool WritePoses(QelScene* scene);
    bool WriteCharacterPose(QelCharacterPose* pose);
    bool WriteSelectionNode(QelSelectionNode* node);
    bool WriteSelectionSet(QelSelectionSet* set);

    // Connections (QelNativeWriter6Connections.cpp).
    void WriteConnectionsSection(QelDocument* document);
    void WriteObjectConnections(QelDocument* document, QelObject* member);
    bool WriteConnectionOO(QelObject* source, QelObject* destination);
    bool WriteConnectionOP(QelDocument* document, QelObject* source, const QelProperty& destination);
    bool WriteConnectionPO(const QelProperty& source, QelObject* destination);
    bool WriteConnectionPP(const QelProperty& source, const QelProperty& destination);
    bool WriteConnectionOD(QelObject* object, QelDocument* document);

    // Takes (QelNativeWriter6Takes.cpp).
    bool WriteTakesAndAnimation(QelDocument* document);
    bool WriteTimeWarps(QelScene* scene, QelAnimStack* stack);
    bool WriteModelsAnimation(QelScene* scene, QelAnimLayer* layer);
    bool WriteObjectChannels(QelObject* object, QelAnimLayer* layer);
    static bool HasAnimation(QelObject* object, QelAnimLayer* layer);
    // The blend-shape weights of the geometry animated in the layer, each as a channel named after
    // its channel's first target shape, as the geometry's weight property is read back; a weight
    // whose property already has a curve node in the layer is written with the property. The count
    // written, or with write false the count there is to write.
    int WriteShapeWeightChannels(QelObject* attribute, QelAnimLayer* layer, bool write);
    void ReleaseTimeWarps();
    // The take description written for the stack: the one the takes section wrote, else the
    // document's; null when there is none.
    const QelTakeInfo* FindWrittenTake(QelScene* scene, const char* name) const;
    void ClearTakes();

    QelScene* mScene = nullptr;
    QelDocument* mDocument = nullptr;
    QelNativeFile* mFile = nullptr; // owned until CloseOutputFile
    QelIOBase* mExporter;
    QelNestedObjectList* mNested = nullptr;       // owned; new for every run
    QelReferenceNameList* mReferences = nullptr;  // owned; new for every run
    bool mWriteTemplates = false;
    bool mProperties70 = false;
    int mFileMode = 1;
    QelNode* mCurrentNode = nullptr;
    bool mMeshCopy = false; // a converted copy of a mesh is being written
    struct ElementTextures {
        QelNode* node;
        QelArray<QelObject*> textures;
    };
    QelArray<ElementTextures*> mElementTextures; // per export, owned
    QelSceneAdaptation* mAdaptation;
    QelProgress* mProgress = nullptr;
    bool mProgressSuspended = true;
    // The legacy time warps of the take being written, by id.
    QelIdMap mTimeWarps;
    // The take descriptions as written by the takes section, for the summary (owned).
    QelArray<QelTakeInfo*> mTakes;
};

// The parameter is not called Write: the writer's member of that name would hide it here.
template <typename WriteFn>
void QelNativeWriter6::ForEachMember(QelDocument* document, const QelClassId& classId, WriteFn write)
{
    if (!document || !classId.IsValid()) return;
    const QelProperty& members = document->GetRootProperty();
    for (int i = 0; i < members.GetSourceObjectCount(classId); ++i)
        if (QelObject* object = members.GetSourceObject(classId, i)) write(object);
}

template <typename WriteFn>
void QelNativeWriter6::ForEachMemberByDepth(QelDocument* document, const QelClassId& classId, WriteFn write)
{
    struct Entry {
        QelObject* object;
        int depth;
    };
    QelArray<Entry> entries;
    ForEachMember(document, classId, [&](QelObject* object) { entries.Add(Entry{object, GetReferenceDepth(object)}); });
    // Equal depths keep the connection order, so two writes of a scene give the same file.
    if (entries.GetCount() > 1)
        std::stable_sort(&entries[0], &entries[0] + entries.GetCount(),
                         [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
    for (int i = 0; i < entries.GetCount(); ++i) write(entries[i].object);
}
