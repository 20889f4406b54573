// Curve flattening into a vertex sink, the cubic extremum solver and the cubic-to-quadratic
// approximation. The flatteners start at the sink's last point and never emit it again.
#pragma once

#include "ui/render/shapes/PagedArray.h"
#include "ui/render/shapes/TessBase.h"
#include "ui/render/shapes/ToleranceParams.h"

namespace Vantorium::Render {

// Halvings stop at this depth; the piece in hand then ends at its end point.
inline constexpr int kCurveMaxDepth = 12;

void TessellateQuadCurve(TessBase* sink, const ToleranceParams& tol, float cx, float cy, float ex, float ey);
void TessellateCubicCurve(TessBase* sink, const ToleranceParams& tol, float c1x, float c1y, float c2x, float c2y,
                          float ex, float ey);
// Parameters where the derivative of one coordinate is zero (-1 when none).
void CubicExtremes(float x0, float x1, float x2, float x3, float* t1, float* t2);

struct QuadPiece {
    float cx, cy, ex, ey;
};
// Appends quadratic pieces approximating the cubic p0..p3 (x, y pairs); false when the list
// could not grow.
bool ApproximateCubicByQuads(const float p[8], PagedArray<QuadPiece>& out);

} // namespace Vantorium::Render
