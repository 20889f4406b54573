// What the viewer runs on every mesh it loads: normals with and without smoothing, edge building
// and tangents for two UV sets on a grid of 1000 x 1000 quads (1M polygons, 4M corners), and the
// removal of bad polygons (one in ten) from a 100k-polygon mesh carrying edges and layer data.
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

QelManager* Manager()
{
    static QelManager* manager = QelManager::Create();
    return manager;
}

// A wavy grid of side x side quads; every badEvery-th quad repeats a corner (0: none).
QelMesh* MakeGrid(int side, int badEvery)
{
    QelMesh* mesh = QelMesh::Create(Manager(), "Grid");
    const int row = side + 1;
    mesh->InitControlPoints(row * row);
    QelVector4* points = mesh->GetControlPoints();
    for (int y = 0; y < row; ++y)
        for (int x = 0; x < row; ++x)
            points[y * row + x] = QelVector4(x, y, 0.25 * std::sin(0.1 * x) * std::cos(0.07 * y), 1.0);
    int polygon = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x, ++polygon) {
            const int a = y * row + x;
            const bool bad = badEvery > 0 && polygon % badEvery == 0;
            mesh->BeginPolygon(-1, -1, -1, true);
            mesh->AddPolygon(a);
            mesh->AddPolygon(a + 1);
            mesh->AddPolygon(bad ? a + 1 : a + row + 1);
            mesh->AddPolygon(a + row);
            mesh->EndPolygon();
        }
    return mesh;
}

QelMesh* BigGrid()
{
    static QelMesh* mesh = MakeGrid(1000, 0);
    return mesh;
}

void SetSmoothing(QelMesh* mesh, QelMappingMode mapping)
{
    QelLayer* layer = mesh->GetLayer(0);
    QelLayerElementSmoothing* smoothing = layer->GetSmoothing();
    if (!smoothing) {
        smoothing = QelLayerElementSmoothing::Create(mesh, "");
        layer->SetSmoothing(smoothing);
    }
    smoothing->Clear();
    smoothing->SetMappingMode(mapping);
    const int count = mapping == QelMappingMode::ByEdge ? mesh->GetEdgeCount() : mesh->GetPolygonCount();
    QelLayerElementArray* direct = smoothing->GetDirectArray();
    direct->SetCount(count);
    int* items = direct->GetLocked<int>(kQelArrayLockReadWrite);
    for (int i = 0; i < count; ++i) items[i] = i % 5 != 0;  // mostly smooth, some hard
    direct->Release<int>(&items);
}

void RemoveSmoothing(QelMesh* mesh)
{
    QelLayer* layer = mesh->GetLayer(0);
    if (QelLayerElementSmoothing* smoothing = layer->GetSmoothing()) {
        layer->SetSmoothing(nullptr);
        smoothing->Destroy();
    }
}

void BM_GenerateNormals(benchmark::State& state)
{
    QelMesh* mesh = BigGrid();
    RemoveSmoothing(mesh);
    for (auto _ : state) benchmark::DoNotOptimize(mesh->GenerateNormals(true, false, false));
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonCount());
}
BENCHMARK(BM_GenerateNormals)->Unit(benchmark::kMillisecond);

void BM_GenerateNormalsByControlPoint(benchmark::State& state)
{
    QelMesh* mesh = BigGrid();
    RemoveSmoothing(mesh);
    for (auto _ : state) benchmark::DoNotOptimize(mesh->GenerateNormals(true, true, false));
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonCount());
}
BENCHMARK(BM_GenerateNormalsByControlPoint)->Unit(benchmark::kMillisecond);

void BM_GenerateNormalsSmoothByPolygon(benchmark::State& state)
{
    QelMesh* mesh = BigGrid();
    SetSmoothing(mesh, QelMappingMode::ByPolygon);
    for (auto _ : state) benchmark::DoNotOptimize(mesh->GenerateNormals(true, false, false));
    RemoveSmoothing(mesh);
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonCount());
}
BENCHMARK(BM_GenerateNormalsSmoothByPolygon)->Unit(benchmark::kMillisecond);

void BM_GenerateNormalsSmoothByEdge(benchmark::State& state)
{
    QelMesh* mesh = BigGrid();
    mesh->BuildEdges();
    SetSmoothing(mesh, QelMappingMode::ByEdge);
    for (auto _ : state) benchmark::DoNotOptimize(mesh->GenerateNormals(true, false, false));
    RemoveSmoothing(mesh);
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonCount());
}
BENCHMARK(BM_GenerateNormalsSmoothByEdge)->Unit(benchmark::kMillisecond);

void BM_BuildEdges(benchmark::State& state)
{
    QelMesh* mesh = BigGrid();
    for (auto _ : state) benchmark::DoNotOptimize(mesh->BuildEdges());
    state.counters["edges"] = mesh->GetEdgeCount();
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonCount());
}
BENCHMARK(BM_BuildEdges)->Unit(benchmark::kMillisecond);

void BM_TangentsForTwoUVSets(benchmark::State& state)
{
    QelMesh* mesh = BigGrid();
    RemoveSmoothing(mesh);
    mesh->GenerateNormals(true, false, false);
    // Two UV sets in two layers: one per control point, one per corner through indices.
    while (mesh->GetLayerCount() < 2) mesh->CreateLayer();
    const int points = mesh->GetControlPointsCount();
    const int corners = mesh->GetPolygonVertexCount();
    for (int l = 0; l < 2; ++l) {
        if (mesh->GetLayer(l)->GetUVs(14)) continue;
        QelLayerElementUV* uv = QelLayerElementUV::Create(mesh, l == 0 ? "base" : "detail");
        mesh->GetLayer(l)->SetUVs(uv, 14);
        const QelVector4* p = mesh->GetControlPoints();
        if (l == 0) {
            uv->SetMappingMode(QelMappingMode::ByControlPoint);
            for (int i = 0; i < points; ++i) uv->GetDirectArray()->Add<QelVector2>(QelVector2(p[i].x / 1000, p[i].y / 1000));
        } else {
            uv->SetMappingMode(QelMappingMode::ByPolygonVertex);
            uv->SetReferenceMode(QelReferenceMode::IndexToDirect);
            for (int i = 0; i < points; ++i) uv->GetDirectArray()->Add<QelVector2>(QelVector2(p[i].y / 50, -p[i].x / 50));
            const int* pv = mesh->GetPolygonVertices();
            for (int k = 0; k < corners; ++k) uv->GetIndexArray()->Add<int>(pv[k]);
        }
    }
    for (auto _ : state) benchmark::DoNotOptimize(mesh->GenerateTangentsForAllUVSets(true));
    state.SetItemsProcessed(state.iterations() * mesh->GetPolygonCount() * 2);
}
BENCHMARK(BM_TangentsForTwoUVSets)->Unit(benchmark::kMillisecond);

void BM_RemoveBadPolygons(benchmark::State& state)
{
    // 317 x 317 quads: about 100k polygons, one in ten bad.
    static QelMesh* source = [] {
        QelMesh* mesh = MakeGrid(317, 10);
        mesh->BuildEdges();
        mesh->GenerateNormals(true, false, false);
        mesh->InitTextureUV(2, 14);
        QelLayerElementArray* indices = mesh->GetLayer(0)->GetUVs(14)->GetIndexArray();
        for (int k = 0; k < mesh->GetPolygonVertexCount(); ++k) indices->Add<int>(k);
        SetSmoothing(mesh, QelMappingMode::ByEdge);
        return mesh;
    }();
    QelMesh* mesh = QelMesh::Create(Manager(), "Work");
    int removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mesh->Copy(*source);
        state.ResumeTiming();
        removed = mesh->RemoveBadPolygons();
    }
    state.counters["polygons"] = source->GetPolygonCount();
    state.counters["removed"] = removed;
    mesh->Destroy();
}
BENCHMARK(BM_RemoveBadPolygons)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
