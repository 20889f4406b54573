// VertexPath: the simplest vertex sink, which only records paths (points and one span per path),
// for code that wants an outline as a path rather than a mesh. Owners read the arrays directly.
#pragma once

#include "ui/render/shapes/PagedArray.h"
#include "ui/render/shapes/TessBase.h"

namespace Vantorium::Render {

struct VertexSpan {
    uint32_t Start;
    uint32_t Count;
};

class VertexPath : public TessBase {
public:
    explicit VertexPath(LinearHeap* heap) : Vertices(heap), Spans(heap) {}

    void Clear() override;
    float GetLastX() const override { return Vertices[Vertices.GetSize() - 1].x; }
    float GetLastY() const override { return Vertices[Vertices.GetSize() - 1].y; }
    void AddVertex(float x, float y) override { Vertices.Push({x, y}); }
    void ClosePath() override;
    void FinalizePath(uint32_t leftStyle, uint32_t rightStyle, bool leftComplex, bool rightComplex) override;
    void Transform(const Matrix2x4&) override {}
    Matrix2x4 StretchTo(float, float, float, float) override { return Matrix2x4(); }
    uint32_t GetVertexCount() const override { return 0; }
    uint32_t GetMeshCount() const override { return 0; }
    uint32_t GetMeshVertexCount(uint32_t) const override { return 0; }
    uint32_t GetMeshTriangleCount(uint32_t) const override { return 0; }
    void GetMesh(uint32_t, TessMesh*) const override {}
    uint32_t GetVertices(TessMesh*, TessVertex*, uint32_t) override { return 0; }
    void GetTrianglesI16(uint32_t, uint16_t*, uint32_t, uint32_t) const override {}

    PagedArray<TessPoint> Vertices;
    PagedArray<VertexSpan> Spans;
    uint32_t PathStart = 0;
};

} // namespace Vantorium::Render
