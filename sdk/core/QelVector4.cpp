#include "sdk/core/QelVector4.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMath.h"
#include "sdk/core/QelQuaternion.h"

#include <cmath>
#include <cstring>

QelVector4& QelVector4::operator=(const QelDouble4& v)
{
    Set(v.data[0], v.data[1], v.data[2], v.data[3]);
    return *this;
}

QelVector4& QelVector4::operator=(const QelDouble3& v)
{
    Set(v.data[0], v.data[1], v.data[2], 1.0);
    return *this;
}

void QelVector4::Set(double vx, double vy, double vz, double vw)
{
    x = vx;
    y = vy;
    z = vz;
    w = vw;
}

QelVector4& QelVector4::operator+=(double s) { return *this = *this + s; }
QelVector4& QelVector4::operator-=(double s) { return *this = *this - s; }
QelVector4& QelVector4::operator*=(double s) { return *this = *this * s; }
QelVector4& QelVector4::operator/=(double s) { return *this = *this / s; }
QelVector4& QelVector4::operator+=(const QelVector4& u) { return *this = *this + u; }
QelVector4& QelVector4::operator-=(const QelVector4& u) { return *this = *this - u; }
QelVector4& QelVector4::operator*=(const QelVector4& u) { return *this = *this * u; }
QelVector4& QelVector4::operator/=(const QelVector4& u) { return *this = *this / u; }

QelVector4 QelVector4::CrossProduct(const QelVector4& u) const
{
    return {y * u.z - z * u.y, z * u.x - x * u.z, x * u.y - y * u.x, 1.0};
}

double QelVector4::Length() const { return std::sqrt(SquareLength()); }

double QelVector4::Distance(const QelVector4& u) const
{
    const double dx = x - u.x, dy = y - u.y, dz = z - u.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void QelVector4::Normalize()
{
    const double length = Length();
    if (length == 0.0) {
        x = y = z = 0.0;
        return;
    }
    x /= length;
    y /= length;
    z /= length;
}

int QelVector4::Compare(const QelVector4& u, double tolerance) const
{
    return QelCompareDoubles(Buffer(), u.Buffer(), 3, tolerance);
}

bool QelVector4::operator==(const QelVector4& u) const { return Compare(u, kQelTolerance) == 0; }

bool QelVector4::IsZero(int n) const
{
    static constexpr double kZeros[4] = {};
    if (n < 0) n = 0;
    if (n > 4) n = 4;
    return std::memcmp(Buffer(), kZeros, sizeof(double) * size_t(n)) == 0;
}

void QelVector4::ResetNonFinite()
{
    double* components[3] = {&x, &y, &z};
    for (double* c : components) {
        if (std::isnan(*c) || *c > kQelMaxDouble || *c < -kQelMaxDouble) *c = 0.0;
    }
}

bool QelVector4::AnglesBetweenDirections(const QelVector4& origin, const QelVector4& a, const QelVector4& b,
                                         QelVector4& angles)
{
    QelVector4 da(a.x - origin.x, a.y - origin.y, a.z - origin.z, 0.0);
    QelVector4 db(b.x - origin.x, b.y - origin.y, b.z - origin.z, 0.0);
    da.Normalize();
    db.Normalize();

    const auto within = [](const QelVector4& v, double limit) {
        return std::fabs(v.x) <= limit && std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
    };
    QelVector4 result;
    if (within(da - db, 0.001)) {
        result.Set(0.0, 0.0, 0.0, 0.0);
    } else if (within(da + db, 0.001)) {
        result.Set(180.0, 0.0, 0.0, 0.0);
    } else {
        // Unnormalised: the rotation matrix of a quaternion does not depend on its length.
        const QelVector4 axis = da.CrossProduct(db);
        const QelQuaternion q(axis.x, axis.y, axis.z, da.DotProduct(db) + da.Length() * db.Length());
        QelAffineMatrix m;
        m.SetQuaternion(q);
        result = m.GetRotation();
    }
    angles.x = result.x;
    angles.y = result.y;
    angles.z = result.z;
    return true;
}
