#include "ui/render/shapes/ShapeData.h"

#include "ui/render/shapes/CurveMath.h"
#include "ui/render/shapes/TransformerBase.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Render {

uint8_t ComplexFill::FillModeForBitmapType(uint8_t type)
{
    static constexpr uint8_t kModes[4] = {2, 3, 0, 1}; // repeating, clipped, each unsmoothed
    return type >= 0x40 && type <= 0x43 ? kModes[type - 0x40] : 0;
}

uint8_t ComplexFill::GradientFillMode() const
{
    switch ((FillSetting >> 18) & 3) {
    case 1: return Mode_Smooth | Mode_Mirror;
    case 2: return Mode_Smooth;
    default: return Mode_Smooth | Mode_Clamp;
    }
}

void ShapeDataInterface::SkipPathEdges(ShapeReadState* state) const
{
    float points[6];
    while (ReadPathEdge(state, points) != Edge_End) {
    }
}

namespace {

void Grow(RectF* r, float x, float y)
{
    r->x1 = std::min(r->x1, x);
    r->y1 = std::min(r->y1, y);
    r->x2 = std::max(r->x2, x);
    r->y2 = std::max(r->y2, y);
}

// The inner extremum of one coordinate of a quadratic, or -1.
float QuadExtreme(float a, float b, float c)
{
    const float d = a - 2 * b + c;
    if (d == 0) return -1;
    const float t = (a - b) / d;
    return t > 0 && t < 1 ? t : -1;
}

void GrowQuad(RectF* r, const float p[6])
{
    for (int axis = 0; axis < 2; ++axis) {
        const float t = QuadExtreme(p[axis], p[2 + axis], p[4 + axis]);
        if (t < 0) continue;
        const float u = 1 - t;
        Grow(r, u * u * p[0] + 2 * u * t * p[2] + t * t * p[4], u * u * p[1] + 2 * u * t * p[3] + t * t * p[5]);
    }
    Grow(r, p[4], p[5]);
}

void GrowCubic(RectF* r, const float p[8])
{
    for (int axis = 0; axis < 2; ++axis) {
        float ts[2];
        CubicExtremes(p[axis], p[2 + axis], p[4 + axis], p[6 + axis], &ts[0], &ts[1]);
        for (float t : ts) {
            if (!(t > 0 && t < 1)) continue;
            const float u = 1 - t, a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            Grow(r, a * p[0] + b * p[2] + c * p[4] + d * p[6], a * p[1] + b * p[3] + c * p[5] + d * p[7]);
        }
    }
    Grow(r, p[6], p[7]);
}

} // namespace

void ShapeDataInterface::ExpandPathBounds(const ShapeDataInterface& shape, const Matrix2x4& matrix,
                                          ShapeReadState* state, const float start[2], RectF* rect)
{
    float cur[2];
    matrix.TransformPoint(start[0], start[1], &cur[0], &cur[1]);
    Grow(rect, cur[0], cur[1]);
    float in[6], p[8];
    for (int kind; (kind = shape.ReadPathEdge(state, in)) != Edge_End;) {
        p[0] = cur[0];
        p[1] = cur[1];
        for (int i = 0; i < kind; ++i) matrix.TransformPoint(in[2 * i], in[2 * i + 1], &p[2 + 2 * i], &p[3 + 2 * i]);
        if (kind == Edge_Line)
            Grow(rect, p[2], p[3]);
        else if (kind == Edge_Quad)
            GrowQuad(rect, p);
        else
            GrowCubic(rect, p);
        cur[0] = p[2 * kind];
        cur[1] = p[2 * kind + 1];
    }
}

float StrokeScaleFor(uint32_t flags, const TransformerBase& transformer)
{
    switch (flags & StrokeStyle::ScaleMode_Mask) {
    case 0: return transformer.OverallScale();
    case 2: return transformer.XScale();
    case 4: return transformer.YScale();
    default: return 1.0f;
    }
}

void ShapeStrokeExtents(const ShapeDataInterface& shape, const Matrix2x4& matrix, RectF* rect)
{
    const MatrixTransformer transformer(matrix);
    const uint32_t strokeCount = shape.StrokeStyleCount();
    ShapeReadState state(shape.FirstPathPosition());
    float start[2];
    uint32_t styles[3];
    while (shape.ReadPathHeader(&state, start, styles) != ShapeDataInterface::Header_End) {
        StrokeStyle style;
        if (styles[2] == 0 || styles[2] > strokeCount || !shape.ReadStrokeStyle(styles[2], &style)) {
            shape.SkipPathEdges(&state);
            continue;
        }
        RectF path = OpenBounds();
        ShapeDataInterface::ExpandPathBounds(shape, matrix, &state, start, &path);
        // Miter corners reach out to the miter limit, square caps to the half diagonal.
        float reach = 1;
        if ((style.Flags & StrokeStyle::Join_Mask) == 0x20) reach = std::max(reach, style.MiterLimit);
        if ((style.Flags & StrokeStyle::StartCap_Mask) == 0x80 || (style.Flags & StrokeStyle::EndCap_Mask) == 0x200)
            reach = std::max(reach, 1.41421356f);
        const float pad = std::fabs(style.Width * StrokeScaleFor(style.Flags, transformer)) * 0.5f * reach;
        if (!(pad < 1e30f) || path.x1 > path.x2) {
            if (path.x1 <= path.x2) rect->Union(path);
            continue;
        }
        rect->Union({path.x1 - pad, path.y1 - pad, path.x2 + pad, path.y2 + pad});
    }
}

void ShapeBounds(RectF* out, const ShapeDataInterface& shape, const Matrix2x4& matrix)
{
    *out = OpenBounds();
    ShapeReadState state(shape.FirstPathPosition());
    float start[2];
    uint32_t styles[3];
    while (shape.ReadPathHeader(&state, start, styles) != ShapeDataInterface::Header_End) {
        if (styles[0] == 0 && styles[1] == 0)
            shape.SkipPathEdges(&state);
        else
            ShapeDataInterface::ExpandPathBounds(shape, matrix, &state, start, out);
    }
    if (shape.StrokeStyleCount() != 0) ShapeStrokeExtents(shape, matrix, out);
}

} // namespace Vantorium::Render
