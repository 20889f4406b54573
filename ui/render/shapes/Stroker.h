// Stroker: turns one polyline at a time into the closed outline of its stroke (joins, caps) and
// feeds that outline into another sink, normally the tessellator in its stroke mode. An open
// path becomes one contour (start cap, one side, end cap, the other side); a closed path two
// contours of opposite direction. Width is half the stroke width. A width that is not a finite
// number draws nothing; points are clamped to +-kMaxCoordinate and NaN points dropped.
#pragma once

#include "ui/render/shapes/PagedArray.h"
#include "ui/render/shapes/StrokerTypes.h"
#include "ui/render/shapes/TessBase.h"
#include "ui/render/shapes/ToleranceParams.h"

namespace Vantorium::Render {

class Stroker : public TessBase, public StrokerTypes {
public:
    explicit Stroker(LinearHeap* heap) : pHeap(heap), Path(heap) {}

    void GenerateStroke(TessBase& sink);
    // One side of a path taken as closed without a test (more than 2 points), for glyph outlines.
    void GenerateOneSide(TessBase& sink, bool reversed);
    void SetToleranceParams(const ToleranceParams& p);

    void Clear() override;
    float GetLastX() const override;
    float GetLastY() const override;
    void AddVertex(float x, float y) override;
    void ClosePath() override;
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

    uint32_t GetPathSize() const { return uint32_t(Path.GetSize()); }
    const StrokeVertex& GetPathVertex(uint32_t i) const { return Path[i]; }

    float Width = 1.0f;
    StrokerTypes::LineJoin LineJoin = Join_Round;
    StrokerTypes::LineCap StartCap = Cap_Round;
    StrokerTypes::LineCap EndCap = Cap_Round;
    float MiterLimit = 3.0f;
    // How far an end without a cap stops short of its point: the width of the fringe the sink
    // smooths the outline with beyond it, so that the fringe straddles the end.
    float FlatCapInset = 0;
    float CurveTolerance = 1.0f;
    float IntersectionEpsilon = 0.01f;
    bool Closed = false;

private:
    bool ClosingTest();
    void ForwardPass(TessBase& sink, uint32_t n, bool closed);
    void BackwardPass(TessBase& sink, uint32_t n, bool closed);
    void Join(TessBase& sink, const StrokeVertex& p0, const StrokeVertex& p1, const StrokeVertex& p2, float len0,
              float len1);
    void Miter(TessBase& sink, StrokerTypes::LineJoin type, float limit, float avgLen, const StrokeVertex& p0,
               const StrokeVertex& p1, const StrokeVertex& p2, float n0x, float n0y, float n1x, float n1y, float eps);
    void RoundJoin(TessBase& sink, const StrokeVertex& p1, float n0x, float n0y, float n1x, float n1y);
    void Cap(TessBase& sink, const StrokeVertex& p, const StrokeVertex& q, float len, StrokerTypes::LineCap cap);

    LinearHeap* pHeap;
    PagedArray<StrokeVertex> Path;
};

} // namespace Vantorium::Render
