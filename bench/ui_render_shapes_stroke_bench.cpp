// Strokes of the 10,000-edge star polygon the tessellator's benchmark fills (its spikes lie a
// quarter unit apart, so their strokes overlap thousands deep) and of a 10,000-edge waving ring,
// through the stroke
// sorter and each of the three generators side by side (the stroker with the tessellator, the
// soft-edged stroker, the hairliner), with miter joins, with round joins and dashed, in path
// segments per second; and mesh key lookup among 1,000 keys of one provider.
#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/render/core/MeshBase.h"
#include "ui/render/shapes/MeshKeyManager.h"
#include "ui/render/shapes/TessellationWorkspace.h"

#include "bench/BenchShapePaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace Vantorium::Render;

namespace {

constexpr int kEdges = kBenchPathEdges;

// A ring of 10,000 edges waving 50 times: strokes of neighbouring edges meet only at joins.
std::vector<TessPoint> Ring()
{
    std::vector<TessPoint> pts;
    for (int i = 0; i < kEdges; ++i) {
        const double a = 2 * std::numbers::pi * i / kEdges;
        const double r = 1000 + 30 * std::sin(50 * a);
        pts.push_back({float(r * std::cos(a)), float(r * std::sin(a))});
    }
    return pts;
}

enum Shape { StarShape, RingShape };
enum Generator { WithTessellator, SoftEdged, Hairline };
enum Mode { Miter, Round, Dashed };

void BM_Stroke(benchmark::State& state)
{
    EnsureUiKernel();
    const auto generator = Generator(state.range(1));
    const auto mode = Mode(state.range(2));
    const std::vector<TessPoint> star = state.range(0) == StarShape ? BenchStarPath() : Ring();
    TessellationWorkspace ws(Vantorium::GlobalHeap);
    const ToleranceParams tol;
    ws.Tess.SetToleranceParams(tol);
    ws.Stroke.SetToleranceParams(tol);
    ws.StrokeAA.SetToleranceParams(tol);
    ws.Hairline.SetToleranceParams(tol);
    const StrokerTypes::LineJoin join = mode == Round ? StrokerTypes::Join_Round : StrokerTypes::Join_Miter;
    ws.Stroke.Width = 2;
    ws.Stroke.LineJoin = join;
    ws.StrokeAA.LineJoin = join;
    ws.StrokeAA.SolidWidthLeft = ws.StrokeAA.SolidWidthRight = 1.5f;
    ws.StrokeAA.EdgeWidthLeft = ws.StrokeAA.EdgeWidthRight = 0.95f;
    ws.Hairline.Width = 1;
    DashPattern dashes;
    dashes.Count = 2;
    dashes.Lengths[0] = 40;
    dashes.Lengths[1] = 15;
    uint64_t segments = 0, triangles = 0;
    for (auto _ : state) {
        StrokeSorter& sorter = ws.Sorter;
        sorter.Clear();
        for (const TessPoint& p : star) sorter.AddPoint(p.x, p.y, 1);
        sorter.AddPoint(star[0].x, star[0].y, 1);
        sorter.FinalizePath(1, 0, false, false);
        sorter.Sort();
        if (mode == Dashed) sorter.ApplyDashes(dashes, tol, 1);
        TessBase* result = nullptr;
        switch (generator) {
        case WithTessellator:
            ws.Stroke.Clear();
            ws.Tess.Clear();
            ws.Tess.SetFillRule(2);
            for (uint32_t p = 0; p < sorter.OutputPaths.GetSize(); ++p) {
                sorter.FeedPath(p, ws.Stroke, tol);
                ws.Stroke.GenerateStroke(ws.Tess);
            }
            ws.Tess.Tessellate(false);
            result = &ws.Tess;
            break;
        case SoftEdged:
            ws.StrokeAA.Clear();
            for (uint32_t p = 0; p < sorter.OutputPaths.GetSize(); ++p) {
                sorter.FeedPath(p, ws.StrokeAA, tol);
                ws.StrokeAA.FinalizePath(0, 0, false, false);
            }
            result = &ws.StrokeAA;
            break;
        case Hairline:
            ws.Hairline.Clear();
            for (uint32_t p = 0; p < sorter.OutputPaths.GetSize(); ++p) {
                sorter.FeedPath(p, ws.Hairline, tol);
                ws.Hairline.FinalizePath(0, 0, false, false);
            }
            ws.Hairline.Generate();
            result = &ws.Hairline;
            break;
        }
        triangles = 0;
        for (uint32_t m = 0; m < result->GetMeshCount(); ++m) triangles += result->GetMeshTriangleCount(m);
        benchmark::DoNotOptimize(triangles);
        segments = 0;
        for (uint32_t p = 0; p < sorter.OutputPaths.GetSize(); ++p) segments += sorter.OutputPaths[p].Count() - 1;
    }
    state.counters["segments/s"] = benchmark::Counter(double(segments) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["triangles"] = double(triangles);
    state.counters["over budget"] = generator == WithTessellator ? ws.Tess.OverBudget() : ws.Hairline.OverBudget();
}

class BenchProvider : public MeshProvider_KeySupport {
public:
    bool BuildLayerMesh(MeshBase*, VertexOutput*, uint32_t) override { return true; }
};

void BM_MeshKeyLookup(benchmark::State& state)
{
    EnsureUiKernel();
    constexpr uint32_t kKeys = 1000;
    auto* manager = new MeshKeyManager(Vantorium::GlobalHeap);
    auto* provider = new BenchProvider();
    const ToleranceParams tol;
    float values[4] = {1, 1, 1, 0};
    for (uint32_t layer = 0; layer < kKeys; ++layer) {
        MeshKey* key = MeshKeyManager::FindOrCreateKey(manager, provider, layer, MeshKey_Fill | MeshKey_EdgeAA,
                                                       values, tol);
        auto* mesh = new MeshBase(nullptr, key->pSet, Matrix2x4(), 0, layer, 0);
        mesh->StagingSize = 1; // cached, so the released key stays
        key->SetMesh(mesh);
        mesh->Release();
        MeshKeyManager::ReleaseKey(key);
    }
    uint32_t layer = 0;
    for (auto _ : state) {
        layer = (layer + 7919) % kKeys;
        values[0] = 1.0f + float(layer % 5) * 0.05f;
        MeshKey* key = MeshKeyManager::FindOrCreateKey(manager, provider, layer, MeshKey_Fill | MeshKey_EdgeAA, values, tol);
        benchmark::DoNotOptimize(key);
        MeshKeyManager::ReleaseKey(key);
    }
    state.counters["lookups/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    MeshKeyManager::DestroyAllSets(manager);
    provider->Release();
    manager->Release();
}

} // namespace

BENCHMARK(BM_Stroke)
    ->ArgNames({"shape", "generator", "mode"})
    ->ArgsProduct({{StarShape, RingShape}, {WithTessellator, SoftEdged, Hairline}, {Miter, Round, Dashed}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshKeyLookup);

BENCHMARK_MAIN();
