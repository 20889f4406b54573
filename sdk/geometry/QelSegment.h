// Segments in 2D and 3D: the points start + t*vector, t = 0 at the start and 1 at the end. The
// vector is never normalised; a zero vector is a valid (degenerate) segment whose projections
// answer parameter 0.
#pragma once

#include "sdk/geometry/QelPoint.h"

struct QelSegment2d {
    QelPoint2d start;
    QelPoint2d vector;

    constexpr QelSegment2d() = default;
    // start, end - start.
    constexpr QelSegment2d(const QelPoint2d& from, const QelPoint2d& to) : start(from), vector(to.x - from.x, to.y - from.y) {}

    QelPoint2d End() const { return start + vector; }
    QelPoint2d PointAt(double t) const { return start + vector * t; }
    // ((p - start) . vector) / |vector|^2, 0 when |vector| < QelGeomTolerance::Linear.
    double ProjectParameter(const QelPoint2d& p) const;
    // The foot of p on the segment's line (not clamped) and its parameter.
    QelPoint2d ClosestPoint(const QelPoint2d& p, double& t) const;
    // The parameter clamped to [lo, hi] (lo wins when lo > hi) and the point there.
    QelPoint2d ClosestPoint(const QelPoint2d& p, double lo, double hi, double& t) const;

    // Cross-product intersection of the two segments' lines: t on this, u on the other, within
    // when both lie in [0, 1]. False (t = u = 0, within false) for parallel segments.
    bool IntersectionParameters(const QelSegment2d& other, double& t, double& u, bool& within) const;

    bool operator==(const QelSegment2d& o) const { return start == o.start && vector == o.vector; }
    bool operator!=(const QelSegment2d& o) const { return !(*this == o); }
    bool IsEqual(const QelSegment2d& o, double tolerance) const;
};

struct QelSegment3d {
    QelPoint3d start;
    QelPoint3d vector;

    constexpr QelSegment3d() = default;
    // start, end - start.
    constexpr QelSegment3d(const QelPoint3d& from, const QelPoint3d& to)
        : start(from), vector(to.x - from.x, to.y - from.y, to.z - from.z)
    {
    }

    QelPoint3d End() const { return start + vector; }
    QelPoint3d PointAt(double t) const { return start + vector * t; }
    double ProjectParameter(const QelPoint3d& p) const;
    QelPoint3d ClosestPoint(const QelPoint3d& p, double& t) const;
    QelPoint3d ClosestPoint(const QelPoint3d& p, double lo, double hi, double& t) const;

    // The start moves, the vector stays.
    void Translate(const QelPoint3d& v) { start += v; }
    QelSegment3d operator+(const QelPoint3d& v) const;
    QelSegment3d operator-(const QelPoint3d& v) const;

    bool operator==(const QelSegment3d& o) const { return start == o.start && vector == o.vector; }
    bool operator!=(const QelSegment3d& o) const { return !(*this == o); }
    bool IsEqual(const QelSegment3d& o, double tolerance) const;
};
