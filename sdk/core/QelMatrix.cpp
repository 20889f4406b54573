#include "sdk/core/QelMatrix.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMath.h"

#include <cmath>
#include <cstring>
#include <utility>

QelMatrix::QelMatrix(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
                     double m13, double m20, double m21, double m22, double m23, double m30, double m31,
                     double m32, double m33)
{
    const double values[16] = {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33};
    std::memcpy(data, values, sizeof(data));
}

QelMatrix::QelMatrix(const QelAffineMatrix& a) { std::memcpy(data, a.Buffer(), sizeof(data)); }

void QelMatrix::SetTRS(const QelVector4& t, const QelVector4& r, const QelVector4& s)
{
    *this = QelMatrix(QelAffineMatrix(t, r, s));
}

void QelMatrix::SetTQS(const QelVector4& t, const QelQuaternion& q, const QelVector4& s)
{
    *this = QelMatrix(QelAffineMatrix(t, q, s));
}

double QelMatrix::Get(int i, int j) const { return QelMatrixGet(data, i, j); }

void QelMatrix::Set(int i, int j, double v)
{
    if (unsigned(i) < 4u && unsigned(j) < 4u) data[4 * i + j] = v;
}

QelVector4 QelMatrix::GetRow(int i) const { return QelMatrixGetRow(data, i); }

void QelMatrix::SetRow(int i, const QelVector4& v) { QelMatrixSetRow(data, i, v); }

QelVector4 QelMatrix::GetColumn(int i) const { return QelMatrixGetColumn(data, i); }

void QelMatrix::SetColumn(int i, const QelVector4& v)
{
    if (unsigned(i) >= 4u) return;
    data[i] = v.x;
    data[i + 4] = v.y;
    data[i + 8] = v.z;
    data[i + 12] = v.w;
}

void QelMatrix::SetIdentity() { QelMatrixSetIdentity(data); }

QelMatrix QelMatrix::Transpose() const
{
    QelMatrix r;
    QelMatrixTranspose(data, r.data);
    return r;
}

QelMatrix QelMatrix::operator-() const
{
    QelMatrix r;
    QelMatrixNegate(data, r.data);
    return r;
}

QelMatrix QelMatrix::operator+(const QelMatrix& n) const
{
    QelMatrix r;
    for (int i = 0; i < 16; ++i) r.data[i] = data[i] + n.data[i];
    return r;
}

QelMatrix QelMatrix::operator-(const QelMatrix& n) const
{
    QelMatrix r;
    for (int i = 0; i < 16; ++i) r.data[i] = data[i] - n.data[i];
    return r;
}

QelMatrix& QelMatrix::operator+=(const QelMatrix& n) { return *this = *this + n; }
QelMatrix& QelMatrix::operator-=(const QelMatrix& n) { return *this = *this - n; }

QelMatrix QelMatrix::operator*(double s) const
{
    QelMatrix r;
    for (int i = 0; i < 16; ++i) r.data[i] = data[i] * s;
    return r;
}

QelMatrix& QelMatrix::operator*=(double s) { return *this = *this * s; }

QelMatrix QelMatrix::operator*(const QelMatrix& n) const
{
    // (A * B)(i, j) = sum over k of B(i, k) A(k, j): B is applied first.
    QelMatrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.data[4 * i + j] = n.data[4 * i] * data[j] + n.data[4 * i + 1] * data[4 + j] +
                                n.data[4 * i + 2] * data[8 + j] + n.data[4 * i + 3] * data[12 + j];
        }
    }
    return r;
}

QelMatrix& QelMatrix::operator*=(const QelMatrix& n) { return *this = *this * n; }

QelMatrix QelMatrix::Inverse() const
{
    // A(i, k) is element i + 4k: the matrix read column by column. Rows never move; only their
    // places in the permutation p do.
    double a[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) a[i][k] = data[i + 4 * k];
    }
    int p[4] = {0, 1, 2, 3};
    const QelMatrix identity;

    // Column 0: the pivot row swaps places with p0.
    const double a0 = std::fabs(a[0][0]), a1 = std::fabs(a[1][0]), a2 = std::fabs(a[2][0]), a3 = std::fabs(a[3][0]);
    int pivot;
    if (a0 > a1) pivot = a0 > a2 ? (a0 > a3 ? 0 : 3) : (a3 > a2 ? 3 : 2);
    else pivot = a2 > a1 ? (a2 > a3 ? 2 : 3) : (a3 > a1 ? 3 : 1);
    std::swap(p[0], p[pivot]);
    if (a[p[0]][0] == 0.0) return identity;
    double r = 1.0 / a[p[0]][0];
    for (int n = 1; n < 4; ++n) {
        double* row = a[p[n]];
        const double l = row[0] * r;
        row[0] = l;
        for (int j = 1; j < 4; ++j) row[j] -= l * a[p[0]][j];
    }

    // Column 1 among p1, p2, p3.
    const double b1 = std::fabs(a[p[1]][1]), b2 = std::fabs(a[p[2]][1]), b3 = std::fabs(a[p[3]][1]);
    const int place = b1 > b2 ? (b1 > b3 ? 1 : 3) : (b3 > b2 ? 3 : 2);
    std::swap(p[1], p[place]);
    if (a[p[1]][1] == 0.0) return identity;
    r = 1.0 / a[p[1]][1];
    for (int n = 2; n < 4; ++n) {
        double* row = a[p[n]];
        const double l = row[1] * r;
        row[1] = l;
        for (int j = 2; j < 4; ++j) row[j] -= l * a[p[1]][j];
    }

    // Column 2: equal magnitudes swap too.
    if (!(std::fabs(a[p[2]][2]) > std::fabs(a[p[3]][2]))) std::swap(p[2], p[3]);
    if (a[p[2]][2] == 0.0) return identity;
    const double l = a[p[3]][2] / a[p[2]][2];
    a[p[3]][2] = l;
    a[p[3]][3] -= l * a[p[2]][3];
    if (a[p[3]][3] == 0.0) return identity;

    const double* u0 = a[p[0]];
    const double* u1 = a[p[1]];
    const double* u2 = a[p[2]];
    const double* u3 = a[p[3]];
    QelMatrix result;
    for (int k = 0; k < 4; ++k) {
        const double y0 = p[0] == k ? 1.0 : 0.0;
        const double y1 = (p[1] == k ? 1.0 : 0.0) - u1[0] * y0;
        const double y2 = (p[2] == k ? 1.0 : 0.0) - u2[0] * y0 - u2[1] * y1;
        const double y3 = (p[3] == k ? 1.0 : 0.0) - u3[0] * y0 - u3[1] * y1 - u3[2] * y2;
        const double x3 = y3 / u3[3];
        const double x2 = (y2 - u2[3] * x3) / u2[2];
        const double x1 = (y1 - u1[2] * x2 - u1[3] * x3) / u1[1];
        const double x0 = (y0 - u0[1] * x1 - u0[2] * x2 - u0[3] * x3) / u0[0];
        result.data[4 * k] = x0;
        result.data[4 * k + 1] = x1;
        result.data[4 * k + 2] = x2;
        result.data[4 * k + 3] = x3;
    }
    return result;
}

double QelMatrix::Determinant() const { return QelDeterminant3x3(data); }

QelVector4 QelMatrix::TransformPoint(const QelVector4& p) const
{
    const double* m = data;
    const double k = 1.0 / (p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15]);
    return {(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12]) * k, (p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13]) * k,
            (p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]) * k, 1.0};
}

int QelMatrix::Compare(QelMatrix n, double tolerance) const { return QelCompareDoubles(data, n.data, 16, tolerance); }

int QelMatrix::Compare(const QelAffineMatrix& a, double tolerance) const { return Compare(QelMatrix(a), tolerance); }

bool QelMatrix::operator==(const QelMatrix& n) const { return Compare(n, kQelTolerance) == 0; }
bool QelMatrix::operator==(const QelAffineMatrix& a) const { return Compare(a, kQelTolerance) == 0; }

namespace {
void QelBuildView(QelMatrix& m, const QelVector4& eye, QelVector4 forward, const QelVector4& up)
{
    forward.Normalize();
    QelVector4 right = up.CrossProduct(forward);
    right.Normalize();
    const QelVector4 view = forward.CrossProduct(right);
    m.SetRow(0, {right.x, view.x, forward.x, 0.0});
    m.SetRow(1, {right.y, view.y, forward.y, 0.0});
    m.SetRow(2, {right.z, view.z, forward.z, 0.0});
    m.SetRow(3, {-right.DotProduct(eye), -view.DotProduct(eye), -forward.DotProduct(eye), 1.0});
}
} // namespace

void QelMatrix::SetLookAt(const QelVector4& eye, const QelVector4& target, const QelVector4& up)
{
    QelBuildView(*this, eye, eye - target, up);
}

void QelMatrix::SetLookAtLeftHanded(const QelVector4& eye, const QelVector4& target, const QelVector4& up)
{
    QelBuildView(*this, eye, target - eye, up);
}

void QelMatrix::SetLookTo(const QelVector4& eye, const QelVector4& direction, const QelVector4& up)
{
    QelBuildView(*this, eye, -direction, up);
}

void QelMatrix::SetLookToLeftHanded(const QelVector4& eye, const QelVector4& direction, const QelVector4& up)
{
    QelBuildView(*this, eye, direction, up);
}

namespace {
// The Euler and quaternion forms share everything up to the rotation matrix.
QelAffineMatrix QelDecomposeRows(const double* m, QelVector4& translation, QelVector4& shear, QelVector4& scaling,
                                 double& sign)
{
    translation.Set(m[12], m[13], m[14], 1.0);
    QelVector4 r0(m[0], m[1], m[2], m[3]);
    QelVector4 r1(m[4], m[5], m[6], m[7]);
    QelVector4 r2(m[8], m[9], m[10], m[11]);

    // A zero axis has no shear against it: 0 instead of 0 / 0.
    const auto over = [](double v, double s) { return s != 0.0 ? v / s : 0.0; };
    const double sx = r0.Length();
    r0.Normalize();
    const double a = r0.DotProduct(r1);
    r1 = r1 - r0 * a;
    const double sy = r1.Length();
    r1.Normalize();
    const double u = r2.DotProduct(r0);
    const double v = r2.DotProduct(r1);
    r2 = r2 - r0 * u;
    r2 = r2 - r1 * v;
    const double sz = r2.Length();
    r2.Normalize();
    scaling.Set(sx, sy, sz, 1.0);
    shear.Set(over(a, sy), over(u, sz), over(v, sz), 0.0);

    QelAffineMatrix rotation;
    rotation.SetRow(0, r0);
    rotation.SetRow(1, r1);
    rotation.SetRow(2, r2);
    const double d = rotation.Determinant();
    if (d > 0.0) {
        sign = 1.0;
    } else if (d < 0.0) {
        sign = -1.0;
        rotation = -rotation;
        rotation.Buffer()[15] = 1.0;
    }
    return rotation;
}
} // namespace

void QelMatrix::Decompose(QelVector4& translation, QelVector4& rotation, QelVector4& shear, QelVector4& scaling,
                          double& sign) const
{
    rotation = QelDecomposeRows(data, translation, shear, scaling, sign).GetRotation();
}

void QelMatrix::Decompose(QelVector4& translation, QelQuaternion& rotation, QelVector4& shear, QelVector4& scaling,
                          double& sign) const
{
    rotation = QelDecomposeRows(data, translation, shear, scaling, sign).GetQuaternion();
}
