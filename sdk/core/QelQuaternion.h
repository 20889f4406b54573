// Quaternion x, y, z, w (w the scalar, component 3); the identity (0, 0, 0, 1) by default. Unit
// length is not enforced; the operations that normalise say so. The product is Hamilton's: the
// matrix of p * q applies q first. Equality: every component within 1e-6.
#pragma once

#include "sdk/core/QelVector4.h"

struct QelQuaternion {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;

    constexpr QelQuaternion() = default;
    constexpr QelQuaternion(double vx, double vy, double vz, double vw) : x(vx), y(vy), z(vz), w(vw) {}
    QelQuaternion(const QelVector4& axis, double degrees) { SetAxisAngle(axis, degrees); }

    void Set(double vx, double vy, double vz, double vw);
    // Rotation of degrees about axis; the axis is used as given and the result normalised.
    void SetAxisAngle(const QelVector4& axis, double degrees);

    // Components 0 to 3. Outside that range GetAt reads 0, SetAt does nothing and operator[] refers
    // to a scratch value that is not part of the quaternion.
    double& operator[](int i);
    const double& operator[](int i) const;
    double GetAt(int i) const;
    void SetAt(int i, double v);

    // A scalar added or subtracted changes w only.
    QelQuaternion operator+(double s) const { return {x, y, z, w + s}; }
    QelQuaternion operator-(double s) const { return {x, y, z, w - s}; }
    QelQuaternion& operator+=(double s);
    QelQuaternion& operator-=(double s);
    QelQuaternion operator*(double s) const { return {x * s, y * s, z * s, w * s}; }
    QelQuaternion& operator*=(double s);
    QelQuaternion operator/(double s) const;
    QelQuaternion& operator/=(double s);
    QelQuaternion operator-() const { return {-x, -y, -z, -w}; }

    QelQuaternion operator+(const QelQuaternion& p) const { return {x + p.x, y + p.y, z + p.z, w + p.w}; }
    QelQuaternion operator-(const QelQuaternion& p) const { return {x - p.x, y - p.y, z - p.z, w - p.w}; }
    QelQuaternion& operator+=(const QelQuaternion& p);
    QelQuaternion& operator-=(const QelQuaternion& p);
    QelQuaternion operator*(const QelQuaternion& p) const { return Product(p); }
    QelQuaternion& operator*=(const QelQuaternion& p);
    // this * the inverse of p.
    QelQuaternion operator/(const QelQuaternion& p) const;
    QelQuaternion& operator/=(const QelQuaternion& p);

    // this (x) p.
    QelQuaternion Product(const QelQuaternion& p) const;
    double DotProduct(const QelQuaternion& p) const { return x * p.x + y * p.y + z * p.z + w * p.w; }
    double Length() const;
    // Divides by the length and returns it; a zero quaternion stays zero and returns 0.
    double Normalize();
    void Conjugate();
    // Conjugate over the squared length; the zero quaternion stays zero.
    void Inverse();
    // Spherical interpolation from this (t = 0) to p (t = 1) along the shorter arc.
    QelQuaternion Slerp(const QelQuaternion& p, double t) const;
    // This to the power t, in place, for a unit quaternion: the rotation angle scaled by t about the
    // same axis. Unchanged when the angle is 0.
    void Pow(double t);
    // The rotation that turns direction a into direction b (x, y, z of each), unnormalised: vector
    // part a x b, scalar part a . b + |a| |b|; normalised it is the shortest arc. Returns the
    // scalar part. Opposite directions, where the shortest arc is not unique, give a half turn about
    // an axis perpendicular to a (vector part of length |a| |b|, scalar 0). A zero-length a or b
    // gives the zero quaternion: there is no direction to turn.
    double SetFromTwoVectors(const QelVector4& a, const QelVector4& b);

    // Twist about X (angles.x) followed by a swing of components angles.y, angles.z, in degrees.
    void SetSphericXYZ(const QelVector4& angles);
    QelVector4 GetSphericXYZ() const;

    int Compare(const QelQuaternion& p, double tolerance) const;
    bool operator==(const QelQuaternion& p) const;
    bool operator!=(const QelQuaternion& p) const { return !(*this == p); }

    double* Buffer() { return &x; }
    const double* Buffer() const { return &x; }
};

static_assert(sizeof(QelQuaternion) == 4 * sizeof(double));

// v = the Euler XYZ angles (degrees, w = 0) of q's rotation.
void QelQuaternionToEuler(QelVector4& v, const QelQuaternion& q);
