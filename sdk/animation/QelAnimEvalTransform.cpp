#include "sdk/animation/QelAnimEvalTransform.h"

#include "sdk/scene/QelLimits.h"
#include "sdk/scene/QelTransformState.h"

// The arithmetic is the transform state's and the limit record's own; these keep the evaluators'
// vocabulary.

void QelAnimRotationToMatrix(const QelTransformState& state, QelAffineMatrix& out, const QelVector4& angles,
                             bool forLimits)
{
    state.RotationToMatrix(out, angles, forLimits);
}

void QelAnimMatrixToRotation(const QelTransformState& state, QelVector4& out, const QelAffineMatrix& rotation,
                             bool forLimits)
{
    state.MatrixToRotation(out, rotation, forLimits);
}

void QelAnimAddPivotTerms(const QelTransformState& state, QelVector4& out, const QelVector4& translation,
                          const QelAffineMatrix& rotation, const QelAffineMatrix& scaling)
{
    state.AddPivotTerm(out, translation, rotation, scaling);
}

void QelAnimSubtractPivotTerms(const QelTransformState& state, QelVector4& out, const QelVector4& translation,
                               const QelAffineMatrix& rotation, const QelAffineMatrix& scaling)
{
    state.RemovePivotTerm(out, translation, rotation, scaling);
}

void QelAnimComputeScaling(const QelTransformState& state, QelAffineMatrix& out, const QelAffineMatrix& parentScaleShear,
                           const QelAffineMatrix& localScaling, const QelAffineMatrix& localRotation,
                           const QelVector4& parentLocalScaling)
{
    state.ComposeGlobalScaling(out, parentScaleShear, localScaling, localRotation, parentLocalScaling);
}

void QelAnimComposeGlobal(const QelTransformState& state, QelAffineMatrix& out, const QelVector4& position,
                          const QelAffineMatrix& rotation, const QelAffineMatrix& scaling)
{
    state.ComposeGlobalMatrix(out, position, rotation, scaling);
}

QelVector4 QelAnimApplyLimits(const QelLimits& limits, const QelVector4& values)
{
    return limits.Apply(values);
}
