// A direction in space that knows whether it is one. Invariant: either valid and of unit length,
// or not valid and (0, 0, 0). Every construction from coordinates normalises; a vector whose
// squared length is not above QelGeomTolerance::LinearSquared becomes the invalid value, so
// degenerate input never fails, it only yields an invalid direction.
#pragma once

#include "sdk/geometry/QelPoint.h"

struct QelUnitVector3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool valid = false;

    // The invalid value.
    constexpr QelUnitVector3d() = default;
    QelUnitVector3d(double vx, double vy, double vz);
    explicit QelUnitVector3d(const QelPoint3d& v);

    static constexpr QelUnitVector3d Invalid() { return {}; }
    // The exact unit axes 0 (x), 1 (y) and 2 (z); any other index gives the invalid value.
    static constexpr QelUnitVector3d Axis(int index)
    {
        return index == 0   ? QelUnitVector3d(Exact{}, 1.0, 0.0, 0.0)
               : index == 1 ? QelUnitVector3d(Exact{}, 0.0, 1.0, 0.0)
               : index == 2 ? QelUnitVector3d(Exact{}, 0.0, 0.0, 1.0)
                            : QelUnitVector3d();
    }

    // Re-normalises the stored coordinates by the rule above; returns the validity.
    bool Normalize();
    void Set(double vx, double vy, double vz);
    bool IsValid() const { return valid; }
    QelPoint3d ToPoint() const { return {x, y, z}; }

    QelUnitVector3d operator-() const;
    void Negate();

    double Dot(const QelUnitVector3d& u) const { return x * u.x + y * u.y + z * u.z; }
    double Dot(const QelPoint3d& v) const { return x * v.x + y * v.y + z * v.z; }
    // Never normalised.
    QelPoint3d Cross(const QelUnitVector3d& u) const { return ToPoint().Cross(u.ToPoint()); }
    QelPoint3d Cross(const QelPoint3d& v) const { return ToPoint().Cross(v); }

    // acos of the dot product clamped to [-1, 1]; no validity test.
    double AngleTo(const QelUnitVector3d& u) const;
    // pi/2 and false when either vector is invalid; else the angle and true.
    bool AngleTo(const QelUnitVector3d& u, double& angle) const;
    // atan2(this . yAxis, this . xAxis), plus 2 pi when positive is set and the angle is negative;
    // 0 for an invalid vector.
    double PolarAngle(const QelUnitVector3d& xAxis, const QelUnitVector3d& yAxis, bool positive) const;
    // Both valid and |dot| >= tolerance (either orientation).
    bool IsParallel(const QelUnitVector3d& u, double tolerance) const;
    // Both valid and |dot| <= tolerance.
    bool IsPerpendicular(const QelUnitVector3d& u, double tolerance) const;

    // v turned right-handedly about the valid unit axis by angle radians; an invalid axis gives v.
    static QelPoint3d Rotate(const QelPoint3d& v, const QelUnitVector3d& axis, double angle);
    // The direction a fraction f of the way from `from` to `to` along the great circle; `from` when
    // either is invalid or both are the same direction; opposite directions turn about the
    // normalised perpendicular of `from`.
    static QelUnitVector3d Interpolate(const QelUnitVector3d& from, const QelUnitVector3d& to, double f);
    // Lengths interpolated linearly, directions as above.
    static QelPoint3d Interpolate(const QelPoint3d& p, const QelPoint3d& q, double f);

    static double DegreesToRadians(double degrees);
    static double RadiansToDegrees(double radians);

    bool operator==(const QelUnitVector3d& u) const { return x == u.x && y == u.y && z == u.z; }
    bool operator!=(const QelUnitVector3d& u) const { return !(*this == u); }

private:
    struct Exact {};
    constexpr QelUnitVector3d(Exact, double vx, double vy, double vz) : x(vx), y(vy), z(vz), valid(true) {}
};

inline QelPoint3d operator*(double s, const QelUnitVector3d& u) { return u.ToPoint() * s; }

// Cross products mixing unit vectors and points; never normalised.
QelPoint3d QelCrossProduct(const QelPoint3d& a, const QelUnitVector3d& b);
QelPoint3d QelCrossProduct(const QelUnitVector3d& a, const QelPoint3d& b);

// The toolkit's axes X, Y, Z.
inline constexpr QelUnitVector3d QelGeomAxes[3] = {QelUnitVector3d::Axis(0), QelUnitVector3d::Axis(1),
                                                   QelUnitVector3d::Axis(2)};
