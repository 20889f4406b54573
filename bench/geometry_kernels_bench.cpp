// The toolkit paths the triangulator runs per constraint edge and per mesh record: the quick
// segment-against-box classification, the tolerant segment intersection, and block pool traffic.
#include "sdk/geometry/QelBox.h"
#include "sdk/geometry/QelChunkPool.h"
#include "sdk/geometry/QelGeomKernels.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Deterministic pseudo-random segments in the unit square.
std::vector<QelPoint2d> MakePoints(int count)
{
    std::vector<QelPoint2d> points;
    unsigned state = 12345u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    for (int i = 0; i < count; ++i) points.push_back({next(), next()});
    return points;
}

void BM_ClassifySegment(benchmark::State& state)
{
    const std::vector<QelPoint2d> p = MakePoints(1024);
    const QelBox2d box = QelBox2d::FromCorners({0.4, 0.4}, {0.6, 0.6});
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(box.ClassifySegment(p[i & 1023], p[(i + 1) & 1023]));
        ++i;
    }
}
BENCHMARK(BM_ClassifySegment);

void BM_IntersectSegments2d(benchmark::State& state)
{
    const std::vector<QelPoint2d> p = MakePoints(1024);
    size_t i = 0;
    for (auto _ : state) {
        double parameter;
        QelPoint2d point;
        bool isPoint;
        benchmark::DoNotOptimize(QelIntersectSegments2d(p[i & 1023], p[(i + 1) & 1023], p[(i + 2) & 1023],
                                                        p[(i + 3) & 1023], parameter, point, isPoint, 1e-6));
        i += 4;
    }
}
BENCHMARK(BM_IntersectSegments2d);

void BM_ChunkPoolAllocateFree(benchmark::State& state)
{
    QelChunkPool pool(48, 0x100000);
    std::vector<void*> blocks(4096);
    for (auto _ : state) {
        for (void*& b : blocks) b = pool.Allocate();
        for (void* b : blocks) pool.Free(b);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(blocks.size()));
}
BENCHMARK(BM_ChunkPoolAllocateFree);

} // namespace

BENCHMARK_MAIN();
