#include "ui/render/shapes/ShapeHitTest.h"

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/LinearHeap.h"
#include "ui/render/shapes/CurveMath.h"
#include "ui/render/shapes/ShapeData.h"
#include "ui/render/shapes/TessellationWorkspace.h"
#include "ui/render/shapes/TransformerBase.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vantorium::Render {

namespace {

bool LineCrosses(float ax, float ay, float bx, float by, float px, float py)
{
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    return ay <= py && py < by && (px - bx) * (by - ay) - (py - by) * (bx - ax) > 0;
}

// y0 <= y1 and the control's y between them.
bool MonotonicQuadCrossing(float x0, float y0, float cx, float cy, float x1, float y1, float px, float py)
{
    if (!(y0 <= py && py < y1)) return false;
    const float m = (cy - y0) * (px - cx) - (py - cy) * (cx - x0);
    const float r = (y1 - y0) * (px - x1) - (x1 - x0) * (py - y1);
    const float o = (y1 - cy) * (px - x1) - (py - y1) * (x1 - cx);
    if (m > 0 && r > 0 && o > 0) return true;
    if (!(m > 0) && !(r > 0) && !(o > 0)) return false;
    const float k = y0 - 2 * cy + y1;
    const float v = cy * cy - (y1 - py) * y0 - 2 * py * cy + y1 * py;
    const float root = v > 0 ? std::sqrt(v) : 0.0f;
    float t;
    // The root (root + y0 - cy) / k in its conjugate form, which keeps its precision when the
    // curve is nearly straight in y (k close to 0).
    if (root + cy - y0 != 0) {
        t = (py - y0) / (root + cy - y0);
    } else if (k != 0) {
        t = (root + y0 - cy) / k;
    } else if (y1 != y0) {
        t = (py - y0) / (y1 - y0);
    } else {
        t = -1;
    }
    const float a = x0 + (cx - x0) * t, b = cx + (x1 - cx) * t;
    return px > a + (b - a) * t;
}

bool OrderedQuadCrossing(float x0, float y0, float cx, float cy, float x1, float y1, float px, float py)
{
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    return MonotonicQuadCrossing(x0, y0, cx, cy, x1, y1, px, py);
}

bool QuadCrosses(float x0, float y0, float cx, float cy, float x1, float y1, float px, float py)
{
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (cy >= y0 && cy <= y1) return MonotonicQuadCrossing(x0, y0, cx, cy, x1, y1, px, py);
    // Split at the y extremum; each half is monotonic.
    const float t = (cy - y0) / (2 * cy - y0 - y1);
    const float ax = x0 + (cx - x0) * t, ay = y0 + (cy - y0) * t;
    const float bx = cx + (x1 - cx) * t, by = cy + (y1 - cy) * t;
    const float mx = ax + (bx - ax) * t, my = ay + (by - ay) * t;
    return OrderedQuadCrossing(x0, y0, ax, ay, mx, my, px, py) != OrderedQuadCrossing(mx, my, bx, by, x1, y1, px, py);
}

// Signed crossings for the non-zero rule: +1 for a piece running toward +y, -1 toward -y, 0 when
// it does not cross the ray from the point toward -x.
int LineWinding(float ax, float ay, float bx, float by, float px, float py)
{
    return LineCrosses(ax, ay, bx, by, px, py) ? (ay < by ? 1 : -1) : 0;
}

int QuadWinding(float x0, float y0, float cx, float cy, float x1, float y1, float px, float py)
{
    const auto monotonic = [px, py](float ax, float ay, float qx, float qy, float bx, float by) {
        if (ay == by) return 0;
        return OrderedQuadCrossing(ax, ay, qx, qy, bx, by, px, py) ? (ay < by ? 1 : -1) : 0;
    };
    if ((cy >= y0 && cy <= y1) || (cy <= y0 && cy >= y1)) return monotonic(x0, y0, cx, cy, x1, y1);
    const float t = (cy - y0) / (2 * cy - y0 - y1);
    const float ax = x0 + (cx - x0) * t, ay = y0 + (cy - y0) * t;
    const float bx = cx + (x1 - cx) * t, by = cy + (y1 - cy) * t;
    const float mx = ax + (bx - ax) * t, my = ay + (by - ay) * t;
    return monotonic(x0, y0, ax, ay, mx, my) + monotonic(mx, my, bx, by, x1, y1);
}

int CubicWinding(const float p[8], float px, float py)
{
    LinearHeap heap(GlobalHeap, 2048);
    PagedArray<QuadPiece> pieces(&heap);
    ApproximateCubicByQuads(p, pieces);
    float x = p[0], y = p[1];
    int sum = 0;
    for (uint64_t i = 0; i < pieces.GetSize(); ++i) {
        const QuadPiece& q = pieces[i];
        sum += QuadWinding(x, y, q.cx, q.cy, q.ex, q.ey, px, py);
        x = q.ex;
        y = q.ey;
    }
    return sum;
}

// One fill style's share of a crossing: the style on one side of a path winds one way, the style
// on the other side the other way, as the tessellator counts them.
struct StyleWinding {
    uint32_t Style;
    int32_t Delta;
};

// Whether the crossings noted for one sub-shape leave any style wound: they are sorted by style
// and summed, which keeps a shape of many styles linear in its crossings.
bool AnyStyleWound(ArrayData<StyleWinding>& noted)
{
    StyleWinding* d = noted.GetData();
    const size_t n = noted.GetSize();
    std::sort(d, d + n, [](const StyleWinding& a, const StyleWinding& b) { return a.Style < b.Style; });
    for (size_t i = 0; i < n;) {
        int64_t sum = 0;
        const uint32_t style = d[i].Style;
        for (; i < n && d[i].Style == style; ++i) sum += d[i].Delta;
        if (sum != 0) return true;
    }
    return false;
}

// The non-zero rule as the shape is drawn: each fill style has its own winding number, and the
// point is inside when any style's number is not 0 (per sub-shape).
bool HitTestFillsNonZero(const ShapeDataInterface& shape, const TransformerBase& transformer, float px, float py)
{
    ShapeReadState state(shape.FirstPathPosition());
    ArrayData<StyleWinding> noted;
    float start[2], in[6];
    uint32_t styles[3];
    for (int header; (header = shape.ReadPathHeader(&state, start, styles)) != ShapeDataInterface::Header_End;) {
        if (header == ShapeDataInterface::Header_NewSubShape) {
            if (AnyStyleWound(noted)) return true;
            noted.Resize(0);
        }
        // A path with the same style on both sides adds nothing to it; the tessellator drops it.
        if (styles[0] == styles[1]) {
            shape.SkipPathEdges(&state);
            continue;
        }
        float p[8];
        p[0] = start[0];
        p[1] = start[1];
        transformer.TransformPoint(&p[0], &p[1]);
        for (int kind; (kind = shape.ReadPathEdge(&state, in)) != ShapeDataInterface::Edge_End;) {
            for (int i = 0; i < kind; ++i) {
                p[2 + 2 * i] = in[2 * i];
                p[3 + 2 * i] = in[2 * i + 1];
                transformer.TransformPoint(&p[2 + 2 * i], &p[3 + 2 * i]);
            }
            int w;
            if (kind == ShapeDataInterface::Edge_Line)
                w = LineWinding(p[0], p[1], p[2], p[3], px, py);
            else if (kind == ShapeDataInterface::Edge_Quad)
                w = QuadWinding(p[0], p[1], p[2], p[3], p[4], p[5], px, py);
            else
                w = CubicWinding(p, px, py);
            p[0] = p[2 * kind];
            p[1] = p[2 * kind + 1];
            if (w == 0) continue;
            // Without memory for the note the point counts as outside, as with no shape at all.
            if ((styles[0] && !noted.PushBack({styles[0], w})) || (styles[1] && !noted.PushBack({styles[1], -w})))
                return false;
        }
    }
    return AnyStyleWound(noted);
}

StrokerTypes::LineJoin JoinOf(uint32_t flags)
{
    switch (flags & StrokeStyle::Join_Mask) {
    case 0x10: return StrokerTypes::Join_Bevel;
    case 0x20: return StrokerTypes::Join_Miter;
    default: return StrokerTypes::Join_Round;
    }
}

StrokerTypes::LineCap CapOf(uint32_t bits)
{
    return bits == 1 ? StrokerTypes::Cap_None : bits == 2 ? StrokerTypes::Cap_Square : StrokerTypes::Cap_Round;
}

// Collects the paths of stroke style s from the cursor's sub-shape, mapped by the transformer, and
// sets the kit's stroker up for the style; false when the style cannot be read. width receives the
// full stroke width in the mapped space.
bool PrepareStrokeStyle(const ShapeDataInterface& shape, const ShapeReadState& cursor, uint32_t s,
                        const TransformerBase& transformer, PathKit& kit, const ToleranceParams& tol,
                        StrokeStyle& style, float* width)
{
    if (!shape.ReadStrokeStyle(s, &style)) return false;
    *width = style.Width * StrokeScaleFor(style.Flags, transformer);
    kit.Clear();
    ShapeCollectStrokePaths(shape, cursor, s, &transformer, kit.Sorter);
    kit.Stroke.Width = *width * 0.5f;
    kit.Stroke.LineJoin = JoinOf(style.Flags);
    kit.Stroke.StartCap = CapOf((style.Flags >> 6) & 3);
    kit.Stroke.EndCap = CapOf((style.Flags >> 8) & 3);
    kit.Stroke.MiterLimit = style.MiterLimit;
    kit.Stroke.SetToleranceParams(tol);
    return true;
}

bool HitTestStrokeStyle(const ShapeDataInterface& shape, const ShapeReadState& cursor, uint32_t s,
                        const TransformerBase& transformer, float px, float py, PathKit& kit,
                        const ToleranceParams& tol)
{
    StrokeStyle style;
    float w;
    if (!PrepareStrokeStyle(shape, cursor, s, transformer, kit, tol, style, &w)) return false;
    // Round joins with round start caps: the outline is every point within half the width.
    const bool byDistance = (style.Flags & (StrokeStyle::Join_Mask | StrokeStyle::StartCap_Mask)) == 0;
    for (uint32_t p = 0; p < kit.Sorter.OutputPaths.GetSize(); ++p) {
        kit.Path.Clear();
        if (byDistance) {
            kit.Sorter.FeedPath(p, kit.Path, tol);
            if (PolylineNear(kit.Path, w, px, py)) return true;
        } else {
            kit.Sorter.FeedPath(p, kit.Stroke, tol);
            kit.Stroke.GenerateStroke(kit.Path);
            if (OutlineContains(kit.Path, px, py)) return true;
        }
    }
    return false;
}

// Calls visit(cursor before the path, style) once for each stroke style of each sub-shape, at the
// style's first path there; stops when visit answers true and returns whether it did.
template <typename Visit>
bool ForEachStrokeStyle(const ShapeDataInterface& shape, Visit visit)
{
    const uint32_t strokeCount = shape.StrokeStyleCount();
    ArrayData<uint32_t> seen;
    if (!seen.Resize(size_t(strokeCount) / 32 + 1)) return false;
    ShapeReadState state(shape.FirstPathPosition());
    float start[2];
    uint32_t styles[3];
    for (bool first = true;; first = false) {
        const ShapeReadState before = state;
        const int header = shape.ReadPathHeader(&state, start, styles);
        if (header == ShapeDataInterface::Header_End) break;
        if (header == ShapeDataInterface::Header_NewSubShape && !first)
            for (size_t i = 0; i < seen.GetSize(); ++i) seen.GetData()[i] = 0;
        const uint32_t s = styles[2];
        if (s != 0 && s <= strokeCount && !(seen.GetData()[s / 32] & (1u << (s % 32)))) {
            if (visit(before, s)) return true;
            seen.GetData()[s / 32] |= 1u << (s % 32);
        }
        shape.SkipPathEdges(&state);
    }
    return false;
}

} // namespace

int QuadCrossing(int parity, float x0, float y0, float cx, float cy, float x1, float y1, float px, float py)
{
    return QuadCrosses(x0, y0, cx, cy, x1, y1, px, py) ? parity ^ 1 : parity;
}

int CubicCrossing(int parity, const float p[8], float px, float py)
{
    LinearHeap heap(GlobalHeap, 2048);
    PagedArray<QuadPiece> pieces(&heap);
    ApproximateCubicByQuads(p, pieces);
    float x = p[0], y = p[1];
    for (uint64_t i = 0; i < pieces.GetSize(); ++i) {
        const QuadPiece& q = pieces[i];
        parity = QuadCrossing(parity, x, y, q.cx, q.cy, q.ex, q.ey, px, py);
        x = q.ex;
        y = q.ey;
    }
    return parity;
}

bool HitTestFills(const ShapeDataInterface& shape, const TransformerBase& transformer, float px, float py)
{
    if (shape.FillsNonZero()) return HitTestFillsNonZero(shape, transformer, px, py);
    ShapeReadState state(shape.FirstPathPosition());
    int parity = 0;
    float start[2], in[6];
    uint32_t styles[3];
    for (int header; (header = shape.ReadPathHeader(&state, start, styles)) != ShapeDataInterface::Header_End;) {
        if (header == ShapeDataInterface::Header_NewSubShape && parity) return true;
        if ((styles[0] == 0) == (styles[1] == 0)) {
            shape.SkipPathEdges(&state);
            continue;
        }
        float p[8];
        p[0] = start[0];
        p[1] = start[1];
        transformer.TransformPoint(&p[0], &p[1]);
        for (int kind; (kind = shape.ReadPathEdge(&state, in)) != ShapeDataInterface::Edge_End;) {
            for (int i = 0; i < kind; ++i) {
                p[2 + 2 * i] = in[2 * i];
                p[3 + 2 * i] = in[2 * i + 1];
                transformer.TransformPoint(&p[2 + 2 * i], &p[3 + 2 * i]);
            }
            if (kind == ShapeDataInterface::Edge_Line)
                parity ^= LineCrosses(p[0], p[1], p[2], p[3], px, py) ? 1 : 0;
            else if (kind == ShapeDataInterface::Edge_Quad)
                parity = QuadCrossing(parity, p[0], p[1], p[2], p[3], p[4], p[5], px, py);
            else
                parity = CubicCrossing(parity, p, px, py);
            p[0] = p[2 * kind];
            p[1] = p[2 * kind + 1];
        }
    }
    return parity == 1;
}

bool ShapeHitTestPlain(const ShapeDataInterface& shape, const Matrix2x4& matrix, float x, float y)
{
    return HitTestFills(shape, MatrixTransformer(matrix), x, y);
}

void ShapeCollectStrokePaths(const ShapeDataInterface& shape, const ShapeReadState& cursor, uint32_t style,
                             const TransformerBase* transformer, StrokeSorter& sorter)
{
    ShapeReadState state = cursor;
    float start[2], in[6];
    uint32_t styles[3];
    const auto map = [transformer](float* x, float* y) {
        if (transformer) transformer->TransformPoint(x, y);
    };
    for (bool first = true;; first = false) {
        const int header = shape.ReadPathHeader(&state, start, styles);
        if (header == ShapeDataInterface::Header_End || (header == ShapeDataInterface::Header_NewSubShape && !first))
            break;
        if (styles[2] != style) {
            shape.SkipPathEdges(&state);
            continue;
        }
        map(&start[0], &start[1]);
        sorter.AddPoint(start[0], start[1], 1);
        for (int kind; (kind = shape.ReadPathEdge(&state, in)) != ShapeDataInterface::Edge_End;) {
            for (int i = 0; i < kind; ++i) map(&in[2 * i], &in[2 * i + 1]);
            if (kind == ShapeDataInterface::Edge_Line)
                sorter.AddPoint(in[0], in[1], 1);
            else if (kind == ShapeDataInterface::Edge_Quad)
                sorter.AddQuad(in[0], in[1], in[2], in[3]);
            else
                sorter.AddCubic(in[0], in[1], in[2], in[3], in[4], in[5]);
        }
        sorter.FinalizePath(0, 0, false, false);
    }
    sorter.Sort();
}

bool HitTestStrokes(const ShapeDataInterface& shape, const TransformerBase& transformer, float px, float py,
                    PathKit& kit, const ToleranceParams& tol)
{
    return ForEachStrokeStyle(shape, [&](const ShapeReadState& before, uint32_t s) {
        return HitTestStrokeStyle(shape, before, s, transformer, px, py, kit, tol);
    });
}

void ShapePreciseStrokeBounds(const ShapeDataInterface& shape, const Matrix2x4& matrix, PathKit& kit,
                              const ToleranceParams& tol, RectF* rect)
{
    const MatrixTransformer transformer(matrix);
    ForEachStrokeStyle(shape, [&](const ShapeReadState& before, uint32_t s) {
        StrokeStyle style;
        float w;
        if (!PrepareStrokeStyle(shape, before, s, transformer, kit, tol, style, &w)) return false;
        for (uint32_t p = 0; p < kit.Sorter.OutputPaths.GetSize(); ++p) {
            kit.Path.Clear();
            kit.Sorter.FeedPath(p, kit.Stroke, tol);
            kit.Stroke.GenerateStroke(kit.Path);
            for (uint32_t v = 0; v < kit.Path.Vertices.GetSize(); ++v) {
                const float x = kit.Path.Vertices[v].x, y = kit.Path.Vertices[v].y;
                rect->Union({x, y, x, y});
            }
        }
        return false;
    });
    kit.Clear();
}

bool HitTestShapePoint(const ShapeDataInterface& shape, const TransformerBase& transformer, float px, float py,
                       PathKit* kit, const ToleranceParams& tol)
{
    if (HitTestFills(shape, transformer, px, py)) return true;
    if (!kit || shape.StrokeStyleCount() == 0) return false;
    shape.ResetReadState();
    return HitTestStrokes(shape, transformer, px, py, *kit, tol);
}

bool OutlineContains(const VertexPath& path, float px, float py)
{
    int sum = 0;
    for (uint64_t s = 0; s < path.Spans.GetSize(); ++s) {
        const VertexSpan span = path.Spans[s];
        if (span.Count < 2) continue;
        for (uint32_t i = 0; i + 1 < span.Count; ++i) {
            TessPoint a = path.Vertices[span.Start + i], b = path.Vertices[span.Start + i + 1];
            if (a.y == b.y) continue;
            int dir = 1;
            if (a.y > b.y) {
                std::swap(a, b);
                dir = -1;
            }
            if (a.y <= py && py < b.y && (b.y - a.y) * (px - b.x) - (b.x - a.x) * (py - b.y) > 0) sum += dir;
        }
    }
    return sum != 0;
}

bool PolylineNear(const VertexPath& path, float width, float px, float py)
{
    const float h = width * 0.5f;
    const uint64_t n = path.Vertices.GetSize();
    for (uint64_t i = 0; i + 1 < n; ++i) {
        const TessPoint p = path.Vertices[i], q = path.Vertices[i + 1];
        const float dx = q.x - p.x, dy = q.y - p.y;
        if ((px - p.x) * dx + (py - p.y) * dy >= 0 && (px - q.x) * -dx + (py - q.y) * -dy >= 0 &&
            std::fabs(PointLineDistance(p.x, p.y, q.x, q.y, px, py)) <= h)
            return true;
    }
    for (uint64_t i = 0; i < n; ++i) {
        const TessPoint v = path.Vertices[i];
        if ((px - v.x) * (px - v.x) + (py - v.y) * (py - v.y) <= h * h) return true;
    }
    return false;
}

} // namespace Vantorium::Render
