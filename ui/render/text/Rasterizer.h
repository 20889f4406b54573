// Rasterizer: turns closed polygon contours in pixel coordinates (y down) into 8-bit coverage,
// one row at a time: the exact area of each pixel inside the contours (non-zero winding), passed
// through a gamma table. Points are kept in 24.8 fixed point; lines accumulate per-pixel cells of
// cover and area, which Finish sorts into rows for SweepScanline. A point that is not finite or
// does not fit 24.8 fixed point spoils the outline: Finish then reports no cells.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/LinearHeap.h"
#include "ui/render/shapes/PagedArray.h"
#include "ui/render/shapes/TessBase.h"

#include <cstdint>

namespace Vantorium::Render {

class Rasterizer : public TessBase {
public:
    struct Cell {
        int32_t X, Y;
        int32_t Cover, Area;
    };
    struct Row {
        uint32_t First, Count;
    };
    // Largest magnitude of a coordinate in pixels: 256 times it still fits 32 bits with room for
    // the sums of a line's end points.
    static constexpr float MaxCoordinate = 4194304.0f;

    explicit Rasterizer(MemoryHeap* heap = nullptr);
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    void Clear() override;
    float GetLastX() const override { return LastX; }
    float GetLastY() const override { return LastY; }
    void AddVertex(float x, float y) override { LineTo(x, y); }
    void ClosePath() override;
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    bool Finish();
    // Writes the row's coverage into a pre-cleared destination: pixel x at
    // (x - cell x-min) * bytesPerPixel, every byte of it set. Rows past the count write nothing.
    void SweepScanline(uint32_t row, uint8_t* dst, uint32_t bytesPerPixel, unsigned gammaTable) const;
    void SetGamma(unsigned table, float power);
    float GetGamma(unsigned table) const { return GammaPower[table & 1]; }
    uint32_t GetRowCount() const { return uint32_t(Rows.GetSize()); }
    void GetCellBounds(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) const
    {
        *x1 = MinX;
        *y1 = MinY;
        *x2 = MaxX;
        *y2 = MaxY;
    }
    static bool FitsFixedPoint(float v) { return v > -MaxCoordinate && v < MaxCoordinate; }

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
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void HLine(int32_t ey, int32_t x1, int32_t fy1, int32_t x2, int32_t fy2);
    void SetCell(int32_t x, int32_t y);
    void AddToCell(int64_t cover, int64_t area);
    void PushCurrent();
    bool Accept(float x, float y, int32_t* fx, int32_t* fy);

    LinearHeap Pages;
    float GammaPower[2] = {1.0f, 1.0f};
    uint8_t Gamma[2][256];
    PagedArray<Cell, 16> Cells;
    ArrayData<Cell*> Sorted;
    ArrayData<Row> Rows;
    Cell Current;
    int32_t MinX, MinY, MaxX, MaxY;
    int32_t StartX = 0, StartY = 0, CurX = 0, CurY = 0;
    float LastX = 0, LastY = 0;
    bool Sealed = false;
    bool Spoiled = false;
};

} // namespace Vantorium::Render
