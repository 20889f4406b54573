#include "sdk/scene/QelRotationOrder.h"

#include "sdk/core/QelMath.h"
#include "sdk/core/QelQuaternion.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this the first row points back along -X: the swing is a half turn whose axis the
// half-angle extraction cannot name.
constexpr double kRotationOrderHalfTurnX = -0.9999999999;
constexpr double kRotationOrderGimbalTolerance = 1e-6;
constexpr double kRotationOrderQuarterTurnSquared = 90.0 * 90.0;
// Below this magnitude an angle and its turns and half turns keep far more than a degree's precision.
constexpr double kRotationOrderExactTurns = 1e9;

const QelRotationOrderInfo& RotationOrderAxes(int order)
{
    return kQelRotationOrders[(order >= 0 && order <= 5) ? order : 0];
}

} // namespace

void QelRotationOrder::EulerToMatrix(QelAffineMatrix& matrix, const double angles[3]) const
{
    EulerToMatrix(matrix, QelVector4(angles[0], angles[1], angles[2], 0.0));
}

void QelRotationOrder::EulerToMatrix(QelAffineMatrix& matrix, const QelVector4& angles) const
{
    if (mOrder == kSphericXYZ) {
        QelQuaternion q;
        q.SetSphericXYZ(angles);
        matrix.SetIdentity();
        matrix.SetQuaternionRotation(q);
        return;
    }
    // The angles are held by axis; the matrix construction takes them in application order.
    const QelRotationOrderInfo& o = RotationOrderAxes(mOrder);
    const double* a = angles.Buffer();
    matrix.SetEulerWithOrder(QelVector4(a[o.i], a[o.j], a[o.k], 0.0), (mOrder >= 0 && mOrder <= 5) ? mOrder : 0);
}

void QelRotationOrder::MatrixToEuler(QelVector4& angles, const QelAffineMatrix& matrix) const
{
    if (mOrder == kSphericXYZ) {
        const QelVector4 row = matrix.GetRow(0);
        const double length = std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
        if (length > 0.0 && row.x / length <= kRotationOrderHalfTurnX) {
            // The swing is a half turn; take the one about Y and keep the twist that remains, so
            // the angles still give back this rotation.
            const QelQuaternion swingInverse(0.0, -1.0, 0.0, 0.0);
            const QelQuaternion t = swingInverse * matrix.GetQuaternion();
            const double x = std::atan2(2.0 * (t.w * t.x + t.z * t.y), 2.0 * (0.5 - t.x * t.x - t.z * t.z));
            angles.Set(x * kQelRadiansToDegrees, 180.0, 0.0, 0.0);
            return;
        }
        angles = matrix.GetQuaternion().GetSphericXYZ();
        angles.w = 0.0;
        return;
    }
    const QelRotationOrderInfo& o = RotationOrderAxes(mOrder);
    const QelVector4 e = matrix.GetEulerWithOrder((mOrder >= 0 && mOrder <= 5) ? mOrder : 0);
    double r[3];
    r[o.i] = e.x;
    r[o.j] = e.y;
    r[o.k] = e.z;
    angles.Set(r[0], r[1], r[2], 0.0);
}

bool QelRotationOrder::ClosestEuler(QelVector4& out, const QelVector4& angles, const QelVector4& reference) const
{
    if (mOrder == kSphericXYZ) {
        out = angles;
        return false;
    }
    const QelRotationOrderInfo& o = RotationOrderAxes(mOrder);
    const double* a = angles.Buffer();
    const double* ref = reference.Buffer();
    double plain[3];
    double plainCost = 0.0;
    bool near = true;
    for (int c = 0; c < 3; ++c) {
        plain[c] = ClosestEquivalentAngle(a[c], ref[c]);
        plainCost += (plain[c] - ref[c]) * (plain[c] - ref[c]);
        near = near && std::fabs(a[c]) < kRotationOrderExactTurns && std::fabs(ref[c]) < kRotationOrderExactTurns;
    }
    // The flipped triple's outer angles sit half a turn from the plain one's: when the plain triple
    // is less than a quarter turn from the reference on every axis, the flipped one is more than a
    // quarter turn off on two axes and cannot win. Far from zero, where whole turns lose their
    // exactness, and for NaNs, the full comparison decides.
    bool useFlipped = false;
    double r[3];
    if (near && plainCost < kRotationOrderQuarterTurnSquared) {
        std::copy_n(plain, 3, r);
    } else {
        double flip[3];
        flip[o.i] = a[o.i] + 180.0;
        flip[o.j] = 180.0 - a[o.j];
        flip[o.k] = a[o.k] + 180.0;
        double flipped[3];
        double flippedCost = 0.0;
        for (int c = 0; c < 3; ++c) {
            flipped[c] = ClosestEquivalentAngle(flip[c], ref[c]);
            flippedCost += (flipped[c] - ref[c]) * (flipped[c] - ref[c]);
        }
        useFlipped = flippedCost <= plainCost;
        std::copy_n(useFlipped ? flipped : plain, 3, r);
    }
    // At a middle angle of 90 or 270 only the sum or the difference of the outer angles is fixed:
    // moving both outer angles splits their distance to the reference between them.
    const double d0 = ref[o.i] - r[o.i];
    const double d2 = ref[o.k] - r[o.k];
    const double middle = WrapAngle(r[o.j]);
    if (std::fabs(middle - 90.0) <= kRotationOrderGimbalTolerance) {
        const double d = (d2 + d0) / 2.0;
        r[o.i] += d;
        r[o.k] += d;
    } else if (std::fabs(middle - 270.0) <= kRotationOrderGimbalTolerance) {
        const double d = (d0 - d2) / 2.0;
        r[o.i] += d;
        r[o.k] -= d;
    }
    out.Set(r[0], r[1], r[2], angles.w);
    return useFlipped;
}

bool QelRotationOrder::ClosestEulerXYZ(QelVector4& out, const QelVector4& angles, const QelVector4& reference)
{
    return QelRotationOrder(kEulerXYZ).ClosestEuler(out, angles, reference);
}

double QelRotationOrder::WrapAngle(double angle)
{
    // Inside one turn the inner remainder is the angle itself and the outer one a subtraction
    // (exact there): the same result without the two library calls, which cost more than the rest
    // of the closest-Euler step.
    if (angle > -360.0 && angle < 360.0) {
        const double shifted = angle + 360.0;
        if (shifted < 360.0) return shifted;
        if (shifted < 720.0) return shifted - 360.0;
    }
    return std::fmod(std::fmod(angle, 360.0) + 360.0, 360.0);
}

double QelRotationOrder::ClosestEquivalentAngle(double a, double b)
{
    // Less than half a turn apart (the common case of neighbouring keys) no whole turn is added:
    // the division's quotient is below one half, so the turn count is a zero with the sign of the
    // distance, and that zero plus a is the full computation's result to the bit.
    const double distance = b - a;
    if (distance > -180.0 && distance < 180.0) return std::copysign(0.0, distance) + a;
    // Between half a turn and a turn and a half away (the flipped triple of a neighbouring key)
    // the quotient lies in (0.5, 1.5) or its negative, which makes the turn count one exactly.
    if (distance > 180.0 && distance < 540.0) return 360.0 + a;
    if (distance < -180.0 && distance > -540.0) return -360.0 + a;
    const double turns = distance / 360.0;
    double k = std::trunc(turns);
    const double fraction = turns - k;
    if (fraction > 0.5) k += 1.0;
    else if (fraction < -0.5) k -= 1.0;
    return k * 360.0 + a;
}

void QelRotationOrder::Invert3x3(QelAffineMatrix& out, const QelAffineMatrix& in)
{
    const double* m = in.data;
    const double c00 = m[5] * m[10] - m[6] * m[9];
    const double c01 = m[6] * m[8] - m[4] * m[10];
    const double c02 = m[4] * m[9] - m[5] * m[8];
    const double inverse = 1.0 / (m[0] * c00 + m[1] * c01 + m[2] * c02);
    double r[9];
    r[0] = c00 * inverse;
    r[1] = (m[2] * m[9] - m[1] * m[10]) * inverse;
    r[2] = (m[1] * m[6] - m[2] * m[5]) * inverse;
    r[3] = c01 * inverse;
    r[4] = (m[0] * m[10] - m[2] * m[8]) * inverse;
    r[5] = (m[2] * m[4] - m[0] * m[6]) * inverse;
    r[6] = c02 * inverse;
    r[7] = (m[1] * m[8] - m[0] * m[9]) * inverse;
    r[8] = (m[0] * m[5] - m[1] * m[4]) * inverse;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) out.data[4 * row + col] = r[3 * row + col];
}
