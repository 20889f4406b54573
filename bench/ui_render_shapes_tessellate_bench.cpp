// The fill tessellator on a 10,000-edge simple star polygon (next to a plain ear-clipping
// triangulation of the same polygon written here) and on a self-intersecting 10,000-edge path,
// each with anti-aliasing off and on, in edges per second; curve flattening in points per second.
#include "ui/kernel/LinearHeap.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/render/shapes/CurveMath.h"
#include "ui/render/shapes/Tessellator.h"
#include "ui/render/shapes/VertexPath.h"

#include "bench/BenchShapePaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace Vantorium::Render;

namespace {

constexpr int kEdges = kBenchPathEdges;

// A closed path that winds around 37 times: every edge crosses many others.
std::vector<TessPoint> Tangle()
{
    std::vector<TessPoint> pts;
    for (int i = 0; i < kEdges; ++i) {
        const double a = 2 * std::numbers::pi * 37 * i / kEdges;
        const double r = 1000 + 300 * std::sin(7.0 * 2 * std::numbers::pi * i / kEdges);
        pts.push_back({float(r * std::cos(a)), float(r * std::sin(a))});
    }
    return pts;
}

void Tessellate(benchmark::State& state, const std::vector<TessPoint>& pts)
{
    EnsureUiKernel();
    Vantorium::LinearHeap work(Vantorium::GlobalHeap, 65536), result(Vantorium::GlobalHeap, 65536);
    Tessellator tess(&work, &result);
    tess.SetToleranceParams(ToleranceParams());
    tess.SetFillRule(1);
    tess.SetEdgeAAWidth(state.range(0) ? 0.475f : 0);
    for (auto _ : state) {
        tess.Clear();
        for (const TessPoint& p : pts) tess.AddVertex(p.x, p.y);
        tess.ClosePath();
        tess.FinalizePath(0, 1, false, false);
        tess.Tessellate(false);
        benchmark::DoNotOptimize(tess.GetMeshTriangleCount(0));
    }
    state.counters["edges/s"] = benchmark::Counter(double(kEdges) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["triangles"] = tess.GetMeshTriangleCount(0);
}

// Hairlines drawn as fills (0.1 to 1.2 units wide, at many angles): features thinner than the
// smoothing, whose insets meet in their middles; alone, or each across a square of another fill
// (a traced drawing), where their neighbours' insets come close too.
void ThinBars(benchmark::State& state, bool onAFill)
{
    EnsureUiKernel();
    Vantorium::LinearHeap work(Vantorium::GlobalHeap, 65536), result(Vantorium::GlobalHeap, 65536);
    Tessellator tess(&work, &result);
    tess.SetToleranceParams(ToleranceParams());
    tess.SetFillRule(1);
    tess.SetEdgeAAWidth(state.range(0) ? 0.475f : 0);
    constexpr int kBars = 400;
    for (auto _ : state) {
        tess.Clear();
        for (int i = 0; i < kBars; ++i) {
            const double a = 0.37 * i, width = 0.1 + 1.1 * (i % 12) / 11.0;
            const float c = float(std::cos(a)), s = float(std::sin(a)), h = float(width / 2);
            const float cx = float(40 * (i % 20)), cy = float(40 * (i / 20));
            if (onAFill) {
                tess.AddVertex(cx - 12, cy - 12);
                tess.AddVertex(cx + 12, cy - 12);
                tess.AddVertex(cx + 12, cy + 12);
                tess.AddVertex(cx - 12, cy + 12);
                tess.ClosePath();
                tess.FinalizePath(0, 1, false, false);
            }
            tess.AddVertex(cx - 15 * c + h * s, cy - 15 * s - h * c);
            tess.AddVertex(cx + 15 * c + h * s, cy + 15 * s - h * c);
            tess.AddVertex(cx + 15 * c - h * s, cy + 15 * s + h * c);
            tess.AddVertex(cx - 15 * c - h * s, cy - 15 * s + h * c);
            tess.ClosePath();
            tess.FinalizePath(0, onAFill ? 2 : 1, false, false);
        }
        tess.Tessellate(false);
        benchmark::DoNotOptimize(tess.GetMeshTriangleCount(0));
    }
    state.counters["bars/s"] = benchmark::Counter(double(kBars) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["triangles"] = tess.GetMeshTriangleCount(0);
}

void BM_TessellateThinBars(benchmark::State& state) { ThinBars(state, false); }
void BM_TessellateThinBarsOnAFill(benchmark::State& state) { ThinBars(state, true); }
void BM_TessellateStar(benchmark::State& state) { Tessellate(state, BenchStarPath()); }
void BM_TessellateSelfIntersecting(benchmark::State& state) { Tessellate(state, Tangle()); }

// Plain ear clipping of a simple counter-clockwise polygon: O(n^2) in the worst case.
void BM_EarClipStar(benchmark::State& state)
{
    const std::vector<TessPoint> pts = BenchStarPath();
    std::vector<uint32_t> tris;
    for (auto _ : state) {
        std::vector<uint32_t> ring(pts.size());
        for (uint32_t i = 0; i < ring.size(); ++i) ring[i] = i;
        tris.clear();
        auto cross = [&](uint32_t a, uint32_t b, uint32_t c) {
            return (pts[b].x - pts[a].x) * (pts[c].y - pts[a].y) - (pts[b].y - pts[a].y) * (pts[c].x - pts[a].x);
        };
        size_t i = 0, stalled = 0;
        while (ring.size() > 3 && stalled < ring.size()) {
            const size_t n = ring.size();
            const uint32_t a = ring[(i + n - 1) % n], b = ring[i % n], c = ring[(i + 1) % n];
            bool ear = cross(a, b, c) > 0;
            for (size_t k = 0; ear && k < n; ++k) {
                const uint32_t p = ring[k];
                if (p == a || p == b || p == c) continue;
                ear = !(cross(a, b, p) > 0 && cross(b, c, p) > 0 && cross(c, a, p) > 0);
            }
            if (ear) {
                tris.insert(tris.end(), {a, b, c});
                ring.erase(ring.begin() + long(i % n));
                stalled = 0;
            } else {
                ++i;
                ++stalled;
            }
        }
        benchmark::DoNotOptimize(tris.data());
    }
    state.counters["edges/s"] = benchmark::Counter(double(kEdges) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_FlattenCubics(benchmark::State& state)
{
    EnsureUiKernel();
    Vantorium::LinearHeap heap(Vantorium::GlobalHeap, 65536);
    VertexPath path(&heap);
    const ToleranceParams tol;
    uint64_t points = 0;
    for (auto _ : state) {
        path.Clear();
        heap.ClearAndRelease();
        path.Vertices.Reset();
        path.Spans.Reset();
        path.AddVertex(0, 0);
        for (int i = 0; i < 100; ++i)
            TessellateCubicCurve(&path, tol, float(i * 40 + 10), 300, float(i * 40 + 30), -300, float(i * 40 + 40), 0);
        points += path.Vertices.GetSize() - 1;
    }
    state.counters["points/s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_TessellateStar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TessellateThinBars)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TessellateThinBarsOnAFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EarClipStar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TessellateSelfIntersecting)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlattenCubics);
BENCHMARK_MAIN();
