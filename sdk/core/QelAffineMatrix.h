// The scene graph's transform: 16 doubles row by row, points are row vectors (p * M), the translation
// is row 3 (elements 12-14), A * B applies B first. Rows 0 to 2 are the rotation rows each scaled by
// that axis' scaling and column 3 is (0, 0, 0, 1); SetRow, assignment, negation and Transpose can
// leave that form, and the products, the inverse and TransformPoint read column 3 as (0, 0, 0, 1).
// Euler angles are degrees; rotation orders 0 to 5 are XYZ, XZY, YZX, YXZ, ZXY, ZYX, the first axis
// applied first, every rotation about the fixed frame axes.
#pragma once

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelVector4.h"

struct QelRotationOrderInfo {
    const char* name;
    int i, j, k; // axes in application order, 0 = X, 1 = Y, 2 = Z
    bool odd;    // parity
};

inline constexpr QelRotationOrderInfo kQelRotationOrders[] = {
    {"XYZ", 0, 1, 2, false}, {"XZY", 0, 2, 1, true}, {"YZX", 1, 2, 0, false},
    {"YXZ", 1, 0, 2, true},  {"ZXY", 2, 0, 1, false}, {"ZYX", 2, 1, 0, true},
};

// Per order: bit 1 the parity, bit 0 the repeated-axis flag (clear for all six).
inline constexpr int kQelRotationOrderCodes[] = {0, 2, 4, 6, 8, 10};

// Orders outside 0 to 5 read as order 0.
bool QelRotationOrderIsOdd(int order);
bool QelRotationOrderRepeatsAxis(int order);

class QelAffineMatrix : public QelDouble4x4 {
public:
    QelAffineMatrix() { SetIdentity(); }
    QelAffineMatrix(const QelVector4& t, const QelVector4& r, const QelVector4& s) { SetTRS(t, r, s); }
    // No Euler angles involved: the rotation of q, rows scaled by s, translation t.
    QelAffineMatrix(const QelVector4& t, const QelQuaternion& q, const QelVector4& s);

    void SetIdentity();
    void SetTRS(const QelVector4& t, const QelVector4& r, const QelVector4& s);
    // SetQuaternionRotation and row scaling, then SetTranslation (so it passes through Euler XYZ).
    void SetTQS(const QelVector4& t, const QelQuaternion& q, const QelVector4& s);

    QelVector4 GetTranslation() const { return {data[12], data[13], data[14], 0.0}; }
    QelVector4 GetRotation() const;
    // Row lengths; all three negated for a left-handed matrix.
    QelVector4 GetScaling() const;
    // Each rebuilds the whole matrix from translation, rotation and scaling, so shear is dropped.
    void SetTranslation(const QelVector4& t);
    void SetRotation(const QelVector4& r);
    void SetScaling(const QelVector4& s);
    void SetTranslationOnly(const QelVector4& t);

    // Rows, columns and elements 0 to 3; outside the range Get reads 0, GetRow and GetColumn the zero
    // vector, and SetRow does nothing.
    double Get(int i, int j) const;
    QelVector4 GetRow(int i) const;
    QelVector4 GetColumn(int i) const;
    void SetRow(int i, const QelVector4& v);

    // p.w is passed through.
    QelVector4 TransformPoint(const QelVector4& p) const;
    QelVector4 MultiplyRotation(const QelVector4& r) const;
    QelVector4 MultiplyScaling(const QelVector4& s) const;
    void ScaleRows(const QelVector4& v);

    QelAffineMatrix operator*(const QelAffineMatrix& b) const;
    QelAffineMatrix& operator*=(const QelAffineMatrix& b);
    // The new matrix has the scaled 3x3 part and a zero translation; the in-place forms keep the
    // translation.
    QelAffineMatrix operator*(double s) const;
    QelAffineMatrix operator/(double s) const;
    QelAffineMatrix& operator*=(double s);
    QelAffineMatrix& operator/=(double s);
    QelAffineMatrix operator-() const;

    // The identity when |Determinant()| <= 2^-52 or it is NaN: callers that must tell a singular
    // matrix test Determinant() against kQelEpsilon themselves.
    QelAffineMatrix Inverse() const;
    QelAffineMatrix Transpose() const;
    double Determinant() const;
    bool IsRightHanded() const;

    int Compare(const QelAffineMatrix& b, double tolerance) const;
    bool operator==(const QelAffineMatrix& b) const;
    bool operator!=(const QelAffineMatrix& b) const { return !(*this == b); }
    bool IsIdentity(double tolerance) const;

    // The 3x3 part only; the rest is kept.
    void SetEulerXYZ(const QelVector4& r);
    // Of an orthonormal 3x3 part; below 2^-19 for sqrt(m0^2 + m1^2) the gimbal-lock branch sets z = 0.
    QelVector4 GetEulerXYZ() const;
    // The whole matrix becomes the pure rotation (a1, a2, a3) = angles.x, .y, .z in that order.
    void SetEulerWithOrder(const QelVector4& angles, int order);
    QelVector4 GetEulerWithOrder(int order) const;

    // The 3x3 part only.
    void SetQuaternionRotation(const QelQuaternion& q);
    QelQuaternion GetQuaternionFromRotation() const;
    QelQuaternion GetQuaternion() const;
    void SetQuaternion(const QelQuaternion& q);
    QelQuaternion MultiplyQuaternion(const QelQuaternion& q) const;
    // Pure rotation between the rotations of this and b; zero translation, unit scaling.
    QelAffineMatrix Slerp(const QelAffineMatrix& b, double t) const;
};

static_assert(sizeof(QelAffineMatrix) == 16 * sizeof(double));
