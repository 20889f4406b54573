#include "sdk/rigging/QelDeformationEvaluator.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelDualQuaternion.h"
#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

// count elements of T from the SDK allocator, each default-constructed; null for a count of 0 or
// when the size does not fit.
template <typename T> T* DeformationAllocate(int count)
{
    if (count <= 0) return nullptr;
    const uint64_t bytes = uint64_t(count) * sizeof(T);
    if (bytes > uint64_t(SIZE_MAX)) return nullptr;
    T* items = static_cast<T*>(QelMalloc(size_t(bytes)));
    if (!items) return nullptr;
    for (int i = 0; i < count; ++i) new (items + i) T();
    return items;
}

template <typename T> void DeformationFree(T*& items)
{
    static_assert(std::is_trivially_destructible_v<T>);
    QelFree(items);
    items = nullptr;
}

void DeformationCopyPoints(QelVector4* to, const QelVector4* from, int count)
{
    if (to && from && count > 0) std::memcpy(static_cast<void*>(to), from, sizeof(QelVector4) * size_t(count));
}

QelSkin* DeformationSkin(const QelGeometry* geometry, int index)
{
    return QelCast<QelSkin>(geometry->GetDeformer(index, kQelDeformerSkin));
}

} // namespace

QelDeformationEvaluator::~QelDeformationEvaluator() { Release(); }

void QelDeformationEvaluator::Release()
{
    DeformationFree(mShapeBuffer);
    DeformationFree(mLinearBuffer);
    DeformationFree(mDualQuaternionBuffer);
    DeformationFree(mMatrices);
    DeformationFree(mWeights);
    DeformationFree(mDualQuaternions);
    mNode = nullptr;
    mGeometry = nullptr;
    mLayer = nullptr;
    mCount = 0;
    mValid = false;
}

bool QelDeformationEvaluator::Initialize(QelNode* node, QelGeometry* geometry)
{
    Release();
    if (!node || !geometry || !node->GetRootProperty().IsConnectedSourceObject(geometry)) return false;
    QelScene* scene = node->GetScene();
    if (!scene) return false;
    QelAnimStack* stack = scene->GetCurrentAnimationStack();
    QelAnimLayer* layer = stack ? stack->GetLayer(0) : nullptr;
    if (!layer) return false;

    mNode = node;
    mGeometry = geometry;
    mLayer = layer;
    mCount = geometry->GetControlPointsCount();
    if (mCount < 0) mCount = 0;
    bool allocated = true;
    if (geometry->GetShapeCount() >= 1) {
        mShapeBuffer = DeformationAllocate<QelVector4>(mCount);
        allocated = allocated && (mShapeBuffer || mCount == 0);
    }
    if (geometry->GetDeformerCount(kQelDeformerSkin) >= 1) {
        mLinearBuffer = DeformationAllocate<QelVector4>(mCount);
        mDualQuaternionBuffer = DeformationAllocate<QelVector4>(mCount);
        mMatrices = DeformationAllocate<QelAffineMatrix>(mCount);
        mWeights = DeformationAllocate<double>(mCount);
        mDualQuaternions = DeformationAllocate<QelDualQuaternion>(mCount);
        allocated = allocated && (mCount == 0 || (mLinearBuffer && mDualQuaternionBuffer && mMatrices && mWeights &&
                                                  mDualQuaternions));
    }
    if (!allocated) {
        Release();
        return false;
    }
    mValid = true;
    return true;
}

// -------------------------------------------------------------------------------------------------
// Blend shapes

int QelDeformationEvaluator::SelectChannelTarget(const QelBlendShapeChannel* channel, double weight)
{
    if (!channel) return -1;
    const double* fullWeights = channel->GetTargetShapeFullWeights();
    // Full weights and targets can disagree in count after a bad file: only pairs that exist count.
    int targets = channel->GetTargetShapeCount();
    if (channel->GetFullWeightCount() < targets) targets = channel->GetFullWeightCount();
    if (!fullWeights || targets <= 0 || !(weight > 0.0)) return -1;
    for (int k = 0; k < targets; ++k) {
        const double low = k == 0 ? 0.0 : fullWeights[k - 1];
        if (weight > low && weight <= fullWeights[k]) return k;
    }
    return -1;
}

bool QelDeformationEvaluator::ApplyChannelTarget(QelVector4* buffer, const QelVector4* input, int count,
                                                 const QelBlendShapeChannel* channel, double weight)
{
    if (!buffer || !input || count <= 0) return false;
    const int selected = SelectChannelTarget(channel, weight);
    if (selected < 0) return false;
    const QelShape* target = channel->GetTargetShape(selected);
    if (!target) return false;
    const QelVector4* targetPoints = target->GetControlPoints();
    int n = target->GetControlPointsCount();
    if (!targetPoints || n <= 0) return false;
    if (n > count) n = count;
    const double factor = weight * 0.01;
    for (int i = 0; i < n; ++i) buffer[i] += (targetPoints[i] - input[i]) * factor;
    return true;
}

bool QelDeformationEvaluator::ApplyShapes(QelVector4* points, const QelTime& time)
{
    if (!mValid || !points) return false;
    // Without targets there is nothing to add (and no buffer to add it in).
    if (!mShapeBuffer) return true;
    DeformationCopyPoints(mShapeBuffer, points, mCount);
    const int blendShapes = mGeometry->GetDeformerCount(kQelDeformerBlendShape);
    for (int b = 0; b < blendShapes; ++b) {
        const QelBlendShape* blendShape = QelCast<QelBlendShape>(mGeometry->GetDeformer(b, kQelDeformerBlendShape));
        if (!blendShape) continue;
        const int channels = blendShape->GetBlendShapeChannelCount();
        for (int c = 0; c < channels; ++c) {
            const QelBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            // A channel with no weight curve on the layer is skipped whatever its static value says.
            const QelAnimCurve* curve = channel ? mGeometry->GetShapeChannelCurve(b, c, mLayer, false) : nullptr;
            if (!curve) continue;
            // Curves hold single-precision values; the interval tests see the widened float.
            const double weight = double(curve->Evaluate(time));
            ApplyChannelTarget(mShapeBuffer, points, mCount, channel, weight);
        }
    }
    DeformationCopyPoints(points, mShapeBuffer, mCount);
    return true;
}

// -------------------------------------------------------------------------------------------------
// Skin

bool QelDeformationEvaluator::ApplySkin(QelVector4* points, const QelTime& time, const QelAffineMatrix* position,
                                        const QelPose* pose)
{
    if (!mValid || !points) return false;
    const QelSkin* skin = DeformationSkin(mGeometry, 0);
    if (!skin) return false;
    const QelAffineMatrix P = position ? *position : QelAffineMatrix();
    switch (skin->GetSkinningType()) {
    case kQelSkinningRigid:
    case kQelSkinningLinear:
        ComputeLinearDeformation(points, time, P, pose);
        break;
    case kQelSkinningDualQuaternion:
        ComputeDualQuaternionDeformation(points, time, P, pose);
        break;
    case kQelSkinningBlend: {
        // Both skinnings start from the geometry's own points; a geometry that lost points since
        // Initialize lends only those it still has, the input fills the rest.
        const QelVector4* own = mGeometry->GetControlPoints();
        int ownCount = own ? mGeometry->GetControlPointsCount() : 0;
        if (ownCount > mCount) ownCount = mCount;
        DeformationCopyPoints(mLinearBuffer, points, mCount);
        DeformationCopyPoints(mLinearBuffer, own, ownCount);
        DeformationCopyPoints(mDualQuaternionBuffer, mLinearBuffer, mCount);
        ComputeLinearDeformation(mLinearBuffer, time, P, pose);
        ComputeDualQuaternionDeformation(mDualQuaternionBuffer, time, P, pose);
        const double* blend = skin->GetControlPointBlendWeights();
        int blendCount = blend ? skin->GetControlPointIndicesCount() : 0;
        if (blendCount > mCount) blendCount = mCount; // entries past the points have nothing to mix
        for (int i = 0; i < blendCount; ++i)
            points[i] = mLinearBuffer[i] * (1.0 - blend[i]) + mDualQuaternionBuffer[i] * blend[i];
        break;
    }
    default:
        break;
    }
    return true;
}

int QelDeformationEvaluator::EvaluationLinkMode() const
{
    if (!mGeometry) return -1;
    const int skins = mGeometry->GetDeformerCount(kQelDeformerSkin);
    for (int s = 0; s < skins; ++s) {
        const QelSkin* skin = DeformationSkin(mGeometry, s);
        if (const QelCluster* cluster = skin ? skin->GetCluster(0) : nullptr) return cluster->GetMode();
    }
    return -1;
}

template <typename PerCluster, typename PerInfluence>
void QelDeformationEvaluator::ForEachInfluence(const QelTime& time, const QelAffineMatrix& position,
                                               const QelPose* pose, PerCluster perCluster,
                                               PerInfluence perInfluence) const
{
    const int skins = mGeometry->GetDeformerCount(kQelDeformerSkin);
    for (int s = 0; s < skins; ++s) {
        const QelSkin* skin = DeformationSkin(mGeometry, s);
        const int clusters = skin ? skin->GetClusterCount() : 0;
        for (int k = 0; k < clusters; ++k) {
            const QelCluster* cluster = skin->GetCluster(k);
            if (!cluster || !cluster->GetLink()) continue;
            QelAffineMatrix V;
            ComputeClusterDeformation(time, position, cluster, V, pose);
            perCluster(k, V);
            const int* indexes = cluster->GetIndexes();
            const double* weights = cluster->GetWeights();
            const int n = indexes && weights ? cluster->GetIndexCount() : 0;
            for (int j = 0; j < n; ++j) {
                const int p = indexes[j];
                const double w = weights[j];
                // Indices come from files: only those naming a point of this geometry count.
                if (p < 0 || p >= mCount || w == 0.0) continue;
                perInfluence(k, p, w);
            }
        }
    }
}

void QelDeformationEvaluator::ComputeLinearDeformation(QelVector4* points, const QelTime& time,
                                                       const QelAffineMatrix& position, const QelPose* pose)
{
    if (!mValid || !points || !mMatrices || !mWeights) return;
    const int mode = EvaluationLinkMode();
    if (mode < 0) return; // no cluster anywhere: nothing moves
    for (int i = 0; i < mCount; ++i) {
        std::memset(mMatrices[i].data, 0, sizeof mMatrices[i].data);
        if (mode == kQelClusterAdditive) mMatrices[i].SetIdentity();
        mWeights[i] = 0.0;
    }
    QelAffineMatrix V;
    ForEachInfluence(
        time, position, pose, [&](int, const QelAffineMatrix& deformation) { V = deformation; },
        [&](int, int p, double w) {
            if (mode == kQelClusterAdditive) {
                QelAffineMatrix M = V;
                ScaleMatrix(M, w);
                AddToDiagonal(M, 1.0 - w);
                mMatrices[p] = M * mMatrices[p];
                mWeights[p] = 1.0;
            } else {
                // The scaled influence added in place: the same sums without a temporary.
                double* accumulator = mMatrices[p].data;
                for (int e = 0; e < 16; ++e) accumulator[e] += V.data[e] * w;
                mWeights[p] += w;
            }
        });
    for (int i = 0; i < mCount; ++i) {
        const double W = mWeights[i];
        if (W == 0.0) continue;
        const QelVector4 s = points[i];
        QelVector4 r = mMatrices[i].TransformPoint(s);
        if (mode == kQelClusterNormalize)
            r /= W;
        else if (mode == kQelClusterTotalOne)
            r += s * (1.0 - W);
        points[i] = r;
    }
}

void QelDeformationEvaluator::ComputeDualQuaternionDeformation(QelVector4* points, const QelTime& time,
                                                               const QelAffineMatrix& position, const QelPose* pose)
{
    if (!mValid || !points || !mDualQuaternions || !mWeights) return;
    const int mode = EvaluationLinkMode();
    if (mode < 0) return;
    for (int i = 0; i < mCount; ++i) {
        mDualQuaternions[i].Set(0, 0, 0, 0, 0, 0, 0, 0);
        mWeights[i] = 0.0;
    }
    QelDualQuaternion D;
    ForEachInfluence(
        time, position, pose,
        [&](int, const QelAffineMatrix& V) { D = QelDualQuaternion(V.GetQuaternion(), V.GetTranslation()); },
        [&](int k, int p, double w) {
            const QelDualQuaternion Dw = D * w;
            if (mode == kQelClusterAdditive) {
                mDualQuaternions[p] = Dw;
                mWeights[p] = 1.0;
                return;
            }
            if (k == 0) {
                mDualQuaternions[p] = Dw;
            } else if (mDualQuaternions[p].GetFirstQuaternion().DotProduct(D.GetFirstQuaternion()) >= 0.0) {
                mDualQuaternions[p] += Dw; // same hemisphere
            } else {
                mDualQuaternions[p] -= Dw; // the antipode is the same rotation
            }
            mWeights[p] += w;
        });
    for (int i = 0; i < mCount; ++i) {
        const double W = mWeights[i];
        if (W == 0.0) continue;
        const QelVector4 s = points[i];
        QelDualQuaternion blended = mDualQuaternions[i];
        // Normalising divides the weights out already: the deformed point is a full-weight result.
        blended.Normalize();
        QelVector4 r = blended.Deform(s);
        if (mode == kQelClusterTotalOne) r = r * W + s * (1.0 - W);
        points[i] = r;
    }
}

void QelDeformationEvaluator::ComputeClusterDeformation(const QelTime& time, const QelAffineMatrix& position,
                                                        const QelCluster* cluster, QelAffineMatrix& result,
                                                        const QelPose* pose) const
{
    result.SetIdentity();
    if (!cluster || !mGeometry) return;
    QelNode* link = cluster->GetLink();
    QelNode* geometryNode = mGeometry->GetNode(0);
    const QelAffineMatrix R = cluster->GetTransformMatrix() * GetGeometryTransform(geometryNode);
    const QelAffineMatrix Lc = GetGlobalPosition(link, time, pose);
    QelNode* associate = EvaluationLinkMode() == kQelClusterAdditive ? cluster->GetAssociateModel() : nullptr;
    if (associate) {
        const QelAffineMatrix Ai = cluster->GetTransformAssociateModelMatrix() * GetGeometryTransform(associate);
        const QelAffineMatrix Ac = GetGlobalPosition(associate, time, pose);
        const QelAffineMatrix L = cluster->GetTransformLinkMatrix() * GetGeometryTransform(link);
        result = R.Inverse() * Ai * Ac.Inverse() * Lc * L.Inverse() * R;
        return;
    }
    const QelAffineMatrix L = cluster->GetTransformLinkMatrix();
    result = (position.Inverse() * Lc) * (L.Inverse() * R);
}

// -------------------------------------------------------------------------------------------------
// Matrices

QelAffineMatrix QelDeformationEvaluator::GetGeometryTransform(const QelNode* node)
{
    if (!node) return QelAffineMatrix();
    return QelAffineMatrix(node->GetGeometricTranslation(0), node->GetGeometricRotation(0),
                           node->GetGeometricScaling(0));
}

void QelDeformationEvaluator::ScaleMatrix(QelAffineMatrix& matrix, double s)
{
    for (double& v : matrix.data) v *= s;
}

void QelDeformationEvaluator::AddToDiagonal(QelAffineMatrix& matrix, double s)
{
    for (int i = 0; i < 4; ++i) matrix.data[5 * i] += s;
}

void QelDeformationEvaluator::AddMatrix(QelAffineMatrix& matrix, const QelAffineMatrix& other)
{
    for (int i = 0; i < 16; ++i) matrix.data[i] += other.data[i];
}
