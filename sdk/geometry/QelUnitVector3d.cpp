#include "sdk/geometry/QelUnitVector3d.h"

#include "sdk/core/QelMath.h"

#include <cmath>

QelUnitVector3d::QelUnitVector3d(double vx, double vy, double vz) : x(vx), y(vy), z(vz) { Normalize(); }

QelUnitVector3d::QelUnitVector3d(const QelPoint3d& v) : x(v.x), y(v.y), z(v.z) { Normalize(); }

bool QelUnitVector3d::Normalize()
{
    QelPoint3d v(x, y, z);
    valid = v.Normalize();
    x = v.x;
    y = v.y;
    z = v.z;
    return valid;
}

void QelUnitVector3d::Set(double vx, double vy, double vz)
{
    x = vx;
    y = vy;
    z = vz;
    Normalize();
}

QelUnitVector3d QelUnitVector3d::operator-() const
{
    QelUnitVector3d u(*this);
    u.Negate();
    return u;
}

void QelUnitVector3d::Negate()
{
    x = -x;
    y = -y;
    z = -z;
}

double QelUnitVector3d::AngleTo(const QelUnitVector3d& u) const
{
    double d = Dot(u);
    if (d > 1.0) d = 1.0;
    if (d < -1.0) d = -1.0;
    return std::acos(d);
}

bool QelUnitVector3d::AngleTo(const QelUnitVector3d& u, double& angle) const
{
    if (!valid || !u.valid) {
        angle = kQelHalfPi;
        return false;
    }
    angle = AngleTo(u);
    return true;
}

double QelUnitVector3d::PolarAngle(const QelUnitVector3d& xAxis, const QelUnitVector3d& yAxis, bool positive) const
{
    if (!valid) return 0.0;
    double angle = std::atan2(Dot(yAxis), Dot(xAxis));
    if (positive && angle < 0.0) angle += 2.0 * kQelPi;
    return angle;
}

bool QelUnitVector3d::IsParallel(const QelUnitVector3d& u, double tolerance) const
{
    return valid && u.valid && std::fabs(Dot(u)) >= tolerance;
}

bool QelUnitVector3d::IsPerpendicular(const QelUnitVector3d& u, double tolerance) const
{
    return valid && u.valid && std::fabs(Dot(u)) <= tolerance;
}

QelPoint3d QelUnitVector3d::Rotate(const QelPoint3d& v, const QelUnitVector3d& axis, double angle)
{
    if (!axis.valid) return v;
    const QelPoint3d k = axis.ToPoint();
    const QelPoint3d p = k * v.Dot(k);
    const QelPoint3d q = v - p;
    return p + q * std::cos(angle) + k.Cross(q) * std::sin(angle);
}

QelUnitVector3d QelUnitVector3d::Interpolate(const QelUnitVector3d& from, const QelUnitVector3d& to, double f)
{
    if (!from.valid || !to.valid) return from;
    QelUnitVector3d k(from.Cross(to));
    const double theta = from.AngleTo(to);
    if (!k.valid) {
        if (theta <= kQelHalfPi) return from;
        // Opposite directions: any perpendicular axis will do; take the canonical one.
        k = QelUnitVector3d(from.ToPoint().Perpendicular());
    }
    return QelUnitVector3d(Rotate(from.ToPoint(), k, f * theta));
}

QelPoint3d QelUnitVector3d::Interpolate(const QelPoint3d& p, const QelPoint3d& q, double f)
{
    const double length = (1.0 - f) * p.Length() + f * q.Length();
    return Interpolate(QelUnitVector3d(p), QelUnitVector3d(q), f).ToPoint() * length;
}

double QelUnitVector3d::DegreesToRadians(double degrees) { return degrees * kQelDegreesToRadians; }
double QelUnitVector3d::RadiansToDegrees(double radians) { return radians * kQelRadiansToDegrees; }

QelPoint3d QelCrossProduct(const QelPoint3d& a, const QelUnitVector3d& b) { return a.Cross(b.ToPoint()); }
QelPoint3d QelCrossProduct(const QelUnitVector3d& a, const QelPoint3d& b) { return a.ToPoint().Cross(b); }
