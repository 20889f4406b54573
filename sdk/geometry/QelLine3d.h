// An infinite line: origin + s*direction, s a signed distance along the unit direction. A line
// whose direction is invalid (built from coincident points or a zero vector) is itself invalid;
// its projections degenerate to its origin rather than failing.
#pragma once

#include "sdk/geometry/QelUnitVector3d.h"

struct QelSegment3d;
struct QelPlane3d;
struct QelBox3d;
struct QelInterval;

struct QelLine3d {
    QelPoint3d origin;
    QelUnitVector3d direction;

    constexpr QelLine3d() = default;
    // Origin p, direction the normalised q - p.
    QelLine3d(const QelPoint3d& p, const QelPoint3d& q);
    QelLine3d(const QelPoint3d& p, const QelUnitVector3d& d) : origin(p), direction(d) {}
    // Origin the start, direction the normalised vector.
    explicit QelLine3d(const QelSegment3d& segment);
    static QelLine3d FromPointAndVector(const QelPoint3d& p, const QelPoint3d& vector);

    bool IsValid() const { return direction.valid; }

    void Translate(const QelPoint3d& v) { origin += v; }
    QelLine3d operator+(const QelPoint3d& v) const { return {origin + v, direction}; }
    QelLine3d operator-(const QelPoint3d& v) const { return {origin - v, direction}; }
    void Reverse() { direction.Negate(); }

    // |w - (w . d) d| with w = p - origin.
    double Distance(const QelPoint3d& p) const;
    // (v . d) d and v - (v . d) d.
    QelPoint3d ProjectVector(const QelPoint3d& v) const;
    QelPoint3d PerpendicularComponent(const QelPoint3d& v) const;
    // The foot of p on the line, optionally with its parameter.
    QelPoint3d ClosestPoint(const QelPoint3d& p) const;
    QelPoint3d ClosestPoint(const QelPoint3d& p, double& s) const;
    QelPoint3d PointAt(double s) const { return origin + direction.ToPoint() * s; }
    // p projected along the direction onto the plane through origin normal to the line.
    QelPoint3d ProjectOntoNormalPlane(const QelPoint3d& p) const;
    // The other line projected onto that plane; returns the projected direction's validity.
    bool ProjectOntoNormalPlane(const QelLine3d& other, QelLine3d& projected) const;
    // Both directions valid and parallel within QelGeomTolerance::AngleCosine, and this origin
    // within QelGeomTolerance::Linear of the other line.
    bool IsCoincident(const QelLine3d& other) const;

    // The point of the other line nearest to this one (their crossing for lines in one plane);
    // this origin and found false when they are parallel within 1e-5 degrees.
    QelPoint3d ClosestPointOnLine(const QelLine3d& other, bool& found) const;
    // The crossing with the plane; this origin and found false when |n . d| < tolerance.
    QelPoint3d IntersectPlane(const QelPlane3d& plane, bool& found, double tolerance) const;

    // Parameters of the part of the line inside the box (grown by QelGeomTolerance::Linear);
    // the canonical empty interval when the line meets fewer than two face planes in the box.
    QelInterval ClipToBox(const QelBox3d& box) const;
    // Signed distances of the crossings with the cylinder of the given axis and radius, in
    // ascending order; the number of distinct roots (1 for a tangent line).
    int IntersectCylinder(const QelLine3d& axis, double radius, double roots[2]) const;

    // Origin and direction coordinates; the validity flag is not compared.
    bool operator==(const QelLine3d& o) const;
    bool operator!=(const QelLine3d& o) const { return !(*this == o); }
};
