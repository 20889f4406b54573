// The toolkit's 3x4 affine transform: a linear part L with the columns axisX, axisY, axisZ (the
// images of the unit axes) and a translation origin, twelve doubles in that order. A point p
// maps to p.x*axisX + p.y*axisY + p.z*axisZ + origin, a vector to L*v. A*B applies B first.
// QelMatrix3d is the linear part alone. Independent of the SDK's 4x4 matrices, from whose
// layout a transform can be filled.
#pragma once

#include "sdk/geometry/QelPoint.h"

struct QelUnitVector3d;
struct QelSegment3d;
struct QelLine3d;
struct QelPlane3d;
struct QelPlaneFrame3d;
struct QelBox3d;

struct QelMatrix3d {
    QelPoint3d axisX{1.0, 0.0, 0.0};
    QelPoint3d axisY{0.0, 1.0, 0.0};
    QelPoint3d axisZ{0.0, 0.0, 1.0};

    // The nine entries times s.
    void Scale(double s);
    // axisX*a, axisY*b, axisZ*c.
    void Scale(double a, double b, double c);
    double Determinant() const;
    // |det| >= 1e-12.
    bool IsInvertible() const;
};

struct QelTransform3d : QelMatrix3d {
    QelPoint3d origin;

    // The identity.
    constexpr QelTransform3d() = default;
    // Twelve floats in storage order, converted to double.
    explicit QelTransform3d(const float values[12]);
    // The SDK's 4x4 matrix (sixteen doubles row by row): rows 0-2 become the axes, row 3's first
    // three elements the origin.
    static QelTransform3d FromMatrix(const double matrix[16]);

    void SetIdentity();
    void SetZero();
    // L = s*I, origin zero.
    void SetScale(double s);
    // Note the origin comes first.
    void Set(const QelPoint3d& newOrigin, const QelPoint3d& x, const QelPoint3d& y, const QelPoint3d& z);
    void Get(QelPoint3d& outOrigin, QelPoint3d& x, QelPoint3d& y, QelPoint3d& z) const;
    const QelPoint3d& GetOrigin() const { return origin; }
    // L*w = (u . w) v, origin zero.
    void SetOuterProduct(const QelPoint3d& u, const QelPoint3d& v);
    // L*w = w x v, origin zero.
    void SetCrossProduct(const QelPoint3d& v);

    // out = this*other; out may be this or other.
    void Multiply(QelTransform3d& out, const QelTransform3d& other) const;
    // this := other*this.
    void PreMultiply(const QelTransform3d& other);
    // this := this*other.
    void PostMultiply(const QelTransform3d& other);

    // Entry by entry over all twelve entries, translation included.
    QelTransform3d operator+(const QelTransform3d& o) const;
    QelTransform3d operator-(const QelTransform3d& o) const;
    QelTransform3d operator*(double s) const;
    QelTransform3d& operator+=(const QelTransform3d& o);
    QelTransform3d& operator-=(const QelTransform3d& o);
    QelTransform3d& operator*=(double s);

    // origin += a*axisX + b*axisY + c*axisZ (this*Translation).
    void Translate(double a, double b, double c);
    void Translate(const QelPoint3d& v) { Translate(v.x, v.y, v.z); }
    // this*R, right-handed rotations in radians about the local axes.
    void RotateX(double angle);
    void RotateY(double angle);
    void RotateZ(double angle);
    // this*R(angle, k); k a unit axis through the origin (not normalised here).
    void RotateAxis(double angle, const QelUnitVector3d& k);
    // this*T, T the rotation by angle about the line.
    void RotateAboutLine(double angle, const QelLine3d& line);
    // this*R, R the rotation taking the unit direction `from` onto `to`.
    void RotateBetween(const QelUnitVector3d& from, const QelUnitVector3d& to);
    // this*M, M the reflection in the plane.
    void Reflect(const QelPlane3d& plane);
    // L transposed in place, origin zeroed.
    void Transpose();
    double Determinant() const { return QelMatrix3d::Determinant(); }

    // In place by Gauss-Jordan elimination with partial pivoting; false and no change when a
    // pivot falls below 1e-12.
    bool Invert();
    // In place by cofactors; false and no change when |det| < 1e-12.
    bool InvertByCofactors();
    // A copy inverted with Invert (the unchanged copy when singular).
    QelTransform3d Inverse() const;
    // The transform for normals: the inverse's transposed L, origin zero. ok reports whether the
    // inversion succeeded; on failure out is an unchanged copy.
    void NormalMatrix(QelTransform3d& out, bool& ok) const;
    // NormalMatrix, negated when this mirrors (det < 0) so transformed normals keep their sides.
    void OrientedNormalMatrix(QelTransform3d& out, bool& ok) const;

    bool operator==(const QelTransform3d& o) const;
    bool operator!=(const QelTransform3d& o) const { return !(*this == o); }
    // Every entry differs by strictly less than the tolerance.
    bool IsEqual(const QelTransform3d& o, double tolerance) const;

    // The three basic applications write nothing when out is the input object itself.
    void TransformPoint(QelPoint3d& out, const QelPoint3d& p) const;
    void TransformVector(QelPoint3d& out, const QelPoint3d& v) const;
    void TransformHomogeneous(QelPoint4d& out, const QelPoint4d& q) const;
    void TransformSegment(QelSegment3d& out, const QelSegment3d& s) const;
    // The direction is normalised again (its validity recomputed).
    void TransformLine(QelLine3d& out, const QelLine3d& line) const;
    // The normal through the normal matrix, normalised again.
    void TransformPlane(QelPlane3d& out, const QelPlane3d& plane) const;
    // Origin as a point, normal as a plane's, axes as vectors, then Orthogonalize(false).
    void TransformPlaneFrame(QelPlaneFrame3d& out, const QelPlaneFrame3d& frame) const;
    // The box of the eight transformed corners; an empty box stays the canonical empty box.
    void TransformBox(QelBox3d& out, const QelBox3d& box) const;
};

inline QelTransform3d operator*(double s, const QelTransform3d& t) { return t * s; }
// b*a: a applied first.
QelTransform3d QelCompose(const QelTransform3d& a, const QelTransform3d& b);

// Free forms: the transform last, the output returned.
QelPoint3d QelTransformPoint(const QelPoint3d& p, const QelTransform3d& t);
QelPoint3d QelTransformVector(const QelPoint3d& v, const QelTransform3d& t);
QelPoint4d QelTransformHomogeneous(const QelPoint4d& q, const QelTransform3d& t);
QelSegment3d QelTransformSegment(const QelSegment3d& s, const QelTransform3d& t);
QelLine3d QelTransformLine(const QelLine3d& line, const QelTransform3d& t);
QelPlane3d QelTransformPlane(const QelPlane3d& plane, const QelTransform3d& t);
QelPlaneFrame3d QelTransformPlaneFrame(const QelPlaneFrame3d& frame, const QelTransform3d& t);
QelBox3d QelTransformBox(const QelBox3d& box, const QelTransform3d& t);
