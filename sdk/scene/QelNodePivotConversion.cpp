// Pivot folding and the recursive resets used when a scene is written to a format with a plainer
// pivot setup. Writes go through the node's pivot setters so the source set and the transform state
// stay in step.
#include "sdk/core/QelMatrix.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelPose.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"

namespace {

// The limit properties of one kind; the scaling bounds rest at one, the others at zero.
struct PivotConversionLimitRow {
    QelProperty QelNode::*active;
    QelProperty QelNode::*flags[6];
    QelProperty QelNode::*maximum;
    QelProperty QelNode::*minimum;
    double rest;
};

constexpr PivotConversionLimitRow kPivotConversionLimitRows[] = {
    {&QelNode::TranslationActive,
     {&QelNode::TranslationMaxX, &QelNode::TranslationMaxY, &QelNode::TranslationMaxZ, &QelNode::TranslationMinX,
      &QelNode::TranslationMinY, &QelNode::TranslationMinZ},
     &QelNode::TranslationMax, &QelNode::TranslationMin, 0.0},
    {&QelNode::RotationActive,
     {&QelNode::RotationMaxX, &QelNode::RotationMaxY, &QelNode::RotationMaxZ, &QelNode::RotationMinX,
      &QelNode::RotationMinY, &QelNode::RotationMinZ},
     &QelNode::RotationMax, &QelNode::RotationMin, 0.0},
    {&QelNode::ScalingActive,
     {&QelNode::ScalingMaxX, &QelNode::ScalingMaxY, &QelNode::ScalingMaxZ, &QelNode::ScalingMinX,
      &QelNode::ScalingMinY, &QelNode::ScalingMinZ},
     &QelNode::ScalingMax, &QelNode::ScalingMin, 1.0},
};

const QelVector4 kPivotConversionZero(0.0, 0.0, 0.0, 0.0);

QelAffineMatrix PivotConversionTranslation(const QelVector4& t)
{
    QelAffineMatrix m;
    m.SetTranslationOnly(t);
    return m;
}

// The set's geometric transform, or the identity while the set is not active.
QelAffineMatrix PivotConversionGeometric(QelNodePivots& pivots, int set)
{
    if (pivots.GetState(set) != 0) return QelAffineMatrix();
    const QelNodePivot& record = pivots.Get(set);
    return QelAffineMatrix(record.Get(QelNodePivot::kGeometricTranslation),
                           record.Get(QelNodePivot::kGeometricRotation),
                           record.Get(QelNodePivot::kGeometricScaling));
}

} // namespace

void QelNode::ClearPivotSetRecursive(int set)
{
    if (!QelNodePivots::Valid(set)) return;
    SetRotationOrder(set, 0);
    SetRotationPivot(set, kPivotConversionZero);
    SetScalingPivot(set, kPivotConversionZero);
    SetRotationOffset(set, kPivotConversionZero);
    SetScalingOffset(set, kPivotConversionZero);
    SetGeometricTranslation(set, kPivotConversionZero);
    SetGeometricRotation(set, kPivotConversionZero);
    SetGeometricScaling(set, QelVector4(1.0, 1.0, 1.0, 0.0));
    SetQuaternionInterpolation(set, 0);
    if (!mPivots.Peek(set).rotationSpaceForLimitOnly) {
        SetPreRotation(set, kPivotConversionZero);
        SetPostRotation(set, kPivotConversionZero);
    }
    if (QelGeometry* geometry = GetGeometry()) geometry->SetPivot(QelAffineMatrix());
    for (int i = 0, count = GetChildCount(); i < count; ++i)
        if (QelNode* child = GetChild(i)) child->ClearPivotSetRecursive(set);
}

void QelNode::SetPivotStateRecursive(int set, int state)
{
    SetPivotState(set, state);
    InvalidateEvaluation();
    for (int i = 0, count = GetChildCount(); i < count; ++i)
        if (QelNode* child = GetChild(i)) child->SetPivotStateRecursive(set, state);
}

void QelNode::ClearLimitsRecursive(QelNode* node)
{
    if (!node) return;
    const bool off = false;
    for (const PivotConversionLimitRow& row : kPivotConversionLimitRows) {
        (node->*row.active).Set(&off, kQelValueBool, true);
        for (QelProperty QelNode::*flag : row.flags) (node->*flag).Set(&off, kQelValueBool, true);
        const QelDouble3 rest(row.rest, row.rest, row.rest);
        (node->*row.maximum).Set(&rest, kQelValueVector, true);
        (node->*row.minimum).Set(&rest, kQelValueVector, true);
    }
    node->ApplyPropertiesToPivots();
    for (int i = 0, count = node->GetChildCount(); i < count; ++i) ClearLimitsRecursive(node->GetChild(i));
}

void QelNode::FoldPivotsRecursive(const QelVector4& parentOffset)
{
    QelVector4 childOffset = kPivotConversionZero;
    if (GetParent()) {
        const QelVector4 rotationPivot = GetRotationPivot(0);
        const QelVector4 scalingOffset = GetScalingOffset(0);
        QelVector4 shift = rotationPivot - scalingOffset;
        shift.w = 0.0;
        if (parentOffset != kPivotConversionZero || rotationPivot != kPivotConversionZero ||
            scalingOffset != kPivotConversionZero) {
            // Local' = T(P) * Local * T(D): the children take -D back and the geometry moves by -D.
            QelVector4 rotationOffset = GetRotationOffset(0) + rotationPivot + parentOffset;
            QelVector4 scalingPivot = GetScalingPivot(0) - shift;
            QelVector4 geometricTranslation = GetGeometricTranslation(0) - shift;
            rotationOffset.w = scalingPivot.w = geometricTranslation.w = 0.0;
            SetRotationOffset(0, rotationOffset);
            SetRotationPivot(0, kPivotConversionZero);
            SetScalingPivot(0, scalingPivot);
            SetScalingOffset(0, kPivotConversionZero);
            SetGeometricTranslation(0, geometricTranslation);
            childOffset = -shift;
            childOffset.w = 0.0;

            const QelAffineMatrix move = PivotConversionTranslation(shift);
            if (!GetSkeleton()) {
                for (int i = 0, count = GetDestinationObjectCount<QelCluster>(); i < count; ++i) {
                    QelCluster* cluster = GetDestinationObject<QelCluster>(i);
                    if (!cluster) continue;
                    QelAffineMatrix link;
                    cluster->GetTransformLinkMatrix(link);
                    link *= move;
                    cluster->SetTransformLinkMatrix(link);
                }
            }
            QelGeometry* geometry = GetGeometry();
            const int skinCount = geometry ? geometry->GetDeformerCount(kQelDeformerSkin) : 0;
            if (skinCount > 0) {
                QelArray<QelPose*> poses;
                QelArray<int> indices;
                if (QelScene* scene = GetScene()) QelPose::FindBindPosesWithNode(scene, this, poses, indices);
                for (int i = 0; i < poses.GetCount(); ++i) {
                    QelPose* pose = poses[i];
                    const int index = pose->Find(this);
                    if (index < 0) continue;
                    QelMatrix matrix = pose->GetMatrix(index);
                    matrix *= QelMatrix(move);
                    pose->Remove(index);
                    pose->Add(this, matrix, false);
                }
                for (int s = 0; s < skinCount; ++s) {
                    QelSkin* skin = static_cast<QelSkin*>(geometry->GetDeformer(s, kQelDeformerSkin));
                    if (!skin) continue;
                    for (int c = 0, clusters = skin->GetClusterCount(); c < clusters; ++c) {
                        QelCluster* cluster = skin->GetCluster(c);
                        if (!cluster) continue;
                        QelAffineMatrix transform;
                        cluster->GetTransformMatrix(transform);
                        transform *= move;
                        cluster->SetTransformMatrix(transform);
                    }
                }
            }
        }
    }
    for (int i = 0, count = GetChildCount(); i < count; ++i)
        if (QelNode* child = GetChild(i)) child->FoldPivotsRecursive(childOffset);
}

void QelNode::ConvertGeometryPivot(int& from, int& to, GeometrySet& geometries)
{
    QelGeometry* geometry = GetGeometry();
    if (!geometry) return;
    if (geometry->GetDestinationObjectCount<QelNode>() > 1) {
        if (geometries.Find(geometry)) return;
        geometries.Insert(geometry);
    }
    const QelAffineMatrix fromMatrix = PivotConversionGeometric(mPivots, from);
    const QelAffineMatrix toMatrix = PivotConversionGeometric(mPivots, to);
    QelAffineMatrix pivot;
    geometry->GetPivot(pivot);
    if (!geometry->SetPivot(pivot * (fromMatrix * toMatrix.Inverse()))) return;
    geometry->ApplyPivot();
}
