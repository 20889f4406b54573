#include "ui/render/shapes/ShapeDataFloat.h"

#include <cstring>

namespace Vantorium::Render {

void ShapeDataFloat::Clear()
{
    FillStyles.Clear();
    StrokeStyles.Clear();
    pStream->Clear();
    WriterState = State_Empty;
    Start[0] = Start[1] = Current[0] = Current[1] = 0;
}

bool ShapeDataFloat::AddStrokeStyle(const StrokeStyle& style)
{
    // Stroke style storage grows four records at a time.
    const size_t n = StrokeStyles.GetSize();
    if (n == StrokeStyles.GetCapacity() && !StrokeStyles.Reserve(n + 4)) return false;
    return StrokeStyles.PushBack(style);
}

void ShapeDataFloat::PutFloat(float v)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    for (uint8_t x : b) Put(x);
}

void ShapeDataFloat::WriteVarint(ArrayData<uint8_t>& out, uint32_t value)
{
    value &= 0x3FFFFFFF;
    const uint32_t extra = value < 0x40 ? 0 : value <= 0x3FFF ? 1 : value <= 0x3FFFFF ? 2 : 3;
    out.PushBack(uint8_t((value << 2) | extra));
    for (uint32_t i = 0; i < extra; ++i) out.PushBack(uint8_t(value >> (6 + 8 * i)));
}

bool ShapeDataFloat::ReadVarint(const uint8_t* data, uint64_t size, uint64_t* pos, uint32_t* value)
{
    if (*pos >= size) return false;
    const uint32_t b0 = data[*pos], extra = b0 & 3;
    if (size - *pos < 1 + uint64_t(extra)) return false;
    uint32_t v = b0 >> 2;
    for (uint32_t i = 0; i < extra; ++i) v |= uint32_t(data[*pos + 1 + i]) << (6 + 8 * i);
    *pos += 1 + extra;
    *value = v;
    return true;
}

void ShapeDataFloat::NewSubShape()
{
    Put(Cmd_NewSubShape);
    WriterState = State_SubShape;
}

void ShapeDataFloat::StartPath(uint32_t fill0, uint32_t fill1, uint32_t stroke)
{
    if (WriterState == State_Empty) NewSubShape();
    Put(Cmd_PathStart);
    WriteVarint(*pStream, fill0);
    WriteVarint(*pStream, fill1);
    WriteVarint(*pStream, stroke);
    WriterState = State_Path;
}

void ShapeDataFloat::MoveTo(float x, float y)
{
    Put(Cmd_MoveTo);
    PutPoint(x, y);
    Start[0] = Current[0] = x;
    Start[1] = Current[1] = y;
    WriterState = State_Move;
}

void ShapeDataFloat::LineTo(float x, float y)
{
    Put(Cmd_LineTo);
    PutPoint(x, y);
    Current[0] = x;
    Current[1] = y;
    WriterState = State_Edge;
}

void ShapeDataFloat::QuadTo(float cx, float cy, float x, float y)
{
    Put(Cmd_QuadTo);
    PutPoint(cx, cy);
    PutPoint(x, y);
    Current[0] = x;
    Current[1] = y;
    WriterState = State_Edge;
}

void ShapeDataFloat::CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    Put(Cmd_CubicTo);
    PutPoint(c1x, c1y);
    PutPoint(c2x, c2y);
    PutPoint(x, y);
    Current[0] = x;
    Current[1] = y;
    WriterState = State_Edge;
}

void ShapeDataFloat::EndPath()
{
    Put(Cmd_EndPath);
    WriterState = State_PathEnded;
}

void ShapeDataFloat::EndShape()
{
    if (WriterState == State_Empty || WriterState == State_Ended) return;
    if (WriterState != State_PathEnded) EndPath();
    Put(Cmd_EndShape);
    WriterState = State_Ended;
}

bool ShapeDataFloat::ReadFillStyle(uint32_t index, FillStyle* out) const
{
    if (index == 0 || index > FillStyles.GetSize()) {
        *out = FillStyle();
        return false;
    }
    *out = FillStyles.GetData()[index - 1];
    return true;
}

bool ShapeDataFloat::ReadStrokeStyle(uint32_t index, StrokeStyle* out) const
{
    if (index == 0 || index > StrokeStyles.GetSize()) {
        *out = StrokeStyle();
        return false;
    }
    *out = StrokeStyles.GetData()[index - 1];
    return true;
}

namespace {

bool ReadFloats(const uint8_t* data, uint64_t size, uint64_t* pos, float* out, int count)
{
    if (*pos > size || size - *pos < uint64_t(count) * 4) return false;
    std::memcpy(out, data + *pos, size_t(count) * 4);
    *pos += uint64_t(count) * 4;
    return true;
}

} // namespace

int ShapeDataFloat::ReadPathHeader(ShapeReadState* state, float point[2], uint32_t styles[3],
                                   uint32_t* pathFlags) const
{
    const uint8_t* data = pStream->GetData();
    const uint64_t size = pStream->GetSize();
    uint64_t pos = state->Pos;
    if (pathFlags) *pathFlags = 0;
    styles[0] = styles[1] = styles[2] = 0;
    point[0] = point[1] = 0;
    int result = Header_Path;
    // A byte out of place or a truncated header ends the shape: the cursor goes to the end.
    const auto fail = [&] {
        state->Pos = uint32_t(size);
        return int(Header_End);
    };
    if (pos >= size || data[pos] == Cmd_EndShape) return fail();
    if (data[pos] == Cmd_NewSubShape) {
        result = Header_NewSubShape;
        ++pos;
    }
    if (pos >= size || data[pos] != Cmd_PathStart) return fail();
    ++pos;
    for (int i = 0; i < 3; ++i)
        if (!ReadVarint(data, size, &pos, &styles[i])) return fail();
    if (pos >= size || data[pos] != Cmd_MoveTo) return fail();
    ++pos;
    if (!ReadFloats(data, size, &pos, point, 2)) return fail();
    state->Pos = uint32_t(pos);
    return result;
}

int ShapeDataFloat::ReadPathEdge(ShapeReadState* state, float points[6]) const
{
    const uint8_t* data = pStream->GetData();
    const uint64_t size = pStream->GetSize();
    uint64_t pos = state->Pos;
    if (pos >= size) return Edge_End;
    const uint8_t cmd = data[pos];
    int kind;
    switch (cmd) {
    case Cmd_LineTo: kind = Edge_Line; break;
    case Cmd_QuadTo: kind = Edge_Quad; break;
    case Cmd_CubicTo: kind = Edge_Cubic; break;
    case Cmd_EndPath: state->Pos = uint32_t(pos + 1); return Edge_End;
    // Anything else ends the path where it stands; the header reader judges it.
    default: return Edge_End;
    }
    ++pos;
    if (!ReadFloats(data, size, &pos, points, 2 * kind)) {
        state->Pos = uint32_t(size);
        return Edge_End;
    }
    state->Pos = uint32_t(pos);
    return kind;
}

} // namespace Vantorium::Render
