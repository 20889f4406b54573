// Four doubles x, y, z, w: points, directions, Euler angles and scalings, laid out as QelDouble4.
// Arithmetic operators act on all four components; the geometric operations (dot and cross product,
// lengths, normalisation, equality) on x, y, z only. Equality: each of x, y, z within 1e-6.
#pragma once

#include "sdk/core/QelDouble4.h"

struct QelVector4 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;

    constexpr QelVector4() = default;
    constexpr QelVector4(double vx, double vy, double vz, double vw) : x(vx), y(vy), z(vz), w(vw) {}
    constexpr QelVector4(const QelDouble4& v) : x(v.data[0]), y(v.data[1]), z(v.data[2]), w(v.data[3]) {}
    // A three-double vector is a point: w becomes 1.
    constexpr QelVector4(const QelDouble3& v) : x(v.data[0]), y(v.data[1]), z(v.data[2]), w(1.0) {}

    QelVector4& operator=(const QelDouble4& v);
    QelVector4& operator=(const QelDouble3& v);
    void Set(double vx, double vy, double vz, double vw);

    QelVector4 operator+(double s) const { return {x + s, y + s, z + s, w + s}; }
    QelVector4 operator-(double s) const { return {x - s, y - s, z - s, w - s}; }
    QelVector4 operator*(double s) const { return {x * s, y * s, z * s, w * s}; }
    QelVector4 operator/(double s) const { return {x / s, y / s, z / s, w / s}; }
    QelVector4& operator+=(double s);
    QelVector4& operator-=(double s);
    QelVector4& operator*=(double s);
    QelVector4& operator/=(double s);

    QelVector4 operator-() const { return {-x, -y, -z, -w}; }

    QelVector4 operator+(const QelVector4& u) const { return {x + u.x, y + u.y, z + u.z, w + u.w}; }
    QelVector4 operator-(const QelVector4& u) const { return {x - u.x, y - u.y, z - u.z, w - u.w}; }
    QelVector4 operator*(const QelVector4& u) const { return {x * u.x, y * u.y, z * u.z, w * u.w}; }
    QelVector4 operator/(const QelVector4& u) const { return {x / u.x, y / u.y, z / u.z, w / u.w}; }
    QelVector4& operator+=(const QelVector4& u);
    QelVector4& operator-=(const QelVector4& u);
    QelVector4& operator*=(const QelVector4& u);
    QelVector4& operator/=(const QelVector4& u);

    double DotProduct(const QelVector4& u) const { return x * u.x + y * u.y + z * u.z; }
    // w of the result is always 1.
    QelVector4 CrossProduct(const QelVector4& u) const;
    double Length() const;
    double SquareLength() const { return x * x + y * y + z * z; }
    double Distance(const QelVector4& u) const;
    // x, y, z to unit length, w kept; a length of exactly 0 leaves x, y, z at 0.
    void Normalize();

    // QelCompareDoubles on x, y, z.
    int Compare(const QelVector4& u, double tolerance) const;
    bool operator==(const QelVector4& u) const;
    bool operator!=(const QelVector4& u) const { return !(*this == u); }

    // True when the first n components (n clamped to 0..4) are bit for bit +0.0.
    bool IsZero(int n) const;
    // Each of x, y, z that is NaN or infinite becomes 0.
    void ResetNonFinite();

    double* Buffer() { return &x; }
    const double* Buffer() const { return &x; }

    // Euler XYZ angles (degrees) of the rotation turning the direction origin->a into origin->b;
    // only x, y, z of angles are written. Always true.
    static bool AnglesBetweenDirections(const QelVector4& origin, const QelVector4& a, const QelVector4& b,
                                        QelVector4& angles);
};

static_assert(sizeof(QelVector4) == sizeof(QelDouble4));
