// Building per-polygon layer data one polygon at a time, as every reader does: a grid of
// 1000 x 1000 quads (1M polygons, 4M corners) through BeginPolygon/AddPolygon/EndPolygon with
// by-polygon material indices, with and without per-corner UV indices; and the raw growth of an
// index array one item at a time through SetCount.
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSide = 1000;

// Reallocations through the SDK allocator while a benchmark runs: the growth policy in one number
// that does not depend on the machine's load.
int64_t gReallocations = 0;
void* CountingRealloc(void* block, size_t size)
{
    ++gReallocations;
    return QelDefaultRealloc(block, size);
}
struct ReallocationCounter {
    ReallocationCounter()
    {
        gReallocations = 0;
        QelSetReallocHandler(&CountingRealloc);
    }
    ~ReallocationCounter() { QelSetReallocHandler(QelGetDefaultReallocHandler()); }
};

QelManager* Manager()
{
    static QelManager* manager = QelManager::Create();
    return manager;
}

void BuildGrid(QelMesh* mesh, bool withUVs)
{
    const int row = kSide + 1;
    mesh->InitControlPoints(row * row);
    QelVector4* points = mesh->GetControlPoints();
    for (int y = 0; y < row; ++y)
        for (int x = 0; x < row; ++x) points[y * row + x] = QelVector4(x, y, 0.0, 1.0);
    mesh->InitMaterialIndices(3);
    if (withUVs) {
        mesh->InitTextureUV(2, 14);
        for (int i = 0; i < row * row; ++i) mesh->AddTextureUV(QelVector2(points[i].x / kSide, points[i].y / kSide), 14);
    }
    int polygon = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x, ++polygon) {
            const int a = y * row + x;
            const int corners[4] = {a, a + 1, a + row + 1, a + row};
            mesh->BeginPolygon(polygon % 8, -1, -1, true);
            for (int c : corners) mesh->AddPolygon(c, withUVs ? c : -1);
            mesh->EndPolygon();
        }
}

void RunGrid(benchmark::State& state, bool withUVs)
{
    int64_t indices = 0;
    ReallocationCounter counter;
    for (auto _ : state) {
        QelMesh* mesh = QelMesh::Create(Manager(), "Grid");
        BuildGrid(mesh, withUVs);
        QelLayerElementArray* materials = nullptr;
        mesh->GetMaterialIndices(&materials);
        indices = materials ? materials->GetCount() : -1;
        state.PauseTiming();
        mesh->Destroy();
        state.ResumeTiming();
    }
    state.counters["materialIndices"] = double(indices);
    state.counters["reallocsPerBuild"] = double(gReallocations) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_MeshBuildByPolygonMaterials(benchmark::State& state) { RunGrid(state, false); }
BENCHMARK(BM_MeshBuildByPolygonMaterials)->Unit(benchmark::kMillisecond);

void BM_MeshBuildByPolygonMaterialsAndUVs(benchmark::State& state) { RunGrid(state, true); }
BENCHMARK(BM_MeshBuildByPolygonMaterialsAndUVs)->Unit(benchmark::kMillisecond);

void BM_SetCountOneAtATime(benchmark::State& state)
{
    const int n = int(state.range(0));
    ReallocationCounter counter;
    for (auto _ : state) {
        QelLayerElementArray array(kQelValueInteger);
        for (int i = 1; i <= n; ++i) {
            array.SetCount(i);
            array.SetAt<int>(i - 1, i);
        }
        benchmark::DoNotOptimize(array.GetCount());
    }
    state.counters["reallocs"] = double(gReallocations) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SetCountOneAtATime)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_WriteLockedFreshNormals(benchmark::State& state)
{
    // A write-only bulk lock hands out zeroed items in a new block: the per-corner normals of
    // the grid above (4M items of 32 bytes).
    const int n = 4 * kSide * kSide;
    QelLayerElementArray array(kQelValueVector4);
    array.SetCount(n);
    for (auto _ : state) {
        QelVector4* items = array.GetLocked<QelVector4>(kQelArrayLockWrite);
        for (int i = 0; i < n; i += 64) items[i].x = 1.0;
        array.Release(&items);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WriteLockedFreshNormals)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
