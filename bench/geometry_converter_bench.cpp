// The viewer's preparation of a loaded scene (triangulate, split per material, re-centre) on a
// grid of quads with corner normals, indexed corner UVs and two materials, and on polygons of 100
// corners; the control-point mapping of a point cloud with normals onto a triangle mesh; a skinned
// bicubic NURBS surface tessellated. The preparation of the 1000 x 1000 grid is also measured for
// memory, first in the run: the resident size the scene adds, and the peak the preparation reaches
// above it.
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelGeometryConverter.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/geometry/QelNurbs.h"
#include "sdk/object/QelManager.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelWeightedMapping.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

QelManager* Manager()
{
    static QelManager* manager = QelManager::Create();
    return manager;
}

// Corner normals and indexed corner UVs on layer 0, materials 0 and 1 by polygon halves.
void AddElements(QelMesh* mesh)
{
    const int corners = mesh->GetPolygonVertexCount();
    const int polygons = mesh->GetPolygonCount();
    QelLayer* layer = mesh->GetLayer(0);
    QelLayerElementNormal* normals = QelLayerElementNormal::Create(mesh, "");
    normals->SetMappingMode(QelMappingMode::ByPolygonVertex);
    normals->GetDirectArray()->Resize(corners);
    auto* n = normals->GetDirectArray()->GetLocked<QelVector4>(kQelArrayLockReadWrite);
    for (int k = 0; k < corners; ++k) n[k] = QelVector4(0, 0, 1, 0);
    normals->GetDirectArray()->Release(&n);
    layer->SetNormals(normals);
    QelLayerElementUV* uvs = QelLayerElementUV::Create(mesh, "uv");
    uvs->SetMappingMode(QelMappingMode::ByPolygonVertex);
    uvs->SetReferenceMode(QelReferenceMode::IndexToDirect);
    for (int k = 0; k < 4; ++k) uvs->GetDirectArray()->Add(QelVector2(k & 1, k >> 1));
    uvs->GetIndexArray()->Resize(corners);
    int* u = uvs->GetIndexArray()->GetLocked<int>(kQelArrayLockReadWrite);
    for (int k = 0; k < corners; ++k) u[k] = k % 4;
    uvs->GetIndexArray()->Release(&u);
    layer->SetUVs(uvs, 14);
    QelLayerElementMaterial* materials = QelLayerElementMaterial::Create(mesh, "");
    materials->SetMappingMode(QelMappingMode::ByPolygon);
    materials->SetReferenceMode(QelReferenceMode::IndexToDirect);
    materials->GetIndexArray()->Resize(polygons);
    int* m = materials->GetIndexArray()->GetLocked<int>(kQelArrayLockReadWrite);
    for (int p = 0; p < polygons; ++p) m[p] = p < polygons / 2 ? 0 : 1;
    materials->GetIndexArray()->Release(&m);
    layer->SetMaterials(materials);
}

QelScene* MakeScene(QelMesh* mesh)
{
    QelManager* manager = Manager();
    QelScene* scene = QelScene::Create(manager, "Bench");
    QelNode* node = QelNode::CreateInContainer(scene, "Grid");
    scene->GetRootNode()->AddChild(node);
    node->AddNodeAttribute(mesh);
    node->AddMaterial(QelSurfaceMaterial::Create(manager, "a"));
    node->AddMaterial(QelSurfaceMaterial::Create(manager, "b"));
    AddElements(mesh);
    return scene;
}

// side x side quads, far from the origin so that the re-centring moves them.
QelMesh* MakeQuadGrid(int side)
{
    QelMesh* mesh = QelMesh::Create(Manager(), "Grid");
    const int row = side + 1;
    mesh->InitControlPoints(row * row);
    QelVector4* points = mesh->GetControlPoints();
    for (int i = 0; i < row * row; ++i) points[i] = QelVector4(20000.0 + i % row, i / row, 0.0, 1.0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int a = y * row + x;
            mesh->BeginPolygon(-1, -1, -1, false);
            for (int c : {a, a + 1, a + row + 1, a + row}) mesh->AddPolygon(c);
            mesh->EndPolygon();
        }
    mesh->CreateLayer();
    return mesh;
}

// count polygons of `corners` corners: wavy stars, each with its own points.
QelMesh* MakeStars(int count, int corners)
{
    QelMesh* mesh = QelMesh::Create(Manager(), "Stars");
    mesh->InitControlPoints(count * corners);
    QelVector4* points = mesh->GetControlPoints();
    for (int s = 0; s < count; ++s) {
        mesh->BeginPolygon(-1, -1, -1, false);
        for (int k = 0; k < corners; ++k) {
            const double angle = 2 * M_PI * k / corners;
            const double radius = k % 2 ? 1.0 : 0.6;
            points[s * corners + k] = QelVector4(20000.0 + 3 * (s % 100) + radius * std::cos(angle),
                                                 3 * (s / 100) + radius * std::sin(angle), 0.0, 1.0);
            mesh->AddPolygon(s * corners + k);
        }
        mesh->EndPolygon();
    }
    mesh->CreateLayer();
    return mesh;
}

// The viewer's preparation of a loaded scene, in its order.
void PrepareLikeTheViewer(QelGeometryConverter& converter, QelScene* scene)
{
    converter.SplitSceneMeshesByMaterial(scene, true);
    converter.TriangulateScene(scene, true, false);
    converter.SplitSceneMeshesByMaterial(scene, true);
    converter.RecenterScene(scene, 10000.0);
}

template <class Make> void Prepare(benchmark::State& state, Make make)
{
    int64_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QelMesh* mesh = make();
        QelScene* scene = MakeScene(mesh);
        QelGeometryConverter converter(Manager());
        state.ResumeTiming();
        PrepareLikeTheViewer(converter, scene);
        state.PauseTiming();
        QelNode* node = scene->GetRootNode()->GetChild(0)->GetChild(0);
        for (int i = 0; i < node->GetNodeAttributeCount(); ++i)
            triangles += static_cast<QelMesh*>(node->GetNodeAttributeByIndex(i))->GetPolygonCount();
        scene->DestroyAll();
        state.ResumeTiming();
    }
    state.counters["triangles/s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsRate);
}

// A field of the process's status ("VmRSS", "VmHWM") in bytes; 0 when it cannot be read.
double StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, key.size(), key) == 0) return std::stod(line.substr(key.size())) * 1024;
    return 0;
}

// Starts a new high-water mark at the current resident size.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_PreparationPeakMemory(benchmark::State& state)
{
    const int side = int(state.range(0));
    double scene = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = StatusBytes("VmRSS");
        QelScene* made = MakeScene(MakeQuadGrid(side));
        const double start = StatusBytes("VmRSS");
        scene = start - before;
        ResetPeak();
        QelGeometryConverter converter(Manager());
        state.ResumeTiming();
        PrepareLikeTheViewer(converter, made);
        state.PauseTiming();
        peak = StatusBytes("VmHWM") - start;
        made->DestroyAll();
        state.ResumeTiming();
    }
    state.counters["scene MiB"] = scene / (1 << 20);
    state.counters["peak above scene MiB"] = peak / (1 << 20);
    state.counters["peak / scene"] = scene > 0 ? peak / scene : 0;
}

void BM_PrepareQuadGrid(benchmark::State& state)
{
    const int side = int(state.range(0));
    Prepare(state, [side] { return MakeQuadGrid(side); });
}

void BM_PrepareHundredCornerPolygons(benchmark::State& state)
{
    const int count = int(state.range(0));
    Prepare(state, [count] { return MakeStars(count, 100); });
}

// A latitude-longitude sphere of triangles.
QelMesh* MakeSphere(int rings, int segments, double radius, bool normals)
{
    QelMesh* mesh = QelMesh::Create(Manager(), "Sphere");
    mesh->InitControlPoints((rings + 1) * segments);
    QelVector4* points = mesh->GetControlPoints();
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const double theta = M_PI * r / rings, phi = 2 * M_PI * s / segments;
            points[r * segments + s] = QelVector4(radius * std::sin(theta) * std::cos(phi),
                                                  radius * std::sin(theta) * std::sin(phi), radius * std::cos(theta), 1);
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int a = r * segments + s, b = r * segments + (s + 1) % segments;
            for (int tri : {0, 1}) {
                mesh->BeginPolygon(-1, -1, -1, false);
                if (tri == 0)
                    for (int c : {a, a + segments, b}) mesh->AddPolygon(c);
                else
                    for (int c : {b, a + segments, b + segments}) mesh->AddPolygon(c);
                mesh->EndPolygon();
            }
        }
    if (normals) {
        mesh->CreateLayer();
        QelLayerElementNormal* n = QelLayerElementNormal::Create(mesh, "");
        n->SetMappingMode(QelMappingMode::ByControlPoint);
        for (int i = 0; i < mesh->GetControlPointsCount(); ++i) {
            QelVector4 d = points[i];
            d.w = 0;
            d.Normalize();
            n->GetDirectArray()->Add(d);
        }
        mesh->GetLayer(0)->SetNormals(n);
    }
    return mesh;
}

void BM_MapMeshControlPoints(benchmark::State& state)
{
    // About 200k source triangles and 100k destination points.
    QelMesh* source = MakeSphere(316, 316, 1.0, false);
    QelMesh* destination = MakeSphere(315, 317, 1.1, true);
    QelGeometryConverter converter(Manager());
    for (auto _ : state) {
        QelWeightedMapping mapping(source->GetControlPointsCount(), destination->GetControlPointsCount());
        benchmark::DoNotOptimize(converter.MapMeshControlPoints(source, destination, &mapping));
    }
    state.counters["triangles"] = source->GetPolygonCount();
    state.counters["points"] = destination->GetControlPointsCount();
    source->Destroy();
    destination->Destroy();
}

// spans x spans bicubic spans over clamped knots, a wavy height, one cluster per 8 x 8 block.
QelNurbs* MakeSkinnedNurbs(int spans, int step)
{
    QelManager* manager = Manager();
    const int count = spans + 3;
    QelNurbs* nurbs = QelNurbs::Create(manager, "Surface");
    nurbs->SetOrder(4, 4);
    nurbs->InitControlPoints(count, kQelNurbsOpen, count, kQelNurbsOpen);
    nurbs->SetStep(step, step);
    for (int k = 0; k < nurbs->GetUKnotCount(); ++k) {
        const double t = k < 4 ? 0 : (k >= count ? spans : k - 3);
        nurbs->GetUKnotVector()[k] = t;
        nurbs->GetVKnotVector()[k] = t;
    }
    QelVector4* points = nurbs->GetControlPoints();
    for (int j = 0; j < count; ++j)
        for (int i = 0; i < count; ++i) points[j * count + i] = QelVector4(i, j, std::sin(0.3 * i) * std::cos(0.2 * j), 1);
    QelSkin* skin = QelSkin::Create(manager, "Skin");
    nurbs->AddDeformer(skin);
    for (int by = 0; by < count; by += 8)
        for (int bx = 0; bx < count; bx += 8) {
            QelCluster* cluster = QelCluster::Create(manager, "Block");
            skin->AddCluster(cluster);
            for (int j = by; j < by + 8 && j < count; ++j)
                for (int i = bx; i < bx + 8 && i < count; ++i) cluster->AddIndexAndWeight(j * count + i, 1.0);
        }
    return nurbs;
}

void BM_TessellateSkinnedNurbs(benchmark::State& state)
{
    QelNurbs* nurbs = MakeSkinnedNurbs(int(state.range(0)), int(state.range(1)));
    QelGeometryConverter converter(Manager());
    int64_t triangles = 0;
    for (auto _ : state) {
        QelMesh* mesh = converter.TessellateNurbs(nurbs);
        state.PauseTiming();
        triangles += mesh ? mesh->GetPolygonCount() : 0;
        if (mesh) mesh->Destroy();
        state.ResumeTiming();
    }
    state.counters["triangles/s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsRate);
    nurbs->Destroy();
}

} // namespace

BENCHMARK(BM_PreparationPeakMemory)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TessellateSkinnedNurbs)->Args({64, 8})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrepareQuadGrid)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PrepareHundredCornerPolygons)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MapMeshControlPoints)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
