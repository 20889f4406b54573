#include "sdk/core/QelQuaternion.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMath.h"

#include <algorithm>
#include <cmath>

namespace {
// Single-precision 1e-6, the threshold of the spheric conversion.
constexpr double kQelSphericThreshold = 9.999999974752427e-7;
// Full angle in degrees from a half angle in radians.
constexpr double kQelHalfRadiansToDegrees = 114.59155902616465;
constexpr double kQelHalfDegreesToRadians = 0.008726646259971648;
} // namespace

void QelQuaternion::Set(double vx, double vy, double vz, double vw)
{
    x = vx;
    y = vy;
    z = vz;
    w = vw;
}

void QelQuaternion::SetAxisAngle(const QelVector4& axis, double degrees)
{
    const double h = degrees * kQelDegreesToRadians * 0.5;
    const double s = std::sin(h);
    Set(s * axis.x, s * axis.y, s * axis.z, std::cos(h));
    Normalize();
}

double& QelQuaternion::operator[](int i)
{
    if (unsigned(i) < 4u) return Buffer()[i];
    static thread_local double scratch;
    scratch = 0.0;
    return scratch;
}

const double& QelQuaternion::operator[](int i) const
{
    static constexpr double kZero = 0.0;
    return unsigned(i) < 4u ? Buffer()[i] : kZero;
}

double QelQuaternion::GetAt(int i) const { return unsigned(i) < 4u ? Buffer()[i] : 0.0; }

void QelQuaternion::SetAt(int i, double v)
{
    if (unsigned(i) < 4u) Buffer()[i] = v;
}

QelQuaternion& QelQuaternion::operator+=(double s) { return *this = *this + s; }
QelQuaternion& QelQuaternion::operator-=(double s) { return *this = *this - s; }
QelQuaternion& QelQuaternion::operator*=(double s) { return *this = *this * s; }

QelQuaternion QelQuaternion::operator/(double s) const { return *this * (1.0 / s); }
QelQuaternion& QelQuaternion::operator/=(double s) { return *this = *this / s; }

QelQuaternion& QelQuaternion::operator+=(const QelQuaternion& p) { return *this = *this + p; }
QelQuaternion& QelQuaternion::operator-=(const QelQuaternion& p) { return *this = *this - p; }
QelQuaternion& QelQuaternion::operator*=(const QelQuaternion& p) { return *this = Product(p); }

QelQuaternion QelQuaternion::operator/(const QelQuaternion& p) const
{
    QelQuaternion inverse = p;
    inverse.Inverse();
    return Product(inverse);
}

QelQuaternion& QelQuaternion::operator/=(const QelQuaternion& p) { return *this = *this / p; }

QelQuaternion QelQuaternion::Product(const QelQuaternion& p) const
{
    return {w * p.x + x * p.w + y * p.z - z * p.y, w * p.y - x * p.z + y * p.w + z * p.x,
            w * p.z + x * p.y - y * p.x + z * p.w, w * p.w - x * p.x - y * p.y - z * p.z};
}

double QelQuaternion::Length() const { return std::sqrt(DotProduct(*this)); }

double QelQuaternion::Normalize()
{
    const double length = Length();
    // Dividing a zero quaternion would leave NaNs in every later product.
    if (length == 0.0) return 0.0;
    x /= length;
    y /= length;
    z /= length;
    w /= length;
    return length;
}

void QelQuaternion::Conjugate()
{
    x = -x;
    y = -y;
    z = -z;
}

void QelQuaternion::Inverse()
{
    const double n = DotProduct(*this);
    if (n == 0.0) {
        Set(0.0, 0.0, 0.0, 0.0);
        return;
    }
    if (n != 1.0) *this *= 1.0 / n;
    Conjugate();
}

QelQuaternion QelQuaternion::Slerp(const QelQuaternion& p, double t) const
{
    // A dot product near -1 means p is nearly -this, the same rotation: the sign flip below makes
    // that the linear case too, so the result stays on this rotation instead of swinging round.
    const double dot = DotProduct(p);
    double a = std::fabs(dot);
    double s0 = 1.0 - t;
    double s1 = t;
    if (1.0 - a > kQelTolerance) {
        a = std::clamp(a, -1.0, 1.0);
        const double omega = std::acos(a);
        const double sinOmega = std::sin(omega);
        s0 = std::sin((1.0 - t) * omega) / sinOmega;
        s1 = std::sin(t * omega) / sinOmega;
    }
    if (dot < 0.0) s1 = -s1;
    return {s0 * x + s1 * p.x, s0 * y + s1 * p.y, s0 * z + s1 * p.z, s0 * w + s1 * p.w};
}

void QelQuaternion::Pow(double t)
{
    // Rounding can push w of a unit quaternion just past 1, where acos has no value.
    const double a = std::acos(std::clamp(w, -1.0, 1.0));
    if (std::fabs(a) <= kQelEpsilon) return;
    const double s = std::sin(a * t) / std::sin(a);
    x *= s;
    y *= s;
    z *= s;
    w = std::cos(a * t);
}

double QelQuaternion::SetFromTwoVectors(const QelVector4& a, const QelVector4& b)
{
    // Below this fraction of |a| |b| the quaternion is rounding noise: the directions are opposite.
    constexpr double kOppositeThreshold = 1e-12;
    const QelVector4 axis = a.CrossProduct(b);
    const double lengths = a.Length() * b.Length();
    Set(axis.x, axis.y, axis.z, a.DotProduct(b) + lengths);
    if (lengths == 0.0 || Length() > kOppositeThreshold * lengths) return w;

    // The formula degenerates to zero for opposite directions, which would read as no rotation at all.
    // Any axis perpendicular to a serves: cross a with the coordinate axis it leans on least.
    const double ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
    QelVector4 other(0.0, 0.0, 0.0, 0.0);
    if (ax <= ay && ax <= az) other.x = 1.0;
    else if (ay <= az) other.y = 1.0;
    else other.z = 1.0;
    QelVector4 perpendicular = a.CrossProduct(other);
    perpendicular.Normalize();
    Set(perpendicular.x * lengths, perpendicular.y * lengths, perpendicular.z * lengths, 0.0);
    return w;
}

void QelQuaternion::SetSphericXYZ(const QelVector4& angles)
{
    const double hx = angles.x * kQelHalfDegreesToRadians;
    const double hy = angles.y * kQelHalfDegreesToRadians;
    const double hz = angles.z * kQelHalfDegreesToRadians;
    const double cx = std::cos(hx), sx = std::sin(hx);
    const double cy = std::cos(hy), sy = std::sin(hy);
    const double cz = std::cos(hz), sz = std::sin(hz);
    w = cy * cx * cz;
    x = cy * sx * cz;
    y = sy * cx + sz * sx;
    z = sz * cx - sy * sx;
    Normalize();
}

QelVector4 QelQuaternion::GetSphericXYZ() const
{
    QelQuaternion q = *this;
    q.Normalize();
    // Image of the X axis under q.
    const double f = 2.0 * (0.5 - q.y * q.y - q.z * q.z);
    const double g = 2.0 * (q.w * q.z + q.y * q.x);
    const double e = 2.0 * (q.z * q.x - q.w * q.y);
    const double h = std::sqrt(e * e + g * g + (f + 1.0) * (f + 1.0));
    const double u = -e / h;
    const double v = g / h;
    const double l = u * u * v * v;
    double o = 1.0;
    if (l > kQelSphericThreshold) o = std::sqrt(0.5 / l * (1.0 - std::sqrt(std::max(0.0, 1.0 - 4.0 * l))));
    const double ax = std::fabs(q.w) > kQelSphericThreshold ? std::atan(q.x / q.w) : kQelHalfPi;
    const double ay = std::asin(u * o);
    const double az = std::asin(v * o);
    return {ax * kQelHalfRadiansToDegrees, ay * kQelHalfRadiansToDegrees, az * kQelHalfRadiansToDegrees, 0.0};
}

int QelQuaternion::Compare(const QelQuaternion& p, double tolerance) const
{
    return QelCompareDoubles(Buffer(), p.Buffer(), 4, tolerance);
}

bool QelQuaternion::operator==(const QelQuaternion& p) const { return Compare(p, kQelTolerance) == 0; }

void QelQuaternionToEuler(QelVector4& v, const QelQuaternion& q)
{
    QelAffineMatrix m;
    m.SetQuaternionRotation(q);
    v = m.GetEulerXYZ();
    v.w = 0.0;
}
