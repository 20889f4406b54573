// Splitting every shared control point of a grid of side x side quads (with edges, corner
// normals, corner UVs and a skin), finding the coincident points of the result, merging them back,
// and the three in a row. The brute-force pair test is kept beside the coincidence search for
// comparison.
#include "sdk/core/QelArray.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

QelManager* Manager()
{
    static QelManager* manager = QelManager::Create();
    return manager;
}

QelMesh* MakeSkinnedGrid(int side)
{
    QelManager* manager = Manager();
    QelMesh* mesh = QelMesh::Create(manager, "Grid");
    const int row = side + 1;
    mesh->InitControlPoints(row * row);
    QelVector4* points = mesh->GetControlPoints();
    for (int i = 0; i < row * row; ++i) points[i] = QelVector4(i % row, i / row, 0.0, 1.0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int a = y * row + x;
            mesh->BeginPolygon(-1, -1, -1, true);
            for (int c : {a, a + 1, a + row + 1, a + row}) mesh->AddPolygon(c);
            mesh->EndPolygon();
        }
    mesh->BuildEdges();
    mesh->GenerateNormals(true, false);
    QelLayerElementUV* uvs = mesh->CreateElementUV("uv", 14);
    uvs->SetMappingMode(QelMappingMode::ByPolygonVertex);
    const int corners = mesh->GetPolygonVertexCount();
    uvs->GetDirectArray()->SetCount(corners);
    for (int k = 0; k < corners; ++k) uvs->GetDirectArray()->SetAt(k, QelVector2(k % 4 & 1, k % 4 >> 1));
    // One cluster per row of points.
    QelSkin* skin = QelSkin::Create(manager, "Skin");
    mesh->AddDeformer(skin);
    for (int y = 0; y < row; ++y) {
        QelCluster* cluster = QelCluster::Create(manager, "Row");
        skin->AddCluster(cluster);
        for (int x = 0; x < row; ++x) cluster->AddIndexAndWeight(y * row + x, 1.0);
    }
    return mesh;
}

void DestroyGrid(QelMesh* mesh)
{
    // The skin goes with its clusters; the mesh last.
    if (QelDeformer* skin = mesh->GetDeformer(0)) skin->Destroy(true);
    mesh->Destroy();
}

// Each run: a fresh grid of the side given by the argument, made and readied by `prepare`
// untimed, then `run` timed, then the grid destroyed untimed.
template <class Prepare, class Run>
void TimeOnFreshGrids(benchmark::State& state, Prepare prepare, Run run)
{
    const int side = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QelMesh* mesh = MakeSkinnedGrid(side);
        prepare(mesh);
        state.ResumeTiming();
        run(mesh);
        state.PauseTiming();
        DestroyGrid(mesh);
        state.ResumeTiming();
    }
}

void BM_Split(benchmark::State& state)
{
    TimeOnFreshGrids(
        state, [](QelMesh*) {}, [](QelMesh* mesh) { benchmark::DoNotOptimize(mesh->SplitSharedControlPoints(14)); });
    const int side = int(state.range(0));
    state.counters["corners"] = 4.0 * side * side;
}

void BM_FindCoincident(benchmark::State& state)
{
    QelMesh* mesh = MakeSkinnedGrid(int(state.range(0)));
    mesh->SplitSharedControlPoints(14);
    QelArray<int> map;
    for (auto _ : state) benchmark::DoNotOptimize(mesh->FindCoincidentControlPoints(map));
    state.counters["points"] = mesh->GetControlPointsCount();
    DestroyGrid(mesh);
}

// Every pair, later pairs overwriting earlier ones.
void BM_FindCoincidentBruteForce(benchmark::State& state)
{
    QelMesh* mesh = MakeSkinnedGrid(int(state.range(0)));
    mesh->SplitSharedControlPoints(14);
    const int count = mesh->GetControlPointsCount();
    const QelVector4* points = mesh->GetControlPoints();
    std::vector<int> map(count);
    for (auto _ : state) {
        std::fill(map.begin(), map.end(), -1);
        for (int j = 0; j < count; ++j) {
            if (map[j] == -1) map[j] = j;
            for (int k = j + 1; k < count; ++k)
                if (points[j].Distance(points[k]) < 1e-4) map[k] = map[j];
        }
        benchmark::DoNotOptimize(map.data());
    }
    state.counters["points"] = count;
    DestroyGrid(mesh);
}

void BM_Merge(benchmark::State& state)
{
    QelArray<int> map; // refilled for every grid
    TimeOnFreshGrids(
        state,
        [&](QelMesh* mesh) {
            mesh->SplitSharedControlPoints(14);
            mesh->FindCoincidentControlPoints(map);
        },
        [&](QelMesh* mesh) { mesh->MergeControlPoints(map); });
}

void BM_SplitFindMerge(benchmark::State& state)
{
    TimeOnFreshGrids(
        state, [](QelMesh*) {},
        [](QelMesh* mesh) {
            mesh->SplitSharedControlPoints(14);
            QelArray<int> map;
            mesh->FindCoincidentControlPoints(map);
            mesh->MergeControlPoints(map);
        });
}

BENCHMARK(BM_Split)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCoincident)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCoincidentBruteForce)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitFindMerge)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
