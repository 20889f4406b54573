#include "sdk/geometry/QelPlane3d.h"

#include "sdk/geometry/QelGeomTolerance.h"

#include <cmath>

// ---- QelPlane3d

QelPlane3d::QelPlane3d(const QelPoint3d& point, const QelPoint3d& normalVector) : origin(point), normal(normalVector) {}

QelPlane3d QelPlane3d::FromPoints(const QelPoint3d& p0, const QelPoint3d& p1, const QelPoint3d& p2)
{
    return {p0, (p1 - p0).Cross(p2 - p0)};
}

QelPlane3d QelPlane3d::FromPointAndVectors(const QelPoint3d& point, const QelPoint3d& a, const QelPoint3d& b)
{
    return {point, a.Cross(b)};
}

double QelPlane3d::Constant() const { return -normal.Dot(origin); }

double QelPlane3d::SignedDistance(const QelPoint3d& p) const { return normal.Dot(p - origin); }

double QelPlane3d::Distance(const QelPoint3d& p) const { return std::fabs(SignedDistance(p)); }

bool QelPlane3d::IsAbove(const QelPoint3d& p, double tolerance) const { return SignedDistance(p) >= -tolerance; }

bool QelPlane3d::IsCoincident(const QelPlane3d& other) const
{
    return normal.valid && other.normal.valid && std::fabs(normal.Dot(other.normal)) >= QelGeomTolerance::AngleCosine &&
           std::fabs(other.normal.Dot(origin - other.origin)) < QelGeomTolerance::Linear;
}

QelLine3d QelPlane3d::Intersect(const QelPlane3d& other, bool& found) const
{
    const QelUnitVector3d u(normal.Cross(other.normal));
    if (!u.valid) {
        found = false;
        return {origin, normal};
    }
    // A direction lying in the other plane, across the line; followed from the other plane's
    // origin it meets this plane on the line.
    const QelPoint3d n1 = normal.ToPoint();
    const QelPoint3d n2 = other.normal.ToPoint();
    const QelLine3d across(other.origin, QelUnitVector3d(n1 - n2 * n1.Dot(n2)));
    const QelPoint3d x = across.IntersectPlane(*this, found, QelGeomTolerance::LinearSquared);
    return {x, u};
}

bool QelPlane3d::Intersect(const QelPlane3d& second, const QelPlane3d& third, QelPoint3d& point) const
{
    bool found = false;
    const QelLine3d line = Intersect(second, found);
    if (!found) return false;
    point = line.IntersectPlane(third, found, QelGeomTolerance::AngleSineSquared);
    return found;
}

// ---- QelPlaneFrame3d

QelPlaneFrame3d::QelPlaneFrame3d(const QelPoint3d& frameOrigin, const QelPoint3d& u, const QelPoint3d& v,
                                 bool equalLength)
    : origin(frameOrigin), normal(u.Cross(v)), uAxis(u), vAxis(v)
{
    Orthogonalize(equalLength);
}

QelPlaneFrame3d::QelPlaneFrame3d(const QelPoint3d& frameOrigin, const QelPoint3d& normalVector, const QelPoint3d& u,
                                 const QelPoint3d& v, bool equalLength)
    : origin(frameOrigin), normal(normalVector), uAxis(u), vAxis(v)
{
    Orthogonalize(equalLength);
}

QelPlaneFrame3d QelPlaneFrame3d::FromPoints(const QelPoint3d& p0, const QelPoint3d& p1, const QelPoint3d& p2)
{
    return QelPlaneFrame3d(p0, p1 - p0, p2 - p0, true);
}

void QelPlaneFrame3d::Orthogonalize(bool equalLength)
{
    const QelUnitVector3d w(normal.Cross(uAxis));
    vAxis = w.ToPoint() * vAxis.Dot(w.ToPoint());
    if (equalLength) {
        const double vLength = vAxis.Length();
        // A zero vAxis has no direction to scale along; it stays zero.
        if (vLength > 0.0) vAxis = vAxis * (uAxis.Length() / vLength);
    }
}

QelPoint2d QelPlaneFrame3d::PlaneCoordinates(const QelPoint3d& p) const
{
    const QelPoint3d w = p - origin;
    return {w.ProjectionParameter(uAxis), w.ProjectionParameter(vAxis)};
}

QelPoint3d QelPlaneFrame3d::PointAt(double a, double b) const { return origin + uAxis * a + vAxis * b; }

QelPoint3d QelPlaneFrame3d::Project(const QelPoint3d& p, QelPoint2d& coordinates) const
{
    coordinates = PlaneCoordinates(p);
    return PointAt(coordinates);
}

void QelPlaneFrame3d::Reverse()
{
    normal.Negate();
    uAxis.Negate();
}

bool QelPlaneFrame3d::IsEqual(const QelPlaneFrame3d& o) const
{
    return normal.valid && o.normal.valid && std::fabs(normal.Dot(o.normal)) >= QelGeomTolerance::AngleCosine &&
           origin.IsEqual(o.origin, QelGeomTolerance::Linear) && uAxis.IsEqual(o.uAxis, QelGeomTolerance::Linear) &&
           vAxis.IsEqual(o.vAxis, QelGeomTolerance::Linear);
}

bool QelPlaneFrame3d::operator==(const QelPlaneFrame3d& o) const
{
    return origin == o.origin && normal == o.normal && uAxis == o.uAxis && vAxis == o.vAxis;
}
