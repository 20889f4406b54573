#include "sdk/geometry/QelSegment.h"

#include "sdk/geometry/QelGeomTolerance.h"

#include <cmath>

namespace {

double Clamp(double t, double lo, double hi) { return t < lo ? lo : (t < hi ? t : hi); }

} // namespace

// ---- QelSegment2d

double QelSegment2d::ProjectParameter(const QelPoint2d& p) const { return (p - start).ProjectionParameter(vector); }

QelPoint2d QelSegment2d::ClosestPoint(const QelPoint2d& p, double& t) const
{
    t = ProjectParameter(p);
    return PointAt(t);
}

QelPoint2d QelSegment2d::ClosestPoint(const QelPoint2d& p, double lo, double hi, double& t) const
{
    t = Clamp(ProjectParameter(p), lo, hi);
    return PointAt(t);
}

bool QelSegment2d::IntersectionParameters(const QelSegment2d& other, double& t, double& u, bool& within) const
{
    const QelPoint2d& a = vector;
    const QelPoint2d& b = other.vector;
    const QelPoint2d w = start - other.start;
    const double e = a.x * b.y - b.x * a.y;
    if (std::fabs(e) < QelGeomTolerance::Linear) {
        t = u = 0.0;
        within = false;
        return false;
    }
    t = (b.x * w.y - b.y * w.x) / e;
    u = (a.x * w.y - a.y * w.x) / e;
    within = t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
    return true;
}

bool QelSegment2d::IsEqual(const QelSegment2d& o, double tolerance) const
{
    return QelPointPairsEqual(start, vector, o.start, o.vector, tolerance);
}

// ---- QelSegment3d

double QelSegment3d::ProjectParameter(const QelPoint3d& p) const { return (p - start).ProjectionParameter(vector); }

QelPoint3d QelSegment3d::ClosestPoint(const QelPoint3d& p, double& t) const
{
    t = ProjectParameter(p);
    return PointAt(t);
}

QelPoint3d QelSegment3d::ClosestPoint(const QelPoint3d& p, double lo, double hi, double& t) const
{
    t = Clamp(ProjectParameter(p), lo, hi);
    return PointAt(t);
}

QelSegment3d QelSegment3d::operator+(const QelPoint3d& v) const
{
    QelSegment3d s(*this);
    s.start += v;
    return s;
}

QelSegment3d QelSegment3d::operator-(const QelPoint3d& v) const
{
    QelSegment3d s(*this);
    s.start -= v;
    return s;
}

bool QelSegment3d::IsEqual(const QelSegment3d& o, double tolerance) const
{
    return QelPointPairsEqual(start, vector, o.start, o.vector, tolerance);
}
