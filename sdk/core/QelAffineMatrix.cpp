#include "sdk/core/QelAffineMatrix.h"

#include "sdk/core/QelEulerXYZ.h"
#include "sdk/core/QelMath.h"

#include <cmath>

static_assert(sizeof(kQelRotationOrders) / sizeof(kQelRotationOrders[0]) == 6);
static_assert(sizeof(kQelRotationOrderCodes) / sizeof(kQelRotationOrderCodes[0]) == 6);
static_assert([] {
    for (int i = 0; i < 6; ++i) {
        if (kQelRotationOrders[i].odd != ((kQelRotationOrderCodes[i] & 2) != 0)) return false;
    }
    return true;
}());

namespace {
// The order-aware conversion's gimbal lock, 2^-48: far below the affine queries' (QelEulerXYZ).
constexpr double kQelGimbalOrder = 3.552713678800501e-15;

int QelValidRotationOrder(int order) { return order >= 0 && order < 6 ? order : 0; }

double QelDeterminant3(const double* m) { return QelEulerXYZ::Determinant(m, m + 4, m + 8); }

double QelRowLength(const double* m, int row) { return QelEulerXYZ::RowLength(m + 4 * row); }
} // namespace

bool QelRotationOrderIsOdd(int order) { return (kQelRotationOrderCodes[QelValidRotationOrder(order)] & 2) != 0; }

bool QelRotationOrderRepeatsAxis(int order)
{
    return (kQelRotationOrderCodes[QelValidRotationOrder(order)] & 1) != 0;
}

QelAffineMatrix::QelAffineMatrix(const QelVector4& t, const QelQuaternion& q, const QelVector4& s)
{
    SetIdentity();
    data[12] = t.x;
    data[13] = t.y;
    data[14] = t.z;
    SetQuaternionRotation(q);
    ScaleRows(s);
}

void QelAffineMatrix::SetIdentity() { QelMatrixSetIdentity(data); }

void QelAffineMatrix::SetTRS(const QelVector4& t, const QelVector4& r, const QelVector4& s)
{
    SetEulerXYZ(r);
    ScaleRows(s);
    data[3] = data[7] = data[11] = 0.0;
    data[12] = t.x;
    data[13] = t.y;
    data[14] = t.z;
    data[15] = 1.0;
}

void QelAffineMatrix::SetTQS(const QelVector4& t, const QelQuaternion& q, const QelVector4& s)
{
    SetQuaternionRotation(q);
    ScaleRows(s);
    SetTranslation(t);
}

QelVector4 QelAffineMatrix::GetRotation() const { return QelEulerXYZ::OfRows(data, data + 4, data + 8); }

QelVector4 QelAffineMatrix::GetScaling() const
{
    const double sign = IsRightHanded() ? 1.0 : -1.0;
    return {sign * QelRowLength(data, 0), sign * QelRowLength(data, 1), sign * QelRowLength(data, 2), 1.0};
}

void QelAffineMatrix::SetTranslation(const QelVector4& t) { SetTRS(t, GetRotation(), GetScaling()); }
void QelAffineMatrix::SetRotation(const QelVector4& r) { SetTRS(GetTranslation(), r, GetScaling()); }
void QelAffineMatrix::SetScaling(const QelVector4& s) { SetTRS(GetTranslation(), GetRotation(), s); }

void QelAffineMatrix::SetTranslationOnly(const QelVector4& t)
{
    data[12] = t.x;
    data[13] = t.y;
    data[14] = t.z;
}

double QelAffineMatrix::Get(int i, int j) const { return QelMatrixGet(data, i, j); }

QelVector4 QelAffineMatrix::GetRow(int i) const { return QelMatrixGetRow(data, i); }

QelVector4 QelAffineMatrix::GetColumn(int i) const { return QelMatrixGetColumn(data, i); }

void QelAffineMatrix::SetRow(int i, const QelVector4& v) { QelMatrixSetRow(data, i, v); }

QelVector4 QelAffineMatrix::TransformPoint(const QelVector4& p) const
{
    const double* m = data;
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14], p.w};
}

QelVector4 QelAffineMatrix::MultiplyRotation(const QelVector4& r) const
{
    QelAffineMatrix rotation;
    rotation.SetRotation(r);
    return (*this * rotation).GetRotation();
}

QelVector4 QelAffineMatrix::MultiplyScaling(const QelVector4& s) const
{
    QelAffineMatrix scaling;
    scaling.SetScaling(s);
    return (*this * scaling).GetScaling();
}

void QelAffineMatrix::ScaleRows(const QelVector4& v)
{
    const double factors[3] = {v.x, v.y, v.z};
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) data[4 * row + c] *= factors[row];
    }
}

QelAffineMatrix QelAffineMatrix::operator*(const QelAffineMatrix& b) const
{
    const double* a = data;
    const double* bm = b.data;
    QelAffineMatrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.data[4 * i + j] = bm[4 * i] * a[j] + bm[4 * i + 1] * a[4 + j] + bm[4 * i + 2] * a[8 + j];
        }
    }
    // The translation row also carries A's own translation.
    for (int j = 0; j < 3; ++j) r.data[12 + j] += a[12 + j];
    return r;
}

QelAffineMatrix& QelAffineMatrix::operator*=(const QelAffineMatrix& b) { return *this = *this * b; }

QelAffineMatrix QelAffineMatrix::operator*(double s) const
{
    QelAffineMatrix r;
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) r.data[4 * row + c] = data[4 * row + c] * s;
    }
    return r;
}

QelAffineMatrix QelAffineMatrix::operator/(double s) const { return *this * (1.0 / s); }

QelAffineMatrix& QelAffineMatrix::operator*=(double s)
{
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) data[4 * row + c] *= s;
    }
    return *this;
}

QelAffineMatrix& QelAffineMatrix::operator/=(double s) { return *this *= 1.0 / s; }

QelAffineMatrix QelAffineMatrix::operator-() const
{
    QelAffineMatrix r;
    QelMatrixNegate(data, r.data);
    return r;
}

QelAffineMatrix QelAffineMatrix::Inverse() const
{
    const double det = Determinant();
    QelAffineMatrix r;
    if (std::isnan(det) || (det >= -kQelEpsilon && det <= kQelEpsilon)) return r;
    const double k = 1.0 / det;
    const double* m = data;
    r.data[0] = (m[5] * m[10] - m[6] * m[9]) * k;
    r.data[1] = (m[2] * m[9] - m[1] * m[10]) * k;
    r.data[2] = (m[1] * m[6] - m[2] * m[5]) * k;
    r.data[4] = (m[6] * m[8] - m[4] * m[10]) * k;
    r.data[5] = (m[0] * m[10] - m[2] * m[8]) * k;
    r.data[6] = (m[2] * m[4] - m[0] * m[6]) * k;
    r.data[8] = (m[4] * m[9] - m[5] * m[8]) * k;
    r.data[9] = (m[1] * m[8] - m[0] * m[9]) * k;
    r.data[10] = (m[0] * m[5] - m[1] * m[4]) * k;
    for (int j = 0; j < 3; ++j) {
        r.data[12 + j] = -(m[12] * r.data[j] + m[13] * r.data[4 + j] + m[14] * r.data[8 + j]);
    }
    return r;
}

QelAffineMatrix QelAffineMatrix::Transpose() const
{
    QelAffineMatrix r;
    QelMatrixTranspose(data, r.data);
    return r;
}

double QelAffineMatrix::Determinant() const { return QelDeterminant3x3(data); }

bool QelAffineMatrix::IsRightHanded() const { return QelDeterminant3(data) >= 0.0; }

int QelAffineMatrix::Compare(const QelAffineMatrix& b, double tolerance) const
{
    return QelCompareDoubles(data, b.data, 16, tolerance);
}

bool QelAffineMatrix::operator==(const QelAffineMatrix& b) const { return Compare(b, kQelTolerance) == 0; }

bool QelAffineMatrix::IsIdentity(double tolerance) const { return Compare(QelAffineMatrix(), tolerance) == 0; }

void QelAffineMatrix::SetEulerXYZ(const QelVector4& r) { QelEulerXYZ::Rows(r.x, r.y, r.z, data, data + 4, data + 8); }

QelVector4 QelAffineMatrix::GetEulerXYZ() const
{
    const double* m = data;
    return QelEulerXYZ::Of(m[0], m[1], m[2], m[5], m[6], m[9], m[10]);
}

void QelAffineMatrix::SetEulerWithOrder(const QelVector4& angles, int order)
{
    const QelRotationOrderInfo& o = kQelRotationOrders[QelValidRotationOrder(order)];
    // An odd order is the even construction on a mirrored axis sequence: negating the angles
    // turns it back into rotations of the right sense.
    const double sign = o.odd ? -1.0 : 1.0;
    const double t1 = sign * angles.x * kQelDegreesToRadians;
    const double t2 = sign * angles.y * kQelDegreesToRadians;
    const double t3 = sign * angles.z * kQelDegreesToRadians;
    const double ci = std::cos(t1), si = std::sin(t1);
    const double cj = std::cos(t2), sj = std::sin(t2);
    const double ch = std::cos(t3), sh = std::sin(t3);
    const double cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
    SetIdentity();
    auto e = [this](int r, int s) -> double& { return data[4 * r + s]; };
    const int i = o.i, j = o.j, k = o.k;
    e(i, i) = cj * ch;
    e(j, i) = sj * sc - cs;
    e(k, i) = sj * cc + ss;
    e(i, j) = cj * sh;
    e(j, j) = sj * ss + cc;
    e(k, j) = sj * cs - sc;
    e(i, k) = -sj;
    e(j, k) = cj * si;
    e(k, k) = cj * ci;
}

QelVector4 QelAffineMatrix::GetEulerWithOrder(int order) const
{
    const QelRotationOrderInfo& o = kQelRotationOrders[QelValidRotationOrder(order)];
    auto e = [this](int r, int s) { return data[4 * r + s]; };
    const int i = o.i, j = o.j, k = o.k;
    const double q = std::sqrt(e(i, i) * e(i, i) + e(i, j) * e(i, j));
    double a1, a3;
    if (q > kQelGimbalOrder) {
        a1 = std::atan2(e(j, k), e(k, k));
        a3 = std::atan2(e(i, j), e(i, i));
    } else {
        a1 = std::atan2(-e(k, j), e(j, j));
        a3 = 0.0;
    }
    const double a2 = std::atan2(-e(i, k), q);
    const double sign = o.odd ? -kQelRadiansToDegrees : kQelRadiansToDegrees;
    return {a1 * sign, a2 * sign, a3 * sign, 0.0};
}

void QelAffineMatrix::SetQuaternionRotation(const QelQuaternion& q)
{
    const double n = q.DotProduct(q);
    const double s = n != 0.0 ? 2.0 / n : 0.0;
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    data[0] = 1.0 - s * (y * y + z * z);
    data[1] = s * (x * y + z * w);
    data[2] = s * (x * z - y * w);
    data[4] = s * (x * y - z * w);
    data[5] = 1.0 - s * (x * x + z * z);
    data[6] = s * (y * z + x * w);
    data[8] = s * (x * z + y * w);
    data[9] = s * (y * z - x * w);
    data[10] = 1.0 - s * (x * x + y * y);
}

QelQuaternion QelAffineMatrix::GetQuaternionFromRotation() const
{
    const double* m = data;
    const double tr = m[0] + m[5] + m[10];
    QelQuaternion q;
    if (tr > 0.0) {
        const double h = std::sqrt(tr + 1.0);
        const double g = 0.5 / h;
        q.Set((m[6] - m[9]) * g, (m[8] - m[2]) * g, (m[1] - m[4]) * g, 0.5 * h);
        return q;
    }
    auto e = [m](int r, int s) { return m[4 * r + s]; };
    int i = m[5] > m[0] ? 1 : 0;
    if (m[10] > e(i, i)) i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const double h = std::sqrt(e(i, i) - e(j, j) - e(k, k) + 1.0);
    const double g = 0.5 / h;
    double* c = q.Buffer();
    c[i] = 0.5 * h;
    c[3] = (e(j, k) - e(k, j)) * g;
    c[j] = (e(i, j) + e(j, i)) * g;
    c[k] = (e(i, k) + e(k, i)) * g;
    return q;
}

QelQuaternion QelAffineMatrix::GetQuaternion() const
{
    QelAffineMatrix rotation;
    rotation.SetEulerXYZ(GetRotation());
    return rotation.GetQuaternionFromRotation();
}

void QelAffineMatrix::SetQuaternion(const QelQuaternion& q)
{
    QelVector4 r;
    QelQuaternionToEuler(r, q);
    SetTRS(GetTranslation(), r, GetScaling());
}

QelQuaternion QelAffineMatrix::MultiplyQuaternion(const QelQuaternion& q) const
{
    return GetQuaternionFromRotation().Product(q);
}

QelAffineMatrix QelAffineMatrix::Slerp(const QelAffineMatrix& b, double t) const
{
    QelAffineMatrix r;
    r.SetQuaternionRotation(GetQuaternion().Slerp(b.GetQuaternion(), t));
    return r;
}
