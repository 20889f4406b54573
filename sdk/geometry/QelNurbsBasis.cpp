#include "sdk/geometry/QelNurbsBasis.h"

#include "sdk/core/QelMemory.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr double kNurbsBasisTolerance = 1e-8;

// Scratch doubles for one call: on the stack for the orders files use in practice, from the SDK
// allocator beyond that. Data() is null when the allocation failed.
class NurbsBasisScratch {
public:
    explicit NurbsBasisScratch(size_t count)
    {
        if (count <= kLocalCount) {
            mData = mLocal;
        } else if (count <= SIZE_MAX / sizeof(double)) {
            mData = static_cast<double*>(QelMalloc(count * sizeof(double)));
            mHeap = mData != nullptr;
        }
    }
    ~NurbsBasisScratch()
    {
        if (mHeap) QelFree(mData);
    }
    NurbsBasisScratch(const NurbsBasisScratch&) = delete;
    NurbsBasisScratch& operator=(const NurbsBasisScratch&) = delete;

    double* Data() const { return mData; }

private:
    static constexpr size_t kLocalCount = 64;
    double mLocal[kLocalCount];
    double* mData = nullptr;
    bool mHeap = false;
};

void NurbsBasisZero(double* out, int64_t count)
{
    if (!out) return;
    for (int64_t i = 0; i < count; ++i) out[i] = 0.0;
}

// The factor of the first term of the order-wise recursion for function i at order r.
inline double NurbsBasisLeftFactor(double u, int64_t i, int r, const double* t)
{
    const double den = t[i + r - 1] - t[i];
    return den > kNurbsBasisTolerance ? (u - t[i]) / den : 0.0;
}

// True when N(i, order) only needs knots inside the vector.
inline bool NurbsBasisIndexFits(int i, int order, const double* knots, int knotCount)
{
    return knots && i >= 0 && int64_t(i) + order < int64_t(knotCount);
}

// Fills n[j] = N(i + j, 1)(u) for j = 0 ... order - 1.
void NurbsBasisOrderOne(double u, int i, int order, const double* t, double* n)
{
    for (int j = 0; j < order; ++j) {
        const int64_t q = int64_t(i) + j;
        n[j] = (t[q] <= u && u < t[q + 1]) ? 1.0 : 0.0;
    }
}

} // namespace

int QelNurbsCountSpans(const double* knots, int knotCount, int order)
{
    if (!knots || order < 1) return 0;
    const int64_t first = int64_t(order) - 1;
    const int64_t last = int64_t(knotCount) - order - 1;
    int spans = 0;
    for (int64_t i = first; i <= last; ++i) {
        if (knots[i + 1] - knots[i] > kNurbsBasisTolerance) ++spans;
    }
    return spans;
}

// The recursion shares its sub-terms: each N(j, r) is computed once, level by level, with the
// same expression the recursion uses, so the values match and the cost is order² instead of
// 2^order (an order read from a file must not stall the caller).
double QelNurbsBasis(double u, int i, int order, const double* knots, int knotCount)
{
    const int k = order < 1 ? 1 : order;
    if (!NurbsBasisIndexFits(i, k, knots, knotCount)) return 0.0;
    NurbsBasisScratch scratch{size_t(k)};
    double* n = scratch.Data();
    if (!n) return 0.0;
    const double* t = knots;
    NurbsBasisOrderOne(u, i, k, t, n);
    for (int r = 2; r <= k; ++r) {
        for (int j = 0; j <= k - r; ++j) {
            const int64_t q = int64_t(i) + j;
            double value = n[j] * NurbsBasisLeftFactor(u, q, r, t);
            const double den = t[q + r] - t[q + 1];
            if (den > kNurbsBasisTolerance) value += n[j + 1] * (t[q + r] - u) / den;
            n[j] = value;
        }
    }
    return n[0];
}

double QelNurbsBasisDerivative(double u, int i, int order, const double* knots, int knotCount)
{
    if (order <= 1 || !NurbsBasisIndexFits(i, order, knots, knotCount)) return 0.0;
    const int k = order;
    NurbsBasisScratch scratch(size_t(k) * 2);
    double* n = scratch.Data();
    if (!n) return 0.0;
    double* d = n + k;
    const double* t = knots;
    NurbsBasisOrderOne(u, i, k, t, n);
    for (int j = 0; j < k; ++j) d[j] = 0.0;
    for (int r = 2; r <= k; ++r) {
        for (int j = 0; j <= k - r; ++j) {
            const int64_t q = int64_t(i) + j;
            double value = 0.0;
            double slope = 0.0;
            const double den1 = t[q + r - 1] - t[q];
            if (den1 > kNurbsBasisTolerance) {
                value += n[j] * (u - t[q]) / den1;
                slope += (d[j] * (u - t[q]) + n[j]) / den1;
            }
            const double den2 = t[q + r] - t[q + 1];
            if (den2 > kNurbsBasisTolerance) {
                value += n[j + 1] * (t[q + r] - u) / den2;
                slope += (d[j + 1] * (t[q + r] - u) - n[j + 1]) / den2;
            }
            n[j] = value;
            d[j] = slope;
        }
    }
    return d[0];
}

bool QelNurbsCurveBasis(int lastSpan, int form, int degree, int span, double u, const double* knots,
                        int knotCount, double* out)
{
    if (!out || degree < 0) return false;
    const int p = degree;
    if (p > 0 && (!knots || int64_t(span) - p + 1 < 0 || int64_t(span) + p >= int64_t(knotCount))) {
        NurbsBasisZero(out, int64_t(p) + 1);
        return false;
    }
    NurbsBasisScratch scratch((size_t(p) + 1) * 2);
    double* left = scratch.Data();
    if (!left) {
        NurbsBasisZero(out, int64_t(p) + 1);
        return false;
    }
    double* right = left + p + 1;
    const double* t = knots;
    out[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - t[int64_t(span) + 1 - j];
        right[j] = t[int64_t(span) + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double den = right[r + 1] + left[j - r];
            const double temp = den == 0.0 ? 0.0 : out[r] / den;
            out[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        out[j] = saved;
    }
    if ((form == 0 || form == 1) && span == lastSpan) out[p] = 1.0;
    return true;
}

void QelNurbsCurvePoint(int lastSpan, int pointCount, int form, int degree, double u, const double* knots,
                        int knotCount, const double* points, double out[4])
{
    if (!out) return;
    out[0] = out[1] = out[2] = 0.0;
    out[3] = -1.0;
    const int n = lastSpan;
    const int p = degree;
    // The search reads t(p) ... t(n + 1), the basis t(span - p + 1) ... t(span + p).
    if (!knots || !points || pointCount <= 0 || p < 0 || p > n ||
        int64_t(n) + (p > 0 ? p : 1) >= int64_t(knotCount))
        return;

    const double* t = knots;
    int span = n;
    if (u != t[int64_t(n) + 1]) {
        int low = p;
        int high = n + 1;
        int mid = low + (high - low) / 2;
        for (;;) {
            if (t[mid] > u) {
                high = mid;
            } else if (u < t[int64_t(mid) + 1]) {
                break;
            } else {
                low = mid;
            }
            mid = low + (high - low) / 2;
            if (high - low <= 1) break;
        }
        span = mid;
    }

    NurbsBasisScratch scratch(size_t(p) + 1);
    double* basis = scratch.Data();
    if (!basis || !QelNurbsCurveBasis(n, form, p, span, u, knots, knotCount, basis)) return;

    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    for (int j = 0; j <= p; ++j) {
        int64_t q = int64_t(span) - p + j;
        if (q >= pointCount) {
            if (form == 2) {
                q -= pointCount;
            } else if (form == 1) {
                q = 0;
            } else if (form == 0) {
                q = pointCount - 1;
            }
        }
        if (q < 0 || q >= pointCount) return;
        const double* point = points + q * 4;
        for (int c = 0; c < 4; ++c) sum[c] += basis[j] * point[c];
    }
    if (sum[3] != 0.0) {
        out[0] = sum[0] / sum[3];
        out[1] = sum[1] / sum[3];
        out[2] = sum[2] / sum[3];
        out[3] = 1.0;
    } else {
        out[0] = sum[0];
        out[1] = sum[1];
        out[2] = sum[2];
        out[3] = -1.0;
    }
}

int QelNurbsFindSpan(double u, const double* knots, int knotCount, int lastIndex, int order)
{
    if (!knots || lastIndex < 0 || order < 0 || int64_t(lastIndex) + (order > 0 ? order : 1) >= int64_t(knotCount))
        return -1;
    if (u == knots[int64_t(lastIndex) + 1]) return lastIndex;
    for (int64_t i = int64_t(lastIndex) + order; i > 0; --i) {
        if (knots[i] <= u) return int(i);
    }
    return 0;
}

bool QelNurbsSpanBasis(double u, int span, const double* knots, int knotCount, int order, double* out)
{
    if (!out || order < 1) return false;
    const int k = order;
    if (!knots || span < 0 || int64_t(span) + k > int64_t(knotCount)) {
        NurbsBasisZero(out, k);
        return false;
    }
    const double* t = knots;
    out[0] = 1.0;
    for (int r = 1; r < k; ++r) {
        out[r] = 0.0;
        for (int j = r - 1; j >= 0; --j) {
            const int q = span - j;
            double alpha = 0.0;
            if (q >= 0) {
                const double den = t[q + r] - t[q];
                if (den != 0.0) alpha = (u - t[q]) / den;
            }
            out[j + 1] += (1.0 - alpha) * out[j];
            out[j] = alpha * out[j];
        }
    }
    return true;
}

namespace {

// One direction of the surface basis: span values and the first control-point index.
bool NurbsBasisSurfaceDirection(double u, int count, int order, const double* knots, int knotCount, double* values,
                                int& first)
{
    const int span = QelNurbsFindSpan(u, knots, knotCount, count - 1, order);
    if (span < 0) return false;
    const int64_t start = int64_t(span) - order + 1;
    // A window past the last control point is the caller's to wrap (closed) or drop (open).
    if (start < 0) return false;
    if (!QelNurbsSpanBasis(u, span, knots, knotCount, order, values)) return false;
    first = int(start);
    return true;
}

} // namespace

bool QelNurbsSurfaceBasis(double u, double v, int uCount, int vCount, int uOrder, int vOrder, const double* uKnots,
                          int uKnotCount, const double* vKnots, int vKnotCount, double* uValues, double* vValues,
                          double* products, int* firstU, int* firstV)
{
    if (!uValues || !vValues || !products || !firstU || !firstV || uOrder < 1 || vOrder < 1) return false;
    const int64_t cells = int64_t(uOrder) * vOrder;
    int startU = 0;
    int startV = 0;
    if (!NurbsBasisSurfaceDirection(u, uCount, uOrder, uKnots, uKnotCount, uValues, startU) ||
        !NurbsBasisSurfaceDirection(v, vCount, vOrder, vKnots, vKnotCount, vValues, startV)) {
        NurbsBasisZero(uValues, uOrder);
        NurbsBasisZero(vValues, vOrder);
        NurbsBasisZero(products, cells);
        *firstU = 0;
        *firstV = 0;
        return false;
    }
    for (int r = 0; r < vOrder; ++r) {
        const double nv = vValues[vOrder - 1 - r];
        double* row = products + int64_t(r) * uOrder;
        for (int c = 0; c < uOrder; ++c) row[c] = uValues[uOrder - 1 - c] * nv;
    }
    *firstU = startU;
    *firstV = startV;
    return true;
}
