// A rotation part r and a dual part d for dual-quaternion skinning: the rigid motion of rotation q
// then translation t is (q, 1/2 (t, 0) * q). Both parts are (0, 0, 0, 1) by default. The operators
// act part by part; Product is the dual-quaternion product.
#pragma once

#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelVector4.h"

class QelDualQuaternion {
public:
    QelDualQuaternion() = default;
    QelDualQuaternion(const QelQuaternion& r, const QelQuaternion& d) : mFirst(r), mSecond(d) {}
    QelDualQuaternion(double rx, double ry, double rz, double rw, double dx, double dy, double dz, double dw);
    QelDualQuaternion(const QelQuaternion& rotation, const QelVector4& translation);

    void Set(double rx, double ry, double rz, double rw, double dx, double dy, double dz, double dw);

    QelQuaternion& GetFirstQuaternion() { return mFirst; }
    const QelQuaternion& GetFirstQuaternion() const { return mFirst; }
    QelQuaternion& GetSecondQuaternion() { return mSecond; }
    const QelQuaternion& GetSecondQuaternion() const { return mSecond; }
    QelQuaternion GetRotation() const { return mFirst; }
    // w = 1.
    QelVector4 GetTranslation() const;

    // A scalar added or subtracted changes the w of both parts.
    QelDualQuaternion operator+(double s) const { return {mFirst + s, mSecond + s}; }
    QelDualQuaternion operator-(double s) const { return {mFirst - s, mSecond - s}; }
    QelDualQuaternion operator*(double s) const { return {mFirst * s, mSecond * s}; }
    QelDualQuaternion operator/(double s) const;
    QelDualQuaternion& operator+=(double s);
    QelDualQuaternion& operator-=(double s);
    QelDualQuaternion& operator*=(double s);
    QelDualQuaternion& operator/=(double s);
    QelDualQuaternion operator-() const { return {-mFirst, -mSecond}; }

    QelDualQuaternion operator+(const QelDualQuaternion& f) const { return {mFirst + f.mFirst, mSecond + f.mSecond}; }
    QelDualQuaternion operator-(const QelDualQuaternion& f) const { return {mFirst - f.mFirst, mSecond - f.mSecond}; }
    QelDualQuaternion& operator+=(const QelDualQuaternion& f);
    QelDualQuaternion& operator-=(const QelDualQuaternion& f);
    // Part by part quaternion products and quotients, not the dual-quaternion product.
    QelDualQuaternion operator*(const QelDualQuaternion& f) const { return {mFirst * f.mFirst, mSecond * f.mSecond}; }
    QelDualQuaternion operator/(const QelDualQuaternion& f) const { return {mFirst / f.mFirst, mSecond / f.mSecond}; }
    QelDualQuaternion& operator*=(const QelDualQuaternion& f);
    QelDualQuaternion& operator/=(const QelDualQuaternion& f);

    // (r1 r2, r1 d2 + d1 r2).
    QelDualQuaternion Product(const QelDualQuaternion& f) const;
    // (r, r (v, 0) + d).
    QelDualQuaternion MultiplyTranslation(const QelVector4& v) const;
    // Both parts over the rotation part's length; nothing when that length is at most 2^-52.
    void Normalize();
    // Nothing when the rotation part's squared length is at most 2^-52.
    void Inverse();
    // p rotated then translated (w = 1), for a unit dual quaternion.
    QelVector4 Deform(const QelVector4& p) const;
    void Conjugate();
    void NegateDualPart();
    void ConjugateAndNegateDualPart();

    bool operator==(const QelDualQuaternion& f) const { return mFirst == f.mFirst && mSecond == f.mSecond; }
    bool operator!=(const QelDualQuaternion& f) const { return !(*this == f); }

private:
    QelQuaternion mFirst;
    QelQuaternion mSecond;
};
