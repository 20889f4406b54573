// The toolkit's composite predicates and intersection tests. Pure functions: no state, no
// allocation; degenerate input (zero-length segments, parallel or collinear lines, coincident
// points) gives a false result or no roots, never a failure. The kernels that belong to one
// type (box out-codes and ray tests, segment parameters, line clipping and cylinders) are
// members of that type.
#pragma once

#include "sdk/geometry/QelPoint.h"

// Tolerant intersection of the segments a0-a1 and b0-b1, the one the triangulator uses to test
// a constraint edge against a mesh edge. True when they meet; parameter is then the first
// segment's parameter of the meeting point (of the overlap's start for collinear segments, and
// possibly slightly outside [0, 1] when snapped to an endpoint within tolerance). isPoint and
// point report a single crossing point; they are set for crossing lines even when the crossing
// lies outside a segment. parameter is -1 whenever the result is false.
bool QelIntersectSegments2d(const QelPoint2d& a0, const QelPoint2d& a1, const QelPoint2d& b0, const QelPoint2d& b1,
                            double& parameter, QelPoint2d& point, bool& isPoint, double tolerance);

// Ray origin + s*direction (s >= 0) against the segment a + u*(b - a). determinate says whether
// s and u name a single meeting point (false for a collinear overlap).
bool QelIntersectRaySegment2d(const QelPoint2d& origin, const QelPoint2d& direction, const QelPoint2d& a,
                              const QelPoint2d& b, double& s, double& u, bool& determinate);

// True when two corners coincide within the tolerance, or the third corner lies within
// tolerance * |longest edge| of the longest edge's line.
bool QelIsDegenerateTriangle(const QelPoint3d& p0, const QelPoint3d& p1, const QelPoint3d& p2, double tolerance);

// Separating-axis test of the triangle t1 t2 t3 against the rectangle of the given centre and
// half extents, in single precision; touching counts as overlap.
bool QelTriangleOverlapsRect2f(const QelPoint2f& center, const QelPoint2f& halfExtents, const QelPoint2f& t1,
                               const QelPoint2f& t2, const QelPoint2f& t3);
// Not separated on the axis perpendicular to the edge vector e (va on the edge, vb the far vertex;
// vertices relative to the rectangle's centre).
bool QelEdgeAxisOverlaps2f(const QelPoint2f& e, const QelPoint2f& va, const QelPoint2f& vb,
                           const QelPoint2f& halfExtents);
// [min(a, b, c), max(a, b, c)] meets [-h, h].
bool QelRangeOverlapsExtent1f(float a, float b, float c, float h);

// Real roots of a*t^2 + b*t + c = 0 (tolerance 1e-12 on every test), ascending. Returns how
// many were written to roots: 0, 1 (linear equation) or 2 (a double root is reported twice).
int QelSolveQuadratic(double a, double b, double c, double roots[2]);
