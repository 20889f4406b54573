#include "sdk/core/QelMath.h"

#include "sdk/core/QelVector4.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

int QelCompareDoubles(const double* a, const double* b, int count, double tolerance)
{
    if (tolerance == 0.0) return std::memcmp(a, b, sizeof(double) * size_t(count));
    for (int i = 0; i < count; ++i) {
        if (std::fabs(a[i] - b[i]) > tolerance) return 1;
    }
    return 0;
}

double QelDeterminant3x3(const double* m)
{
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[4] * (m[1] * m[10] - m[2] * m[9]) +
           m[8] * (m[1] * m[6] - m[2] * m[5]);
}

void QelMatrixSetIdentity(double* m)
{
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void QelMatrixTranspose(const double* m, double* out)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) out[4 * i + j] = m[4 * j + i];
    }
}

void QelMatrixNegate(const double* m, double* out)
{
    for (int i = 0; i < 16; ++i) out[i] = -m[i];
}

double QelMatrixGet(const double* m, int i, int j)
{
    return (unsigned(i) < 4u && unsigned(j) < 4u) ? m[4 * i + j] : 0.0;
}

QelVector4 QelMatrixGetRow(const double* m, int i)
{
    if (unsigned(i) >= 4u) return {};
    return {m[4 * i], m[4 * i + 1], m[4 * i + 2], m[4 * i + 3]};
}

QelVector4 QelMatrixGetColumn(const double* m, int i)
{
    if (unsigned(i) >= 4u) return {};
    return {m[i], m[i + 4], m[i + 8], m[i + 12]};
}

void QelMatrixSetRow(double* m, int i, const QelVector4& v)
{
    if (unsigned(i) >= 4u) return;
    m[4 * i] = v.x;
    m[4 * i + 1] = v.y;
    m[4 * i + 2] = v.z;
    m[4 * i + 3] = v.w;
}

int QelFindKnotSpan(int n, int p, double u, const double* knots)
{
    // n + p + 2 knots must be countable, so the midpoints below cannot overflow.
    if (!knots || n < 0 || p < 0 || int64_t(n) + p + 2 > INT_MAX) return -1;
    if (u == knots[n + 1]) return n;
    int low = p;
    int high = n + 1;
    int mid = (low + high) / 2;
    // Every pass either answers or narrows [low, high], so the loop ends even for a NaN u or
    // a degree above n.
    for (;;) {
        if (knots[mid] > u) high = mid;
        else if (u < knots[mid + 1]) return mid;
        else low = mid;
        mid = (low + high) / 2;
        if (high - low <= 1) return mid;
    }
}

