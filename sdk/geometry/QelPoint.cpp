#include "sdk/geometry/QelPoint.h"

#include "sdk/geometry/QelGeomTolerance.h"

#include <cmath>

namespace {

// Component access shared by the midpoint, combination, weighted-sum and centroid families.
template <typename P> struct Components;
template <> struct Components<QelPoint2d> {
    using Scalar = double;
    static constexpr int kCount = 2;
    static double* Of(QelPoint2d& p) { return &p.x; }
    static const double* Of(const QelPoint2d& p) { return &p.x; }
};
template <> struct Components<QelPoint2f> {
    using Scalar = float;
    static constexpr int kCount = 2;
    static float* Of(QelPoint2f& p) { return &p.x; }
    static const float* Of(const QelPoint2f& p) { return &p.x; }
};
template <> struct Components<QelPoint3d> {
    using Scalar = double;
    static constexpr int kCount = 3;
    static double* Of(QelPoint3d& p) { return &p.x; }
    static const double* Of(const QelPoint3d& p) { return &p.x; }
};
template <> struct Components<QelPoint3f> {
    using Scalar = float;
    static constexpr int kCount = 3;
    static float* Of(QelPoint3f& p) { return &p.x; }
    static const float* Of(const QelPoint3f& p) { return &p.x; }
};
template <> struct Components<QelPoint4d> {
    using Scalar = double;
    static constexpr int kCount = 4;
    static double* Of(QelPoint4d& p) { return &p.x; }
    static const double* Of(const QelPoint4d& p) { return &p.x; }
};

template <typename P> P Combine(typename Components<P>::Scalar a, const P& p, typename Components<P>::Scalar b, const P& q)
{
    using C = Components<P>;
    P out;
    for (int i = 0; i < C::kCount; ++i) C::Of(out)[i] = a * C::Of(p)[i] + b * C::Of(q)[i];
    return out;
}

template <typename P> P Midpoint(const P& p, const P& q)
{
    using C = Components<P>;
    using S = typename C::Scalar;
    P out;
    for (int i = 0; i < C::kCount; ++i) C::Of(out)[i] = (C::Of(p)[i] + C::Of(q)[i]) * S(0.5);
    return out;
}

template <typename P> P WeightedSum(const P* points, const typename Components<P>::Scalar* weights, int count)
{
    using C = Components<P>;
    P out;
    if (!points || !weights || count < 1) return out;
    for (int i = 0; i < C::kCount; ++i) C::Of(out)[i] = weights[0] * C::Of(points[0])[i];
    for (int n = 1; n < count; ++n)
        for (int i = 0; i < C::kCount; ++i) C::Of(out)[i] += weights[n] * C::Of(points[n])[i];
    return out;
}

template <typename P> P Centroid(const P* points, int count)
{
    using C = Components<P>;
    using S = typename C::Scalar;
    P out;
    if (!points || count < 1) return out;
    out = points[0];
    for (int n = 1; n < count; ++n)
        for (int i = 0; i < C::kCount; ++i) C::Of(out)[i] += C::Of(points[n])[i];
    const S k = S(1) / S(count);
    for (int i = 0; i < C::kCount; ++i) C::Of(out)[i] *= k;
    return out;
}

bool Within(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }

} // namespace

QelPoint2d QelPoint2d::operator/(double s) const
{
    const double k = 1.0 / s;
    return {x * k, y * k};
}

double QelPoint2d::Length() const { return std::sqrt(x * x + y * y); }
double QelPoint2d::Distance(const QelPoint2d& q) const { return (*this - q).Length(); }
double QelPoint2d::SquaredDistance(const QelPoint2d& q) const { return (*this - q).SquaredLength(); }

double QelPoint2d::ProjectionParameter(const QelPoint2d& b) const
{
    if (b.Length() < QelGeomTolerance::Linear) return 0.0;
    return Dot(b) / b.SquaredLength();
}

bool QelPoint2d::Normalize()
{
    const double length = Length();
    if (length < QelGeomTolerance::Linear) return false;
    x /= length;
    y /= length;
    return true;
}

bool QelPoint2d::IsEqual(const QelPoint2d& q, double tolerance) const
{
    return Within(x, q.x, tolerance) && Within(y, q.y, tolerance);
}

float QelPoint2f::Distance(const QelPoint2f& q) const { return std::sqrt(SquaredDistance(q)); }
float QelPoint2f::SquaredDistance(const QelPoint2f& q) const
{
    const float dx = x - q.x, dy = y - q.y;
    return dx * dx + dy * dy;
}

float QelPoint3f::Distance(const QelPoint3f& q) const { return std::sqrt(SquaredDistance(q)); }
float QelPoint3f::SquaredDistance(const QelPoint3f& q) const
{
    const float dx = x - q.x, dy = y - q.y, dz = z - q.z;
    return dx * dx + dy * dy + dz * dz;
}

QelPoint3d::QelPoint3d(const QelPoint4d& p)
{
    const double k = 1.0 / p.w;
    x = p.x * k;
    y = p.y * k;
    z = p.z * k;
}

QelPoint3d QelPoint3d::operator/(double s) const
{
    const double k = 1.0 / s;
    return {x * k, y * k, z * k};
}

QelPoint3d& QelPoint3d::operator+=(const QelPoint3d& q)
{
    x += q.x;
    y += q.y;
    z += q.z;
    return *this;
}

QelPoint3d& QelPoint3d::operator-=(const QelPoint3d& q)
{
    x -= q.x;
    y -= q.y;
    z -= q.z;
    return *this;
}

void QelPoint3d::Negate()
{
    x = -x;
    y = -y;
    z = -z;
}

double QelPoint3d::Length() const { return std::sqrt(SquaredLength()); }
double QelPoint3d::Distance(const QelPoint3d& q) const { return (*this - q).Length(); }
double QelPoint3d::SquaredDistance(const QelPoint3d& q) const { return (*this - q).SquaredLength(); }

double QelPoint3d::ProjectionParameter(const QelPoint3d& b) const
{
    if (b.Length() < QelGeomTolerance::Linear) return 0.0;
    return Dot(b) / b.SquaredLength();
}

bool QelPoint3d::Normalize()
{
    const double s = SquaredLength();
    if (s > QelGeomTolerance::LinearSquared) {
        const double k = 1.0 / std::sqrt(s);
        x *= k;
        y *= k;
        z *= k;
        return true;
    }
    x = y = z = 0.0;
    return false;
}

QelPoint3d QelPoint3d::Perpendicular() const
{
    // Flipping z when all three share a sign keeps (z', x, y) from being parallel to (x, y, z),
    // which happens for (1, 1, 1) and its multiples.
    const double zz = (x * y > 0.0 && z * y > 0.0) ? -z : z;
    return QelPoint3d(zz, x, y).Cross(*this);
}

bool QelPoint3d::IsEqual(const QelPoint3d& q, double tolerance) const
{
    return Within(x, q.x, tolerance) && Within(y, q.y, tolerance) && Within(z, q.z, tolerance);
}

bool QelPointPairsEqual(const QelPoint2d& a0, const QelPoint2d& a1, const QelPoint2d& b0, const QelPoint2d& b1)
{
    return a0 == b0 && a1 == b1;
}
bool QelPointPairsEqual(const QelPoint3d& a0, const QelPoint3d& a1, const QelPoint3d& b0, const QelPoint3d& b1)
{
    return a0 == b0 && a1 == b1;
}
bool QelPointPairsEqual(const QelPoint2d& a0, const QelPoint2d& a1, const QelPoint2d& b0, const QelPoint2d& b1,
                        double tolerance)
{
    return a0.IsEqual(b0, tolerance) && a1.IsEqual(b1, tolerance);
}
bool QelPointPairsEqual(const QelPoint3d& a0, const QelPoint3d& a1, const QelPoint3d& b0, const QelPoint3d& b1,
                        double tolerance)
{
    return a0.IsEqual(b0, tolerance) && a1.IsEqual(b1, tolerance);
}

QelPoint2d QelMidpoint(const QelPoint2d& p, const QelPoint2d& q) { return Midpoint(p, q); }
QelPoint2f QelMidpoint(const QelPoint2f& p, const QelPoint2f& q) { return Midpoint(p, q); }
QelPoint3d QelMidpoint(const QelPoint3d& p, const QelPoint3d& q) { return Midpoint(p, q); }
QelPoint3f QelMidpoint(const QelPoint3f& p, const QelPoint3f& q) { return Midpoint(p, q); }
QelPoint4d QelMidpoint(const QelPoint4d& p, const QelPoint4d& q) { return Midpoint(p, q); }

QelPoint2d QelAffineCombination(double a, const QelPoint2d& p, double b, const QelPoint2d& q) { return Combine(a, p, b, q); }
QelPoint2f QelAffineCombination(float a, const QelPoint2f& p, float b, const QelPoint2f& q) { return Combine(a, p, b, q); }
QelPoint3d QelAffineCombination(double a, const QelPoint3d& p, double b, const QelPoint3d& q) { return Combine(a, p, b, q); }
QelPoint3f QelAffineCombination(float a, const QelPoint3f& p, float b, const QelPoint3f& q) { return Combine(a, p, b, q); }
QelPoint4d QelAffineCombination(double a, const QelPoint4d& p, double b, const QelPoint4d& q) { return Combine(a, p, b, q); }

QelPoint2d QelWeightedSum(const QelPoint2d* points, const double* weights, int count) { return WeightedSum(points, weights, count); }
QelPoint2f QelWeightedSum(const QelPoint2f* points, const float* weights, int count) { return WeightedSum(points, weights, count); }
QelPoint3d QelWeightedSum(const QelPoint3d* points, const double* weights, int count) { return WeightedSum(points, weights, count); }
QelPoint3f QelWeightedSum(const QelPoint3f* points, const float* weights, int count) { return WeightedSum(points, weights, count); }
QelPoint4d QelWeightedSum(const QelPoint4d* points, const double* weights, int count) { return WeightedSum(points, weights, count); }

QelPoint2d QelCentroid(const QelPoint2d* points, int count) { return Centroid(points, count); }
QelPoint2f QelCentroid(const QelPoint2f* points, int count) { return Centroid(points, count); }
QelPoint3d QelCentroid(const QelPoint3d* points, int count) { return Centroid(points, count); }
QelPoint3f QelCentroid(const QelPoint3f* points, int count) { return Centroid(points, count); }
QelPoint4d QelCentroid(const QelPoint4d* points, int count) { return Centroid(points, count); }

double QelMinOf(double a, double b, double c)
{
    double m = a < b ? a : b;
    return c < m ? c : m;
}
double QelMinOf(double a, double b, double c, double d)
{
    const double m = QelMinOf(a, b, c);
    return d < m ? d : m;
}
double QelMaxOf(double a, double b, double c)
{
    double m = a > b ? a : b;
    return c > m ? c : m;
}
double QelMaxOf(double a, double b, double c, double d)
{
    const double m = QelMaxOf(a, b, c);
    return d > m ? d : m;
}
