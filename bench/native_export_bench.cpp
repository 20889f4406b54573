// Exporting a scene of 10,000 objects through the version-7 writer: 5,000 nodes below the root,
// each holding a light, with their transforms, visibility, two user properties and the lights'
// intensity and colour changed from their templates, so every object writes a property block.
// Each export run writes the whole file (binary or ASCII) into a fresh mkdtemp folder and closes
// it; next to it, each import run reads the same file back into a new scene through the importer.
// The rate is objects per second.
// The same for the 1M-polygon grid of the native-file benchmarks as one mesh (normals by polygon
// vertex, UVs by index) under a node: export and import, binary and ASCII; the rate is polygons
// per second.
// And the round trip (export, then import) of the round-trip tests' scene of every object kind,
// 1,000 copies of each; the rate is the written scene's objects per second.
// The same exports and imports through the version-6 writer (files of version 6100), next to the
// version-7 ones: the "6" benchmarks.
// The same scene exported through the version-5 writer (a standalone 5800 file): the "5"
// benchmark. And a file of 1,000 character poses, each with a small pose scene (a character and a
// three-node chain), written as version 7200 (the pose scenes nested in the version-5 layout) next
// to 7400 (pose scenes written directly); the rate is poses per second.
// A small scene written many times, binary, ASCII and encrypted, versions 7 and 6: the rate is
// files per second.
// Last, the import of the sample scene the build makes (the viewer's, a version-7 file).
#include "bench/BenchGridMesh.h"
#include "platform/PlatformFileSystem.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelLayerElementArray.h"
#include "sdk/geometry/QelMesh.h"
#include "tests/sdk/formats/native/QelWriter7FullScene.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/formats/native/QelNativeWriter5.h"
#include "sdk/formats/native/QelNativeWriter6.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kNodes = 5000; // one light per node: 10,000 objects

// A manager with a scene, export settings and a scratch folder, all gone with the fixture.
struct SceneFixture {
    SceneFixture()
    {
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "Scene");
        settings = QelIOSettings::Create(manager, "IOSRoot");
        manager->FillIOSettings(settings, false);
        Platform::CreateTemporaryFolder(nullptr, "qelbench.", folder);
    }
    ~SceneFixture()
    {
        manager->Destroy();
        Platform::RemoveFolderTree(folder.c_str());
    }
    SceneFixture(const SceneFixture&) = delete;
    SceneFixture& operator=(const SceneFixture&) = delete;

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelIOSettings* settings = nullptr;
    std::string folder;
};

struct Fixture : SceneFixture {
    Fixture()
    {
        const QelDataType& number = QelGetStandardDataType(kQelDataTypeNumber);
        for (int i = 0; i < kNodes; ++i) {
            QelNode* node = QelNode::Create(manager, ("Node" + std::to_string(i)).c_str());
            scene->GetRootNode()->AddChild(node);
            node->FindProperty("Lcl Translation").Set(QelDouble3(i, 2.0 * i, -i));
            node->FindProperty("Lcl Rotation").Set(QelDouble3(0.5 * i, 0, 90));
            node->FindProperty("Lcl Scaling").Set(QelDouble3(1, 1, 1 + i % 3));
            node->FindProperty("Visibility").Set(0.5);
            QelProperty weight = QelProperty::Create(node, number, "UserWeight", "", false);
            weight.ModifyFlag(QelPropertyFlags(kQelPropertyFlagAnimatable | kQelPropertyFlagUserDefined), true);
            weight.Set(i * 0.25);
            QelProperty::Create(node, number, "UserScale", "", false).Set(2.0);
            QelLight* light = QelLight::Create(manager, ("Light" + std::to_string(i)).c_str());
            node->SetNodeAttribute(light);
            light->Intensity.Set(80.0 + i % 20);
            light->FindProperty("Color").Set(QelDouble3(1, 0.5, 0.25));
        }
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// Writes the scene into path (mode 1 binary, 0 ASCII) in the version (7, 6 or 5), with the
// version name when given; the status text when it fails, else empty.
std::string Export(QelManager* manager, QelIOSettings* settings, QelScene* scene, const std::string& path, int mode,
                   int version = 7, const char* versionName = "")
{
    QelStatus status;
    QelNativeWriter7 writer7(manager, nullptr, mode, 0, &status);
    QelNativeWriter6 writer6(manager, nullptr, mode, 0, &status);
    QelNativeWriter5 writer5(manager, nullptr, 0, &status);
    writer5.SetFileMode(mode);
    QelWriter& writer = version == 6 ? static_cast<QelWriter&>(writer6)
                        : version == 5 ? static_cast<QelWriter&>(writer5)
                                       : writer7;
    writer.SetIOSettings(settings);
    writer.SetFileExportVersion(versionName);
    if (!writer.CreateOutputFile(path.c_str()) || !writer.Write(scene) || !writer.CloseOutputFile())
        return status.GetErrorString()[0] ? status.GetErrorString() : "export failed";
    return std::string();
}

// Imports the file into a new scene of a new manager, destroyed outside the timing.
bool Import(benchmark::State& state, const std::string& path)
{
    QelManager* manager = QelManager::Create();
    QelScene* scene = QelScene::Create(manager, "");
    QelImporter* importer = QelImporter::Create(manager, "");
    const bool ok = importer->Initialize(path.c_str()) && importer->Import(scene);
    state.PauseTiming();
    manager->Destroy();
    state.ResumeTiming();
    return ok;
}

// The 1M-polygon grid as a mesh of its own scene.
struct GridFixture : SceneFixture {
    GridFixture()
    {
        const BenchGrid::Mesh grid = BenchGrid::MakeMesh();
        QelMesh* mesh = QelMesh::Create(manager, "GridMesh");
        const int points = int(grid.vertices.size() / 3);
        mesh->InitControlPoints(points);
        for (int i = 0; i < points; ++i)
            mesh->SetControlPointAt(QelVector4(grid.vertices[3 * i], grid.vertices[3 * i + 1], grid.vertices[3 * i + 2], 1), i);
        // Quads, the last corner of each stored negative.
        for (size_t k = 0; k + 4 <= grid.polygons.size(); k += 4) {
            mesh->BeginPolygon();
            for (size_t c = k; c < k + 4; ++c) mesh->AddPolygon(grid.polygons[c] < 0 ? -grid.polygons[c] - 1 : grid.polygons[c]);
            mesh->EndPolygon();
        }
        mesh->CreateLayer();
        QelLayer* layer = mesh->GetLayer(0);
        QelLayerElement* normals = layer->CreateLayerElementOfType(int(QelLayerElementType::Normal));
        normals->SetMappingMode(QelMappingMode::ByPolygonVertex);
        normals->SetReferenceMode(QelReferenceMode::Direct);
        for (size_t i = 0; i < grid.normals.size(); i += 3)
            normals->GetDirectArray()->Add<QelVector4>(QelVector4(grid.normals[i], grid.normals[i + 1], grid.normals[i + 2], 0));
        QelLayerElement* uvs = layer->CreateLayerElementOfType(int(QelLayerElementType::TextureDiffuse), true);
        uvs->SetMappingMode(QelMappingMode::ByPolygonVertex);
        uvs->SetReferenceMode(QelReferenceMode::IndexToDirect);
        for (size_t i = 0; i < grid.uvs.size(); i += 2) uvs->GetDirectArray()->Add<QelVector2>(QelVector2(grid.uvs[i], grid.uvs[i + 1]));
        for (int32_t index : grid.uvIndices) uvs->GetIndexArray()->Add<int>(index);
        QelNode* node = QelNode::Create(manager, "Grid");
        scene->GetRootNode()->AddChild(node);
        node->SetNodeAttribute(mesh);
        polygons = mesh->GetPolygonCount();
    }

    int polygons = 0;
};

GridFixture& TheGrid()
{
    static GridFixture fixture;
    return fixture;
}

// Export runs of a scene into the folder (argument: 1 binary, 0 ASCII) in the version, items per
// run.
void ExportRuns(benchmark::State& state, QelManager* manager, QelIOSettings* settings, QelScene* scene,
                const std::string& folder, int64_t items, int version = 7)
{
    const int mode = int(state.range(0));
    const std::string path = folder + (mode ? "/export_binary.qel" : "/export_ascii.qel");
    for (auto _ : state) {
        const std::string error = Export(manager, settings, scene, path, mode, version);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.SetLabel(mode ? "binary" : "ascii");
}

// Import runs of the scene's file, written once before them in the version.
void ImportRuns(benchmark::State& state, QelManager* manager, QelIOSettings* settings, QelScene* scene,
                const std::string& folder, int64_t items, int version = 7)
{
    const int mode = int(state.range(0));
    const std::string path = folder + (mode ? "/import_binary.qel" : "/import_ascii.qel");
    const std::string error = Export(manager, settings, scene, path, mode, version);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        if (!Import(state, path)) {
            state.SkipWithError("import failed");
            break;
        }
    state.SetItemsProcessed(state.iterations() * items);
    state.SetLabel(mode ? "binary" : "ascii");
}

void BM_Export(benchmark::State& state)
{
    Fixture& f = TheFixture();
    ExportRuns(state, f.manager, f.settings, f.scene, f.folder, 2 * kNodes);
}
BENCHMARK(BM_Export)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Import(benchmark::State& state)
{
    Fixture& f = TheFixture();
    ImportRuns(state, f.manager, f.settings, f.scene, f.folder, 2 * kNodes);
}
BENCHMARK(BM_Import)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ExportGrid(benchmark::State& state)
{
    GridFixture& g = TheGrid();
    ExportRuns(state, g.manager, g.settings, g.scene, g.folder, g.polygons);
}
BENCHMARK(BM_ExportGrid)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ImportGrid(benchmark::State& state)
{
    GridFixture& g = TheGrid();
    ImportRuns(state, g.manager, g.settings, g.scene, g.folder, g.polygons);
}
BENCHMARK(BM_ImportGrid)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Export6(benchmark::State& state)
{
    Fixture& f = TheFixture();
    ExportRuns(state, f.manager, f.settings, f.scene, f.folder, 2 * kNodes, 6);
}
BENCHMARK(BM_Export6)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Import6(benchmark::State& state)
{
    Fixture& f = TheFixture();
    ImportRuns(state, f.manager, f.settings, f.scene, f.folder, 2 * kNodes, 6);
}
BENCHMARK(BM_Import6)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ExportGrid6(benchmark::State& state)
{
    GridFixture& g = TheGrid();
    ExportRuns(state, g.manager, g.settings, g.scene, g.folder, g.polygons, 6);
}
BENCHMARK(BM_ExportGrid6)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ImportGrid6(benchmark::State& state)
{
    GridFixture& g = TheGrid();
    ImportRuns(state, g.manager, g.settings, g.scene, g.folder, g.polygons, 6);
}
BENCHMARK(BM_ImportGrid6)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Export5(benchmark::State& state)
{
    Fixture& f = TheFixture();
    ExportRuns(state, f.manager, f.settings, f.scene, f.folder, 2 * kNodes, 5);
}
BENCHMARK(BM_Export5)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// 1,000 character poses, each pose scene holding a three-node chain.
struct PoseFixture : SceneFixture {
    static constexpr int kPoses = 1000;
    PoseFixture()
    {
        for (int i = 0; i < kPoses; ++i) {
            const int index = scene->CreateCharacterPose(("Pose" + std::to_string(i)).c_str());
            QelScene* poseScene = scene->GetCharacterPose(index)->GetPoseScene();
            QelNode* parent = poseScene->GetRootNode();
            for (const char* name : {"Hips", "Knee", "Foot"}) {
                QelNode* node = QelNode::Create(manager, name);
                parent->AddChild(node);
                node->FindProperty("Lcl Rotation").Set(QelDouble3(i % 90, 0, 0));
                parent = node;
            }
        }
    }
};

PoseFixture& ThePoses()
{
    static PoseFixture fixture;
    return fixture;
}

// Argument: 1 for 7200 files (nested version-5 pose scenes), 0 for 7400.
void BM_ExportCharacterPoses(benchmark::State& state)
{
    PoseFixture& p = ThePoses();
    const bool nested = state.range(0) == 1;
    const std::string path = p.folder + "/poses.qel";
    for (auto _ : state) {
        const std::string error = Export(p.manager, p.settings, p.scene, path, 1, 7, nested ? "QEL201200" : "QEL201400");
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * PoseFixture::kPoses);
    state.SetLabel(nested ? "7200 nested" : "7400 direct");
}
BENCHMARK(BM_ExportCharacterPoses)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Export then import of 1,000 copies of the scene of every object kind.
void BM_FullSceneRoundTrip(benchmark::State& state)
{
    constexpr int kCopies = 1000;
    const int mode = int(state.range(0));
    SceneFixture f;
    const std::string media = f.folder + "/media.png";
    if (std::FILE* file = std::fopen(media.c_str(), "wb")) {
        const std::string bytes(4096, 'm');
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    f.settings->SetBoolProp("Export|AdvOptGrp|Qel|EMBEDDED", true);
    for (int i = 0; i < kCopies; ++i) QelFullScene::AddFullScene(f.scene, "_" + std::to_string(i), media);
    const int objects = f.scene->GetRootProperty().GetSourceObjectCount();
    const std::string path = f.folder + (mode ? "/full_binary.qel" : "/full_ascii.qel");
    for (auto _ : state) {
        const std::string error = Export(f.manager, f.settings, f.scene, path, mode);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        if (!Import(state, path)) {
            state.SkipWithError("import failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * objects);
    state.counters["objects"] = objects;
    state.SetLabel(mode ? "binary" : "ascii");
}
BENCHMARK(BM_FullSceneRoundTrip)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

// A small scene (a node with an eight-corner mesh and two materials) written again and again, as
// a fuzzer or an autosave does: here the cost per file, not per object, is what counts. Arguments:
// the version (7, 6) and the mode (1 binary, 0 ASCII, 2 encrypted); the rate is files per second.
void BM_ExportSmallScene(benchmark::State& state)
{
    const int version = int(state.range(0));
    const int mode = int(state.range(1));
    SceneFixture f;
    QelNode* node = QelNode::Create(f.manager, "Node");
    f.scene->GetRootNode()->AddChild(node);
    QelMesh* mesh = QelMesh::Create(f.manager, "Box");
    mesh->InitControlPoints(8);
    for (int i = 0; i < 8; ++i) mesh->SetControlPointAt(QelVector4(i & 1, (i >> 1) & 1, (i >> 2) & 1, 1), i);
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& face : kFaces) {
        mesh->BeginPolygon();
        for (int corner : face) mesh->AddPolygon(corner);
        mesh->EndPolygon();
    }
    node->SetNodeAttribute(mesh);
    for (const char* name : {"m0", "m1"}) node->AddMaterial(QelSurfaceMaterial::Create(f.manager, name));
    const std::string path = f.folder + "/small.qel";
    for (auto _ : state) {
        const std::string error = Export(f.manager, f.settings, f.scene, path, mode, version);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(mode == 2 ? "encrypted" : mode ? "binary" : "ascii");
}
BENCHMARK(BM_ExportSmallScene)->ArgsProduct({{7, 6}, {1, 0, 2}})->Unit(benchmark::kMicrosecond);

void BM_ImportSampleScene(benchmark::State& state)
{
#ifdef ORV_SAMPLE_SCENE
    for (auto _ : state)
        if (!Import(state, ORV_SAMPLE_SCENE)) {
            state.SkipWithError("import failed");
            break;
        }
#else
    state.SkipWithError("this build makes no sample scene");
#endif
}
BENCHMARK(BM_ImportSampleScene)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
