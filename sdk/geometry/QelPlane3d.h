// Planes and plane frames. A plane is the points p with (p - origin) . normal = 0; a degenerate
// construction yields an invalid normal, not a failure. A plane frame adds two in-plane axes
// that give the plane 2D coordinates: (a, b) -> origin + a*uAxis + b*vAxis; the axes need not be
// unit length, and the constructors orthogonalise vAxis against uAxis.
#pragma once

#include "sdk/geometry/QelLine3d.h"

struct QelPlane3d {
    QelPoint3d origin;
    QelUnitVector3d normal;

    constexpr QelPlane3d() = default;
    // The normal is normalised.
    QelPlane3d(const QelPoint3d& point, const QelPoint3d& normalVector);
    QelPlane3d(const QelPoint3d& point, const QelUnitVector3d& unitNormal) : origin(point), normal(unitNormal) {}
    // Origin p0, normal the normalised (p1 - p0) x (p2 - p0).
    static QelPlane3d FromPoints(const QelPoint3d& p0, const QelPoint3d& p1, const QelPoint3d& p2);
    // Normal the normalised a x b.
    static QelPlane3d FromPointAndVectors(const QelPoint3d& point, const QelPoint3d& a, const QelPoint3d& b);

    bool IsValid() const { return normal.valid; }
    // -(normal . origin).
    double Constant() const;
    // (p - origin) . normal, and its absolute value.
    double SignedDistance(const QelPoint3d& p) const;
    double Distance(const QelPoint3d& p) const;
    // Signed distance >= -tolerance.
    bool IsAbove(const QelPoint3d& p, double tolerance) const;
    // Normals valid and parallel in either orientation, and this origin within
    // QelGeomTolerance::Linear of the other plane.
    bool IsCoincident(const QelPlane3d& other) const;

    // The line common to both planes; found false and a line holding this origin and normal
    // when they are parallel.
    QelLine3d Intersect(const QelPlane3d& other, bool& found) const;
    // The point common to three planes; false (point not written when the first two are
    // parallel) when there is none.
    bool Intersect(const QelPlane3d& second, const QelPlane3d& third, QelPoint3d& point) const;

    void Reverse() { normal.Negate(); }
    void Translate(const QelPoint3d& v) { origin += v; }
    QelPlane3d operator+(const QelPoint3d& v) const { return {origin + v, normal}; }
    QelPlane3d operator-(const QelPoint3d& v) const { return {origin - v, normal}; }

    bool operator==(const QelPlane3d& o) const { return origin == o.origin && normal == o.normal; }
    bool operator!=(const QelPlane3d& o) const { return !(*this == o); }
};

struct QelPlaneFrame3d {
    QelPoint3d origin;
    QelUnitVector3d normal;
    QelPoint3d uAxis;
    QelPoint3d vAxis;

    constexpr QelPlaneFrame3d() = default;
    // Normal the normalised u x v, then Orthogonalize(equalLength).
    QelPlaneFrame3d(const QelPoint3d& frameOrigin, const QelPoint3d& u, const QelPoint3d& v, bool equalLength);
    // The given normal normalised, then Orthogonalize(equalLength).
    QelPlaneFrame3d(const QelPoint3d& frameOrigin, const QelPoint3d& normalVector, const QelPoint3d& u,
                    const QelPoint3d& v, bool equalLength);
    // Origin p0, uAxis p1 - p0, vAxis p2 - p0, equal lengths.
    static QelPlaneFrame3d FromPoints(const QelPoint3d& p0, const QelPoint3d& p1, const QelPoint3d& p2);

    // vAxis := its component along normalised(normal x uAxis); then, with equalLength, scaled to
    // the length of uAxis. uAxis is kept.
    void Orthogonalize(bool equalLength);
    // ((w . u)/|u|^2, (w . v)/|v|^2) with w = p - origin; a coordinate is 0 when its axis is
    // shorter than QelGeomTolerance::Linear.
    QelPoint2d PlaneCoordinates(const QelPoint3d& p) const;
    QelPoint3d PointAt(double a, double b) const;
    QelPoint3d PointAt(const QelPoint2d& ab) const { return PointAt(ab.x, ab.y); }
    // The point of the plane at p's coordinates.
    QelPoint3d Project(const QelPoint3d& p, QelPoint2d& coordinates) const;

    // Normal and uAxis negated, vAxis kept.
    void Reverse();
    void Translate(const QelPoint3d& v) { origin += v; }
    const QelUnitVector3d& Normal() const { return normal; }

    // Normals valid and parallel, origin and axes equal within QelGeomTolerance::Linear.
    bool IsEqual(const QelPlaneFrame3d& o) const;
    bool operator==(const QelPlaneFrame3d& o) const;
    bool operator!=(const QelPlaneFrame3d& o) const { return !(*this == o); }
};
