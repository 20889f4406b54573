// The Euler XYZ angles (degrees) of a 3x3 rotation part given by its three rows, inline: the
// motion importers turn each joint's channel rotations into these angles once per frame, with the
// rows still in registers. QelAffineMatrix::GetRotation and GetEulerXYZ are these functions.
#pragma once

#include "sdk/core/QelMath.h"
#include "sdk/core/QelVector4.h"

#include <cmath>

namespace QelEulerXYZ {

// The affine rotation queries treat sqrt(m0^2 + m1^2) below 2^-19 as gimbal lock, the order-aware
// conversion only below 2^-48; near the lock the two queries answer differently, on purpose.
inline constexpr double kGimbal = 1.9073486328125e-6;

// Row a cross row b, dotted with row c, term for term.
inline double Determinant(const double* a, const double* b, const double* c)
{
    return (a[1] * b[2] - a[2] * b[1]) * c[0] + (a[2] * b[0] - a[0] * b[2]) * c[1] + (a[0] * b[1] - a[1] * b[0]) * c[2];
}

inline double RowLength(const double* r) { return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]); }

// The angles of an orthonormal 3x3 part, from the only entries they depend on (row by row: 0, 1
// and 2 of the first row, 1 and 2 of the second, 1 and 2 of the third).
[[gnu::always_inline]] inline QelVector4 Of(double m0, double m1, double m2, double m5, double m6, double m9,
                                           double m10)
{
    const double q = std::sqrt(m0 * m0 + m1 * m1);
    double x, z;
    if (q > kGimbal) {
        x = std::atan2(m6, m10);
        z = std::atan2(m1, m0);
    } else {
        x = std::atan2(-m9, m5);
        z = 0.0;
    }
    const double y = std::atan2(-m2, q);
    return {x * kQelRadiansToDegrees, y * kQelRadiansToDegrees, z * kQelRadiansToDegrees, 0.0};
}

// The angles of the rotation of rows a, b, c with their scaling divided out (negated for a
// left-handed part); w is 0.
[[gnu::always_inline]] inline QelVector4 OfRows(const double* a, const double* b, const double* c)
{
    const double sign = Determinant(a, b, c) >= 0.0 ? 1.0 : -1.0;
    // A zero row stays zero rather than filling the angles with NaNs.
    const double la = RowLength(a), lb = RowLength(b), lc = RowLength(c);
    const double da = la == 0.0 ? 1.0 : sign * la;
    const double db = lb == 0.0 ? 1.0 : sign * lb;
    const double dc = lc == 0.0 ? 1.0 : sign * lc;
    // Only the seven entries the angles read are divided, each as the whole row's division would.
    return Of(a[0] / da, a[1] / da, a[2] / da, b[1] / db, b[2] / db, c[1] / dc, c[2] / dc);
}

// The rows of the rotation of Euler XYZ angles (degrees); only the entries of the 3x3 part are
// written. QelAffineMatrix::SetEulerXYZ is this function.
[[gnu::always_inline]] inline void Rows(double x, double y, double z, double* a, double* b, double* c)
{
    const double ax = x * kQelDegreesToRadians, ay = y * kQelDegreesToRadians, az = z * kQelDegreesToRadians;
    // A zero angle (often two of the three) skips the library call: cos(+-0) is 1 and sin(+-0) is
    // the zero itself, sign and all, so the matrix is the same bit for bit.
    const double cx = ax == 0.0 ? 1.0 : std::cos(ax), sx = ax == 0.0 ? ax : std::sin(ax);
    const double cy = ay == 0.0 ? 1.0 : std::cos(ay), sy = ay == 0.0 ? ay : std::sin(ay);
    const double cz = az == 0.0 ? 1.0 : std::cos(az), sz = az == 0.0 ? az : std::sin(az);
    a[0] = cz * cy;
    a[1] = sz * cy;
    a[2] = -sy;
    b[0] = sy * sx * cz - sz * cx;
    b[1] = sy * sx * sz + cz * cx;
    b[2] = cy * sx;
    c[0] = sy * cx * cz + sz * sx;
    c[1] = sy * cx * sz - cz * sx;
    c[2] = cy * cx;
}

} // namespace QelEulerXYZ
