// ShapeDataInterface: counted shape data read by position. A shape is a run of paths, each a
// header (start point, left fill, right fill and stroke style, 1-based, 0 = none) and edges
// (lines, quadratic and cubic curves); a header may open a new sub-shape. Every reader takes a
// ShapeReadState, so several passes can run over one shape at once. The data comes from movies:
// readers stop at the first byte they cannot make sense of, and a style index outside the style
// arrays reads as no style.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/RectF.h"
#include "ui/render/image/GradientData.h"
#include "ui/render/image/Image.h"
#include "ui/render/shapes/StrokeSorter.h"

#include <cstdint>

namespace Vantorium::Render {

class TransformerBase;

// A gradient or image fill: the image or the gradient (one of them, counted), the fill matrix
// that maps shape coordinates into the fill's space, and the 32-bit setting of the player, whose
// low byte is the fill mode (bit 0 clamp to edge, bit 1 smooth sampling, bit 2 mirror).
class ComplexFill : public RefCountBase<ComplexFill, 71> {
public:
    enum : uint8_t { Mode_Clamp = 1, Mode_Smooth = 2, Mode_Mirror = 4 };

    Ptr<Image> pImage;
    Ptr<GradientData> pGradient;
    Matrix2x4 FillMatrix;
    uint32_t FillSetting = 0;

    uint8_t FillMode() const { return uint8_t(FillSetting & 0xFF); }
    // How a gradient's image is read past its ends, by the spread mode the movie gives (bits 18
    // and 19 of the setting): pad clamps, reflect mirrors, repeat wraps; always smooth.
    uint8_t GradientFillMode() const;
    // The fill mode of a bitmap fill type of the movie format (0x40 to 0x43); others give 0.
    static uint8_t FillModeForBitmapType(uint8_t type);
};

// A dash pattern a stroke style holds by reference.
class StrokeDashes : public RefCountBase<StrokeDashes, 71> {
public:
    DashPattern Pattern;
};

struct FillStyle {
    uint32_t Color = 0; // 0xAARRGGBB
    Ptr<ComplexFill> pFill;
};

struct StrokeStyle {
    enum : uint32_t {
        Flag_PixelHinting = 0x1,
        ScaleMode_Mask = 0x6, // 0 normal, 2 horizontal, 4 vertical, 6 none
        Join_Mask = 0x30,     // 0x10 bevel, 0x20 miter, else round
        StartCap_Mask = 0xC0, // 0x40 none, 0x80 square, else round
        EndCap_Mask = 0x300,  // 0x100 none, 0x200 square, else round
    };

    float Width = 0;
    float WidthFactor = 1; // the width's scale where no matrix scale applies
    uint32_t Flags = 0;
    float MiterLimit = 3;
    uint32_t Color = 0;
    Ptr<ComplexFill> pFill;
    Ptr<StrokeDashes> pDashes;
};

struct ShapeReadState {
    uint32_t Pos = 0;
    uint32_t Private[11] = {};
    float Precision = 1.0f;
    uint8_t Flags = 0;

    ShapeReadState() = default;
    explicit ShapeReadState(uint32_t pos) : Pos(pos) {}
};

class ShapeDataInterface : public RefCountBase<ShapeDataInterface, 71> {
public:
    enum HeaderResult { Header_End = 0, Header_Path = 1, Header_NewSubShape = 2 };
    enum EdgeResult { Edge_End = 0, Edge_Line = 1, Edge_Quad = 2, Edge_Cubic = 3 };

    // Glyph outlines answer whether they hold any path; the other kinds are never empty.
    virtual bool IsEmpty() const { return false; }
    virtual uint32_t FillStyleCount() const = 0;
    virtual uint32_t StrokeStyleCount() const = 0;
    // 1-based; false (and an empty record) outside the array.
    virtual bool ReadFillStyle(uint32_t index, FillStyle* out) const = 0;
    virtual bool ReadStrokeStyle(uint32_t index, StrokeStyle* out) const = 0;
    // Fills are even-odd per style unless the shape asks for the non-zero winding rule.
    virtual bool FillsNonZero() const { return false; }
    virtual uint32_t FirstPathPosition() const = 0;
    virtual void ResetReadState() const {}
    // styles: fill0, fill1, stroke. pathFlags (optional) gets the flags packed shapes carry.
    virtual int ReadPathHeader(ShapeReadState* state, float point[2], uint32_t styles[3],
                               uint32_t* pathFlags = nullptr) const = 0;
    // points: line end; quadratic control, end; cubic control, control, end.
    virtual int ReadPathEdge(ShapeReadState* state, float points[6]) const = 0;
    virtual void SkipPathEdges(ShapeReadState* state) const;

    // Reads the rest of the current path and grows rect by it under matrix, curve extrema and
    // the start point included.
    static void ExpandPathBounds(const ShapeDataInterface& shape, const Matrix2x4& matrix, ShapeReadState* state,
                                 const float start[2], RectF* rect);
};

// A rectangle that any point widens: (1e30, 1e30, -1e30, -1e30).
inline RectF OpenBounds() { return {1e30f, 1e30f, -1e30f, -1e30f}; }

// The fill extents of every filled path and, with stroke styles, the stroke extents.
void ShapeBounds(RectF* out, const ShapeDataInterface& shape, const Matrix2x4& matrix);
// Grows rect by every stroked path widened by its half stroke width (joins and caps allowed for).
void ShapeStrokeExtents(const ShapeDataInterface& shape, const Matrix2x4& matrix, RectF* rect);
// Even-odd point test over the one-sided fill paths, per sub-shape, matrix applied directly.
bool ShapeHitTestPlain(const ShapeDataInterface& shape, const Matrix2x4& matrix, float x, float y);
// The width scale of a stroke style's scale mode under a transformer (6: none, 1.0).
float StrokeScaleFor(uint32_t flags, const TransformerBase& transformer);

} // namespace Vantorium::Render
