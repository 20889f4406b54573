// B-spline basis routines on plain arrays: a knot vector of doubles with its knot count, control
// points of four doubles each (x, y, z, weight), caller-owned outputs. t(i) is knot i, N(i, k)
// the order-k function, degree p = order - 1.
// Three families with different conventions: the order-wise values with a 1e-8 tolerance
// (QelNurbsBasis, QelNurbsBasisDerivative), the triangular scheme of one span in increasing
// function order (QelNurbsCurveBasis, QelNurbsCurvePoint) and in decreasing function order with
// a linear span search (QelNurbsFindSpan, QelNurbsSpanBasis, QelNurbsSurfaceBasis).
// No routine reads outside [0, knot count): arguments that would make it do so are refused with
// the neutral result each routine states. Parameters outside the knot range give unspecified
// values, never an out-of-range read.
#pragma once

// Number of spans [t(i), t(i+1)) longer than 1e-8, i = order - 1 ... knotCount - order - 1;
// 0 when there are none or the order is below 1.
int QelNurbsCountSpans(const double* knots, int knotCount, int order);

// N(i, order)(u). An order below 1 is taken as 1. 0 when the function would need a knot outside
// the vector (i < 0 or i + order >= knotCount).
double QelNurbsBasis(double u, int i, int order, const double* knots, int knotCount);

// dN(i, order)/du at u; 0 for order 1 and below, and where QelNurbsBasis refuses.
double QelNurbsBasisDerivative(double u, int i, int order, const double* knots, int knotCount);

// The non-zero functions N(span - degree ... span, degree + 1)(u) in increasing index into
// out[0 .. degree]. With form 0 or 1 and span equal to lastSpan, out[degree] is set to 1.
// False, and degree + 1 zeros (none for a negative degree), when the span's knots
// t(span - degree + 1 ... span + degree) are not all inside the vector.
bool QelNurbsCurveBasis(int lastSpan, int form, int degree, int span, double u, const double* knots,
                        int knotCount, double* out);

// The curve point at u: out = (x / W, y / W, z / W, 1) from the basis-weighted sum of the
// control points, lastSpan being the curve's effective control-point count (count, plus 1 when
// closed, plus degree when periodic), so that the span lastSpan is only reached at the end of
// the domain. Or (x, y, z, -1) when the summed fourth component W is 0. Control-point
// indices past pointCount wrap by form: 2 (periodic) q - pointCount, 1 (closed) 0, 0 (open)
// pointCount - 1. Refused, out = (0, 0, 0, -1), for a degree outside 0 ... lastSpan, a span
// search that would leave the knot vector (lastSpan + degree >= knotCount), or a control point
// index that stays outside 0 ... pointCount - 1.
void QelNurbsCurvePoint(int lastSpan, int pointCount, int form, int degree, double u, const double* knots,
                        int knotCount, const double* points, double out[4]);

// lastIndex when u equals t(lastIndex + 1); otherwise the largest i <= lastIndex + order with
// t(i) <= u (0 when none). -1 when that search would start outside the vector
// (lastIndex + order >= knotCount) or lastIndex or order is negative.
int QelNurbsFindSpan(double u, const double* knots, int knotCount, int lastIndex, int order);

// out[j] = N(span - j, order)(u) for j = 0 ... order - 1 (decreasing function index). False, and
// order zeros, when span < 0, order < 1 or span + order > knotCount.
bool QelNurbsSpanBasis(double u, int span, const double* knots, int knotCount, int order, double* out);

// Both directions' span values (in QelNurbsSpanBasis order, uOrder and vOrder doubles), their
// products row by row (products[r * uOrder + c] = N_U(firstU + c) × N_V(firstV + r), uOrder ×
// vOrder doubles) and the first control-point index of each direction. False, with zero values,
// zero products and first indices 0, when a direction's span would leave the knot vector or its
// window would start before control point 0. A window may run past the last control point (a
// closed direction wraps it, an open one drops those places): the caller checks its indices.
bool QelNurbsSurfaceBasis(double u, double v, int uCount, int vCount, int uOrder, int vOrder, const double* uKnots,
                          int uKnotCount, const double* vKnots, int vKnotCount, double* uValues, double* vValues,
                          double* products, int* firstU, int* firstV);
