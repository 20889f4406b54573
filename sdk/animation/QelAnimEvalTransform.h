// The transform-state arithmetic the evaluators compose node matrices from: the local rotation in
// the node's rotation space, the pivot and offset term, the inherited scaling and the final
// composition by inherit type, and the clamp of a limit record. Pure functions of their inputs;
// products A * B apply B first. Inherit types other than 0, 1 and 2 leave the output untouched.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector4.h"

class QelLimits;
class QelTransformState;

// Rotation of Euler angles (degrees). While the rotation limits are active and either the
// rotation-space-for-limits flag is clear or forLimits is set: Pre * R(order) * inverse(Post);
// otherwise plain Euler XYZ.
void QelAnimRotationToMatrix(const QelTransformState& state, QelAffineMatrix& out, const QelVector4& angles,
                             bool forLimits);
// The inverse of QelAnimRotationToMatrix under the same condition.
void QelAnimMatrixToRotation(const QelTransformState& state, QelVector4& out, const QelAffineMatrix& rotation,
                             bool forLimits);
// translation + P(R, L) and translation - P(R, L), with P the pivot and offset term.
void QelAnimAddPivotTerms(const QelTransformState& state, QelVector4& out, const QelVector4& translation,
                          const QelAffineMatrix& rotation, const QelAffineMatrix& scaling);
void QelAnimSubtractPivotTerms(const QelTransformState& state, QelVector4& out, const QelVector4& translation,
                               const QelAffineMatrix& rotation, const QelAffineMatrix& scaling);
// The global scale-shear part: type 0 Pn * Sl; 1 inverse(Rl) * Pn * Rl * Sl; 2 inverse(Rl) * Pn *
// inverse(parent local scaling) * Rl * Sl. Translations of the inputs are ignored.
void QelAnimComputeScaling(const QelTransformState& state, QelAffineMatrix& out, const QelAffineMatrix& parentScaleShear,
                           const QelAffineMatrix& localScaling, const QelAffineMatrix& localRotation,
                           const QelVector4& parentLocalScaling);
// Translation * rotation * scaling.
void QelAnimComposeGlobal(const QelTransformState& state, QelAffineMatrix& out, const QelVector4& position,
                          const QelAffineMatrix& rotation, const QelAffineMatrix& scaling);
// x, y, z raised to the active minimums, then lowered to the active maximums; w kept.
QelVector4 QelAnimApplyLimits(const QelLimits& limits, const QelVector4& values);
