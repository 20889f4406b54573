// QelColladaWriter: writes a scene as a COLLADA 1.4.1 document through libxml2's tree. The tree is
// built bottom-up from detached library elements, serialised in memory ("utf-8", indented) and
// written to a temporary file beside the target, which takes the target's name only once whole:
// a failed write is a status and leaves an existing file as it was. The write prepares the scene
// as the other writers do (names converted, pivots reset and, with SingleMatrix, converted, cameras
// and lights turned, meshes triangulated, textures moved into layer elements, materials made for
// textures, morph-target meshes). What the caller sees of names, texture and material connections,
// layers, the scene's name, its takes and its nodes' meshes (triangulated as copies) is put back on
// every way out of Write, so writing a scene again writes the same document. Numbers are written without the process locale: "%f" text (six
// decimals) and decimal integers. One writer writes one document.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/native/QelWriter.h"
#include "sdk/formats/native/QelWriterSceneRecord.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

struct _xmlNode;
struct _xmlDoc;
typedef struct _xmlNode xmlNode;
typedef struct _xmlDoc xmlDoc;

class QelAnimCurve;
class QelAnimLayer;
class QelAnimStack;
class QelBlendShape;
class QelBlendShapeChannel;
class QelDocumentInfo;
class QelExporter;
class QelFile;
class QelFileTexture;
class QelGeometry;
class QelLayerElement;
class QelMesh;
class QelNode;
class QelObject;
class QelProperty;
class QelSurfaceMaterial;
class QelTexture;
class QelCamera;

class QelColladaWriter : public QelWriter {
public:
    static constexpr const char* kTriangulateOption = "Export|AdvOptGrp|Collada|Triangulate";
    static constexpr const char* kSingleMatrixOption = "Export|AdvOptGrp|Collada|SingleMatrix";
    static constexpr const char* kFrameRateOption = "Export|AdvOptGrp|Collada|FrameRate";
    static constexpr const char* kNamespace = "http://www.collada.org/2005/11/COLLADASchema";

    // The registry's create callback: a writer with the exporter's status and IO settings.
    static QelWriter* Create(QelManager* manager, QelExporter* exporter, int subIndex, int id);

    QelColladaWriter(QelManager* manager, int writerId, QelStatus* status);
    ~QelColladaWriter() override;

    bool CreateOutputStream(QelStream* stream, void* streamData) override;
    // Makes the path's folder (and parents) and a temporary file beside the target; false with
    // status 1 "File not opened" when neither can be made or the target is a folder or read-only.
    bool CreateOutputFile(const char* path) override;
    // Drops a file never written whole; the target stays as it was.
    bool CloseOutputFile() override;
    bool IsOutputFileOpen() override;
    bool GetWriteOptions() override { return true; }
    // The document must be a scene; false with the status set when nothing was saved.
    bool Write(QelDocument* document) override;
    bool PrepareScene(QelScene* scene) override;
    // Textures back onto the materials; answers false. Write does not call it.
    bool RestoreScene(QelScene* scene) override;

    // Reports to the manager's "Reading or writing file." notification.
    void ReportError(const QelString& text);
    void ReportWarning(const QelString& text);

    // Document.
    xmlNode* ExportAsset(xmlNode* root, QelDocumentInfo* info);
    xmlNode* ExportVisualScene(QelScene* scene);
    bool InsertLibraries(xmlNode* asset);
    void ExportFrameRateExtra(xmlNode* extra, QelScene* scene);
    void ExportTimeSpanExtra(xmlNode* extra, QelScene* scene);

    // Nodes and transforms. The walks over the tree keep their own stack.
    xmlNode* ExportNodeRecursive(xmlNode* parent, QelNode* node);
    xmlNode* ExportNode(xmlNode* parent, QelNode* node);
    bool ExportTransforms(xmlNode* element, QelNode* node);
    // The node's matrix in its parent's frame at the time, as SingleMatrix writes it.
    static QelAffineMatrix LocalMatrix(QelNode* node, const QelTime& time);
    bool ExportNodeAttribute(xmlNode* target, QelNode* node);
    // The materials of a node that has no geometry to carry them (its own could not be read),
    // bound by an instance of an empty geometry.
    void ExportMaterialsWithoutGeometry(xmlNode* target, QelNode* node);
    xmlNode* AddCamera(QelNode* node);
    xmlNode* AddLight(QelNode* node);

    // Geometry.
    xmlNode* ExportGeometry(QelNode* node);
    xmlNode* ExportMesh(QelNode* node);
    // The node's materials the geometry's primitives are written with: those its polygons index,
    // or for a geometry of lines only, those bound to its lines.
    static int WrittenMaterialCount(QelNode* node, QelGeometry* geometry);
    // The node whose materials name a shared geometry's primitives: the node itself when it has
    // materials to write, else the first other node of the geometry that has, so a later node
    // binding materials keeps them.
    static QelNode* MaterialNode(QelNode* node, QelGeometry* geometry);
    xmlNode* ExportTargetGeometry(QelMesh* mesh, const QelString& id);
    xmlNode* ExportPositions(xmlNode* meshElement, QelMesh* mesh, const QelString& base);
    xmlNode* ExportLayerSources(xmlNode* meshElement, QelMesh* mesh, const QelString& base);
    xmlNode* ExportVertices(xmlNode* meshElement, QelMesh* mesh, const QelString& base);
    // The node's lines read from the same <mesh> as its mesh (they share its points): the first as
    // "lines", any further one as "linestrips".
    void ExportLines(xmlNode* meshElement, QelNode* node, QelMesh* mesh, const QelString& base);
    xmlNode* ExportPolygons(xmlNode* meshElement, QelMesh* mesh, const QelString& material, int materialIndex,
                            const QelString& base, bool bindPose);
    // The primitive over the listed polygons, in list order.
    xmlNode* ExportPolygonList(xmlNode* meshElement, QelMesh* mesh, const QelString& material, const QelString& base,
                               const std::vector<int>& polygons);

    // Materials, effects, textures and images.
    xmlNode* ExportMaterial(QelSurfaceMaterial* material);
    xmlNode* ExportEffect(QelSurfaceMaterial* material, const QelString& effectId);
    bool ExportTextures(QelMesh* mesh);
    bool ExportTexture(xmlNode* materialElement, QelTexture* texture, const QelString& imageId, int layer, int channel);
    // Places the file textures the material's channels held before the texture pass in its effect,
    // drawn with the geometry's layer of their UV set: the pass moves a material's textures into
    // the layers of its node's geometry, which for a geometry several nodes hold are those of the
    // first node only, and takes them off every material.
    bool ExportConnectedTextures(xmlNode* materialElement, QelSurfaceMaterial* material, const QelGeometry* geometry);
    xmlNode* CreateTextureElement(QelTexture* texture, const QelString& imageId, int layer);
    QelString ExportImage(QelFileTexture* texture);
    void ExportParamValue(QelProperty& property, xmlNode* parent);

    // Cameras and lights.
    xmlNode* ExportCamera(QelNode* node);
    xmlNode* ExportLight(QelNode* node);
    void ExportSceneAmbientLight(xmlNode* visualScene);
    // The pivot states of the subtree reset; cameras and spot and directional lights turned.
    void PrepareNodes(QelNode* root);
    void PrepareNode(QelNode* node);

    // Controllers.
    bool ExportSkin(QelMesh* mesh);
    bool ExportMorph(QelMesh* mesh);
    // Each blend shape of a mesh is a morph controller of its own, deforming the one before it (the
    // first deforms the mesh's geometry), so the last is the one skinned or instanced. Its id is the
    // mesh's "-lib-morph" followed by this tail.
    void ExportBlendShapeMorph(QelMesh* mesh, QelBlendShape* blendShape, const QelString& morphId, const QelString& source);
    static QelString MorphTail(int blendShape);
    static QelString LastMorphTail(const QelGeometry* geometry);
    // The channels a blend shape's morph lists, in order: its weights are animated by this index.
    static std::vector<QelBlendShapeChannel*> MorphChannels(QelBlendShape* blendShape);
    bool ExportMorphTargetGeometries();
    void CopyMeshGeometry(QelMesh* target, QelMesh* base);

    // Animations.
    bool ExportAnimations(QelNode* node);
    bool ExportNodeAnimation(QelNode* node, xmlNode* animation);
    void ExportCurveAnimation(xmlNode* parent, QelAnimCurve* curve, const char* target, const QelString& suffix,
                              bool morphWeight, bool percent, bool targetsAttribute);
    bool IsTranslationAnimated(QelNode* node);
    bool IsRotationAnimated(QelNode* node);
    bool IsScalingAnimated(QelNode* node);
    bool IsRotationChannelAnimated(QelNode* node, int channel);
    void ConvertFocalLengthCurve(QelAnimCurve* angleCurve, QelAnimCurve* focalCurve, QelCamera* camera);

    bool GetStatusFlag() const { return mStatusFlag; }
    QelTime GetFramePeriod() const { return mFramePeriod; }
    QelAnimStack* GetAnimStack() const { return mAnimStack; }
    QelAnimLayer* GetAnimLayer() const { return mAnimLayer; }

private:
    // The status flag keeps the first failure: a step that succeeds after one does not clear it.
    void SetStatusFlag(bool ok) { mStatusFlag = mStatusFlag && ok; }
    // The existing libraries in document order.
    std::vector<xmlNode*> Libraries() const;
    xmlNode*& Library(xmlNode*& slot, const char* name);
    void FreeDetachedLibraries();
    // Serialises the document and puts it in the target's place; false when any of it failed.
    bool Save();
    // The channel's curve in the layer (the one being written when none is given).
    QelAnimCurve* ChannelCurve(QelProperty& property, const char* channel, QelAnimLayer* layer = nullptr);
    // True when the channel has a key in any take written.
    bool IsChannelAnimated(QelProperty& property, const char* channel);
    // The id a node's element is written with, which animation channels target: its "COLLADA_ID"
    // when no node written before took it (the nodes of a library node instanced twice share one),
    // else its name, which the name conversion made unique. Fixed for the node on the first ask.
    QelString NodeId(QelNode* node);
    // The first of base, base_1, base_2, ... in neither set.
    static QelString CountedWord(const QelString& base, const std::set<std::string>& taken,
                                 const std::set<std::string>& reserved = {});
    // Gives out a word a node's id or a joint may be found by: the counted base no id or word
    // given so far holds, nor any of reserved (the words of nodes still to come).
    QelString TakeWord(const QelString& base, const std::set<std::string>& reserved = {});
    // The id a node asks for first: its "COLLADA_ID" or its name, as an NCName.
    static QelString PreferredNodeId(QelNode* node);
    // Every sid and id the document has or will have for a node: words a skin's joint list must
    // not give a cluster without a link, as the reader would link it to that node.
    std::set<std::string> NodeJointWords();
    // The name an object had before the name conversion (its name when it had none then).
    QelString OriginalName(const QelObject* object) const;
    // The sid a node's element is written with and its skins name it by.
    static QelString NodeSid(QelNode* node);
    // Gives the objects ids are built from NCNames for the write, each unique in its class.
    void MakeIdNames(QelScene* scene);
    // Puts back what the record noted, drops what the write made (texture elements, layers,
    // materials for textures, triangle copies, the stand-in take) and the rotation setup of nodes
    // whose rotation the writer's turn switched on.
    void RestoreAfterWrite();
    // The animations of one take: those of the nodes below root, and their clip.
    bool ExportTakeAnimations(QelNode* root);

    QelFile* mFile;
    QelString mTemporary;
    bool mStatusFlag = true;
    xmlDoc* mDocument = nullptr;
    QelScene* mScene = nullptr;
    QelAnimStack* mAnimStack = nullptr;
    QelAnimLayer* mAnimLayer = nullptr;
    // The takes written, each as an animation clip, and the first layer of each.
    std::vector<QelAnimStack*> mTakes;
    std::vector<QelAnimLayer*> mTakeLayers;
    // Appended to the ids of every take after the first, which would otherwise repeat them.
    QelString mIdSuffix;
    // The ids of the top-level animations of the take being written.
    std::vector<QelString> mClipAnimations;
    xmlNode* mClips = nullptr;
    // The node whose animation is being written.
    QelNode* mAnimatedNode = nullptr;
    xmlNode* mAnimations = nullptr;
    xmlNode* mCameras = nullptr;
    xmlNode* mControllers = nullptr;
    xmlNode* mGeometries = nullptr;
    xmlNode* mImages = nullptr;
    xmlNode* mLights = nullptr;
    xmlNode* mMaterials = nullptr;
    xmlNode* mEffects = nullptr;
    xmlNode* mVisualScenes = nullptr;
    // A mesh written once, with the url its instances name (its geometry or its controller) and the
    // material names its primitives carry, by index: further nodes holding it instance that url.
    struct WrittenGeometry {
        QelString url;
        std::vector<QelString> symbols;
    };
    std::map<const QelGeometry*, WrittenGeometry> mWrittenGeometries;
    // (name, mesh) of every morph target, filled by ExportMorph.
    std::vector<std::pair<QelString, QelMesh*>> mMorphTargets;
    std::map<const QelNode*, QelString> mNodeIds;
    // Words no node may take as id: those of nodes given one, the names lights, cameras and
    // materials are written with as ids, and the joints of clusters without a link.
    std::set<std::string> mTakenNodeIds;
    // Lights and cameras written, with their elements: a second node holding one instances the
    // same element.
    std::map<const QelObject*, xmlNode*> mWrittenAttributes;
    // Attributes whose animation the take being written holds, and whether the node being
    // animated is the first holder of its attribute, which alone writes the attribute's curves.
    std::set<const QelObject*> mAnimatedAttributes;
    bool mAnimateAttribute = true;
    // The names of nodes, materials, textures, lights and cameras before the name conversion,
    // which makes them unique by suffixes for the ids: the elements' "name" keeps the name.
    std::map<const QelObject*, QelString> mOriginalNames;
    // What the preparation changes and the caller sees, put back after the write.
    QelWriterSceneRecord mRecord;
    // The stand-in take made for a scene without one.
    QelAnimStack* mMadeStack = nullptr;
    // Nodes the turn of a camera or light switched rotation on for, with their pre-rotation,
    // post-rotation and rotation order before.
    struct TurnedNode {
        QelNode* node;
        QelVector4 pre;
        QelVector4 post;
        int order;
    };
    std::vector<TurnedNode> mTurnedNodes;
    bool mTriangulate = false;
    bool mSingleMatrix = false;
    QelTime mFramePeriod;
};
