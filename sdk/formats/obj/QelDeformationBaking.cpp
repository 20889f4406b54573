#include "sdk/formats/obj/QelDeformationBaking.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelArray.h"
#include "sdk/core/QelTime.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformationEvaluator.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"

namespace QelDeformationBaking {
namespace {

const QelAffineMatrix& GlobalOf(QelNode* node) { return node->EvaluateGlobalTransform(QelTime(QelTime::kInfinite)); }

// The control point of point i; -1 outside 0..controlPointCount-1.
int ControlPointOf(const int* controlPoints, int i, int controlPointCount)
{
    const int k = controlPoints ? controlPoints[i] : i;
    return k >= 0 && k < controlPointCount ? k : -1;
}

} // namespace

bool IsDeformed(const QelMesh& mesh)
{
    return mesh.GetShapeCount() > 0 || mesh.GetDeformerCount(kQelDeformerSkin) > 0;
}

void BakeShapes(const QelMesh& mesh, QelVector4* points, int count, const int* controlPoints)
{
    if (!points || count <= 0 || mesh.GetShapeCount() <= 0) return;
    QelArray<QelVector4> entry;
    if (!entry.Resize(count)) return;
    for (int i = 0; i < count; ++i) entry[i] = points[i];
    const int blendShapes = mesh.GetDeformerCount(kQelDeformerBlendShape);
    for (int b = 0; b < blendShapes; ++b) {
        const QelBlendShape* blendShape = QelCast<QelBlendShape>(mesh.GetDeformer(b, kQelDeformerBlendShape));
        if (!blendShape) continue;
        for (int c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c) {
            const QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            const double weight = channel ? channel->DeformPercent.Get<double>() : 0.0;
            const int selected = QelDeformationEvaluator::SelectChannelTarget(channel, weight);
            const QelShape* target = selected >= 0 ? channel->GetTargetShape(selected) : nullptr;
            const QelVector4* targetPoints = target ? target->GetControlPoints() : nullptr;
            if (!targetPoints) continue;
            const int targetCount = target->GetControlPointsCount();
            const double factor = weight * 0.01;
            for (int i = 0; i < count; ++i) {
                const int k = ControlPointOf(controlPoints, i, targetCount);
                if (k >= 0) points[i] += (targetPoints[k] - entry[i]) * factor;
            }
        }
    }
}

void BakeSkin(const QelMesh& mesh, const QelAffineMatrix& global, QelVector4* points, int count,
              const int* controlPoints)
{
    if (!points || count <= 0) return;
    // Matrices and weight sums are per control point; the points take those of their own.
    const int controlPointCount = mesh.GetControlPointsCount();
    const QelSkin* skin = QelCast<QelSkin>(mesh.GetDeformer(0, kQelDeformerSkin));
    if (!skin || skin->GetClusterCount() <= 0) return;
    const QelCluster* first = skin->GetCluster(0);
    const int mode = first ? first->GetMode() : kQelClusterNormalize;
    const bool additive = mode == kQelClusterAdditive;

    // Per point: the accumulated matrix and the weight sum.
    QelArray<QelAffineMatrix> sums;
    QelArray<double> weights;
    if (controlPointCount <= 0 || !sums.Resize(controlPointCount) || !weights.Resize(controlPointCount)) return;
    QelAffineMatrix zero;
    for (double& v : zero.data) v = 0.0;
    for (int k = 0; k < controlPointCount; ++k) {
        sums[k] = additive ? QelAffineMatrix() : zero;
        weights[k] = 0.0;
    }

    for (int c = 0; c < skin->GetClusterCount(); ++c) {
        const QelCluster* cluster = skin->GetCluster(c);
        QelNode* link = cluster ? cluster->GetLink() : nullptr;
        if (!link) continue;
        QelNode* associate = additive ? cluster->GetAssociateModel() : nullptr;
        const QelAffineMatrix R0 = associate ? cluster->GetTransformAssociateModelMatrix() : cluster->GetTransformMatrix();
        const QelAffineMatrix R1 = associate ? GlobalOf(associate) : global;
        const QelAffineMatrix L0 = cluster->GetTransformLinkMatrix();
        const QelAffineMatrix L1 = GlobalOf(link);
        const QelAffineMatrix V = (L1.Inverse() * R1).Inverse() * (L0.Inverse() * R0);

        const int* indices = cluster->GetIndexes();
        const double* clusterWeights = cluster->GetWeights();
        for (int n = 0; indices && clusterWeights && n < cluster->GetIndexCount(); ++n) {
            const int i = indices[n];
            const double w = clusterWeights[n];
            if (w == 0.0 || i < 0 || i >= controlPointCount) continue;
            QelAffineMatrix W = V;
            QelDeformationEvaluator::ScaleMatrix(W, w);
            if (additive) {
                QelDeformationEvaluator::AddToDiagonal(W, 1.0 - w);
                sums[i] = W * sums[i];
                weights[i] = 1.0;
            } else {
                QelDeformationEvaluator::AddMatrix(sums[i], W);
                weights[i] += w;
            }
        }
    }

    for (int i = 0; i < count; ++i) {
        const int k = ControlPointOf(controlPoints, i, controlPointCount);
        if (k < 0 || weights[k] == 0.0) continue;
        const double sum = weights[k];
        QelVector4 q = sums[k].TransformPoint(points[i]);
        if (mode == kQelClusterNormalize)
            q /= sum;
        else if (mode == kQelClusterTotalOne)
            q += points[i] * (1.0 - sum);
        points[i] = q;
    }
}

} // namespace QelDeformationBaking
