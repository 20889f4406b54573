// QelDeformationEvaluator: the deformed control points of a geometry held by a node at a time, for
// bounding boxes and picking: blend-shape targets first, then the geometry's skins with linear,
// dual-quaternion or blended skinning and the cluster link modes. A working object on the caller's
// stack, not a registered class. Initialize sizes every work array once (from the geometry's
// control-point count at that moment); the Apply calls reuse them and never read or write past that
// count, whatever the cluster indices, the blend list or a later change of the geometry say.
// Point arrays passed in hold at least that many points. Skinned points come out in scene
// coordinates when no position matrix is given.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"

class QelAnimLayer;
class QelBlendShapeChannel;
class QelCluster;
class QelDualQuaternion;
class QelGeometry;
class QelNode;
class QelPose;

class QelDeformationEvaluator {
public:
    QelDeformationEvaluator() = default;
    virtual ~QelDeformationEvaluator();
    QelDeformationEvaluator(const QelDeformationEvaluator&) = delete;
    QelDeformationEvaluator& operator=(const QelDeformationEvaluator&) = delete;

    // False for a null node or geometry, a geometry the node does not hold, a node in no scene, or a
    // scene without a current stack with a layer 0. Called once per evaluator.
    bool Initialize(QelNode* node, QelGeometry* geometry);
    // Frees every work array and forgets node, geometry and layer.
    void Release();
    bool IsValid() const { return mValid; }
    int GetControlPointCount() const { return mCount; }

    // Adds each blend-shape channel's selected target at its animated weight. False when not
    // valid or points is null.
    bool ApplyShapes(QelVector4* points, const QelTime& time);
    // Skins the points with the geometry's first skin's type. False when not valid, points is
    // null or the geometry has no skin. Position: the geometry's global matrix (null: identity).
    bool ApplySkin(QelVector4* points, const QelTime& time, const QelAffineMatrix* position = nullptr,
                   const QelPose* pose = nullptr);

    // The target of a channel at weight w (percent): the one whose full-weight interval (the previous
    // full weight, or 0, excluded; its own included) holds w; -1 when none does.
    static int SelectChannelTarget(const QelBlendShapeChannel* channel, double weight);
    // One channel at weight w (percent): picks the target whose full-weight interval holds w and
    // adds (target - input) x w / 100 to buffer for each of the count points; a target with fewer
    // points contributes nothing for the missing ones. False when no target is selected.
    static bool ApplyChannelTarget(QelVector4* buffer, const QelVector4* input, int count,
                                   const QelBlendShapeChannel* channel, double weight);

    // The node's global matrix: its pose entry when the pose holds it (a local entry of a pose
    // that is not a bind pose goes on top of the parent global given, else of the parent's own
    // global position under the same pose), else the node's evaluated global transform at the
    // time. Identity for a null node.
    static QelAffineMatrix GetGlobalPosition(QelNode* node, const QelTime& time, const QelPose* pose = nullptr,
                                             const QelAffineMatrix* parentGlobal = nullptr);
    // The entry's matrix; identity for a null pose or an index outside it.
    static QelAffineMatrix GetPoseMatrix(const QelPose* pose, int index);
    // The node's geometric translation, rotation and scaling of pivot set 0; identity for null.
    static QelAffineMatrix GetGeometryTransform(const QelNode* node);
    static void ScaleMatrix(QelAffineMatrix& matrix, double s);
    static void AddToDiagonal(QelAffineMatrix& matrix, double s);
    static void AddMatrix(QelAffineMatrix& matrix, const QelAffineMatrix& other);

    // The steps of ApplySkin, public for the tests and the viewer's diagnostics.
    void ComputeLinearDeformation(QelVector4* points, const QelTime& time, const QelAffineMatrix& position,
                                  const QelPose* pose);
    void ComputeDualQuaternionDeformation(QelVector4* points, const QelTime& time, const QelAffineMatrix& position,
                                          const QelPose* pose);
    void ComputeClusterDeformation(const QelTime& time, const QelAffineMatrix& position, const QelCluster* cluster,
                                   QelAffineMatrix& result, const QelPose* pose) const;

private:
    // The link mode every cluster is evaluated with: the first cluster's of the first skin that
    // has one; -1 when no skin has a cluster.
    int EvaluationLinkMode() const;
    // Every cluster of every skin with a link, in order: perCluster(k, V) with the cluster's index
    // in its skin and its deformation, then perInfluence(k, point, weight) for each of its
    // non-zero weights on a point of this geometry (indices from files are checked here).
    template <typename PerCluster, typename PerInfluence>
    void ForEachInfluence(const QelTime& time, const QelAffineMatrix& position, const QelPose* pose,
                          PerCluster perCluster, PerInfluence perInfluence) const;

    bool mValid = false;
    QelNode* mNode = nullptr;
    QelGeometry* mGeometry = nullptr;
    QelAnimLayer* mLayer = nullptr;
    int mCount = 0;
    QelVector4* mShapeBuffer = nullptr;
    QelVector4* mLinearBuffer = nullptr;
    QelVector4* mDualQuaternionBuffer = nullptr;
    QelAffineMatrix* mMatrices = nullptr;
    double* mWeights = nullptr;
    QelDualQuaternion* mDualQuaternions = nullptr;
};
