// Constants and small helpers shared by the SDK's maths types (vectors, matrices, quaternions).
// Angles cross the interfaces in degrees; equality of maths values means every component within
// kQelTolerance unless a caller passes its own tolerance.
#pragma once

#include <cstdint>

struct QelVector4;

inline constexpr double kQelTolerance = 1e-6;
inline constexpr double kQelDegreesToRadians = 0.017453292519943295;
inline constexpr double kQelRadiansToDegrees = 57.29577951308232;
inline constexpr double kQelPi = 3.141592653589793;
inline constexpr double kQelHalfPi = 1.5707963267948966;
// 2^-52: the singularity and degeneracy threshold of the inverses and normalisations.
inline constexpr double kQelEpsilon = 2.220446049250313e-16;
inline constexpr double kQelMaxDouble = 1.7976931348623157e308;

// The one comparison rule of every maths type. A tolerance of exactly 0 compares the bytes
// (memcmp's sign; -0.0 differs from +0.0, an identical NaN is equal). Otherwise 1 as soon as one
// pair differs by more than the tolerance, else 0; a NaN difference counts as equal.
int QelCompareDoubles(const double* a, const double* b, int count, double tolerance);

// Determinant of the upper-left 3x3 block of 16 doubles stored row by row.
double QelDeterminant3x3(const double* m);

// Element access shared by the general and the affine matrix (16 doubles row by row). Indices
// outside 0 to 3 read 0 or the zero vector and write nothing.
void QelMatrixSetIdentity(double* m);
void QelMatrixTranspose(const double* m, double* out);
void QelMatrixNegate(const double* m, double* out);
double QelMatrixGet(const double* m, int i, int j);
QelVector4 QelMatrixGetRow(const double* m, int i);
QelVector4 QelMatrixGetColumn(const double* m, int i);
void QelMatrixSetRow(double* m, int i, const QelVector4& v);

// Index of the knot interval holding u, for a B-spline with n + 1 control points and degree p over
// the non-decreasing array knots (n + p + 2 values). -1 for a null array, a negative n or p, or more knots than an int counts.
int QelFindKnotSpan(int n, int p, double u, const double* knots);

// The decimal digits x 10^exponent as a double, when that can be worked out in one rounding: the
// digits within 2^53 and the power of ten within 10^22, both exact in a double, so the one
// multiplication or division gives the correctly rounded value a full conversion gives. False
// (value untouched) otherwise, for the caller's full conversion.
// Inline: the text readers call it once per number.
inline bool QelExactDecimalToDouble(uint64_t digits, int64_t exponent, double& value)
{
    static constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (digits > (uint64_t(1) << 53) || exponent < -22 || exponent > 22) return false;
    value = exponent < 0 ? double(digits) / kExactTens[-exponent] : double(digits) * kExactTens[exponent];
    return true;
}
