// Polygon triangulation throughput: many quads, many 50-gons, and one very large outline, each run
// the way the mesh triangulation runs it (one closed contour, spread n, counter-clockwise).
#include "sdk/geometry/QelConversionTraits.h"
#include "sdk/geometry/QelPolygonTriangulator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Polygon {
    std::vector<QelPoint2d> points;
    std::vector<uint32_t> contour;
};

Polygon Make(std::vector<QelPoint2d> points)
{
    Polygon p{std::move(points), {}};
    for (size_t i = 0; i < p.points.size(); ++i) p.contour.push_back(uint32_t(i));
    p.contour.push_back(0);
    return p;
}

// A star-shaped outline with jittered radii: concave, no cocircular corners.
Polygon Jagged(int n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> radius(0.6, 1.0);
    std::vector<QelPoint2d> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = radius(random);
        points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return Make(std::move(points));
}

bool Run(const Polygon& p, QelTypedArray& result, QelPolygonTriangulator* reused)
{
    QelTypedArrayView view;
    view.InitView(p.points.data(), int32_t(p.points.size()));
    const int32_t length = int32_t(p.contour.size());
    if (reused) return reused->Triangulate(view, view.count, p.contour.data(), &length, 1, true, result);
    // A fresh object takes its mesh pools' 1 MiB chunks from the allocator and gives them back.
    QelPolygonTriangulator triangulator;
    return triangulator.Triangulate(view, view.count, p.contour.data(), &length, 1, true, result);
}

void BM_Quads(benchmark::State& state)
{
    std::vector<Polygon> quads;
    std::mt19937 random(1);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    for (int i = 0; i < 1000; ++i)
        quads.push_back(Make({{0 + jitter(random), 0 + jitter(random)}, {1 + jitter(random), 0}, {1, 1 + jitter(random)}, {0, 1}}));
    QelTypedArray result;
    result.Init(&QelIntTraits);
    const int64_t total = state.range(0);
    QelPolygonTriangulator reused;
    for (auto _ : state) {
        for (int64_t i = 0; i < total; ++i)
            benchmark::DoNotOptimize(Run(quads[size_t(i % 1000)], result, state.range(1) ? &reused : nullptr));
    }
    state.SetItemsProcessed(state.iterations() * total);
    result.Free();
}
// Second argument: 1 one object for all polygons, 0 a new object per polygon.
BENCHMARK(BM_Quads)->Args({100000, 1})->Args({10000, 0})->Unit(benchmark::kMillisecond);

void BM_50gons(benchmark::State& state)
{
    std::vector<Polygon> polygons;
    for (uint32_t i = 0; i < 100; ++i) polygons.push_back(Jagged(50, i));
    QelTypedArray result;
    result.Init(&QelIntTraits);
    const int64_t total = state.range(0);
    QelPolygonTriangulator reused;
    for (auto _ : state) {
        for (int64_t i = 0; i < total; ++i)
            benchmark::DoNotOptimize(Run(polygons[size_t(i % 100)], result, state.range(1) ? &reused : nullptr));
    }
    state.SetItemsProcessed(state.iterations() * total);
    result.Free();
}
BENCHMARK(BM_50gons)->Args({10000, 1})->Args({1000, 0})->Unit(benchmark::kMillisecond);

void BM_OneLargePolygon(benchmark::State& state)
{
    const Polygon polygon = Jagged(int(state.range(0)), 42);
    QelTypedArray result;
    result.Init(&QelIntTraits);
    for (auto _ : state) {
        if (!Run(polygon, result, nullptr)) state.SkipWithError("triangulation failed");
        benchmark::DoNotOptimize(result.data);
    }
    state.counters["triangles"] = double(result.count / 3);
    result.Free();
}
BENCHMARK(BM_OneLargePolygon)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
