// ShapeDataPacked: glyph outlines in their compact byte form. A path is a header (path flags as
// a 1- or 2-byte number, three style varints, the start point as two signed varints) and edge
// records whose first byte's low 4 bits give the type and whose signed fields follow bit by bit
// from bit 4 on; 15 ends a path and a byte 0 where a header is due ends the shape. Coordinates
// are stored as integers multiplied by the shape's coordinate scale, so reading divides by it.
// Path flag bit 1 opens a new sub-shape. Packed shapes carry no style arrays and never give a
// cubic.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/render/shapes/ShapeData.h"

namespace Vantorium::Render {

class ShapeDataPacked : public ShapeDataInterface {
public:
    enum : uint32_t { PathFlag_NewSubShape = 2 };
    enum : uint8_t { Edge_EndOfPath = 15, EndOfShape = 0 };

    ArrayData<uint8_t> Data;
    float CoordinateScale = 1.0f;

    bool IsEmpty() const override { return Data.GetSize() == 0; }
    uint32_t FillStyleCount() const override { return 0; }
    uint32_t StrokeStyleCount() const override { return 0; }
    bool ReadFillStyle(uint32_t, FillStyle* out) const override
    {
        *out = FillStyle();
        return false;
    }
    bool ReadStrokeStyle(uint32_t, StrokeStyle* out) const override
    {
        *out = StrokeStyle();
        return false;
    }
    uint32_t FirstPathPosition() const override { return 0; }
    int ReadPathHeader(ShapeReadState* state, float point[2], uint32_t styles[3],
                       uint32_t* pathFlags = nullptr) const override;
    int ReadPathEdge(ShapeReadState* state, float points[6]) const override;

    // Extra bytes after the type byte of each edge record type.
    static constexpr uint8_t kEdgeExtraBytes[16] = {1, 3, 1, 3, 1, 2, 3, 7, 2, 3, 4, 5, 6, 7, 15, 0};
};

} // namespace Vantorium::Render
