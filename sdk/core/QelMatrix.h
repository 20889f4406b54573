// A general 4x4 matrix of doubles (cluster and pose matrices, views, projections): 16 doubles row by
// row, element (i, j) at 4i + j; points are row vectors (p * M); the translation is row 3; A * B
// applies B first. The identity by default. Equality: all 16 elements within 1e-6.
#pragma once

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelVector4.h"

class QelAffineMatrix;

class QelMatrix : public QelDouble4x4 {
public:
    QelMatrix() { SetIdentity(); }
    QelMatrix(double m00, double m01, double m02, double m03, double m10, double m11, double m12, double m13,
              double m20, double m21, double m22, double m23, double m30, double m31, double m32, double m33);
    QelMatrix(const QelAffineMatrix& a);
    QelMatrix(const QelVector4& t, const QelVector4& r, const QelVector4& s) { SetTRS(t, r, s); }
    QelMatrix(const QelVector4& t, const QelQuaternion& q, const QelVector4& s) { SetTQS(t, q, s); }

    // The 16 elements of the affine matrix of the same arguments.
    void SetTRS(const QelVector4& t, const QelVector4& r, const QelVector4& s);
    void SetTQS(const QelVector4& t, const QelQuaternion& q, const QelVector4& s);

    // Indices 0 to 3; outside the range Get reads 0, GetRow and GetColumn the zero vector, and the
    // setters do nothing.
    double Get(int i, int j) const;
    void Set(int i, int j, double v);
    QelVector4 GetRow(int i) const;
    void SetRow(int i, const QelVector4& v);
    QelVector4 GetColumn(int i) const;
    void SetColumn(int i, const QelVector4& v);

    void SetIdentity();
    QelMatrix Transpose() const;

    QelMatrix operator-() const;
    QelMatrix operator+(const QelMatrix& n) const;
    QelMatrix operator-(const QelMatrix& n) const;
    QelMatrix& operator+=(const QelMatrix& n);
    QelMatrix& operator-=(const QelMatrix& n);
    QelMatrix operator*(double s) const;
    QelMatrix& operator*=(double s);
    QelMatrix operator*(const QelMatrix& n) const;
    QelMatrix& operator*=(const QelMatrix& n);

    // Gaussian elimination with partial pivoting. A singular matrix gives the identity, so a result
    // equal to the identity for a matrix that is not the identity means the matrix was singular.
    QelMatrix Inverse() const;
    // Of the upper-left 3x3 block, not of the whole matrix.
    double Determinant() const;
    // Projective: divides by w' = p * column 3; the input w is ignored and the result's w is 1.
    QelVector4 TransformPoint(const QelVector4& p) const;

    int Compare(QelMatrix n, double tolerance) const;
    int Compare(const QelAffineMatrix& a, double tolerance) const;
    bool operator==(const QelMatrix& n) const;
    bool operator!=(const QelMatrix& n) const { return !(*this == n); }
    bool operator==(const QelAffineMatrix& a) const;
    bool operator!=(const QelAffineMatrix& a) const { return !(*this == a); }

    // View matrices from an eye, a direction or target, and an up vector. SetLookAt looks down the
    // negative z axis of the resulting frame; the left-handed forms down the positive one.
    void SetLookAt(const QelVector4& eye, const QelVector4& target, const QelVector4& up);
    void SetLookAtLeftHanded(const QelVector4& eye, const QelVector4& target, const QelVector4& up);
    void SetLookTo(const QelVector4& eye, const QelVector4& direction, const QelVector4& up);
    void SetLookToLeftHanded(const QelVector4& eye, const QelVector4& direction, const QelVector4& up);

    // Translation (w = 1), rotation (Euler XYZ degrees) or rotation quaternion, shear and positive
    // scaling; sign is -1 for a reflection, 1 otherwise, and is not written for a degenerate matrix.
    void Decompose(QelVector4& translation, QelVector4& rotation, QelVector4& shear, QelVector4& scaling,
                   double& sign) const;
    void Decompose(QelVector4& translation, QelQuaternion& rotation, QelVector4& shear, QelVector4& scaling,
                   double& sign) const;
};

static_assert(sizeof(QelMatrix) == 16 * sizeof(double));
