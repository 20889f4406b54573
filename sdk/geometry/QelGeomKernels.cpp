#include "sdk/geometry/QelGeomKernels.h"

#include "sdk/geometry/QelGeomTolerance.h"
#include "sdk/geometry/QelInterval.h"
#include "sdk/geometry/QelLine3d.h"
#include "sdk/geometry/QelSegment.h"

#include <cmath>

namespace {


bool WithinPerAxis(const QelPoint3d& p, const QelPoint2d& q, double tolerance)
{
    return std::fabs(p.x - q.x) < tolerance && std::fabs(p.y - q.y) < tolerance;
}

// The segment accepts X when its parameter lies on it, or X lies within tolerance of the end it
// overshoots; this absorbs the rounding of a crossing computed right at an endpoint.
bool Accepts(double t, const QelPoint3d& x, const QelPoint2d& start, const QelPoint2d& end, double tolerance)
{
    if (t >= 0.0 && t <= 1.0) return true;
    if (t < 0.0) return WithinPerAxis(x, start, tolerance);
    if (t > 1.0) return WithinPerAxis(x, end, tolerance);
    return false; // NaN
}

} // namespace

bool QelIntersectSegments2d(const QelPoint2d& a0, const QelPoint2d& a1, const QelPoint2d& b0, const QelPoint2d& b1,
                            double& parameter, QelPoint2d& point, bool& isPoint, double tolerance)
{
    parameter = -1.0;
    isPoint = false;
    const QelSegment3d s1{QelPoint3d(a0), QelPoint3d(a1)};
    const QelSegment3d s2{QelPoint3d(b0), QelPoint3d(b1)};
    const QelLine3d l1(s1);
    const QelLine3d l2(s2);
    if (!l1.IsValid() || !l2.IsValid()) return false;

    double tb0 = 0.0;
    double tb1 = 0.0;
    const QelPoint3d p0 = s1.ClosestPoint(QelPoint3d(b0), tb0);
    const QelPoint3d p1 = s1.ClosestPoint(QelPoint3d(b1), tb1);
    const double tolerance2 = tolerance * tolerance;
    if (QelPoint3d(b0).SquaredDistance(p0) < tolerance2 && QelPoint3d(b1).SquaredDistance(p1) < tolerance2) {
        // Collinear within tolerance: the overlap, if any, in the first segment's parameters.
        const QelInterval span(tb0 < tb1 ? tb0 : tb1, tb0 < tb1 ? tb1 : tb0);
        if (!span.Overlaps(QelInterval(0.0, 1.0), 0.0)) return false;
        const double l = span.min > 0.0 ? span.min : 0.0;
        const double m = span.max > 1.0 ? 1.0 : span.max;
        if (m - l < 0.001) {
            const QelPoint3d ql = s1.PointAt(l);
            const QelPoint3d qm = s1.PointAt(m);
            if (std::fabs(ql.x - qm.x) < tolerance && std::fabs(ql.y - qm.y) < tolerance) {
                isPoint = true;
                point = {ql.x, qm.y};
            }
        }
        parameter = l;
        return true;
    }

    bool found = false;
    const QelPoint3d x = l1.ClosestPointOnLine(l2, found);
    if (!found) return false;
    isPoint = true;
    point = {x.x, x.y};
    const double l = s1.ProjectParameter(x);
    const double o = s2.ProjectParameter(x);
    if (!Accepts(l, x, a0, a1, tolerance) || !Accepts(o, x, b0, b1, tolerance)) return false;
    parameter = l;
    return true;
}

bool QelIntersectRaySegment2d(const QelPoint2d& origin, const QelPoint2d& direction, const QelPoint2d& a,
                              const QelPoint2d& b, double& s, double& u, bool& determinate)
{
    determinate = false;
    s = u = 0.0;
    if (direction.Length() < QelGeomTolerance::Linear || (std::fabs(a.x - b.x) < QelGeomTolerance::Linear && std::fabs(a.y - b.y) < QelGeomTolerance::Linear)) return false;
    const QelPoint2d e = b - a;
    const QelPoint2d w = origin - a;
    const double m = direction.x * e.y - direction.y * e.x;
    const double k = e.x * w.y - e.y * w.x;
    if (std::fabs(m) >= QelGeomTolerance::Linear) {
        s = k / m;
        u = (direction.x * w.y - direction.y * w.x) / m;
        determinate = true;
        return s >= 0.0 && u >= 0.0 && u <= 1.0;
    }
    if (std::fabs(k) >= QelGeomTolerance::Linear) {
        determinate = true;
        return false;
    }
    // Collinear: where the segment's ends fall along the ray.
    const double sA = (a - origin).ProjectionParameter(direction);
    const double sB = (b - origin).ProjectionParameter(direction);
    if (std::fabs(sA) < QelGeomTolerance::Linear && sB < 0.0) {
        determinate = true;
        return true;
    }
    if (std::fabs(sB) < QelGeomTolerance::Linear && sA < 0.0) {
        u = 1.0;
        determinate = true;
        return true;
    }
    if (sA >= 0.0 || sB >= 0.0) return true;
    determinate = true;
    return false;
}

bool QelIsDegenerateTriangle(const QelPoint3d& p0, const QelPoint3d& p1, const QelPoint3d& p2, double tolerance)
{
    if (p0.IsEqual(p1, tolerance) || p1.IsEqual(p2, tolerance) || p2.IsEqual(p0, tolerance)) return true;
    // The tolerance is relative to the longest edge; ties keep the earlier edge.
    const QelPoint3d* e0 = &p0;
    const QelPoint3d* e1 = &p1;
    const QelPoint3d* opposite = &p2;
    double m = p0.SquaredDistance(p1);
    const double m02 = p0.SquaredDistance(p2);
    if (m02 > m) {
        m = m02;
        e1 = &p2;
        opposite = &p1;
    }
    const double m12 = p1.SquaredDistance(p2);
    if (m12 > m) {
        m = m12;
        e0 = &p1;
        e1 = &p2;
        opposite = &p0;
    }
    const QelPoint3d w = *e1 - *e0;
    const QelPoint3d v = *opposite - QelMidpoint(*e0, *e1);
    const double u = v.Dot(w);
    const double tm = tolerance * m;
    return tm * tm + u * u >= v.SquaredLength() * m;
}

bool QelRangeOverlapsExtent1f(float a, float b, float c, float h)
{
    const float lo = a < b ? (a < c ? a : c) : (b < c ? b : c);
    const float hi = a > b ? (a > c ? a : c) : (b > c ? b : c);
    return !(lo > h || hi < -h);
}

bool QelEdgeAxisOverlaps2f(const QelPoint2f& e, const QelPoint2f& va, const QelPoint2f& vb,
                           const QelPoint2f& halfExtents)
{
    const float r = std::fabs(e.x) * halfExtents.y + std::fabs(e.y) * halfExtents.x;
    const float pa = e.y * va.x - e.x * va.y;
    const float pb = e.y * vb.x - e.x * vb.y;
    const float lo = pa < pb ? pa : pb;
    const float hi = pa < pb ? pb : pa;
    return !(lo > r || hi < -r);
}

bool QelTriangleOverlapsRect2f(const QelPoint2f& center, const QelPoint2f& halfExtents, const QelPoint2f& t1,
                               const QelPoint2f& t2, const QelPoint2f& t3)
{
    const QelPoint2f v1 = t1 - center;
    const QelPoint2f v2 = t2 - center;
    const QelPoint2f v3 = t3 - center;
    if (!QelRangeOverlapsExtent1f(v1.x, v2.x, v3.x, halfExtents.x)) return false;
    if (!QelRangeOverlapsExtent1f(v1.y, v2.y, v3.y, halfExtents.y)) return false;
    // Each edge's two ends project alike on its own normal; only one of them is needed.
    if (!QelEdgeAxisOverlaps2f(v2 - v1, v1, v3, halfExtents)) return false;
    if (!QelEdgeAxisOverlaps2f(v3 - v2, v2, v1, halfExtents)) return false;
    if (!QelEdgeAxisOverlaps2f(v1 - v3, v3, v2, halfExtents)) return false;
    return true;
}

int QelSolveQuadratic(double a, double b, double c, double roots[2])
{
    if (!roots || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return 0;
    if (std::fabs(a) < QelGeomTolerance::Linear) {
        if (std::fabs(b) < QelGeomTolerance::Linear) return 0;
        roots[0] = -c / b;
        return 1;
    }
    const double h = b / (2.0 * a);
    if (std::fabs(a * h * h) < QelGeomTolerance::Linear) {
        // Negligible linear term: t^2 = -c/a.
        if (std::fabs(c) < QelGeomTolerance::Linear) {
            roots[0] = roots[1] = 0.0;
            return 2;
        }
        const double q = -c / a;
        if (q < 0.0) return 0;
        roots[0] = -std::sqrt(q);
        roots[1] = std::sqrt(q);
        return 2;
    }
    const double cc = c / (a * h * h);
    if (!(1.0 - cc >= 0.0)) return 0;
    const double f = std::sqrt(1.0 - cc);
    // The second root from the product of the roots avoids cancellation.
    const double r1 = (-1.0 - f) * h;
    const double r2 = cc * h / (-1.0 - f);
    roots[0] = r1 < r2 ? r1 : r2;
    roots[1] = r1 < r2 ? r2 : r1;
    return 2;
}
