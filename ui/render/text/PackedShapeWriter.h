// PackedShapeWriter: writes a GlyphShape's bytes: path headers (path flags as a 15-bit number,
// three 30-bit style values and the start point, scaled by the shape's coordinate scale and
// truncated), edge records in the shortest form that holds their deltas, the end of each path
// (byte 15) and of the shape (byte 0). Callers compute every delta from the last written integer
// point, so truncation never adds up along a contour. Each write gives the bytes it appended.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

class GlyphShape;

// The point a contour has reached and the point last written, in stored integer units.
struct PackedPen {
    int32_t X = 0, Y = 0;
    int32_t LastX = 0, LastY = 0;
};

class PackedShapeWriter {
public:
    // Stored coordinates stay within this magnitude, so any delta between two of them fits the
    // widest edge record.
    static constexpr int32_t MaxCoordinate = (1 << 28) - 1;

    explicit PackedShapeWriter(GlyphShape* shape) : pShape(shape) {}

    void Clear();
    uint32_t StartPath(PackedPen* pen, uint32_t pathFlags, uint32_t fill0, uint32_t fill1, uint32_t line, float x,
                       float y);
    uint32_t HorizontalLine(int32_t dx);
    uint32_t VerticalLine(int32_t dy);
    uint32_t Line(int32_t dx, int32_t dy);
    // Control relative to the current point, anchor relative to the control.
    uint32_t Curve(int32_t cx, int32_t cy, int32_t ax, int32_t ay);
    // An edge from the last written point to the pen's current point; nothing when they agree.
    uint32_t LineToPen(PackedPen* pen);
    uint32_t EndPath();
    uint32_t EndShape();

    // A float coordinate in stored units: times the scale, truncated, held within MaxCoordinate
    // (not a number gives 0).
    int32_t Store(float v) const;

private:
    uint32_t Put(const uint8_t* bytes, uint32_t count);
    uint32_t PutUI15(uint32_t v);
    uint32_t PutUI30(uint32_t v);
    uint32_t PutSI30(int32_t v);
    // One edge record: the type in the low 4 bits, then the fields from bit 4 on.
    uint32_t PutEdge(uint32_t type, const int32_t* fields, uint32_t count, uint32_t width);

    GlyphShape* pShape;
};

} // namespace Vantorium::Render
