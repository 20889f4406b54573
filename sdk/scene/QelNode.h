// QelNode: the element of the scene graph. Every relation is a connection on the root property:
// children and node attributes (and surface materials) are source objects of it, the parent is its
// first node destination; the look-at target and the up node are the sources of "LookAtProperty"
// and "UpVectorProperty". The hierarchy never holds a cycle: AddChild refuses a node that is this
// node or one of its ancestors, so every walk of it ends.
// The transform is kept three times: the properties (what files hold), two pivot sets, and the
// transform state that evaluation reads; the setters here keep the source set and the state in step.
// Most nodes never leave the default transform, so the state is made on its first write that
// changes it (or the first call of the writable GetTransformState); until then it reads as
// QelTransformState::Default().
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelNodePivots.h"
#include "sdk/scene/QelTransformState.h"

class QelAnimCurveFilterMatrixConverter;
class QelAnimEvaluator;
class QelAnimLayer;
class QelAnimStack;
class QelTimeSpan;
class QelCharacter;
class QelCamera;
class QelCameraStereo;
class QelCameraSwitcher;
class QelCachedEffect;
class QelGeometry;
class QelLight;
class QelLine;
class QelLODGroup;
class QelMarker;
class QelMesh;
class QelNull;
class QelNurbs;
class QelNurbsCurve;
class QelNurbsSurface;
class QelOpticalReference;
class QelPatch;
class QelSkeleton;
class QelStatus;
class QelSubDiv;
class QelTrimNurbsSurface;

// A back-link from a node to a character that uses it; the node does not own the character.
struct QelNodeCharacterLink {
    QelCharacter* character;
    int kind; // 0 to 3
    int index;
    int subIndex;
};

// The typed attribute getters, in the order of their table (QelNode.cpp).
enum QelNodeAttributeGetter : int {
    kQelNodeGetNull,
    kQelNodeGetMarker,
    kQelNodeGetSkeleton,
    kQelNodeGetGeometry,
    kQelNodeGetMesh,
    kQelNodeGetNurbs,
    kQelNodeGetPatch,
    kQelNodeGetCamera,
    kQelNodeGetCameraStereo,
    kQelNodeGetCameraSwitcher,
    kQelNodeGetLight,
    kQelNodeGetOpticalReference,
    kQelNodeGetNurbsCurve,
    kQelNodeGetTrimNurbsSurface,
    kQelNodeGetNurbsSurface,
    kQelNodeGetLodGroup,
    kQelNodeGetSubdiv,
    kQelNodeGetCachedEffect,
    kQelNodeGetLine,
    kQelNodeAttributeGetterCount,
};

// The node properties in member order.
inline constexpr int kQelNodePropertyCount = 71;

class QelNode : public QelObject {
public:
    static QelClassId ClassId;

    static QelNode* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelNode* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From another node only: vectors, shading mode, both pivot sets' values, the transform state,
    // culling mode, then names and property values. No connection is copied.
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    void Destruct(bool recursive) override;
    // The default attribute's type name, or "Null" without one.
    QelString GetTypeName() const override;
    // A copy of the default attribute's type flags, or the one text "Null".
    QelStringList GetTypeFlags() const override;
    // A written value marks the node's cached evaluation stale (with what was computed from it),
    // then the base handling runs.
    bool PropertyNotify(QelPropertyNotifyType type, QelProperty& property) override;
    // A new or lost parent, child, target or up node does the same once the change is made.
    bool ConnectNotify(const QelConnectEvent& event) override;

    // Transform evaluation, through GetEvaluator. The references point into the evaluator's
    // cache and stay valid until its next evaluation. Pivot set 0 source, 1 destination.
    // The evaluator is the scene's for a node in a scene that has one, else the manager's default.
    QelAnimEvaluator* GetEvaluator() const;
    const QelAffineMatrix& EvaluateGlobalTransform(QelTime time = QelTime(QelTime::kInfinite), int pivotSet = 0,
                                                   bool applyTarget = false, bool forceEvaluation = false);
    const QelAffineMatrix& EvaluateLocalTransform(QelTime time = QelTime(QelTime::kInfinite), int pivotSet = 0,
                                                  bool applyTarget = false, bool forceEvaluation = false);
    const QelVector4& EvaluateLocalTranslation(QelTime time = QelTime(QelTime::kInfinite), int pivotSet = 0,
                                               bool applyTarget = false, bool forceEvaluation = false);
    const QelVector4& EvaluateLocalRotation(QelTime time = QelTime(QelTime::kInfinite), int pivotSet = 0,
                                            bool applyTarget = false, bool forceEvaluation = false);
    const QelVector4& EvaluateLocalScaling(QelTime time = QelTime(QelTime::kInfinite), int pivotSet = 0,
                                           bool applyTarget = false, bool forceEvaluation = false);
    // Geometry at a time (QelNodeBounds.cpp). Meshes count when they are attributes of mesh type
    // and class, except loaded meshes without control points.
    // The box of the node's meshes in scene space at the time: each mesh's box through the global
    // transform and the geometric transform of the source set (all eight corners), or, at a finite
    // time, the box of its skinned or shape-deformed points. False when no mesh counted: lower then
    // holds the largest doubles, upper their negations and the centre zero.
    bool EvaluateBoundingBox(QelVector4& lower, QelVector4& upper, QelVector4& center,
                             QelTime time = QelTime(QelTime::kInfinite));
    // The nearest hit (w 1) of the ray with the triangles of the node's all-triangle meshes at
    // their evaluated positions; false, hit untouched, when nothing is hit.
    bool EvaluateRayIntersection(QelVector4& hit, const QelVector4& origin, const QelVector4& direction,
                                 bool cullBackFaces = false, QelTime time = QelTime(QelTime::kInfinite));
    // The key range of the node's animation, its attribute's and its subtree's in a layer of a
    // stack (the scene's first stack when none is given). Span starts empty (start the largest
    // time, stop the lowest + 1); false when there is no stack, no such layer or no curve node.
    bool GetAnimationInterval(QelTimeSpan& span, QelAnimStack* stack = nullptr, int layerIndex = 0);

    // The mesh's control points at the time in scene space: skinned (blend shapes first) when the
    // mesh has a skin or targets and the time is finite, else through the global and geometric
    // transforms. vertices holds the mesh's control-point count.
    static void EvaluateGlobalVertices(QelVector4* vertices, QelNode* node, QelMesh* mesh, QelTime time);
    // Bit 0: the mesh has a skin; bit 1: it has blend-shape targets; 0 without control points.
    // With a deformation, lower and upper bound the deformed points in scene space.
    static int EvaluateDeformedBounds(QelVector4& lower, QelVector4& upper, QelTime time, QelNode* node,
                                      QelMesh* mesh);
    // Widens span by the curve nodes of the layer that animate a property of the node or of its
    // default attribute, through the whole subtree; true when one did.
    static bool AccumulateAnimationInterval(QelNode* node, QelTimeSpan& span, QelAnimLayer* layer);

    // Hierarchy.
    QelNode* GetParent() const;
    // Moves the child under this node (appended). False for null, for this node itself, for one of
    // its ancestors (that would close a cycle) and when the connection is refused; in that last
    // case the child has already left its former parent.
    bool AddChild(QelNode* child);
    QelNode* RemoveChild(QelNode* child);
    int GetChildCount(bool recursive = false) const;
    QelNode* GetChild(int index) const;
    // Every node below this one, depth-first pre-order (children in order), appended to out; false
    // when the list cannot grow. No recursion: files can nest deeper than the call stack.
    bool CollectDescendants(QelArray<QelNode*>& out) const;
    // Depth-first, pre-order; exact, case-sensitive name compare.
    QelNode* FindChild(const char* name, bool recursive = true, bool useInitialName = false) const;
    // True when node is this node or one of its ancestors.
    bool IsSelfOrAncestor(const QelNode* node) const;
    // Names of children still to be resolved by the older native readers (copied, owned).
    int AddChildName(const char* name);
    const char* GetChildName(int index) const;
    int GetChildNameCount() const { return mChildNames.GetCount(); }

    // Look-at target and up node.
    bool SetTarget(QelNode* node);
    QelNode* GetTarget() const;
    bool SetTargetUp(QelNode* node);
    QelNode* GetTargetUp() const;
    void SetPostTargetRotation(const QelVector4& v) { mPostTargetRotation = v; }
    QelVector4 GetPostTargetRotation() const { return mPostTargetRotation; }
    void SetTargetUpVector(const QelVector4& v) { mTargetUpVector = v; }
    QelVector4 GetTargetUpVector() const { return mTargetUpVector; }

    // Node attributes.
    // Makes the attribute the only one (others destroyed, the former default handed back
    // disconnected) or, when it is already held, only selects it (returns null).
    QelNodeAttribute* SetNodeAttribute(QelNodeAttribute* attribute);
    bool AddNodeAttribute(QelNodeAttribute* attribute, QelStatus* status = nullptr);
    QelNodeAttribute* RemoveNodeAttribute(QelNodeAttribute* attribute);
    // The removed attribute is not destroyed.
    QelNodeAttribute* RemoveNodeAttributeByIndex(int index);
    int GetNodeAttributeCount() const;
    QelNodeAttribute* GetNodeAttributeByIndex(int index) const;
    int GetNodeAttributeIndex(QelNodeAttribute* attribute, QelStatus* status = nullptr) const;
    QelNodeAttribute* GetNodeAttribute() const;
    int GetDefaultNodeAttributeIndex() const;
    bool SetDefaultNodeAttributeIndex(int index, QelStatus* status = nullptr);

    // Typed getters: the attribute that the getter's type code and class select, else null.
    // Classes are matched by their registered names, so a getter whose class is not registered
    // answers null. The casts are instantiated where the class is complete.
    QelNodeAttribute* GetTypedAttribute(QelNodeAttributeGetter getter) const;
    template <typename T = QelNull> T* GetNull() const { return Typed<T>(kQelNodeGetNull); }
    template <typename T = QelMarker> T* GetMarker() const { return Typed<T>(kQelNodeGetMarker); }
    template <typename T = QelSkeleton> T* GetSkeleton() const { return Typed<T>(kQelNodeGetSkeleton); }
    template <typename T = QelGeometry> T* GetGeometry() const { return Typed<T>(kQelNodeGetGeometry); }
    template <typename T = QelMesh> T* GetMesh() const { return Typed<T>(kQelNodeGetMesh); }
    template <typename T = QelNurbs> T* GetNurbs() const { return Typed<T>(kQelNodeGetNurbs); }
    template <typename T = QelPatch> T* GetPatch() const { return Typed<T>(kQelNodeGetPatch); }
    template <typename T = QelCamera> T* GetCamera() const { return Typed<T>(kQelNodeGetCamera); }
    template <typename T = QelCameraStereo> T* GetCameraStereo() const { return Typed<T>(kQelNodeGetCameraStereo); }
    template <typename T = QelCameraSwitcher> T* GetCameraSwitcher() const
    {
        return Typed<T>(kQelNodeGetCameraSwitcher);
    }
    template <typename T = QelLight> T* GetLight() const { return Typed<T>(kQelNodeGetLight); }
    template <typename T = QelOpticalReference> T* GetOpticalReference() const
    {
        return Typed<T>(kQelNodeGetOpticalReference);
    }
    template <typename T = QelNurbsCurve> T* GetNurbsCurve() const { return Typed<T>(kQelNodeGetNurbsCurve); }
    template <typename T = QelTrimNurbsSurface> T* GetTrimNurbsSurface() const
    {
        return Typed<T>(kQelNodeGetTrimNurbsSurface);
    }
    template <typename T = QelNurbsSurface> T* GetNurbsSurface() const { return Typed<T>(kQelNodeGetNurbsSurface); }
    template <typename T = QelLODGroup> T* GetLodGroup() const { return Typed<T>(kQelNodeGetLodGroup); }
    template <typename T = QelSubDiv> T* GetSubdiv() const { return Typed<T>(kQelNodeGetSubdiv); }
    template <typename T = QelCachedEffect> T* GetCachedEffect() const { return Typed<T>(kQelNodeGetCachedEffect); }
    template <typename T = QelLine> T* GetLine() const { return Typed<T>(kQelNodeGetLine); }

    // Materials (sources of class QelSurfaceMaterial, matched by its registered name).
    int AddMaterial(QelObject* material);
    bool RemoveMaterial(QelObject* material);
    int GetMaterialCount() const;
    QelObject* GetMaterial(int index) const;
    void RemoveAllMaterials();
    int GetMaterialIndex(const char* name) const;

    // Visibility ("Visibility": 0 hidden, anything else shown) and shading mode.
    bool SetVisibility(bool visible);
    bool GetVisibility() const;
    void SetShadingMode(int mode) { mShadingMode = mode; }
    int GetShadingMode() const { return mShadingMode; }
    int GetCullingMode() const { return mCullingMode; }
    void SetCullingMode(int mode) { mCullingMode = mode; }
    bool GetOlderFileFlag() const { return mOlderFile; }
    void SetOlderFileFlag(bool on) { mOlderFile = on; }

    // Character links.
    int AddCharacterLink(QelCharacter* character, int kind, int index, int subIndex);
    int RemoveCharacterLink(QelCharacter* character, int kind, int index, int subIndex);
    int FindCharacterLink(QelCharacter* character, int kind, int index, int subIndex) const;
    int GetCharacterLinkCount() const { return mCharacterLinks.GetCount(); }
    bool GetCharacterLink(int position, QelCharacter** character, int* kind, int* index, int* subIndex) const;

    // A clone with clones of the target, the up node and every attribute.
    QelNode* CloneWithLinks() const;

    // Pivot sets (0 source, 1 destination). Set 0 writes go to the transform state too.
    void SetPivotState(int set, int state) { mPivots.SetState(set, state); }
    void GetPivotState(int set, int& state) const { state = mPivots.GetState(set); }
    void SetRotationOrder(int set, int order);
    void GetRotationOrder(int set, int& order) const { order = mPivots.Peek(set).rotationOrder; }
    void SetRotationSpaceForLimitOnly(int set, bool on);
    bool GetRotationSpaceForLimitOnly(int set) const { return mPivots.Peek(set).rotationSpaceForLimitOnly; }
    // The evaluator's name for the same flag.
    bool IsRotationSpaceForLimitOnly(int set) const { return GetRotationSpaceForLimitOnly(set); }
    void SetQuaternionInterpolation(int set, int mode);
    int GetQuaternionInterpolation(int set) const { return mPivots.Peek(set).quaternionInterpolation; }
    void SetRotationOffset(int set, const QelVector4& v);
    void SetRotationPivot(int set, const QelVector4& v);
    void SetPreRotation(int set, const QelVector4& v);
    void SetPostRotation(int set, const QelVector4& v);
    void SetScalingOffset(int set, const QelVector4& v);
    void SetScalingPivot(int set, const QelVector4& v);
    const QelVector4& GetRotationOffset(int set) const { return Pivot(set, QelNodePivot::kRotationOffset); }
    const QelVector4& GetRotationPivot(int set) const { return Pivot(set, QelNodePivot::kRotationPivot); }
    const QelVector4& GetPreRotation(int set) const { return Pivot(set, QelNodePivot::kPreRotation); }
    const QelVector4& GetPostRotation(int set) const { return Pivot(set, QelNodePivot::kPostRotation); }
    const QelVector4& GetScalingOffset(int set) const { return Pivot(set, QelNodePivot::kScalingOffset); }
    const QelVector4& GetScalingPivot(int set) const { return Pivot(set, QelNodePivot::kScalingPivot); }
    void SetGeometricTranslation(int set, const QelVector4& v) { mPivots.SetGeometricTranslation(set, v); }
    void SetGeometricRotation(int set, const QelVector4& v) { mPivots.SetGeometricRotation(set, v); }
    void SetGeometricScaling(int set, const QelVector4& v) { mPivots.SetGeometricScaling(set, v); }
    QelVector4 GetGeometricTranslation(int set) const { return Pivot(set, QelNodePivot::kGeometricTranslation); }
    QelVector4 GetGeometricRotation(int set) const { return Pivot(set, QelNodePivot::kGeometricRotation); }
    QelVector4 GetGeometricScaling(int set) const { return Pivot(set, QelNodePivot::kGeometricScaling); }
    void ResetPivotSets() { mPivots.Reset(); }
    QelNodePivots& GetPivots() { return mPivots; }

    // Transform state. The writable forms make the node's own state when it has none.
    QelTransformState& GetTransformState();
    const QelTransformState& GetTransformState() const
    {
        return mTransformState ? *mTransformState : QelTransformState::Default();
    }
    QelLimits& GetTranslationLimits() { return GetTransformState().GetTranslationLimits(); }
    QelLimits& GetRotationLimits() { return GetTransformState().GetRotationLimits(); }
    QelLimits& GetScalingLimits() { return GetTransformState().GetScalingLimits(); }
    const QelLimits& GetTranslationLimits() const { return GetTransformState().GetTranslationLimits(); }
    const QelLimits& GetRotationLimits() const { return GetTransformState().GetRotationLimits(); }
    const QelLimits& GetScalingLimits() const { return GetTransformState().GetScalingLimits(); }
    bool SetTransformationInheritType(int type);
    int GetTransformationInheritType(int& type) const;
    bool SetRotationActive(bool on);
    bool SetRotationActiveProperty(bool on);
    bool GetRotationActive() const;
    // Marks the node's cached evaluation stale in the evaluator that serves it, when one exists;
    // for writers of the transform state's records, which bypass the properties.
    void InvalidateEvaluation();

    // Solver values: x, y, z into the three properties ending in X, Y, Z; read back with w = 0.
    void SetRotationStiffness(const QelVector4& v) { SetTriple(RotationStiffnessX, RotationStiffnessY, RotationStiffnessZ, v); }
    QelVector4 GetRotationStiffness() const { return GetTriple(RotationStiffnessX, RotationStiffnessY, RotationStiffnessZ); }
    void SetMinDampRange(const QelVector4& v) { SetTriple(MinDampRangeX, MinDampRangeY, MinDampRangeZ, v); }
    QelVector4 GetMinDampRange() const { return GetTriple(MinDampRangeX, MinDampRangeY, MinDampRangeZ); }
    void SetMaxDampRange(const QelVector4& v) { SetTriple(MaxDampRangeX, MaxDampRangeY, MaxDampRangeZ, v); }
    QelVector4 GetMaxDampRange() const { return GetTriple(MaxDampRangeX, MaxDampRangeY, MaxDampRangeZ); }
    void SetMinDampStrength(const QelVector4& v) { SetTriple(MinDampStrengthX, MinDampStrengthY, MinDampStrengthZ, v); }
    QelVector4 GetMinDampStrength() const { return GetTriple(MinDampStrengthX, MinDampStrengthY, MinDampStrengthZ); }
    void SetMaxDampStrength(const QelVector4& v) { SetTriple(MaxDampStrengthX, MaxDampStrengthY, MaxDampStrengthZ, v); }
    QelVector4 GetMaxDampStrength() const { return GetTriple(MaxDampStrengthX, MaxDampStrengthY, MaxDampStrengthZ); }
    void SetPreferedAngle(const QelVector4& v) { SetTriple(PreferedAngleX, PreferedAngleY, PreferedAngleZ, v); }
    QelVector4 GetPreferedAngle() const { return GetTriple(PreferedAngleX, PreferedAngleY, PreferedAngleZ); }

    // Copies between properties, the source pivot set, the transform state and the limits.
    void ApplyPropertiesToPivots();
    void StorePivotsInProperties();
    void ApplyPivotSetToTransform(int set);
    // The evaluator's name for the same load: set 1 before evaluating with the destination set,
    // set 0 after it.
    void SetPivotSet(int set) { ApplyPivotSetToTransform(set); }

    // Pivot folding (QelNodePivotConversion.cpp). Geometries met in one conversion run.
    using GeometrySet = QelRedBlackTree<QelGeometry*>;
    // One pivot set of this node and its subtree back to the plain setup; set 0 in the transform
    // state too; pre/post-rotation are kept where the set's rotation space serves only limits.
    void ClearPivotSetRecursive(int set);
    void SetPivotStateRecursive(int set, int state);
    // Every limit property of the subtree cleared, then applied to the pivots; null does nothing.
    static void ClearLimitsRecursive(QelNode* node);
    // Moves the source rotation pivot and scaling offset of every non-root node into its rotation
    // offset, scaling pivot and geometric translation; children, geometry, clusters and bind
    // poses are compensated, so world placement is kept.
    void FoldPivotsRecursive(const QelVector4& parentOffset);
    // Moves the geometry by the change between the two sets' geometric transforms; a geometry
    // shared by several nodes is moved once per set.
    void ConvertGeometryPivot(int& from, int& to, GeometrySet& geometries);

    // Animation under a changed pivot setup (QelNodePivotAnimation.cpp). target 1 converts from
    // the source set to the destination set, 0 the other way; a null stack converts every stack
    // of the node's scene. frameRate gives the sampling period (a rate that is not positive and
    // finite converts only static values); filterFlag turns on constant key reduction.
    void ConvertPivotAnimationTree(QelAnimStack* stack, int target, double frameRate, bool filterFlag);
    // This node, then every descendant in pre-order.
    void ConvertPivotAnimationSubtree(QelAnimStack* stack, int target, double frameRate, bool filterFlag,
                                      GeometrySet& geometries);
    void ConvertPivotAnimationOfNode(QelAnimStack* stack, int target, double frameRate, bool filterFlag,
                                     GeometrySet& geometries);
    // Fills the filter with the difference between the two sets; true when a conversion is needed.
    bool PreparePivotConversionFilter(QelAnimCurveFilterMatrixConverter& filter, int& from, int& to,
                                      double frameRate, bool filterFlag, GeometrySet& geometries);
    // The subtree rewritten to the plain pivot setup with its look and animation kept.
    void FlattenPivotsAndAnimation(double frameRate, bool filterFlag, bool keepPivots, bool clearLimits);

    // The 71 properties, in member order.
    QelProperty LclTranslation, LclRotation, LclScaling, Visibility, VisibilityInheritance;
    QelProperty QuaternionInterpolate, RotationOffset, RotationPivot, ScalingOffset, ScalingPivot;
    QelProperty TranslationActive, TranslationMin, TranslationMax;
    QelProperty TranslationMinX, TranslationMinY, TranslationMinZ, TranslationMaxX, TranslationMaxY, TranslationMaxZ;
    QelProperty RotationOrder, RotationSpaceForLimitOnly;
    QelProperty RotationStiffnessX, RotationStiffnessY, RotationStiffnessZ, AxisLen;
    QelProperty PreRotation, PostRotation, RotationActive, RotationMin, RotationMax;
    QelProperty RotationMinX, RotationMinY, RotationMinZ, RotationMaxX, RotationMaxY, RotationMaxZ;
    QelProperty InheritType, ScalingActive, ScalingMin, ScalingMax;
    QelProperty ScalingMinX, ScalingMinY, ScalingMinZ, ScalingMaxX, ScalingMaxY, ScalingMaxZ;
    QelProperty GeometricTranslation, GeometricRotation, GeometricScaling;
    QelProperty MinDampRangeX, MinDampRangeY, MinDampRangeZ, MaxDampRangeX, MaxDampRangeY, MaxDampRangeZ;
    QelProperty MinDampStrengthX, MinDampStrengthY, MinDampStrengthZ;
    QelProperty MaxDampStrengthX, MaxDampStrengthY, MaxDampStrengthZ;
    QelProperty PreferedAngleX, PreferedAngleY, PreferedAngleZ;
    QelProperty LookAtProperty, UpVectorProperty, Show, NegativePercentShapeSupport;
    QelProperty DefaultAttributeIndex, Freeze, LODBox;

protected:
    QelNode(QelManager* manager, const char* name);
    ~QelNode() override;

private:
    template <typename T> T* Typed(QelNodeAttributeGetter getter) const
    {
        return static_cast<T*>(GetTypedAttribute(getter));
    }
    const QelVector4& Pivot(int set, QelNodePivot::Slot slot) const { return mPivots.Peek(set).Get(slot); }
    void SetPivotVector(int set, QelNodePivot::Slot slot, const QelVector4& v);
    // A written pivot, order or limit property into the source set, the transform state and the limits.
    void ApplyWrittenPivotProperty(const QelProperty& property);
    static void SetTriple(QelProperty& x, QelProperty& y, QelProperty& z, const QelVector4& v);
    static QelVector4 GetTriple(const QelProperty& x, const QelProperty& y, const QelProperty& z);
    bool SetLinkedNode(QelProperty& property, QelNode* node);
    QelNode* GetLinkedNode(const QelProperty& property) const;
    int FindAttributeFromEnd(const QelNodeAttribute* attribute) const;
    // Runs write on the transform state; a node without one gets one only when the write leaves
    // something other than the defaults.
    template <typename Write> void WriteTransformState(Write write);

    int mCullingMode = 0;
    bool mOlderFile = false;
    // Owned; null while the node's transform state is the default one.
    QelTransformState* mTransformState = nullptr;
    QelNodePivots mPivots;
    QelNode* mSelf = nullptr;
    QelArray<QelString*> mChildNames;
    QelVector4 mPostTargetRotation;
    QelVector4 mTargetUpVector;
    int mShadingMode = 3;
    QelArray<QelNodeCharacterLink> mCharacterLinks;
};

// The ray's distance t to triangle (a, b, e) (Moller-Trumbore): false for a ray parallel to the
// plane (|det| <= 1e-6; with culling det < 1e-6, back faces too), outside the triangle, or a hit at
// t <= 1e-6.
bool QelRayTriangleIntersect(double& t, const QelVector4& origin, const QelVector4& direction, const QelVector4& a,
                             const QelVector4& b, const QelVector4& e, bool cullBackFaces);

