#include "sdk/scene/QelTransformState.h"

#include <cstring>

namespace {

template <typename T> bool TransformStateSameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool TransformStateDefaultLimits(const QelLimits& limits)
{
    static const QelLimits kFresh;
    return limits.GetFlags() == 0 && TransformStateSameBits(limits.GetMin(), kFresh.GetMin()) &&
           TransformStateSameBits(limits.GetMax(), kFresh.GetMax());
}

void TransformStateSetRotation(QelAffineMatrix& matrix, uint8_t& flags, uint8_t bit, const QelVector4& angles)
{
    flags = QelTransformState::IsNotZero(angles) ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
    matrix.SetIdentity();
    matrix.SetEulerXYZ(angles);
}

QelAffineMatrix TransformStateLinearPart(const QelAffineMatrix& m)
{
    QelAffineMatrix r = m;
    r.data[12] = r.data[13] = r.data[14] = 0.0;
    return r;
}

} // namespace

// ---- Rotation state ---------------------------------------------------------------------------------

void QelRotationState::SetPreRotation(const QelVector4& angles)
{
    TransformStateSetRotation(mPre, mFlags, kPreRotation, angles);
}

void QelRotationState::SetPostRotation(const QelVector4& angles)
{
    TransformStateSetRotation(mPost, mFlags, kPostRotation, angles);
}

void QelRotationState::RotationToMatrix(QelAffineMatrix& out, const QelVector4& angles) const
{
    QelAffineMatrix m;
    mOrder.EulerToMatrix(m, angles);
    if (HasPreRotation()) m = mPre * m;
    if (HasPostRotation()) m = m * mPost.Inverse();
    out = m;
}

void QelRotationState::MatrixToRotation(QelVector4& out, const QelAffineMatrix& matrix) const
{
    QelAffineMatrix p = matrix;
    if (HasPreRotation()) p = mPre.Inverse() * p;
    if (HasPostRotation()) p = p * mPost;
    mOrder.MatrixToEuler(out, p);
}

bool QelRotationState::IsDefault() const
{
    static const QelAffineMatrix kIdentity;
    return mFlags == 0 && mOrder.GetOrder() == QelRotationOrder::kEulerXYZ && TransformStateSameBits(mPre, kIdentity) &&
           TransformStateSameBits(mPost, kIdentity);
}

// ---- Transform state --------------------------------------------------------------------------------

bool QelTransformState::IsDefault() const
{
    static const QelVector4 kZero;
    return mFlags == 0 && mInheritType == 0 && mRotationSpaceForLimitOnly == 0 &&
           TransformStateSameBits(mRotationOffset, kZero) && TransformStateSameBits(mRotationPivot, kZero) &&
           TransformStateSameBits(mScalingOffset, kZero) && TransformStateSameBits(mScalingPivot, kZero) &&
           TransformStateDefaultLimits(mTranslationLimits) && TransformStateDefaultLimits(mRotationLimits) &&
           TransformStateDefaultLimits(mScalingLimits) && mRotation.IsDefault();
}

const QelTransformState& QelTransformState::Default()
{
    static const QelTransformState kDefault;
    return kDefault;
}

void QelTransformState::ComputePivotTerm(QelVector4& out, const QelAffineMatrix& rotation,
                                         const QelAffineMatrix& scaling) const
{
    QelVector4 v(0.0, 0.0, 0.0, 0.0);
    if (HasScalingPivot()) {
        v.x = (1.0 - scaling.data[0]) * mScalingPivot.x;
        v.y = (1.0 - scaling.data[5]) * mScalingPivot.y;
        v.z = (1.0 - scaling.data[10]) * mScalingPivot.z;
    }
    if (HasScalingOffset()) {
        v.x += mScalingOffset.x;
        v.y += mScalingOffset.y;
        v.z += mScalingOffset.z;
    }
    const QelAffineMatrix r = TransformStateLinearPart(rotation);
    if (HasRotationPivot()) {
        const QelVector4& rp = mRotationPivot;
        const QelVector4 t = r.TransformPoint(QelVector4(v.x - rp.x, v.y - rp.y, v.z - rp.z, 0.0));
        v = QelVector4(t.x + rp.x, t.y + rp.y, t.z + rp.z, 0.0);
    } else if (HasScalingOffset() || HasScalingPivot()) {
        v = r.TransformPoint(v);
        v.w = 0.0;
    }
    if (HasRotationOffset()) {
        v.x += mRotationOffset.x;
        v.y += mRotationOffset.y;
        v.z += mRotationOffset.z;
    }
    out = v;
}

void QelTransformState::AddPivotTerm(QelVector4& out, const QelVector4& translation, const QelAffineMatrix& rotation,
                                     const QelAffineMatrix& scaling) const
{
    QelVector4 p;
    ComputePivotTerm(p, rotation, scaling);
    out = QelVector4(translation.x + p.x, translation.y + p.y, translation.z + p.z, translation.w);
}

void QelTransformState::RemovePivotTerm(QelVector4& out, const QelVector4& translation,
                                        const QelAffineMatrix& rotation, const QelAffineMatrix& scaling) const
{
    QelVector4 p;
    ComputePivotTerm(p, rotation, scaling);
    out = QelVector4(translation.x - p.x, translation.y - p.y, translation.z - p.z, translation.w);
}

void QelTransformState::RotationToMatrix(QelAffineMatrix& out, const QelVector4& angles, bool force) const
{
    if (mRotationLimits.GetActive() && (mRotationSpaceForLimitOnly == 0 || force)) {
        mRotation.RotationToMatrix(out, angles);
        return;
    }
    out.SetIdentity();
    out.SetEulerXYZ(angles);
}

void QelTransformState::MatrixToRotation(QelVector4& out, const QelAffineMatrix& matrix, bool force) const
{
    if (mRotationLimits.GetActive() && (mRotationSpaceForLimitOnly == 0 || force)) {
        mRotation.MatrixToRotation(out, matrix);
        return;
    }
    out = matrix.GetEulerXYZ();
}

void QelTransformState::ComposeGlobalScaling(QelAffineMatrix& out, const QelAffineMatrix& parentScaleShear,
                                             const QelAffineMatrix& localScaling,
                                             const QelAffineMatrix& localRotation,
                                             const QelVector4& parentLocalScaling) const
{
    const QelAffineMatrix sp = TransformStateLinearPart(parentScaleShear);
    const QelAffineMatrix sl = TransformStateLinearPart(localScaling);
    const QelAffineMatrix rl = TransformStateLinearPart(localRotation);
    switch (mInheritType) {
    case 0:
        out = sp * sl;
        break;
    case 1:
        out = rl.Inverse() * sp * rl * sl;
        break;
    case 2: {
        // The parent's own scaling is taken back out: only its inherited scale-shear stays.
        QelAffineMatrix parentScaling;
        parentScaling.data[0] = parentLocalScaling.x;
        parentScaling.data[5] = parentLocalScaling.y;
        parentScaling.data[10] = parentLocalScaling.z;
        out = rl.Inverse() * (sp * parentScaling.Inverse()) * rl * sl;
        break;
    }
    default:
        break;
    }
}

void QelTransformState::ComposeGlobalMatrix(QelAffineMatrix& out, const QelVector4& translation,
                                            const QelAffineMatrix& rotation, const QelAffineMatrix& scaling) const
{
    switch (mInheritType) {
    case 0: {
        QelAffineMatrix r = rotation;
        r.data[12] = translation.x;
        r.data[13] = translation.y;
        r.data[14] = translation.z;
        out = r * scaling;
        break;
    }
    case 1:
    case 2: {
        QelAffineMatrix t;
        t.data[12] = translation.x;
        t.data[13] = translation.y;
        t.data[14] = translation.z;
        out = t * rotation * scaling;
        break;
    }
    default:
        break;
    }
}
