// GlyphFitter: vertical grid fitting of a glyph outline before rasterising. It collects the
// contours in integer fitter units (y up), finds the horizontal features (bottoms, tops, the
// lower-case and capital heights) and moves them onto pixel boundaries, stretching the outline
// linearly in between, so that small text stays sharp. Points are kept in 16 bits: a point that
// is not finite or does not fit spoils the glyph, and Fit then refuses it.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/LinearHeap.h"
#include "ui/render/shapes/PagedArray.h"
#include "ui/render/shapes/TessBase.h"

#include <cstdint>

namespace Vantorium::Render {

class Rasterizer;

class GlyphFitter : public TessBase {
public:
    struct Contour {
        uint32_t First, Count;
    };
    struct Point {
        int16_t X, Y;
    };
    struct Snap {
        int32_t Source, Target;
    };

    explicit GlyphFitter(int32_t resolution = 1024, MemoryHeap* heap = nullptr);
    GlyphFitter(const GlyphFitter&) = delete;
    GlyphFitter& operator=(const GlyphFitter&) = delete;

    void Clear() override;
    float GetLastX() const override { return LastX; }
    float GetLastY() const override { return LastY; }
    void AddVertex(float x, float y) override { LineTo(x, y); }
    void ClosePath() override;
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    // Builds the level tables for a pixel height (and width; 0 leaves that axis alone) with the
    // lower-case and capital heights in fitter units (0 for none). False for a spoiled outline.
    bool Fit(int32_t pixelHeight, int32_t pixelWidth, int32_t lowerHeight, int32_t capHeight);
    // Feeds the fitted contours of more than two points to the rasteriser in pixels (y down),
    // x scaled by horizontalFactor.
    void EmitFitted(Rasterizer* out, float horizontalFactor) const;

    int32_t MapY(int32_t y) const { return Map(YTable, Bounds[1], y); }
    int32_t MapX(int32_t x) const { return Map(XTable, Bounds[0], x); }
    uint32_t GetContourCount() const { return uint32_t(Contours.GetSize()); }
    const Contour& GetContour(uint32_t i) const { return Contours[i]; }
    const Point& GetPoint(uint32_t i) const { return Points[i]; }
    // x-min, y-min, x-max, y-max after Fit.
    const int16_t* GetBounds() const { return Bounds; }
    uint32_t GetOrientation() const { return Orientation; }
    int32_t GetYStep() const { return YStep; }
    int32_t GetSnapOffset() const { return SnapOffset; }
    bool IsSpoiled() const { return Spoiled; }

    int32_t Resolution;

    void FinalizePath(uint32_t, uint32_t, bool, bool) override {}
    void Transform(const Matrix2x4&) override {}
    Matrix2x4 StretchTo(float, float, float, float) override { return Matrix2x4(); }
    uint32_t GetVertexCount() const override { return 0; }
    uint32_t GetMeshCount() const override { return 0; }
    uint32_t GetMeshVertexCount(uint32_t) const override { return 0; }
    uint32_t GetMeshTriangleCount(uint32_t) const override { return 0; }
    void GetMesh(uint32_t, TessMesh*) const override {}
    uint32_t GetVertices(TessMesh*, TessVertex*, uint32_t) override { return 0; }
    void GetTrianglesI16(uint32_t, uint16_t*, uint32_t, uint32_t) const override {}

private:
    static int32_t Map(const ArrayData<int32_t>& table, int32_t min, int32_t v)
    {
        const int64_t i = int64_t(v) - min;
        return i >= 0 && uint64_t(i) < table.GetSize() ? table[size_t(i)] + min : v;
    }
    bool Accept(float x, float y, Point* p);
    void FitAxis(bool vertical, int32_t step, int32_t lower, int32_t cap, ArrayData<int32_t>* table);

    LinearHeap Pages;
    PagedArray<Contour, 4> Contours;
    PagedArray<Point, 16> Points;
    ArrayData<uint8_t> Marks;
    ArrayData<Snap> Snaps;
    ArrayData<int32_t> XTable;
    ArrayData<int32_t> YTable;
    int16_t Bounds[4] = {0, 0, 0, 0};
    uint32_t Orientation = 1;
    int32_t XStep = 1;
    int32_t YStep = 1;
    int32_t SnapOffset = 0;
    float StartX = 0, StartY = 0, LastX = 0, LastY = 0;
    bool Spoiled = false;
};

} // namespace Vantorium::Render
