// Point tests on shapes as drawn: fills by the parity of crossings of a ray toward -x with the
// one-sided fill paths (even-odd, per sub-shape) or, for shapes that ask for the non-zero rule,
// by each fill style's winding number along that ray; strokes against their generated outline
// (nonzero winding) or, for round joins and round start caps, by distance to the stroked path.
// Every point is mapped by the transformer first; the test point is in the mapped space.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

class PathKit;
class ShapeDataInterface;
class StrokeSorter;
class TransformerBase;
class VertexPath;
struct Matrix2x4;
struct RectF;
struct ShapeReadState;
struct ToleranceParams;

int QuadCrossing(int parity, float x0, float y0, float cx, float cy, float x1, float y1, float px, float py);
// p: four points (x, y pairs), the first the current point.
int CubicCrossing(int parity, const float p[8], float px, float py);

bool HitTestFills(const ShapeDataInterface& shape, const TransformerBase& transformer, float px, float py);
bool HitTestStrokes(const ShapeDataInterface& shape, const TransformerBase& transformer, float px, float py,
                    PathKit& kit, const ToleranceParams& tol);
// Fills, then (with stroke styles) strokes; without a kit the plain fill test under the matrix.
bool HitTestShapePoint(const ShapeDataInterface& shape, const TransformerBase& transformer, float px, float py,
                       PathKit* kit, const ToleranceParams& tol);

// Grows the rectangle by the outline the kit's stroker generates for every stroked path of the
// shape, under the matrix: the exact stroke extent, where the plain extents only pad the path.
void ShapePreciseStrokeBounds(const ShapeDataInterface& shape, const Matrix2x4& matrix, PathKit& kit,
                              const ToleranceParams& tol, RectF* rect);

// Nonzero winding over the vertex path's recorded paths.
bool OutlineContains(const VertexPath& path, float px, float py);
// Within half of width of the polyline the vertex path's points make (all one path).
bool PolylineNear(const VertexPath& path, float width, float px, float py);

// From the cursor to the end of its sub-shape, hands every path of stroke style `style` to the
// sorter (through the transformer when one is given), then sorts; the cursor is left as it was.
void ShapeCollectStrokePaths(const ShapeDataInterface& shape, const ShapeReadState& cursor, uint32_t style,
                             const TransformerBase* transformer, StrokeSorter& sorter);

} // namespace Vantorium::Render
