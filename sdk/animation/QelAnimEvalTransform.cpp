#include "sdk/animation/QelAnimEvalTransform.h"

#include "sdk/animation/ZFCurveNodeRotation.h"
#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelTransformState.h"

namespace {

bool UsesRotationSpace(const QelTransformState& state, bool forLimits)
{
    return state.GetRotationLimits().GetActive() && (state.GetRotationSpaceForLimitOnly() == 0 || forLimits);
}

QelAffineMatrix WithoutTranslation(const QelAffineMatrix& m)
{
    QelAffineMatrix r = m;
    r.data[12] = r.data[13] = r.data[14] = 0.0;
    return r;
}

QelAffineMatrix ScalingMatrix(const QelVector4& s)
{
    QelAffineMatrix m;
    m.data[0] = s.x;
    m.data[5] = s.y;
    m.data[10] = s.z;
    return m;
}

QelVector4 PivotTerm(const QelTransformState& state, const QelAffineMatrix& rotation, const QelAffineMatrix& scaling)
{
    QelVector4 term(0.0, 0.0, 0.0, 0.0);
    if (state.HasScalingPivot()) {
        const QelVector4& sp = state.GetScalingPivot();
        term.x += (1.0 - scaling.data[0]) * sp.x;
        term.y += (1.0 - scaling.data[5]) * sp.y;
        term.z += (1.0 - scaling.data[10]) * sp.z;
    }
    if (state.HasScalingOffset()) {
        const QelVector4& so = state.GetScalingOffset();
        term.x += so.x, term.y += so.y, term.z += so.z;
    }
    const QelAffineMatrix r = WithoutTranslation(rotation);
    if (state.HasRotationPivot()) {
        const QelVector4& rp = state.GetRotationPivot();
        QelVector4 v = r.TransformPoint(QelVector4(term.x - rp.x, term.y - rp.y, term.z - rp.z, 0.0));
        term = QelVector4(v.x + rp.x, v.y + rp.y, v.z + rp.z, 0.0);
    } else if (state.HasScalingOffset() || state.HasScalingPivot()) {
        term = r.TransformPoint(term);
        term.w = 0.0;
    }
    if (state.HasRotationOffset()) {
        const QelVector4& ro = state.GetRotationOffset();
        term.x += ro.x, term.y += ro.y, term.z += ro.z;
    }
    return term;
}

} // namespace

void QelAnimRotationToMatrix(const QelTransformState& state, QelAffineMatrix& out, const QelVector4& angles,
                             bool forLimits)
{
    if (!UsesRotationSpace(state, forLimits)) {
        out.SetIdentity();
        out.SetEulerXYZ(angles);
        return;
    }
    QelAffineMatrix r;
    QelRotationOrder::EulerToMatrix(state.GetRotationOrder(), r, angles);
    if (state.HasPreRotation()) r = state.GetRotationState().GetPreRotationMatrix() * r;
    if (state.HasPostRotation()) r = r * state.GetRotationState().GetPostRotationMatrix().Inverse();
    out = r;
}

void QelAnimMatrixToRotation(const QelTransformState& state, QelVector4& out, const QelAffineMatrix& rotation,
                             bool forLimits)
{
    if (!UsesRotationSpace(state, forLimits)) {
        out = rotation.GetEulerXYZ();
        return;
    }
    QelAffineMatrix m = rotation;
    if (state.HasPreRotation()) m = state.GetRotationState().GetPreRotationMatrix().Inverse() * m;
    if (state.HasPostRotation()) m = m * state.GetRotationState().GetPostRotationMatrix();
    QelRotationOrder::MatrixToEuler(state.GetRotationOrder(), out, m);
}

void QelAnimAddPivotTerms(const QelTransformState& state, QelVector4& out, const QelVector4& translation,
                          const QelAffineMatrix& rotation, const QelAffineMatrix& scaling)
{
    const QelVector4 p = PivotTerm(state, rotation, scaling);
    out = QelVector4(translation.x + p.x, translation.y + p.y, translation.z + p.z, translation.w);
}

void QelAnimSubtractPivotTerms(const QelTransformState& state, QelVector4& out, const QelVector4& translation,
                               const QelAffineMatrix& rotation, const QelAffineMatrix& scaling)
{
    const QelVector4 p = PivotTerm(state, rotation, scaling);
    out = QelVector4(translation.x - p.x, translation.y - p.y, translation.z - p.z, translation.w);
}

void QelAnimComputeScaling(const QelTransformState& state, QelAffineMatrix& out, const QelAffineMatrix& parentScaleShear,
                           const QelAffineMatrix& localScaling, const QelAffineMatrix& localRotation,
                           const QelVector4& parentLocalScaling)
{
    const QelAffineMatrix pn = WithoutTranslation(parentScaleShear);
    const QelAffineMatrix sl = WithoutTranslation(localScaling);
    const QelAffineMatrix rl = WithoutTranslation(localRotation);
    switch (state.GetInheritType()) {
    case 0:
        out = pn * sl;
        break;
    case 1:
        out = rl.Inverse() * pn * rl * sl;
        break;
    case 2:
        out = rl.Inverse() * (pn * ScalingMatrix(parentLocalScaling).Inverse()) * rl * sl;
        break;
    default:
        break;
    }
}

void QelAnimComposeGlobal(const QelTransformState& state, QelAffineMatrix& out, const QelVector4& position,
                          const QelAffineMatrix& rotation, const QelAffineMatrix& scaling)
{
    switch (state.GetInheritType()) {
    case 0: {
        QelAffineMatrix r = rotation;
        r.data[12] = position.x, r.data[13] = position.y, r.data[14] = position.z;
        out = r * scaling;
        break;
    }
    case 1:
    case 2: {
        QelAffineMatrix t;
        t.data[12] = position.x, t.data[13] = position.y, t.data[14] = position.z;
        out = t * rotation * scaling;
        break;
    }
    default:
        break;
    }
}

QelVector4 QelAnimApplyLimits(const QelLimits& limits, const QelVector4& values)
{
    QelVector4 v = values;
    if (!limits.GetAnyMinMaxActive()) return v;
    const QelDouble3& lo = limits.GetMin();
    const QelDouble3& hi = limits.GetMax();
    double* c[3] = {&v.x, &v.y, &v.z};
    const bool minOn[3] = {limits.GetMinXActive(), limits.GetMinYActive(), limits.GetMinZActive()};
    const bool maxOn[3] = {limits.GetMaxXActive(), limits.GetMaxYActive(), limits.GetMaxZActive()};
    for (int i = 0; i < 3; ++i) {
        if (minOn[i] && *c[i] < lo.data[i]) *c[i] = lo.data[i];
        if (maxOn[i] && *c[i] > hi.data[i]) *c[i] = hi.data[i];
    }
    return v;
}
