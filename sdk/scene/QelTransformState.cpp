#include "sdk/scene/QelTransformState.h"

namespace {

void SetRotationMatrix(QelAffineMatrix& matrix, uint8_t& flags, uint8_t bit, const QelVector4& angles)
{
    flags = QelTransformState::IsNotZero(angles) ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
    matrix.SetIdentity();
    matrix.SetEulerXYZ(angles);
}

} // namespace

void QelRotationState::SetPreRotation(const QelVector4& angles)
{
    SetRotationMatrix(mPre, mFlags, kPreRotation, angles);
}

void QelRotationState::SetPostRotation(const QelVector4& angles)
{
    SetRotationMatrix(mPost, mFlags, kPostRotation, angles);
}
