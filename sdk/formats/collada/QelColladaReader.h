// QelColladaReader: reads a COLLADA document (".dae", versions 1.4.x read fully, older and newer
// ones with a warning) into a scene through libxml2's tree. Opening parses the document and reads
// its <asset> and animation clips (the takes); Read indexes the libraries, sources and animation
// channels, then walks the visual scene that <scene> instantiates, making SDK objects for library
// items only when something refers to them (each item once, library nodes once per instance).
// Skins are built after the node walk, since their joints are nodes found by id or sid.
// Problems that do not stop the read are details of the manager's "Reading or writing file."
// notification, prefixed "ERROR: " or "Warning: ". Texture paths are recorded, never opened.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"
#include "sdk/core/QelXmlUtils.h"
#include "sdk/formats/collada/QelColladaUtils.h"
#include "sdk/io/QelReader.h"
#include "sdk/scene/QelSystemUnit.h"

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct _xmlNode;
struct _xmlDoc;
typedef struct _xmlNode xmlNode;
typedef struct _xmlDoc xmlDoc;

class QelAffineMatrix;
class QelAnimLayer;
class QelCamera;
class QelDocumentInfo;
class QelFile;
class QelFileTexture;
class QelGeometry;
class QelGlobalSettings;
class QelImporter;
class QelLayerElement;
class QelLight;
class QelNode;
class QelObject;
class QelProperty;
class QelScene;
class QelSurfaceMaterial;
class QelTexture;
struct QelVector4;

// One library item: its element, the object made from it and the further objects (the line
// geometries a <geometry> also made).
struct QelColladaLibraryEntry {
    xmlNode* element = nullptr;
    QelObject* object = nullptr;
    QelArray<QelObject*> objects;
};

// One channel of the index: the channel, the sampler it drives (null when its animation has none
// of that id) and the <unit> of its animation's <asset> (null without). An exporter may put every
// sampler and channel of a scene in one animation: each is found once, when the index is built.
struct QelColladaChannel {
    xmlNode* channel = nullptr;
    xmlNode* sampler = nullptr;
    xmlNode* unit = nullptr;
};

// A channel on one element of a matrix, "id/sid(row)(column)", rows and columns 0 to 3.
struct QelColladaMatrixElementChannel {
    int row = 0;
    int column = 0;
    QelColladaChannel channel;
};

// One <animation_clip>: its id, its span when it gives one, and the layer made on first use.
struct QelColladaClip {
    QelString id;
    bool hasSpan = false;
    double start = 0.0;
    double end = 0.0;
    QelAnimLayer* layer = nullptr;
};

// The <newparam>/<setparam> elements visible while an effect or material is read; inner scopes
// shadow outer ones.
class QelColladaParamScope {
public:
    void Push(xmlNode* element);
    void Pop();
    xmlNode* FindNewParam(const char* sid) const;
    xmlNode* FindSetParam(const char* ref) const;
    // What a reference to a parameter gives: the setparam of that ref when a newparam of that sid is
    // in scope, else the newparam; null without one.
    xmlNode* FindValue(const char* ref) const;
    int GetSetParamCount() const { return int(mSetParams.size()); }
    xmlNode* GetSetParam(int i) const { return mSetParams[size_t(i)]; }
    void Clear();

private:
    std::vector<xmlNode*> mNewParams;
    std::vector<int> mNewParamCounts;
    std::vector<xmlNode*> mSetParams;
    std::vector<int> mSetParamCounts;
};

class QelColladaReader : public QelReader {
public:
    // Library table entries, in the reader's table order.
    enum Library { kEffects, kMaterials, kImages, kGeometries, kControllers, kLights, kCameras, kNodes, kAnimations };
    static constexpr int kLibraryCount = 9;
    // Layers a primitive input's "set" may make.
    static constexpr int kMaxInputSet = 16;
    // Nodes one read may make as copies of library nodes, which multiply when library nodes
    // instance one another: this many, or kInstanceFactor per node element of the document when
    // that is more.
    static constexpr int kMinInstancedNodes = 1 << 12;
    static constexpr int kInstanceFactor = 64;
    // Nodes nested in nodes, and library nodes or controllers leading to one another.
    static constexpr int kMaxDepth = 256;
    // Steps up the tree the joint lookups of a document may take: many joints of one sid named by
    // many skins would otherwise walk the same nodes over and over.
    static constexpr int64_t kJointSearchSteps = int64_t(1) << 24;
    // Control points and polygon corners one read may copy for skins sharing a geometry.
    static constexpr int64_t kMaxSkinCopyItems = int64_t(1) << 24;
    // Effect elements and text one read may read again for further materials instancing an effect.
    static constexpr int64_t kMaxEffectRereadItems = int64_t(1) << 24;

    // The registry's create callback: a reader with the importer's status and IO settings.
    static QelReader* Create(QelManager* manager, QelImporter* importer, int subIndex, int id);

    QelColladaReader(QelManager* manager, int formatId, QelStatus* status);
    ~QelColladaReader() override;

    using QelReader::OpenFile;
    bool OpenFile(const char* fileName) override;
    // The same from bytes in memory; fileName places the texture paths (may be empty).
    bool OpenMemory(const void* bytes, size_t size, const char* fileName);
    bool CloseFile() override;
    bool IsFileOpen() override;
    bool GetReadOptions(bool) override { return true; }
    // The document must be a scene; false with status 1 when the document cannot be read.
    bool Read(QelDocument* document) override;
    bool GetAxisInfo(QelAxisSystem* axisSystem, QelSystemUnit* systemUnit) override;
    QelArray<QelTakeInfo*>* GetTakeInfo() override { return &mTakes; }

    // Notes to the manager's file-reading notification.
    void ReportError(const QelString& text);
    void ReportWarning(const QelString& text);

    // Document level.
    bool ReadDocument(QelScene* scene, xmlNode* root);
    bool ReadAsset(xmlNode* asset, QelGlobalSettings* settings, QelDocumentInfo* info);
    bool CheckVersion(const char* version);
    void IndexLibraries();
    bool ReadScene(xmlNode* root);
    bool ReadVisualScene(xmlNode* visualScene, QelScene* scene);
    QelObject* GetLibraryObject(Library entry, const char* id);
    // The <node> of a visual scene with the id (a reference's fragment), or null.
    xmlNode* FindSceneNode(const char* id);
    // The indexed element of the library a reference names: its text, or the id its %-escapes
    // stand for. Libraries keep their own ids, as exporters give a node and its geometry one id.
    QelColladaLibraryEntry* FindElement(Library entry, const char* id);
    bool IsImportableNodeId(const char* id);
    // True, with a warning, when the instance's url names an element of another document: its
    // fragment may well be the id of another element here.
    bool NamesOtherDocument(xmlNode* instance);
    // The factor from the element's own <asset><unit> to the scene's unit (1 without one).
    double GetUnitFactor(xmlNode* element);

    // Nodes and extensions.
    QelNode* ReadNode(xmlNode* element);
    bool ReadSceneFrameRate(xmlNode* technique, QelScene* scene);
    bool ReadSceneTimeSpan(xmlNode* technique, QelScene* scene);
    bool ReadSceneLayers(xmlNode* technique);
    bool ReadNodeVisibilityValue(xmlNode* technique, QelNode* node);
    bool ReadNodeVisibilityParam(xmlNode* technique, QelNode* node);
    bool ReadNodeTarget(xmlNode* technique, QelNode* node);

    // Transforms.
    bool ReadNodeTransforms(xmlNode* element, QelNode* node);
    // sign receives -1 for an axis along a negative principal direction: its angle (and so each
    // key of its animation) turns the other way about that axis.
    int ReadRotateAxisAngle(xmlNode* rotate, QelVector4& angles, double* sign = nullptr);
    bool ReadLookAt(xmlNode* element, QelVector4& eye, QelVector4& interest, QelVector4& up, QelAffineMatrix& matrix);

    // Geometry.
    QelGeometry* GetGeometry(const QelString& id, const std::vector<QelString>& symbols);
    QelGeometry* ReadMesh(xmlNode* mesh, xmlNode* geometry, const std::vector<QelString>& symbols,
                          QelArray<QelObject*>& objects);

    // Animation.
    // Indexes the sources and animation channels.
    void IndexAnimations(xmlNode* root);
    // Keys are multiplied by scale, as the static value they animate, and those of a length by the
    // animation's unit factor too: angles, scales, colours and weights have no unit.
    bool ReadPropertyAnimation(QelProperty& property, const char* target, const char* channel, double scale = 1.0,
                               bool length = false);
    void ReadMatrixAnimation(QelNode* node, const char* target);
    // The factor from the unit of the channel's animation to the scene's (1 when it declares none).
    double ChannelUnitFactor(const QelColladaChannel& channel);
    // The channels on the translate, rotate and scale elements of a stack held only by its baked
    // matrix: the stack's product rebuilt at every key time of any of them, each element from its
    // own channels, else as written. False (nothing made) when no channel names an element.
    bool ReadStackAnimation(xmlNode* element, QelNode* node, const char* id);
    // The channels on elements of the matrix with that target ("id/sid") together with the
    // whole-matrix channels of the given targets: the matrix rebuilt at every key time of any of
    // them, each element from its own channel, else from the whole matrix's, else as it stands.
    // False (nothing read) when no channel names an element of the matrix.
    bool ReadMatrixElementAnimation(QelNode* node, const QelAffineMatrix& matrix, const char* target,
                                    const std::vector<QelString>& wholeTargets);
    // The layer of the clip that names the animation or one of the animations holding it; the
    // default layer when no clip does.
    QelAnimLayer* GetAnimationLayer(xmlNode* animation);

    // Shading. Without a node, only the symbols are collected.
    bool BindMaterials(QelNode* node, xmlNode* instance, std::vector<QelString>& symbols);
    void OrderMaterialsAsFirstInstance(QelNode* holder, QelGeometry* geometry, const std::vector<QelString>& symbols);
    // The element holding a parameter's value: the parameter itself, or the setparam or newparam
    // its <param> names (null when none is in scope).
    xmlNode* ParameterValue(xmlNode* parameter) const;
    bool ReadTransparency(xmlNode* technique, QelSurfaceMaterial* material);
    void ReadEffectParameter(xmlNode* parameter, QelProperty& property);
    void ConnectTextures(xmlNode* channel, QelProperty& property);
    void ReadShaderParameter(QelObject* object, const char* name, xmlNode* value);
    QelSurfaceMaterial* ReadMaterial(xmlNode* element);
    QelSurfaceMaterial* ReadEffect(xmlNode* element);
    QelSurfaceMaterial* ReadShaderImport(xmlNode* technique);
    QelTexture* ReadTexture(xmlNode* element);
    QelFileTexture* ReadImage(xmlNode* element);
    // The texture of the image an effect's texture or surface names: an <image> of the technique,
    // profile or effect being read (the nearest first), else one of the libraries.
    QelTexture* GetImage(const char* id);

    // Controllers.
    QelGeometry* GetController(const QelString& id, const std::vector<QelString>& symbols);
    QelGeometry* ReadMorph(xmlNode* morph, const std::vector<QelString>& symbols);
    bool BuildSkin(xmlNode* skin);
    // The first node of the sid below one of the roots (sorted), else the last one read.
    QelNode* FindJointBySid(const char* sid, const std::vector<QelNode*>& roots);

    // Cameras and lights.
    QelCamera* ReadCamera(xmlNode* element);
    QelLight* ReadLight(xmlNode* element);

private:
    // Puts an element's <image> children in scope for GetImage while it lives.
    class ImageScope {
    public:
        ImageScope(QelColladaReader& reader, xmlNode* element);
        ~ImageScope();
        ImageScope(const ImageScope&) = delete;
        ImageScope& operator=(const ImageScope&) = delete;

    private:
        QelColladaReader& mReader;
    };
    // One primitive input other than VERTEX: where its indices go.
    struct MeshInput {
        int offset = 0;
        QelLayerElement* element = nullptr; // null: the indices are read and dropped
        int base = 0;                       // the first direct item of its source
        int count = 0;                      // the items of its source
    };
    // The indices one layer element collects over a mesh's primitives; a source met again is not
    // stored twice.
    struct MeshCollected {
        QelLayerElement* element = nullptr;
        std::vector<int> indices;
        std::map<xmlNode*, std::pair<int, int>> sources; // source -> (base, count)
    };
    // Buffers the polygon read keeps from one mesh to the next: a document of many small meshes
    // would otherwise allocate each of them again for every mesh.
    struct MeshScratch {
        std::vector<xmlNode*> primitives;
        std::vector<MeshInput> inputs;
        std::vector<int> ints;
        std::vector<int> vcount;
        std::vector<int> corners;
        std::vector<int> sizes;
        std::vector<std::vector<int>*> targets;
        std::vector<std::vector<int>*> sortedTargets;
        // The first collectedCount entries belong to the mesh being read.
        std::vector<MeshCollected> collected;
        size_t collectedCount = 0;
    };
    // Takes the parsed document (null when the parse failed) and reads its asset and clips.
    bool AdoptDocument(xmlNode* root);
    void ReleaseDocument();
    // Everything an earlier document left, so each document reads as with a new reader: its
    // index, channels, clips and takes, nodes, budgets, settings and the default layer of its scene.
    void ForgetDocument();
    void ReadClips(xmlNode* root);
    void DropUnusedDefaultTake();
    QelObject* CreateLibraryObject(Library entry, xmlNode* element);
    QelSystemUnit SceneUnit() const;
    xmlNode* FindSource(xmlNode* parent, const char* semantic);
    bool ReadVertices(xmlNode* vertices, QelGeometry* geometry, int& controlPoints);
    bool ReadPolygons(xmlNode* mesh, class QelMesh* target, const std::vector<QelString>& symbols, int controlPoints);
    void ReadLines(xmlNode* mesh, xmlNode* geometry, xmlNode* vertices, const char* kind, QelArray<QelObject*>& objects,
                   int& controlPoints);
    // Layer elements whose arrays do not cover their mapping are dropped with a warning.
    void DropMismatchedElements(QelGeometry* geometry);
    void AttachInstance(QelNode* holder, xmlNode* instance, const QelString& url);
    // The symbols of the first instance of the geometry or controller element, in document order,
    // that binds materials (empty without one).
    std::vector<QelString> FirstBoundSymbols(xmlNode* referenced);
    QelString ReadLayerName(xmlNode* element) const;

    QelFile* mFile;
    QelString mFileName;
    QelXmlBulkDocument mDocument;
    xmlNode* mRoot = nullptr;
    QelAnimLayer* mDefaultLayer = nullptr;
    QelScene* mScene = nullptr;
    QelGlobalSettings* mGlobalSettings = nullptr;
    QelDocumentInfo* mDocumentInfo = nullptr;
    QelArray<QelTakeInfo*> mTakes;
    QelColladaIdMap<QelColladaLibraryEntry> mElements[kLibraryCount];
    // Channel target -> the channels on it, one per channel (an animation with two channels on
    // one target lists its first one twice), each with its sampler and its animation's unit.
    QelColladaIdMap<std::vector<QelColladaChannel>> mChannels;
    // Every text before a "/" of a channel target: the ids a target may start with, so a node
    // whose id none starts makes none of its target texts.
    QelColladaIdMap<bool> mChannelOwners;
    // The target texts an animated node's transforms build ("id/sid" and a suffix), one buffer for
    // the whole read.
    std::string mTargetText;
    // Matrix target ("id/sid") -> the channels on its elements.
    QelColladaIdMap<std::vector<QelColladaMatrixElementChannel>> mMatrixElementChannels;
    QelColladaIdMap<xmlNode*> mSources;
    std::vector<QelColladaClip*> mClips;
    // Animation id -> the first clip naming it.
    QelRedBlackTree<QelString, QelColladaClip*> mClipOfAnimation;
    QelRedBlackTree<QelString, xmlNode*> mPendingSkins;
    QelColladaIdMap<QelNode*> mNodeIds;
    // Sid -> every node of that sid, in document order: characters of one rig repeat their sids.
    QelColladaIdMap<std::vector<QelNode*>> mNodeSids;
    // Geometry -> the material symbols of its first instance, in the order its polygons index them.
    QelRedBlackTree<QelGeometry*, std::vector<QelString>> mGeometrySymbols;
    // Geometry or controller element -> its first instance binding materials, indexed when an
    // instance binding none is the first to read it.
    QelRedBlackTree<xmlNode*, xmlNode*> mFirstBindings;
    bool mFirstBindingsIndexed = false;
    // Geometries a skin controller read over directly: a further skin over one takes a copy.
    QelRedBlackTree<QelGeometry*> mSkinnedGeometries;
    int64_t mSkinCopyItems = 0;
    bool mSkinCopyNoted = false;
    // Controller id -> the <skeleton> roots of its first instance, where its joint sids are looked up.
    QelColladaIdMap<std::vector<QelString>> mSkeletonRoots;
    QelRedBlackTree<QelNode*, QelString> mNodeTargets;
    QelColladaParamScope mParams;
    // The elements whose images are in scope, innermost last (the first mImageScopeDepth entries),
    // each indexed by id: a technique may hold many. Entries are kept for the next effect.
    std::deque<QelColladaChildrenById> mImageScopes;
    size_t mImageScopeDepth = 0;
    // Images of effects, profiles and techniques -> their textures (null when one gives none), made once.
    QelRedBlackTree<xmlNode*, QelObject*> mScopedImages;
    MeshScratch mMeshScratch;
    // Materials a <material> element named, and effect elements' sizes in XML nodes, counted when a
    // further material reads one again.
    QelRedBlackTree<QelObject*> mMaterialsMade;
    QelRedBlackTree<xmlNode*, int64_t> mEffectSizes;
    int64_t mEffectRereadItems = 0;
    bool mEffectRereadNoted = false;
    // Library nodes and controllers being read, so one that leads back to itself is refused.
    QelRedBlackTree<xmlNode*> mInProgress;
    // Id -> node element of the visual scenes, indexed when an instance first asks for one.
    QelColladaIdMap<xmlNode*> mSceneNodes;
    bool mSceneNodesIndexed = false;
    int mInstancedNodes = 0;
    int64_t mInstanceBudget = kMinInstancedNodes;
    // The budget past its least, from the document's node elements, is counted once when needed.
    bool mInstanceBudgetCounted = false;
    int mNodeDepth = 0;
    int64_t mJointSearchSteps = 0;
    bool mNodeBudgetNoted = false;
};
