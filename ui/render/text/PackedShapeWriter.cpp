#include "ui/render/text/PackedShapeWriter.h"

#include "ui/render/text/GlyphShape.h"

#include <cmath>

namespace Vantorium::Render {

namespace {

bool Within(int32_t v, int32_t bits) { return v >= -(int32_t(1) << (bits - 1)) && v < (int32_t(1) << (bits - 1)); }

} // namespace

void PackedShapeWriter::Clear()
{
    pShape->Data.Resize(0);
}

uint32_t PackedShapeWriter::Put(const uint8_t* bytes, uint32_t count)
{
    ArrayData<uint8_t>& d = pShape->Data;
    const size_t at = d.GetSize();
    if (!d.Resize(at + count)) return 0;
    for (uint32_t i = 0; i < count; ++i) d[at + i] = bytes[i];
    return count;
}

int32_t PackedShapeWriter::Store(float v) const
{
    const float s = v * pShape->CoordinateScale;
    if (std::isnan(s)) return 0;
    if (s >= float(MaxCoordinate)) return MaxCoordinate;
    if (s <= -float(MaxCoordinate)) return -MaxCoordinate;
    return int32_t(s);
}

uint32_t PackedShapeWriter::PutUI15(uint32_t v)
{
    v &= 0x7FFF;
    if (v < 128) {
        const uint8_t b = uint8_t(v * 2);
        return Put(&b, 1);
    }
    const uint8_t b[2] = {uint8_t(v * 2 + 1), uint8_t(v >> 7)};
    return Put(b, 2);
}

uint32_t PackedShapeWriter::PutUI30(uint32_t v)
{
    v &= 0x3FFFFFFF;
    const uint32_t extra = v < 64 ? 0 : v < 16384 ? 1 : v < 4194304 ? 2 : 3;
    const uint8_t b[4] = {uint8_t((v << 2) | extra), uint8_t(v >> 6), uint8_t(v >> 14), uint8_t(v >> 22)};
    return Put(b, 1 + extra);
}

uint32_t PackedShapeWriter::PutSI30(int32_t v)
{
    const uint32_t extra = Within(v, 6) ? 0 : Within(v, 14) ? 1 : Within(v, 22) ? 2 : 3;
    const uint32_t u = uint32_t(v);
    const uint8_t b[4] = {uint8_t((u << 2) | extra), uint8_t(u >> 6), uint8_t(u >> 14), uint8_t(u >> 22)};
    return Put(b, 1 + extra);
}

uint32_t PackedShapeWriter::PutEdge(uint32_t type, const int32_t* fields, uint32_t count, uint32_t width)
{
    uint8_t b[16] = {uint8_t(type)};
    uint32_t bit = 4;
    for (uint32_t f = 0; f < count; ++f)
        for (uint32_t i = 0; i < width; ++i, ++bit)
            if ((uint32_t(fields[f]) >> i) & 1) b[bit >> 3] |= uint8_t(1u << (bit & 7));
    return Put(b, (bit + 7) / 8);
}

uint32_t PackedShapeWriter::StartPath(PackedPen* pen, uint32_t pathFlags, uint32_t fill0, uint32_t fill1,
                                      uint32_t line, float x, float y)
{
    const int32_t sx = Store(x), sy = Store(y);
    pen->X = pen->LastX = sx;
    pen->Y = pen->LastY = sy;
    return PutUI15(pathFlags) + PutUI30(fill0) + PutUI30(fill1) + PutUI30(line) + PutSI30(sx) + PutSI30(sy);
}

uint32_t PackedShapeWriter::HorizontalLine(int32_t dx)
{
    return Within(dx, 12) ? PutEdge(0, &dx, 1, 12) : PutEdge(1, &dx, 1, 28);
}

uint32_t PackedShapeWriter::VerticalLine(int32_t dy)
{
    return Within(dy, 12) ? PutEdge(2, &dy, 1, 12) : PutEdge(3, &dy, 1, 28);
}

uint32_t PackedShapeWriter::Line(int32_t dx, int32_t dy)
{
    const int32_t f[2] = {dx, dy};
    static constexpr uint32_t Widths[4] = {6, 10, 14, 30};
    for (uint32_t t = 0; t < 3; ++t)
        if (Within(dx, int32_t(Widths[t])) && Within(dy, int32_t(Widths[t]))) return PutEdge(4 + t, f, 2, Widths[t]);
    return PutEdge(7, f, 2, 30);
}

uint32_t PackedShapeWriter::Curve(int32_t cx, int32_t cy, int32_t ax, int32_t ay)
{
    const int32_t f[4] = {cx, cy, ax, ay};
    static constexpr uint32_t Widths[6] = {5, 7, 9, 11, 13, 15};
    for (uint32_t t = 0; t < 6; ++t) {
        bool fits = true;
        for (int32_t v : f) fits = fits && Within(v, int32_t(Widths[t]));
        if (fits) return PutEdge(8 + t, f, 4, Widths[t]);
    }
    return PutEdge(14, f, 4, 31);
}

uint32_t PackedShapeWriter::LineToPen(PackedPen* pen)
{
    const int32_t dx = pen->X - pen->LastX, dy = pen->Y - pen->LastY;
    pen->LastX = pen->X;
    pen->LastY = pen->Y;
    if (dx == 0 && dy == 0) return 0;
    if (dy == 0) return HorizontalLine(dx);
    if (dx == 0) return VerticalLine(dy);
    return Line(dx, dy);
}

uint32_t PackedShapeWriter::EndPath()
{
    const uint8_t b = ShapeDataPacked::Edge_EndOfPath;
    return Put(&b, 1);
}

uint32_t PackedShapeWriter::EndShape()
{
    const uint8_t b = ShapeDataPacked::EndOfShape;
    return Put(&b, 1);
}

} // namespace Vantorium::Render
