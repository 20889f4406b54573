// StrokeScaler: a path sink that scales each point on its way to another sink, while reporting the
// unscaled last point, so curves are flattened in the caller's space. Synthesised bold strokes a
// glyph stretched 1000 times vertically through it, which thickens stems and not the height.
#pragma once

#include "ui/render/shapes/TessBase.h"

namespace Vantorium::Render {

class StrokeScaler : public TessBase {
public:
    StrokeScaler(TessBase* target, float scaleX, float scaleY) : pTarget(target), ScaleX(scaleX), ScaleY(scaleY) {}

    void LineTo(float x, float y)
    {
        LastX = x;
        LastY = y;
        pTarget->AddVertex(x * ScaleX, y * ScaleY);
    }
    void AddVertex(float x, float y) override { LineTo(x, y); }
    float GetLastX() const override { return LastX; }
    float GetLastY() const override { return LastY; }

    void Clear() override {}
    void ClosePath() override {}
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
    TessBase* pTarget;
    float ScaleX, ScaleY;
    float LastX = 0, LastY = 0;
};

} // namespace Vantorium::Render
