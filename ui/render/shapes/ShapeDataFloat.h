// ShapeDataFloat: a shape whose paths are a byte stream of commands with float coordinates,
// written by its owner (code-drawn shapes, image rectangles, the two streams of a morph). A path
// reads [0] 1 fill0 fill1 stroke 2 x y {edges} 6 and the stream ends with 7; style indices are
// varints of 1 to 4 bytes (the low 2 bits of the first byte count the extra bytes). The stream
// is either the shape's own or one its owner keeps (the morph data).
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/render/shapes/ShapeData.h"

namespace Vantorium::Render {

class ShapeDataFloat : public ShapeDataInterface {
public:
    enum Command : uint8_t {
        Cmd_NewSubShape = 0,
        Cmd_PathStart = 1,
        Cmd_MoveTo = 2,
        Cmd_LineTo = 3,
        Cmd_QuadTo = 4,
        Cmd_CubicTo = 5,
        Cmd_EndPath = 6,
        Cmd_EndShape = 7,
    };
    enum WriterState { State_Empty, State_SubShape, State_Path, State_Move, State_Edge, State_PathEnded, State_Ended };

    ShapeDataFloat() = default;
    // A shape over a stream its owner keeps alive.
    explicit ShapeDataFloat(ArrayData<uint8_t>* stream) : pStream(stream) {}

    // Empties the styles and the stream and puts the writer back to its start.
    void Clear();
    bool AddFillStyle(const FillStyle& style) { return FillStyles.PushBack(style); }
    bool AddStrokeStyle(const StrokeStyle& style);

    void NewSubShape();
    void StartPath(uint32_t fill0, uint32_t fill1, uint32_t stroke);
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void QuadTo(float cx, float cy, float x, float y);
    void CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void EndPath();
    // Ends the open path, then the shape; nothing on an empty or ended writer.
    void EndShape();

    int GetWriterState() const { return WriterState; }
    // What the shape holds in its own storage (its styles and its stream when it owns it).
    uint64_t GetStorageBytes() const
    {
        return sizeof(*this) + FillStyles.GetCapacity() * sizeof(FillStyle) +
               StrokeStyles.GetCapacity() * sizeof(StrokeStyle) + OwnStream.GetCapacity();
    }
    const ArrayData<uint8_t>& GetStream() const { return *pStream; }
    float CurrentX() const { return Current[0]; }
    float CurrentY() const { return Current[1]; }

    uint32_t FillStyleCount() const override { return uint32_t(FillStyles.GetSize()); }
    uint32_t StrokeStyleCount() const override { return uint32_t(StrokeStyles.GetSize()); }
    bool ReadFillStyle(uint32_t index, FillStyle* out) const override;
    bool ReadStrokeStyle(uint32_t index, StrokeStyle* out) const override;
    uint32_t FirstPathPosition() const override { return FirstPathPos; }
    int ReadPathHeader(ShapeReadState* state, float point[2], uint32_t styles[3],
                       uint32_t* pathFlags = nullptr) const override;
    int ReadPathEdge(ShapeReadState* state, float points[6]) const override;

    // The varint of a style index; values of 2^30 and above keep their low 30 bits.
    static void WriteVarint(ArrayData<uint8_t>& out, uint32_t value);
    // False when the bytes end inside the varint.
    static bool ReadVarint(const uint8_t* data, uint64_t size, uint64_t* pos, uint32_t* value);

private:
    void Put(uint8_t b) { pStream->PushBack(b); }
    void PutFloat(float v);
    void PutPoint(float x, float y)
    {
        PutFloat(x);
        PutFloat(y);
    }

    int WriterState = State_Empty;
    ArrayData<FillStyle> FillStyles;
    ArrayData<StrokeStyle> StrokeStyles;
    ArrayData<uint8_t> OwnStream;
    ArrayData<uint8_t>* pStream = &OwnStream;
    uint32_t FirstPathPos = 0;
    float Start[2] = {0, 0};
    float Current[2] = {0, 0};
};

} // namespace Vantorium::Render
