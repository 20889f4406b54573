// Shape layers: the fill layer of a glyph-like shape (24 ring contours of quadratic curves, each
// with a hole) with anti-aliasing, and a stroke layer of 1,000 short paths, built through the
// shape mesh provider into an output that only counts (layers per second), next to the bare work
// of the same paths (the tessellator fed the flattened contours; the sorter and the soft-edged
// stroker fed the paths); and fill hit tests of the glyph shape (points per second).
#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/render/core/VertexOutput.h"
#include "ui/render/shapes/CurveMath.h"
#include "ui/render/shapes/ShapeDataFloat.h"
#include "ui/render/shapes/ShapeHitTest.h"
#include "ui/render/shapes/ShapeMeshProvider.h"
#include "ui/render/shapes/TessellationWorkspace.h"
#include "ui/render/shapes/TransformerBase.h"

#include "bench/BenchShapePaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

class CountingOutput final : public VertexOutput {
public:
    bool BeginOutput(const VertexOutputFill* fills, uint32_t count, const Matrix2x4&) override
    {
        for (uint32_t i = 0; i < count; ++i) Vertices += fills[i].VertexCount;
        return true;
    }
    void EndOutput() override {}
    void SetVertices(uint32_t, uint32_t, const void*, uint32_t) override {}
    void SetIndices(uint32_t, uint32_t, const uint16_t*, uint32_t) override {}
    uint64_t Vertices = 0;
};

// A circle of eight quadratic arcs, clockwise or not.
void Ring(ShapeDataFloat& s, float cx, float cy, float r, bool reversed)
{
    constexpr int kArcs = 8;
    const double step = 2 * std::numbers::pi / kArcs * (reversed ? -1 : 1);
    const float k = float(r / std::cos(step / 2));
    s.StartPath(1, 0, 0);
    s.MoveTo(cx + r, cy);
    for (int i = 0; i < kArcs; ++i) {
        const double a = step * i, m = a + step / 2, b = a + step;
        s.QuadTo(cx + k * float(std::cos(m)), cy + k * float(std::sin(m)), cx + r * float(std::cos(b)),
                 cy + r * float(std::sin(b)));
    }
    s.EndPath();
}

Ptr<ShapeDataFloat> Glyphs()
{
    auto s = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
    s->AddFillStyle({0xFF202020, {}});
    for (int i = 0; i < 24; ++i) {
        const float x = float(i % 8) * 60, y = float(i / 8) * 80;
        Ring(*s, x, y, 25, false);
        Ring(*s, x, y, 15, true);
    }
    s->EndShape();
    return s;
}

Ptr<ShapeDataFloat> Strokes()
{
    auto s = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
    StrokeStyle st;
    st.Width = 2;
    st.Color = 0xFF000000;
    s->AddStrokeStyle(st);
    for (int i = 0; i < 1000; ++i) {
        const float x = float(i % 40) * 25, y = float(i / 40) * 25;
        s->StartPath(0, 0, 1);
        s->MoveTo(x, y);
        s->LineTo(x + 10, y + 3);
        s->LineTo(x + 12, y + 15);
        s->LineTo(x + 3, y + 20);
        s->EndPath();
    }
    s->EndShape();
    return s;
}

void BM_GlyphFillLayerAA(benchmark::State& state)
{
    EnsureUiKernel();
    TessellationWorkspace ws(GlobalHeap);
    auto shape = Glyphs();
    auto provider = Ptr<ShapeMeshProvider>::Adopt(new ShapeMeshProvider(shape.Get()));
    const ToleranceParams tol;
    CountingOutput out;
    for (auto _ : state)
        provider->BuildFillLayer(ws, tol, 0, Matrix2x4(), &out, ShapeMeshProvider::MeshGen_EdgeAA);
    state.SetItemsProcessed(state.iterations());
    state.counters["vertices"] = double(out.Vertices) / double(state.iterations());
}
BENCHMARK(BM_GlyphFillLayerAA);

void BM_GlyphFillBareTessellation(benchmark::State& state)
{
    EnsureUiKernel();
    TessellationWorkspace ws(GlobalHeap);
    auto shape = Glyphs();
    const ToleranceParams tol;
    for (auto _ : state) {
        ws.Tess.Clear();
        ws.Tess.SetFillRule(1);
        ws.Tess.SetToleranceParams(tol);
        ws.Tess.SetEdgeAAWidth(tol.EdgeAAScale * 0.5f);
        ShapeReadState st(shape->FirstPathPosition());
        float p[2], e[6];
        uint32_t styles[3];
        while (shape->ReadPathHeader(&st, p, styles) != 0) {
            ws.Tess.AddVertex(p[0], p[1]);
            for (int k; (k = shape->ReadPathEdge(&st, e)) != 0;)
                TessellateQuadCurve(&ws.Tess, tol, e[0], e[1], e[2], e[3]);
            ws.Tess.FinalizePath(styles[0], styles[1], false, false);
        }
        ws.Tess.Tessellate(false);
        benchmark::DoNotOptimize(ws.Tess.GetVertexCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlyphFillBareTessellation);

void BM_StrokeLayer1000Paths(benchmark::State& state)
{
    EnsureUiKernel();
    TessellationWorkspace ws(GlobalHeap);
    auto shape = Strokes();
    auto provider = Ptr<ShapeMeshProvider>::Adopt(new ShapeMeshProvider(shape.Get()));
    const ToleranceParams tol;
    CountingOutput out;
    for (auto _ : state) provider->BuildLayer(ws, tol, 0, Matrix2x4(), &out, ShapeMeshProvider::MeshGen_EdgeAA);
    state.SetItemsProcessed(state.iterations());
    state.counters["vertices"] = double(out.Vertices) / double(state.iterations());
}
BENCHMARK(BM_StrokeLayer1000Paths);

void BM_Stroke1000PathsBare(benchmark::State& state)
{
    EnsureUiKernel();
    TessellationWorkspace ws(GlobalHeap);
    auto shape = Strokes();
    const ToleranceParams tol;
    for (auto _ : state) {
        ws.Sorter.Clear();
        ws.StrokeAA.Clear();
        ShapeCollectStrokePaths(*shape, ShapeReadState(shape->FirstPathPosition()), 1, nullptr, ws.Sorter);
        ws.StrokeAA.SolidWidthLeft = ws.StrokeAA.SolidWidthRight = 0.5f;
        ws.StrokeAA.EdgeWidthLeft = ws.StrokeAA.EdgeWidthRight = 0.95f;
        for (uint32_t p = 0; p < ws.Sorter.OutputPaths.GetSize(); ++p) {
            ws.Sorter.FeedPath(p, ws.StrokeAA, tol);
            ws.StrokeAA.FinalizePath(0, 0, false, false);
        }
        benchmark::DoNotOptimize(ws.StrokeAA.GetVertexCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Stroke1000PathsBare);

void BM_GlyphHitTests(benchmark::State& state)
{
    EnsureUiKernel();
    auto shape = Glyphs();
    const MatrixTransformer identity{Matrix2x4()};
    uint64_t points = 0, hits = 0;
    for (auto _ : state)
        for (float y = -30; y < 200; y += 23)
            for (float x = -30; x < 460; x += 23) {
                hits += HitTestFills(*shape, identity, x, y);
                ++points;
            }
    state.SetItemsProcessed(int64_t(points));
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_GlyphHitTests);

} // namespace

BENCHMARK_MAIN();
