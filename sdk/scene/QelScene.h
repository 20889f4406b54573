// QelScene: the document that holds one 3D scene. A new scene's members are, in order, its root
// node "RootNode", its "GlobalSettings" and its evaluator "QelSdkSceneEvaluator"; every other node
// hangs below the root node and every object a reader makes for the scene is a member. Outside the
// membership it owns the global camera settings (the seven producer cameras and the switcher), the
// global light settings and the per-take time-warp sets, whose records it shares with the scenes
// it was copied to or from (each listing scene holds one reference).
// The current animation stack is a cache: filled on first request, kept until
// SetCurrentAnimationStack or Clear changes it.
#pragma once

#include "sdk/core/QelNameMap.h"
#include "sdk/core/QelTime.h"
#include "sdk/scene/QelDocument.h"

class QelAnimEvaluator;
class QelAnimStack;
class QelCharacter;
class QelCharacterPose;
class QelControlSetPlug;
class QelGenericNode;
class QelGeometry;
class QelGlobalCameraSettings;
class QelGlobalLightSettings;
class QelGlobalSettings;
class QelIdMap;
class QelIOSettings;
class QelNode;
class QelPose;
class QelSurfaceMaterial;
class QelTexture;
class QelVideo;
struct QelVector4;

class QelScene : public QelDocument {
public:
    static QelClassId ClassId;

    static QelScene* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelScene* Create(QelObject* container, const char* name);
    // Null as well when the camera or light settings cannot be made.
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // The document part, the light and camera settings, the global settings' values, and the
    // other scene's time-warp sets shared in place of this one's. Members are not copied.
    QelObject& Copy(const QelObject& other) override;
    // A deep clone (the clone kind is not looked at): a new scene of this name, copied from this
    // one, holding clones of every member but the global settings (which it has its own copy of)
    // and of what they depend on, connected among themselves as the patterns are. Connected to the
    // container when one is given; null, and no scene left behind, when the cloning fails.
    QelObject* Clone(int cloneType, QelObject* container = nullptr, QelCloneMap* cloneMap = nullptr) const override;
    void Construct(const QelObject* source) override;
    void Destruct(bool recursive) override;
    // Back to root node (childless, same object), evaluator and a new "GlobalSettings"; the
    // producer cameras stay, at their defaults; no information object; time warps untouched.
    bool Clear() override;
    // Refuses the producer cameras and their nodes as members; a member stack leaving the scene
    // also leaves the current-stack cache.
    bool ConnectNotify(const QelConnectEvent& event) override;

    // Scene parts.
    QelNode* GetRootNode() const { return mRootNode; }
    // The first member of the class; null when there is none.
    QelGlobalSettings* GetGlobalSettings() const;
    const QelGlobalSettings* GetGlobalSettingsConst() const { return GetGlobalSettings(); }
    QelGlobalCameraSettings& GetGlobalCameraSettings() const { return *mCameraSettings; }
    QelGlobalLightSettings& GetGlobalLightSettings() const { return *mLightSettings; }
    QelAnimEvaluator* GetAnimationEvaluator() const { return mEvaluator; }
    // Stored only: the evaluator is neither connected nor owned through this call.
    void SetAnimationEvaluator(QelAnimEvaluator* evaluator) { mEvaluator = evaluator; }
    // With more than one member stack, the first whose name is "ActiveAnimStackName"; else the
    // first member stack; null without any.
    QelAnimStack* GetCurrentAnimationStack();
    // A different stack replaces the cache and resets the evaluator. The name is not written.
    void SetCurrentAnimationStack(QelAnimStack* stack);

    // Typed members (subclasses count; member order; null out of range). Add and Remove answer
    // the connection's result.
    int GetNodeCount() const;
    QelNode* GetNode(int index) const;
    bool AddNode(QelNode* node);
    bool RemoveNode(QelNode* node);
    int GetGeometryCount() const;
    QelGeometry* GetGeometry(int index) const;
    bool AddGeometry(QelGeometry* geometry);
    bool RemoveGeometry(QelGeometry* geometry);
    // The first member node with exactly that name.
    QelNode* FindNodeByName(const QelString& name) const;
    QelNode* FindNodeByName(const char* name, int startIndex = 0) const;
    // Poses and generic nodes (sdk/scene/QelSceneMembers.cpp). RemovePoseAt disconnects the
    // index-th pose (it is not destroyed); false for a bad index. FillPoseArray frees the array's
    // storage, then lists every member pose.
    int GetPoseCount() const;
    QelPose* GetPose(int index) const;
    bool AddPose(QelPose* pose);
    bool RemovePose(QelPose* pose);
    bool RemovePoseAt(int index);
    void FillPoseArray(QelArray<QelPose*>& poses) const;
    // Characters, control-set plugs and character poses (sdk/scene/QelSceneMembers.cpp). Create
    // answers the new member's index (the member count minus one), -1 when it cannot be made;
    // Destroy does nothing for a bad index.
    int GetCharacterCount() const;
    QelCharacter* GetCharacter(int index) const;
    int CreateCharacter(const char* name);
    void DestroyCharacter(int index);
    int GetControlSetPlugCount() const;
    QelControlSetPlug* GetControlSetPlug(int index) const;
    int CreateControlSetPlug(const char* name);
    void DestroyControlSetPlug(int index);
    int GetCharacterPoseCount() const;
    QelCharacterPose* GetCharacterPose(int index) const;
    int CreateCharacterPose(const char* name);
    void DestroyCharacterPose(int index);
    int GetGenericNodeCount() const;
    QelGenericNode* GetGenericNode(int index) const;
    // The first member generic node with exactly that name.
    QelGenericNode* GetGenericNodeByName(const char* name) const;
    bool AddGenericNode(QelGenericNode* node);
    bool RemoveGenericNode(QelGenericNode* node);
    // Textures and videos (sdk/scene/QelSceneShading.cpp). FillTextureArray frees the array's
    // storage, then lists every member texture; TextureCount and TextureAt are second names of
    // GetTextureCount and GetTexture.
    int GetTextureCount() const;
    QelTexture* GetTexture(int index) const;
    // The first member texture with exactly that name.
    QelTexture* GetTextureByName(const char* name) const;
    bool AddTexture(QelTexture* texture);
    bool RemoveTexture(QelTexture* texture);
    void FillTextureArray(QelArray<QelTexture*>& textures) const;
    int TextureCount() const { return GetTextureCount(); }
    QelTexture* TextureAt(int index) const { return GetTexture(index); }
    // Materials (sdk/scene/QelSceneShading.cpp), as the textures; subclasses count.
    int GetMaterialCount() const;
    QelSurfaceMaterial* GetMaterial(int index) const;
    QelSurfaceMaterial* GetMaterialByName(const char* name) const;
    bool AddMaterial(QelSurfaceMaterial* material);
    bool RemoveMaterial(QelSurfaceMaterial* material);
    void FillMaterialArray(QelArray<QelSurfaceMaterial*>& materials) const;
    int GetVideoCount() const;
    QelVideo* GetVideo(int index) const;
    bool AddVideo(QelVideo* video);
    bool RemoveVideo(QelVideo* video);

    // The box of the shown member nodes' meshes in scene space at the time (optionally the
    // selected ones only). False, outputs untouched, when no node is left to look at; false with
    // the corners at their start values when none of them has a mesh box.
    bool ComputeBoundingBox(QelVector4& lower, QelVector4& upper, QelVector4& center, bool selectedOnly = false,
                            const QelTime& time = QelTime(QelTime::kInfinite));

    // Time-warp sets: take name -> (time-warp number -> curve). The caller fills a new set.
    QelIdMap* AddTakeTimeWarpSet(const char* takeName);
    QelIdMap* GetTakeTimeWarpSet(const char* takeName);
    // Drops this scene's reference to every set (a set nobody lists is freed); the table ends empty.
    void ReleaseTakeTimeWarpSets();

    // The scene first, then its members and the objects connected to them, each once.
    void CollectObjects(QelArray<QelObject*>& objects) const;
    // Destroys the scene and everything reachable from it without letting each object destroy its
    // dependents: the objects go in an order where each follows those it is a source of.
    void DestroyAll();

    // Scene-wide operations (QelSceneOperations.cpp). Members are walked in member order.
    // After reading: texture and material elements holding indices into the first node's
    // textures or materials are turned into index-to-direct references to the objects.
    void ResolveTextureLayersAfterReading();
    void ResolveTextureLayerAfterReading(QelGeometry* geometry, int channel);
    void ResolveMaterialLayersAfterReading();
    void ResolveIndexedMaterialLayers();
    // Skeleton nodes of older files below a non-skeleton parent: "InheritType" 2 becomes 1.
    void FixLegacySkeletonInheritTypes(QelNode* start);
    // Before writing: texture and material elements in index-to-direct form with every object
    // they name connected to the node; elements of geometry no node holds are removed.
    void PrepareTextureLayersForWriting();
    void PrepareTextureLayerForWriting(QelGeometry* geometry, int channel, QelNode* node);
    void PrepareMaterialLayersForWriting();
    // Nodes sharing one attribute end with "Show" set to the AND of their values.
    void SyncInstanceVisibility();
    void RegenerateNormalsByControlPoint();
    void RemoveNurbsCurveAttributes();
    // Below the start node, children first: a node that does not inherit its parent's scale
    // ("InheritType" 2, parent not the root) gets its static and animated scaling divided by its
    // parent's, with the units factor of the settings ("Import|AdvOptGrp|UnitsGrp|UnitsScale"),
    // and then inherits the scale ("InheritType" 1) (QelSceneScaleCompensation.cpp).
    void RemoveParentScaleCompensation(QelNode* start, QelIOSettings* settings);
    // The sum of QelNurbsSurface::GetNodeCount over the member NURBS surfaces (QelSceneNurbs.cpp).
    int GetNurbsSurfaceNodeTotal() const;
    // Every member node whose default attribute is a NURBS surface gets a NURBS made from it in
    // its place (QelGeometryConverter::ConvertNodeNurbsSurfaceToNurbs).
    void ConvertNurbsSurfacesToNurbs();
    // The class of an attribute type code (QelNodeAttribute outside 0..21); looked up by name,
    // so the empty id while that class is not registered.
    static QelClassId GetAttributeClassId(int attributeType);

protected:
    QelScene(QelManager* manager, const char* name);
    ~QelScene() override;

private:
    // The light, camera, time-warp and take records, and a thumbnail nothing else uses.
    void ReleaseOwnedRecords();

    QelNode* mRootNode = nullptr;
    QelGlobalLightSettings* mLightSettings = nullptr;
    QelGlobalCameraSettings* mCameraSettings = nullptr;
    QelAnimEvaluator* mEvaluator = nullptr;
    QelAnimStack* mCurrentStack = nullptr;
    QelNameMap mTimeWarpSets;
};
