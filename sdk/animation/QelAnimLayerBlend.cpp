#include "sdk/animation/QelAnimLayerBlend.h"

#include "sdk/animation/QelAnimEvalClassic.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMath.h"
#include "sdk/core/QelQuaternion.h"

#include <algorithm>
#include <cmath>

namespace {

int Shared(int m, int k) { return std::max(0, std::min(m, k)); }

// Rotation of Euler angles (degrees) in an order, as a quaternion. The angles are handed over in
// their stored positions, not rearranged by the order's axis table.
QelQuaternion EulerQuaternion(const double* angles, int order)
{
    QelAffineMatrix m;
    m.SetEulerWithOrder(QelVector4(angles[0], angles[1], angles[2], 0.0), order);
    return m.GetQuaternionFromRotation();
}

// The matrix conversion may hand back either sign of a rotation's quaternion; a power or a partial
// turn of the negative one goes the long way round (a -170 degree turn at half weight would come
// out as +95 degrees), so a layer's rotation is always taken with a non-negative scalar.
QelQuaternion ShortArc(QelQuaternion q)
{
    if (q.w < 0.0) q = -q;
    return q;
}

} // namespace

void QelAnimEvalClassic::BlendTranslation(double* v, int m, const double* x, int k, double w, int mode)
{
    if (!v || !x) return;
    const int n = Shared(m, k);
    for (int i = 0; i < n; ++i) {
        switch (mode) {
        case kQelBlendAdditive: v[i] += w * x[i]; break;
        case kQelBlendOverride: v[i] = w * x[i]; break;
        case kQelBlendOverridePassthrough: v[i] = w * x[i] + (1.0 - w) * v[i]; break;
        default: break;
        }
    }
}

void QelAnimEvalClassic::BlendScaling(double* v, int m, const double* x, int k, double w, int mode, int accumulation)
{
    if (!v || !x) return;
    if (accumulation == kQelScaleAdditive) {
        BlendTranslation(v, m, x, k, w, mode);
        return;
    }
    if (accumulation != kQelScaleMultiply) return;
    const int n = Shared(m, k);
    for (int i = 0; i < n; ++i) {
        const double layer = std::pow(std::fabs(x[i]), w);
        switch (mode) {
        case kQelBlendAdditive: v[i] = layer * std::fabs(v[i]); break;
        case kQelBlendOverride: v[i] = layer; break;
        case kQelBlendOverridePassthrough: v[i] = layer * std::pow(std::fabs(v[i]), 1.0 - w); break;
        default: break;
        }
    }
}

void QelAnimEvalClassic::BlendRotation(double* v, int m, const double* x, int k, double w, int mode,
                                       int accumulation, int order)
{
    if (!v || !x) return;
    if (accumulation == kQelRotationByChannel) {
        BlendTranslation(v, m, x, k, w, mode);
        return;
    }
    if (accumulation != kQelRotationByLayer || m <= 0) return;

    // Angles a node does not have read as 0 rather than whatever lies past its values.
    double running[3] = {0.0, 0.0, 0.0};
    double layer[3] = {0.0, 0.0, 0.0};
    std::copy_n(v, std::min(m, 3), running);
    std::copy_n(x, std::clamp(k, 0, 3), layer);

    QelQuaternion result;
    switch (mode) {
    case kQelBlendAdditive: {
        QelQuaternion part = ShortArc(EulerQuaternion(layer, order));
        part.Pow(w);
        result = EulerQuaternion(running, order).Product(part);
        break;
    }
    case kQelBlendOverride:
        result = ShortArc(EulerQuaternion(layer, order));
        result.Pow(w);
        break;
    case kQelBlendOverridePassthrough:
        result = EulerQuaternion(running, order).Slerp(EulerQuaternion(layer, order), w);
        break;
    default: break;
    }

    QelAffineMatrix rotation;
    rotation.SetQuaternionRotation(result);
    const QelVector4 angles = rotation.GetEulerWithOrder(order);
    const double out[3] = {angles.x, angles.y, angles.z};
    std::copy_n(out, std::min(m, 3), v);
}
