// Where a node stands for the skinning: under a pose, or at a time.
#include "sdk/rigging/QelDeformationEvaluator.h"

#include "sdk/core/QelMatrix.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"

#include <cstring>

QelAffineMatrix QelDeformationEvaluator::GetPoseMatrix(const QelPose* pose, int index)
{
    QelAffineMatrix matrix;
    if (!pose || index < 0 || index >= pose->GetCount()) return matrix;
    std::memcpy(matrix.data, pose->GetMatrix(index).data, sizeof matrix.data);
    return matrix;
}

QelAffineMatrix QelDeformationEvaluator::GetGlobalPosition(QelNode* node, const QelTime& time, const QelPose* pose,
                                                           const QelAffineMatrix* parentGlobal)
{
    if (!node) return QelAffineMatrix();
    int index = pose ? pose->Find(node) : -1;
    if (index < 0) return node->EvaluateGlobalTransform(time, 0, false, false);

    // Local entries of a rest pose chain up through the parents. The chain is walked here rather
    // than by recursion, so a deep hierarchy cannot exhaust the stack; every step up consumes an
    // entry of the pose, which bounds the walk even if the parent links were to loop.
    QelAffineMatrix result = GetPoseMatrix(pose, index);
    const bool chained = !pose->IsBindPose();
    for (int steps = pose->GetCount(); chained && pose->IsLocalMatrix(index); --steps) {
        if (parentGlobal) return *parentGlobal * result;
        QelNode* parent = node->GetParent();
        if (!parent || steps <= 0) break;
        node = parent;
        index = pose->Find(node);
        if (index < 0) return node->EvaluateGlobalTransform(time, 0, false, false) * result;
        result = GetPoseMatrix(pose, index) * result;
        // Only the node asked about takes the caller's parent matrix.
        parentGlobal = nullptr;
    }
    return result;
}
