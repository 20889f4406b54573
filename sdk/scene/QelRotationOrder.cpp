#include "sdk/scene/QelRotationOrder.h"

#include "sdk/core/QelMath.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/scene/QelClosestEuler.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this the first row points back along -X: the swing is a half turn whose axis the
// half-angle extraction cannot name.
constexpr double kRotationOrderHalfTurnX = -0.9999999999;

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
    double r[3];
    const bool useFlipped = QelClosestEuler::Closest(o.i, o.j, o.k, angles.Buffer(), reference.Buffer(), r);
    out.Set(r[0], r[1], r[2], angles.w);
    return useFlipped;
}

bool QelRotationOrder::ClosestEulerXYZ(QelVector4& out, const QelVector4& angles, const QelVector4& reference)
{
    return QelRotationOrder(kEulerXYZ).ClosestEuler(out, angles, reference);
}

double QelRotationOrder::WrapAngle(double angle) { return QelClosestEuler::WrapAngle(angle); }

double QelRotationOrder::ClosestEquivalentAngle(double a, double b) { return QelClosestEuler::EquivalentAngle(a, b); }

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
