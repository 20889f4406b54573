// Bytes -> a shape read through both shape readers: byte 0 bit 0 picks the packed glyph form
// (the rest of the bytes as they stand) or the float stream (the rest as its path stream, over
// two fill styles and two stroke styles whose width, flags and miter limit bytes 1 to 3 give).
// Every path and edge is read back, the shape's bounds are taken and four points are hit tested
// (fills, and for small shapes strokes through a path kit). Float shapes are split into layers and
// small ones have their layers built; the shape is also paired as a morph with the
// other reader's view of the same bytes, whose two streams must stay parallel, and its fills are
// hit tested through a Scale9 grid the header bytes shape, whose bounds are also cut along that grid
// as an image rectangle. Reading must end, counts must stay within what the
// bytes can hold, and every index a layer mesh hands over must name one of its vertices.
#include "UiKernelFuzz.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/shapes/ShapeDataFloat.h"
#include "ui/render/shapes/ShapeDataPacked.h"
#include "ui/render/core/VertexOutput.h"
#include "ui/render/shapes/MorphShape.h"
#include "ui/render/shapes/Scale9Grid.h"
#include "ui/render/shapes/ShapeHitTest.h"
#include "ui/render/shapes/ShapeMeshProvider.h"
#include "ui/render/shapes/TessellationWorkspace.h"
#include "ui/render/shapes/TransformerBase.h"

#include <cstdlib>

namespace {

using namespace Vantorium;
using namespace Vantorium::Render;

// Stroke outlines of long flattened curves are the stroker's own cost; small shapes only.
constexpr uint64_t kMaxStrokedEdges = 16;
// Layers are built for shapes this small in edges and extent, so curves flatten into few points.
constexpr uint64_t kMaxBuiltEdges = 8;
constexpr float kMaxBuiltExtent = 1024;

class CheckingOutput final : public VertexOutput {
public:
    bool BeginOutput(const VertexOutputFill* fills, uint32_t fillCount, const Matrix2x4&) override
    {
        if (fillCount == 0 || fillCount > 4096) std::abort();
        Counts.Resize(fillCount);
        for (uint32_t f = 0; f < fillCount; ++f) {
            if (fills[f].VertexCount == 0 || fills[f].VertexCount > 65535) std::abort();
            Counts.GetData()[f] = fills[f].VertexCount;
        }
        return true;
    }
    void EndOutput() override {}
    void SetVertices(uint32_t fill, uint32_t start, const void*, uint32_t count) override
    {
        if (fill >= Counts.GetSize() || uint64_t(start) + count > Counts.GetData()[fill]) std::abort();
    }
    void SetIndices(uint32_t fill, uint32_t, const uint16_t* indices, uint32_t count) override
    {
        if (fill >= Counts.GetSize()) std::abort();
        for (uint32_t i = 0; i < count; ++i)
            if (indices[i] >= Counts.GetData()[fill]) std::abort();
    }
    ArrayData<uint32_t> Counts;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 1024) return 0;
    StartUiKernelOnce();
    static PathKit& kit = *new PathKit(GlobalHeap);

    Ptr<ShapeDataInterface> shape;
    ArrayData<uint8_t> stream;
    if (data[0] & 1) {
        auto packed = Ptr<ShapeDataPacked>::Adopt(new ShapeDataPacked);
        for (size_t i = 4; i < size; ++i) packed->Data.PushBack(data[i]);
        packed->CoordinateScale = (data[0] & 2) ? 20.0f : 1.0f;
        shape = packed.Get();
    } else {
        for (size_t i = 4; i < size; ++i) stream.PushBack(data[i]);
        auto floats = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat(&stream));
        floats->AddFillStyle({0xFF0000FF, {}});
        floats->AddFillStyle({0x80FF0000, {}});
        for (int i = 0; i < 2; ++i) {
            StrokeStyle st;
            st.Width = float(data[1]) / 4 * float(i + 1);
            st.Flags = uint32_t(data[2]) << (i * 2);
            st.MiterLimit = float(data[3]) / 16;
            floats->AddStrokeStyle(st);
        }
        shape = floats.Get();
    }

    uint64_t paths = 0, edges = 0;
    ShapeReadState state(shape->FirstPathPosition());
    float pt[2], e[6];
    uint32_t styles[3];
    while (shape->ReadPathHeader(&state, pt, styles) != 0) {
        if (++paths > size) std::abort();
        while (shape->ReadPathEdge(&state, e) != 0)
            if (++edges > size) std::abort();
    }
    if (state.Pos > size) std::abort();

    RectF bounds;
    ShapeBounds(&bounds, *shape, Matrix2x4::Scaling(0.5f, 2));
    const MatrixTransformer transformer(Matrix2x4::Scaling(0.5f, 2));
    const ToleranceParams tol;
    const float points[4][2] = {{0, 0}, {bounds.x1, bounds.y2}, {(bounds.x1 + bounds.x2) / 2, (bounds.y1 + bounds.y2) / 2},
                                {float(data[1]), float(data[2])}};
    for (const auto& p : points) {
        ShapeHitTestPlain(*shape, Matrix2x4(), p[0], p[1]);
        HitTestShapePoint(*shape, transformer, p[0], p[1], edges <= kMaxStrokedEdges ? &kit : nullptr, tol);
    }
    kit.Clear();

    static TessellationWorkspace& ws = *new TessellationWorkspace(GlobalHeap);
    auto provider = Ptr<ShapeMeshProvider>::Adopt(new ShapeMeshProvider(shape.Get()));
    RectF own;
    provider->GetShapeBounds(&own);
    if (provider->LayerCount() > paths * 2 + 1) std::abort();
    const bool small = edges <= kMaxBuiltEdges && own.x1 >= -kMaxBuiltExtent && own.y1 >= -kMaxBuiltExtent &&
                       own.x2 <= kMaxBuiltExtent && own.y2 <= kMaxBuiltExtent;
    if (small)
        for (uint32_t layer = 0; layer < provider->LayerCount(); ++layer) {
            CheckingOutput out;
            provider->BuildLayer(ws, tol, layer, Matrix2x4::Scaling(0.5f, 2), &out,
                                     data[0] & 4 ? ShapeMeshProvider::MeshGen_EdgeAA : 0);
        }

    // The same bytes read the other way make the end shape of a morph.
    Ptr<ShapeDataInterface> other;
    if (data[0] & 1) {
        other = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat(&stream)).Get();
        for (size_t i = 4; i < size; ++i) stream.PushBack(data[i]);
    } else {
        auto packed = Ptr<ShapeDataPacked>::Adopt(new ShapeDataPacked);
        for (size_t i = 4; i < size; ++i) packed->Data.PushBack(data[i]);
        other = packed.Get();
    }
    auto morph = Ptr<MorphShapeData>::Adopt(new MorphShapeData(other.Get()));
    morph->Build(*shape);
    if (morph->StartStream.GetSize() != morph->EndStream.GetSize()) std::abort();
    MorphInterpolator half(shape.Get(), morph.Get(), float(data[3]) / 255);
    RectF morphBounds;
    ShapeBounds(&morphBounds, half, Matrix2x4());
    HitTestFills(half, transformer, points[2][0], points[2][1]);

    const float g = float(data[1]) / 16, m = float(data[2]);
    const Scale9GridInfo grid({m, m, m + float(data[3]), m + 10}, Matrix2x4::Scaling(g, 1 / (g + 0.01f)),
                              Matrix2x4::Translation(-m, 0), bounds);
    HitTestFills(*shape, Scale9Transformer(grid), points[3][0], points[3][1]);
    // The shape's bounds as an image rectangle cut along the same grid: every index names a vertex.
    ImageGridMesh imageMesh;
    BuildImageGridMesh(grid, bounds, Matrix2x4(), Matrix2x4::Scaling(g - 4, 20), &imageMesh);
    if (imageMesh.VertexCount > ImageGridMesh::MaxVertices || imageMesh.IndexCount > ImageGridMesh::MaxIndices)
        std::abort();
    for (uint32_t i = 0; i < imageMesh.IndexCount; ++i)
        if (imageMesh.Indices[i] >= imageMesh.VertexCount) std::abort();
    return 0;
}
