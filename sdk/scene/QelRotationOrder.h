// QelRotationOrder: the order in which a node's three Euler angles (degrees, always held by axis as
// x, y, z) are applied: 0 to 5 the Euler orders XYZ, XZY, YZX, YXZ, ZXY, ZYX (the first axis applied
// first, about the fixed frame axes; axis triples in kQelRotationOrders), 6 the spheric XYZ form (a
// twist about X followed by a swing). Turns angles into a rotation matrix and back, and picks among
// equivalent triples the one nearest a reference. Orders outside 0 to 6 act as order 0.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector4.h"

class QelRotationOrder {
public:
    enum : int { kEulerXYZ = 0, kEulerXZY, kEulerYZX, kEulerYXZ, kEulerZXY, kEulerZYX, kSphericXYZ };

    explicit QelRotationOrder(int order = kEulerXYZ) : mOrder(order) {}
    int GetOrder() const { return mOrder; }
    void SetOrder(int order) { mOrder = order; }
    // Read as the plain order code wherever an int is expected.
    operator int() const { return mOrder; }

    // The whole matrix becomes the rotation of the angles (no translation, unit scaling).
    void EulerToMatrix(QelAffineMatrix& matrix, const double angles[3]) const;
    void EulerToMatrix(QelAffineMatrix& matrix, const QelVector4& angles) const;
    // x, y, z of the rotation part of matrix; w is set to 0.
    void MatrixToEuler(QelVector4& angles, const QelAffineMatrix& matrix) const;
    // Among the triples equivalent to angles (whole turns per angle, and the flipped triple: first
    // and last angle + 180, middle 180 - angle) the one nearest reference; true when the flipped
    // one was taken. In gimbal lock the outer angles share their distance to the reference.
    // The spheric order copies the angles. w of out is that of angles.
    bool ClosestEuler(QelVector4& out, const QelVector4& angles, const QelVector4& reference) const;
    static bool ClosestEulerXYZ(QelVector4& out, const QelVector4& angles, const QelVector4& reference);

    // The angle modulo 360, in [0, 360).
    static double WrapAngle(double angle);
    // a + 360 k nearest to b; an exact half turn keeps the smaller k in magnitude.
    static double ClosestEquivalentAngle(double a, double b);
    // Elements 0-2, 4-6 and 8-10 of out become the inverse of that 3x3 part of in (cofactors over
    // the determinant; a singular input gives non-finite values). The rest of out is kept.
    static void Invert3x3(QelAffineMatrix& out, const QelAffineMatrix& in);

    // The same operations for a bare order code, for callers that keep the order as an int.
    static void EulerToMatrix(int order, QelAffineMatrix& matrix, const QelVector4& angles)
    {
        QelRotationOrder(order).EulerToMatrix(matrix, angles);
    }
    static void MatrixToEuler(int order, QelVector4& angles, const QelAffineMatrix& matrix)
    {
        QelRotationOrder(order).MatrixToEuler(angles, matrix);
    }
    static bool ClosestEuler(int order, QelVector4& out, const QelVector4& angles, const QelVector4& reference)
    {
        return QelRotationOrder(order).ClosestEuler(out, angles, reference);
    }

private:
    int mOrder;
};
