#include "ui/render/shapes/ShapeDataPacked.h"

#include "ui/render/shapes/ShapeDataFloat.h"

namespace Vantorium::Render {

namespace {

// The reader keeps the current integer point in its private words.
enum { Word_X = 0, Word_Y = 1 };

bool ReadUI15(const uint8_t* data, uint64_t size, uint64_t* pos, uint32_t* value)
{
    if (*pos >= size) return false;
    const uint32_t b0 = data[*pos];
    if ((b0 & 1) == 0) {
        *value = b0 >> 1;
        *pos += 1;
        return true;
    }
    if (size - *pos < 2) return false;
    *value = (b0 >> 1) | (uint32_t(data[*pos + 1]) << 7);
    *pos += 2;
    return true;
}

// A two's-complement number of 6 + 8n bits from bit 2 of the first byte, n the low 2 bits.
bool ReadSI30(const uint8_t* data, uint64_t size, uint64_t* pos, int32_t* value)
{
    uint32_t raw;
    if (*pos >= size) return false;
    const uint32_t bits = 6 + 8 * (data[*pos] & 3);
    if (!ShapeDataFloat::ReadVarint(data, size, pos, &raw)) return false;
    const int64_t v = int64_t(raw) - ((raw >> (bits - 1)) & 1 ? int64_t(1) << bits : 0);
    *value = int32_t(v);
    return true;
}

int32_t SignedField(const uint8_t* bytes, uint32_t bit, uint32_t width)
{
    uint64_t raw = 0;
    for (uint32_t i = 0; i < width; ++i, ++bit) raw |= uint64_t((bytes[bit >> 3] >> (bit & 7)) & 1) << i;
    return int32_t(int64_t(raw) - ((raw >> (width - 1)) & 1 ? int64_t(1) << width : 0));
}

// Coordinates wrap rather than overflow on hostile deltas.
int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

} // namespace

int ShapeDataPacked::ReadPathHeader(ShapeReadState* state, float point[2], uint32_t styles[3],
                                    uint32_t* pathFlags) const
{
    const uint8_t* data = Data.GetData();
    const uint64_t size = Data.GetSize();
    uint64_t pos = state->Pos;
    uint32_t flags = 0;
    int32_t x = 0, y = 0;
    styles[0] = styles[1] = styles[2] = 0;
    point[0] = point[1] = 0;
    if (pathFlags) *pathFlags = 0;
    bool ok = pos < size && data[pos] != EndOfShape && ReadUI15(data, size, &pos, &flags);
    for (int i = 0; ok && i < 3; ++i) ok = ShapeDataFloat::ReadVarint(data, size, &pos, &styles[i]);
    ok = ok && ReadSI30(data, size, &pos, &x) && ReadSI30(data, size, &pos, &y);
    if (!ok) {
        styles[0] = styles[1] = styles[2] = 0;
        state->Pos = uint32_t(size);
        return Header_End;
    }
    state->Pos = uint32_t(pos);
    state->Private[Word_X] = uint32_t(x);
    state->Private[Word_Y] = uint32_t(y);
    point[0] = float(x) / CoordinateScale;
    point[1] = float(y) / CoordinateScale;
    if (pathFlags) *pathFlags = flags;
    return flags & PathFlag_NewSubShape ? Header_NewSubShape : Header_Path;
}

int ShapeDataPacked::ReadPathEdge(ShapeReadState* state, float points[6]) const
{
    const uint8_t* data = Data.GetData();
    const uint64_t size = Data.GetSize();
    const uint64_t pos = state->Pos;
    if (pos >= size) return Edge_End;
    const uint32_t type = data[pos] & 15;
    if (type == Edge_EndOfPath) {
        state->Pos = uint32_t(pos + 1);
        return Edge_End;
    }
    const uint64_t length = 1 + uint64_t(kEdgeExtraBytes[type]);
    if (size - pos < length) {
        state->Pos = uint32_t(size);
        return Edge_End;
    }
    const uint8_t* rec = data + pos;
    int32_t x = int32_t(state->Private[Word_X]), y = int32_t(state->Private[Word_Y]);
    int result = Edge_Line;
    switch (type) {
    case 0: case 1: x = Add(x, SignedField(rec, 4, type == 0 ? 12 : 28)); break;
    case 2: case 3: y = Add(y, SignedField(rec, 4, type == 2 ? 12 : 28)); break;
    case 4: case 5: case 6: case 7: {
        static constexpr uint32_t kWidths[4] = {6, 10, 14, 30};
        const uint32_t w = kWidths[type - 4];
        x = Add(x, SignedField(rec, 4, w));
        y = Add(y, SignedField(rec, 4 + w, w));
        break;
    }
    default: {
        static constexpr uint32_t kWidths[7] = {5, 7, 9, 11, 13, 15, 31};
        const uint32_t w = kWidths[type - 8];
        // The control is relative to the current point, the anchor to the control.
        x = Add(x, SignedField(rec, 4, w));
        y = Add(y, SignedField(rec, 4 + w, w));
        points[0] = float(x) / CoordinateScale;
        points[1] = float(y) / CoordinateScale;
        x = Add(x, SignedField(rec, 4 + 2 * w, w));
        y = Add(y, SignedField(rec, 4 + 3 * w, w));
        points[2] = float(x) / CoordinateScale;
        points[3] = float(y) / CoordinateScale;
        result = Edge_Quad;
        break;
    }
    }
    if (result == Edge_Line) {
        points[0] = float(x) / CoordinateScale;
        points[1] = float(y) / CoordinateScale;
    }
    state->Private[Word_X] = uint32_t(x);
    state->Private[Word_Y] = uint32_t(y);
    state->Pos = uint32_t(pos + length);
    return result;
}

} // namespace Vantorium::Render
