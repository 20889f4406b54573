#include "sdk/geometry/QelLine3d.h"

#include "sdk/geometry/QelBox.h"
#include "sdk/geometry/QelGeomKernels.h"
#include "sdk/geometry/QelGeomTolerance.h"
#include "sdk/geometry/QelInterval.h"
#include "sdk/geometry/QelPlane3d.h"
#include "sdk/geometry/QelSegment.h"
#include "sdk/geometry/QelTransform3d.h"

#include <cmath>
#include <initializer_list>

QelLine3d::QelLine3d(const QelPoint3d& p, const QelPoint3d& q) : origin(p), direction(q - p) {}

QelLine3d::QelLine3d(const QelSegment3d& segment) : origin(segment.start), direction(segment.vector) {}

QelLine3d QelLine3d::FromPointAndVector(const QelPoint3d& p, const QelPoint3d& vector)
{
    return {p, QelUnitVector3d(vector)};
}

double QelLine3d::Distance(const QelPoint3d& p) const { return PerpendicularComponent(p - origin).Length(); }

QelPoint3d QelLine3d::ProjectVector(const QelPoint3d& v) const
{
    const QelPoint3d d = direction.ToPoint();
    return d * v.Dot(d);
}

QelPoint3d QelLine3d::PerpendicularComponent(const QelPoint3d& v) const { return v - ProjectVector(v); }

QelPoint3d QelLine3d::ClosestPoint(const QelPoint3d& p) const
{
    double s;
    return ClosestPoint(p, s);
}

QelPoint3d QelLine3d::ClosestPoint(const QelPoint3d& p, double& s) const
{
    s = direction.Dot(p - origin);
    return PointAt(s);
}

QelPoint3d QelLine3d::ProjectOntoNormalPlane(const QelPoint3d& p) const { return p - ProjectVector(p - origin); }

bool QelLine3d::ProjectOntoNormalPlane(const QelLine3d& other, QelLine3d& projected) const
{
    projected.origin = ProjectOntoNormalPlane(other.origin);
    projected.direction = QelUnitVector3d(PerpendicularComponent(other.direction.ToPoint()));
    return projected.direction.valid;
}

bool QelLine3d::IsCoincident(const QelLine3d& other) const
{
    return direction.valid && other.direction.valid &&
           std::fabs(direction.Dot(other.direction)) >= QelGeomTolerance::AngleCosine &&
           other.Distance(origin) < QelGeomTolerance::Linear;
}

QelPoint3d QelLine3d::ClosestPointOnLine(const QelLine3d& other, bool& found) const
{
    const QelPoint3d k = direction.Cross(other.direction);
    if (k.SquaredLength() < QelGeomTolerance::AngleSineSquared) {
        found = false;
        return origin;
    }
    // The plane through this line and the common perpendicular; the other line crosses it at
    // its point nearest to this line.
    const QelPlane3d plane(origin, QelUnitVector3d(k.Cross(direction.ToPoint())));
    bool crossed = false;
    const QelPoint3d x = other.IntersectPlane(plane, crossed, QelGeomTolerance::AngleSineSquared);
    found = true;
    return x;
}

QelPoint3d QelLine3d::IntersectPlane(const QelPlane3d& plane, bool& found, double tolerance) const
{
    const double g = plane.normal.Dot(direction);
    if (std::fabs(g) < tolerance) {
        found = false;
        return origin;
    }
    const double s = -(plane.normal.Dot(origin) + plane.Constant()) / g;
    found = true;
    return PointAt(s);
}

QelInterval QelLine3d::ClipToBox(const QelBox3d& box) const
{
    QelInterval result;
    // An empty box holds no part of any line.
    if (box.IsEmpty()) return result;
    int hits = 0;
    double lo = 0.0, hi = 0.0;
    const QelPoint3d d = direction.ToPoint();
    for (int axis = 0; axis < 3; ++axis) {
        for (const QelPoint3d* corner : {&box.min, &box.max}) {
            bool found = false;
            const QelPoint3d x =
                IntersectPlane(QelPlane3d(*corner, QelGeomAxes[axis]), found, QelGeomTolerance::AngleSineSquared);
            if (!found || !box.Contains(x, QelGeomTolerance::Linear)) continue;
            const double s = (x - origin).ProjectionParameter(d);
            if (hits == 0 || s < lo) lo = s;
            if (hits == 0 || s > hi) hi = s;
            ++hits;
        }
    }
    if (hits >= 2) result.Set(lo, hi);
    return result;
}

int QelLine3d::IntersectCylinder(const QelLine3d& axis, double radius, double roots[2]) const
{
    if (!direction.valid || !axis.direction.valid || !roots) return 0;
    // Into the cylinder's frame: its axis becomes the z axis.
    QelTransform3d toAxis;
    toAxis.RotateBetween(axis.direction, QelGeomAxes[2]);
    toAxis.Translate(-axis.origin);
    QelPoint3d o;
    QelPoint3d d;
    toAxis.TransformPoint(o, origin);
    toAxis.TransformVector(d, direction.ToPoint());
    double t[2];
    const int count = QelSolveQuadratic(d.x * d.x + d.y * d.y, 2.0 * (o.x * d.x + o.y * d.y),
                                        o.x * o.x + o.y * o.y - radius * radius, t);
    if (count != 2) return 0;
    roots[0] = t[0] < t[1] ? t[0] : t[1];
    const double larger = t[0] < t[1] ? t[1] : t[0];
    if (larger - roots[0] < 1e-12) return 1;
    roots[1] = larger;
    return 2;
}

bool QelLine3d::operator==(const QelLine3d& o) const
{
    return origin == o.origin && direction == o.direction;
}
