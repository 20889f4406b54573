// Importing native files through the importer. First a synthetic file of 10,000 objects: nodes
// and lights with property blocks of eight records each, class templates for both, and a
// connection per object, written once in binary and once in ASCII by the file object, both as a
// version-7 file and as a version-6 file (the same scene in the older layout: objects and
// connections by full names, "Properties60" blocks), and as a legacy-layout version-5 file (10,000
// top-level "Model" records naming their children, each with a "Properties" block); the rates are
// objects and file bytes per second. The duplicate collapse of the version-5 reader runs on 10,000
// file textures of which a tenth repeat an earlier one. Then the 1M-polygon grid of the native-file benchmark (normals by polygon
// vertex, UVs by index) as a mesh record under a node, skinned by four clusters that each hold
// every point (four influences per point), arrays stored raw and compressed, and the same grid as
// version-6 (binary and ASCII) and version-5 files, numbers as plain values and the clusters as the
// mesh record's links, and the version-7 grid once more in ASCII; the rate is the arrays' raw
// bytes per second, to set beside that benchmark's read of the same arrays and the version-7
// import, with the file's own bytes per second and the SDK heap's peak above what was live before
// each import beside it. Each run
// imports the file into a fresh scene. The files are made in a fresh mkdtemp folder before the
// runs and removed with it afterwards. A file of one node and its light measures what every import
// pays besides its records (a new scene with its producer cameras, the reader probes, the options).
#include "bench/BenchGridMesh.h"
#include "bench/BenchHeapCount.h"

#include "platform/PlatformFileSystem.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/formats/native/QelNativeReader5.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr int kNodes = 5000; // one light per node: 10,000 objects

// Version-7 records are "P" lines with a data-type word; version-6 "Properties60" records are
// "Property" lines without it.
bool gVersion6 = false;

void BeginProperty(QelNativeFile& f, const char* name, const char* type, const char* flags)
{
    f.BeginWriteField(gVersion6 ? "Property" : "P");
    f.WriteString(name);
    f.WriteString(type);
    if (!gVersion6) f.WriteString("");
    f.WriteString(flags);
}

const char* PropertiesField() { return gVersion6 ? "Properties60" : "Properties70"; }

void WriteP(QelNativeFile& f, const char* name, const char* type, const char* flags, double value)
{
    BeginProperty(f, name, type, flags);
    f.WriteDouble(value);
    f.EndWriteField();
}

void WriteVector(QelNativeFile& f, const char* name, const char* type, double x, double y, double z)
{
    BeginProperty(f, name, type, "A");
    f.WriteDouble(x);
    f.WriteDouble(y);
    f.WriteDouble(z);
    f.EndWriteField();
}

void WriteObject(QelNativeFile& f, const char* type, int64_t id, const std::string& name, const char* subType,
                 int i)
{
    f.BeginWriteField(type);
    if (!gVersion6) f.WriteLongLong(id);
    f.WriteString((std::string(type) + "::" + name).c_str());
    f.WriteString(subType);
    f.BeginWriteBlock();
    f.BeginWriteField(PropertiesField());
    f.BeginWriteBlock();
    WriteVector(f, "Lcl Translation", "Lcl Translation", i, 2.0 * i, -i);
    WriteVector(f, "Lcl Rotation", "Lcl Rotation", 0.5 * i, 0, 90);
    WriteVector(f, "Lcl Scaling", "Lcl Scaling", 1, 1, 1 + i % 3);
    WriteP(f, "Visibility", "Visibility", "A", 0.5);
    WriteP(f, "Intensity", "Number", "A", 80.0 + i % 20);
    WriteP(f, "UserWeight", "Number", "AU", i * 0.25);
    WriteP(f, "UserScale", "Number", "U", 2.0);
    WriteVector(f, "Color", "Color", 1, 0.5, 0.25);
    f.EndWriteBlock();
    f.EndWriteField();
    f.EndWriteBlock();
    f.EndWriteField();
}

void WriteTemplate(QelNativeFile& f, const char* type, const char* className, int count)
{
    f.BeginWriteField("ObjectType");
    f.WriteString(type);
    f.BeginWriteBlock();
    f.BeginWriteField("Count");
    f.WriteInt(count);
    f.EndWriteField();
    f.BeginWriteField("PropertyTemplate");
    f.WriteString(className);
    f.BeginWriteBlock();
    f.BeginWriteField(PropertiesField());
    f.BeginWriteBlock();
    WriteP(f, "Visibility", "Visibility", "A", 1.0);
    WriteP(f, "TemplateOnly", "Number", "", 7.0);
    f.EndWriteBlock();
    f.EndWriteField();
    f.EndWriteBlock();
    f.EndWriteField();
    f.EndWriteBlock();
    f.EndWriteField();
}

// A file of version 7400 (6100 for the version-6 scene) at path.
bool Create(QelNativeFile& f, const std::string& path, bool binary)
{
    f.SetVersion7Mode(!gVersion6);
    QelFileHeaderInfo info;
    info.mFileVersion = gVersion6 ? 6100 : 7400;
    return f.ProjectCreateWithHeader(path.c_str(), nullptr, binary, false, &info);
}

// One scene document whose root node has id 0.
void WriteDocuments(QelNativeFile& f)
{
    f.BeginWriteField("Documents");
    f.BeginWriteBlock();
    f.WriteIntField("Count", 1);
    f.BeginWriteField("Document");
    f.WriteLongLong(1);
    f.WriteString("Scene");
    f.WriteString("Scene");
    f.BeginWriteBlock();
    f.WriteLongLongField("RootNode", 0);
    f.EndWriteBlock();
    f.EndWriteField();
    f.EndWriteBlock();
    f.EndWriteField();
}

void WriteConnection(QelNativeFile& f, int64_t source, int64_t destination)
{
    f.BeginWriteField("C");
    f.WriteString("OO");
    f.WriteLongLong(source);
    f.WriteLongLong(destination);
    f.EndWriteField();
}

// Version 6 names objects in connections by their full names.
void WriteConnection6(QelNativeFile& f, const std::string& source, const std::string& destination)
{
    f.BeginWriteField("Connect");
    f.WriteString("OO");
    f.WriteString(source.c_str());
    f.WriteString(destination.c_str());
    f.EndWriteField();
}

bool WriteScene(const std::string& path, bool binary, bool version6, int nodes = kNodes)
{
    gVersion6 = version6;
    QelStatus status;
    QelNativeFile f(&status);
    if (!Create(f, path, binary)) return false;
    if (!version6) WriteDocuments(f);

    f.BeginWriteField("Definitions");
    f.BeginWriteBlock();
    WriteTemplate(f, "Model", "QelNode", nodes);
    WriteTemplate(f, "NodeAttribute", "QelLight", nodes);
    f.EndWriteBlock();
    f.EndWriteField();

    f.BeginWriteField("Objects");
    f.BeginWriteBlock();
    for (int i = 0; i < nodes; ++i) {
        WriteObject(f, "Model", 100 + 2 * i, "Node" + std::to_string(i), "Light", i);
        WriteObject(f, "NodeAttribute", 101 + 2 * i, "Light" + std::to_string(i), "Light", i);
    }
    f.EndWriteBlock();
    f.EndWriteField();

    f.BeginWriteField("Connections");
    f.BeginWriteBlock();
    auto connect = [&f](int64_t source, int64_t destination) { WriteConnection(f, source, destination); };
    auto node = [](int i) { return "Model::Node" + std::to_string(i); };
    // Each light to its node; the nodes form a binary tree under the root node.
    for (int i = 0; i < nodes; ++i) {
        if (version6) {
            WriteConnection6(f, "NodeAttribute::Light" + std::to_string(i), node(i));
            WriteConnection6(f, node(i), i == 0 ? std::string("Model::Scene") : node((i - 1) / 2));
        } else {
            connect(101 + 2 * i, 100 + 2 * i);
            connect(100 + 2 * i, i == 0 ? 0 : 100 + 2 * ((i - 1) / 2));
        }
    }
    f.EndWriteBlock();
    f.EndWriteField();
    const bool ok = status.GetCode() == 0 && f.CloseProject();
    gVersion6 = false;
    return ok;
}

// The legacy layout of version 5: one top-level "Model" record per object, the hierarchy given by
// the children each record names.
bool WriteScene5(const std::string& path, bool binary)
{
    QelStatus status;
    QelNativeFile f(&status);
    QelFileHeaderInfo info;
    info.mFileVersion = 5800;
    if (!f.ProjectCreateWithHeader(path.c_str(), nullptr, binary, false, &info)) return false;
    const int count = 2 * kNodes;
    for (int i = 0; i < count; ++i) {
        f.BeginWriteField("Model");
        f.WriteString(("Model::Node" + std::to_string(i)).c_str());
        f.BeginWriteBlock();
        f.WriteIntField("Version", 232);
        if (2 * i + 1 < count) {
            f.BeginWriteField("Children");
            f.WriteString(("Model::Node" + std::to_string(2 * i + 1)).c_str());
            if (2 * i + 2 < count) f.WriteString(("Model::Node" + std::to_string(2 * i + 2)).c_str());
            f.EndWriteField();
        }
        f.BeginWriteField("Properties");
        f.BeginWriteBlock();
        f.WriteIntField("Version", 100);
        f.WriteIntField("RotationOrder", i % 6);
        f.WriteDoubleField("AxisLen", 10.0 + i);
        f.EndWriteBlock();
        f.EndWriteField();
        f.EndWriteBlock();
        f.EndWriteField();
    }
    return status.GetCode() == 0 && f.CloseProject();
}

constexpr int kInfluences = 4;

// The grid as a node, its mesh with a normal and a UV element in layer 0, and a skin of four
// clusters linked to four bones, each cluster holding every point at a quarter weight.
bool WriteGrid(const std::string& path, const BenchGrid::Mesh& m, bool compressed, size_t& rawBytes, bool binary = true)
{
    QelStatus status;
    QelNativeFile f(&status);
    f.SetArrayCompression(compressed);
    f.SetArrayCompressionLevel(1);
    if (!Create(f, path, binary)) return false;
    auto field = [&f](const char* name, auto write) {
        f.BeginWriteField(name);
        write();
        f.EndWriteField();
    };
    auto record = [&f](const char* type, int64_t id, const char* name, const char* subType, auto body) {
        f.BeginWriteField(type);
        f.WriteLongLong(id);
        f.WriteString((std::string(type) + "::" + name).c_str());
        f.WriteString(subType);
        f.BeginWriteBlock();
        body();
        f.EndWriteBlock();
        f.EndWriteField();
    };
    auto element = [&](const char* type, auto body) {
        f.BeginWriteField(type);
        f.WriteInt(0);
        f.BeginWriteBlock();
        body();
        f.EndWriteBlock();
        f.EndWriteField();
    };
    const int points = int(m.vertices.size() / 3);
    std::vector<int32_t> everyPoint(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) everyPoint[size_t(i)] = i;
    const std::vector<double> quarter(static_cast<size_t>(points), 1.0 / kInfluences);
    rawBytes = (m.vertices.size() + m.normals.size() + m.uvs.size()) * sizeof(double) +
               (m.polygons.size() + m.uvIndices.size()) * sizeof(int32_t) +
               size_t(kInfluences) * size_t(points) * (sizeof(int32_t) + sizeof(double));

    WriteDocuments(f);
    f.BeginWriteField("Definitions");
    f.BeginWriteBlock();
    for (const char* type : {"Model", "Geometry", "Deformer"}) {
        f.BeginWriteField("ObjectType");
        f.WriteString(type);
        f.EndWriteField();
    }
    f.EndWriteBlock();
    f.EndWriteField();

    f.BeginWriteField("Objects");
    f.BeginWriteBlock();
    record("Model", 10, "Grid", "Mesh", [] {});
    for (int b = 0; b < kInfluences; ++b) record("Model", 20 + b, ("Bone" + std::to_string(b)).c_str(), "LimbNode", [] {});
    record("Geometry", 11, "GridMesh", "Mesh", [&] {
        field("Vertices", [&] { f.WriteArrayDouble(points, m.vertices.data(), 3); });
        field("PolygonVertexIndex", [&] { f.WriteArrayInt(int(m.polygons.size()), m.polygons.data()); });
        element("LayerElementNormal", [&] {
            f.WriteStringField("MappingInformationType", "ByPolygonVertex");
            f.WriteStringField("ReferenceInformationType", "Direct");
            field("Normals", [&] { f.WriteArrayDouble(int(m.normals.size() / 3), m.normals.data(), 3); });
        });
        element("LayerElementUV", [&] {
            f.WriteStringField("MappingInformationType", "ByPolygonVertex");
            f.WriteStringField("ReferenceInformationType", "IndexToDirect");
            field("UV", [&] { f.WriteArrayDouble(int(m.uvs.size() / 2), m.uvs.data(), 2); });
            field("UVIndex", [&] { f.WriteArrayInt(int(m.uvIndices.size()), m.uvIndices.data()); });
        });
        f.BeginWriteField("Layer");
        f.WriteInt(0);
        f.BeginWriteBlock();
        for (const char* type : {"LayerElementNormal", "LayerElementUV"}) {
            f.BeginWriteField("LayerElement");
            f.BeginWriteBlock();
            f.WriteStringField("Type", type);
            f.WriteIntField("TypedIndex", 0);
            f.EndWriteBlock();
            f.EndWriteField();
        }
        f.EndWriteBlock();
        f.EndWriteField();
    });
    record("Deformer", 12, "Skin", "Skin", [] {});
    for (int b = 0; b < kInfluences; ++b)
        record("Deformer", 30 + b, ("Cluster" + std::to_string(b)).c_str(), "Cluster", [&] {
            field("Indexes", [&] { f.WriteArrayInt(points, everyPoint.data()); });
            field("Weights", [&] { f.WriteArrayDouble(points, quarter.data()); });
        });
    f.EndWriteBlock();
    f.EndWriteField();

    f.BeginWriteField("Connections");
    f.BeginWriteBlock();
    auto connect = [&f](int64_t source, int64_t destination) { WriteConnection(f, source, destination); };
    connect(10, 0);
    connect(11, 10);
    connect(12, 11);
    for (int b = 0; b < kInfluences; ++b) {
        connect(20 + b, 0);
        connect(30 + b, 12);
        connect(20 + b, 30 + b);
    }
    f.EndWriteBlock();
    f.EndWriteField();
    return status.GetCode() == 0 && f.CloseProject();
}

// The same skinned grid in the layout of versions 6 and 5.8: numbers as plain field values, the
// mesh in its model record, the four clusters as "Link" records of it; version 5 has no property
// block and names the attribute by omission (a mesh).
bool WriteOlderGrid(const std::string& path, const BenchGrid::Mesh& m, int version, bool binary)
{
    QelStatus status;
    QelNativeFile f(&status);
    QelFileHeaderInfo info;
    info.mFileVersion = version;
    if (!f.ProjectCreateWithHeader(path.c_str(), nullptr, binary, false, &info)) return false;
    auto values = [&f](const char* name, const auto& numbers) {
        f.BeginWriteField(name);
        for (const auto value : numbers) {
            if constexpr (std::is_integral_v<std::decay_t<decltype(value)>>)
                f.WriteInt(int(value));
            else
                f.WriteDouble(value);
        }
        f.EndWriteField();
    };
    auto element = [&f](const char* type, auto body) {
        f.BeginWriteField(type);
        f.WriteInt(0);
        f.BeginWriteBlock();
        body();
        f.EndWriteBlock();
        f.EndWriteField();
    };
    const int points = int(m.vertices.size() / 3);
    std::vector<int32_t> everyPoint(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) everyPoint[size_t(i)] = i;
    const std::vector<double> quarter(static_cast<size_t>(points), 1.0 / kInfluences);
    f.BeginWriteField("Definitions");
    f.BeginWriteBlock();
    f.BeginWriteField("ObjectType");
    f.WriteString("Model");
    f.EndWriteField();
    f.EndWriteBlock();
    f.EndWriteField();
    f.BeginWriteField("Objects");
    f.BeginWriteBlock();
    f.BeginWriteField("Model");
    f.WriteString("Model::Grid");
    f.WriteString("Mesh");
    f.BeginWriteBlock();
    values("Vertices", m.vertices);
    values("PolygonVertexIndex", m.polygons);
    element("LayerElementNormal", [&] {
        f.WriteStringField("MappingInformationType", "ByPolygonVertex");
        f.WriteStringField("ReferenceInformationType", "Direct");
        values("Normals", m.normals);
    });
    element("LayerElementUV", [&] {
        f.WriteStringField("MappingInformationType", "ByPolygonVertex");
        f.WriteStringField("ReferenceInformationType", "IndexToDirect");
        values("UV", m.uvs);
        values("UVIndex", m.uvIndices);
    });
    f.BeginWriteField("Layer");
    f.WriteInt(0);
    f.BeginWriteBlock();
    for (const char* type : {"LayerElementNormal", "LayerElementUV"}) {
        f.BeginWriteField("LayerElement");
        f.BeginWriteBlock();
        f.WriteStringField("Type", type);
        f.WriteIntField("TypedIndex", 0);
        f.EndWriteBlock();
        f.EndWriteField();
    }
    f.EndWriteBlock();
    f.EndWriteField();
    for (int b = 0; b < kInfluences; ++b) {
        f.BeginWriteField("Link");
        f.WriteString(("Model::Bone" + std::to_string(b)).c_str());
        f.BeginWriteBlock();
        values("Indexes", everyPoint);
        values("Weights", quarter);
        f.EndWriteBlock();
        f.EndWriteField();
    }
    f.EndWriteBlock();
    f.EndWriteField();
    f.EndWriteBlock();
    f.EndWriteField();
    f.BeginWriteField("Connections");
    f.BeginWriteBlock();
    f.BeginWriteField("Connect");
    f.WriteString("OO");
    f.WriteString("Model::Grid");
    f.WriteString("Model::Scene");
    f.EndWriteField();
    f.EndWriteBlock();
    f.EndWriteField();
    return status.GetCode() == 0 && f.CloseProject();
}

// The scenes of 10,000 objects, made apart from the grids so that a run of one object case
// writes nothing larger.
struct SceneFiles {
    std::string folder;
    std::string binary;
    std::string ascii;
    std::string binary6;
    std::string ascii6;
    std::string binary5;
    SceneFiles()
    {
        if (!Platform::CreateTemporaryFolder(nullptr, "qelimportbench.", folder)) std::abort();
        binary = folder + "/scene_binary.qel";
        ascii = folder + "/scene_ascii.qel";
        binary6 = folder + "/scene6_binary.qel";
        ascii6 = folder + "/scene6_ascii.qel";
        binary5 = folder + "/scene5_binary.qel";
        if (!WriteScene(binary, true, false) || !WriteScene(ascii, false, false) || !WriteScene(binary6, true, true) ||
            !WriteScene(ascii6, false, true) || !WriteScene5(binary5, true))
            std::abort();
    }
    ~SceneFiles() { Platform::RemoveFolderTree(folder.c_str()); }
};

const SceneFiles& GetSceneFiles()
{
    static const SceneFiles files;
    return files;
}

struct Files {
    std::string folder;
    std::string grid[2];
    std::string grid6Binary, grid6Ascii, grid5;
    std::string grid7Ascii;
    size_t gridBytes = 0;
    Files()
    {
        if (!Platform::CreateTemporaryFolder(nullptr, "qelimportbench.", folder)) std::abort();
        const BenchGrid::Mesh mesh = BenchGrid::MakeMesh();
        for (int compressed = 0; compressed < 2; ++compressed) {
            grid[compressed] = folder + (compressed ? "/grid_compressed.qel" : "/grid_raw.qel");
            if (!WriteGrid(grid[compressed], mesh, compressed != 0, gridBytes)) std::abort();
        }
        grid7Ascii = folder + "/grid_ascii.qel";
        size_t asciiRawBytes = 0;
        if (!WriteGrid(grid7Ascii, mesh, false, asciiRawBytes, false)) std::abort();
        grid6Binary = folder + "/grid6_binary.qel";
        grid6Ascii = folder + "/grid6_ascii.qel";
        grid5 = folder + "/grid5_binary.qel";
        if (!WriteOlderGrid(grid6Binary, mesh, 6100, true) || !WriteOlderGrid(grid6Ascii, mesh, 6100, false) ||
            !WriteOlderGrid(grid5, mesh, 5800, true))
            std::abort();
    }
    ~Files() { Platform::RemoveFolderTree(folder.c_str()); }
};

const Files& GetFiles()
{
    static const Files files;
    return files;
}

// A node and its light, in a folder of its own, so that its benchmark writes nothing larger.
struct SmallFile {
    std::string folder;
    std::string path;
    SmallFile()
    {
        if (!Platform::CreateTemporaryFolder(nullptr, "qelimportbench.", folder)) std::abort();
        path = folder + "/small_binary.qel";
        if (!WriteScene(path, true, false, 1)) std::abort();
    }
    ~SmallFile() { Platform::RemoveFolderTree(folder.c_str()); }
};

// The file's bytes per second and the SDK heap's peak during the import, above what was live
// before it.
void Import(benchmark::State& state, const std::string& path)
{
    QelManager* manager = QelManager::Create();
    QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
    int64_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int64_t before = HeapCount::StartPeak();
        state.ResumeTiming();
        QelScene* scene = QelScene::Create(manager, "");
        QelImporter* importer = QelImporter::Create(manager, "");
        const bool ok = importer->Initialize(path.c_str(), -1, settings) && importer->Import(scene);
        if (!ok) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(scene->GetNodeCount());
        importer->Destroy();
        state.PauseTiming();
        peak = std::max(peak, HeapCount::peak - before);
        scene->Destroy();
        state.ResumeTiming();
    }
    state.counters["objects/s"] = benchmark::Counter(double(2 * kNodes) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate);
    Platform::FileStatus file;
    if (Platform::GetFileStatus(path.c_str(), file)) {
        state.SetBytesProcessed(file.size * int64_t(state.iterations()));
        ReportHeapPeak(state, peak, int64_t(file.size));
    }
    manager->Destroy();
}

void BM_ImportBinary(benchmark::State& state) { Import(state, GetSceneFiles().binary); }
void BM_ImportAscii(benchmark::State& state) { Import(state, GetSceneFiles().ascii); }
void BM_ImportVersion6Binary(benchmark::State& state) { Import(state, GetSceneFiles().binary6); }
void BM_ImportVersion6Ascii(benchmark::State& state) { Import(state, GetSceneFiles().ascii6); }
void BM_ImportVersion5LegacyBinary(benchmark::State& state) { Import(state, GetSceneFiles().binary5); }

// What every file pays besides its records: the new scene with its producer cameras, the reader
// probes, the options and the teardown, all timed.
void BM_ImportSmallFile(benchmark::State& state)
{
    static const SmallFile file;
    QelManager* manager = QelManager::Create();
    QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
    for (auto _ : state) {
        QelScene* scene = QelScene::Create(manager, "");
        QelImporter* importer = QelImporter::Create(manager, "");
        const bool ok = importer->Initialize(file.path.c_str(), -1, settings) && importer->Import(scene);
        // The root node and the file's node.
        if (!ok || scene->GetNodeCount() != 2) state.SkipWithError("import failed");
        importer->Destroy();
        scene->Destroy();
    }
    state.counters["files/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    manager->Destroy();
}

void BM_CollapseDuplicateTextures(benchmark::State& state)
{
    constexpr int kTextures = 10000;
    QelManager* manager = QelManager::Create();
    QelStatus status;
    QelNativeReader5 reader(manager, nullptr, 0, &status);
    for (auto _ : state) {
        state.PauseTiming();
        QelScene* scene = QelScene::Create(manager, "");
        for (int i = 0; i < kTextures; ++i) {
            QelFileTexture* texture = QelFileTexture::Create(manager, ("Tex" + std::to_string(i)).c_str());
            // Every tenth texture repeats the file of the one before it.
            const int file = i % 10 == 9 ? i - 1 : i;
            texture->SetFileName(("maps/t" + std::to_string(file) + ".png").c_str());
            scene->GetRootProperty().ConnectSourceObject(texture);
        }
        state.ResumeTiming();
        reader.CollapseDuplicates(scene);
        if (scene->GetTextureCount() != kTextures - kTextures / 10) state.SkipWithError("wrong collapse");
        state.PauseTiming();
        scene->Destroy();
        state.ResumeTiming();
    }
    state.counters["textures/s"] =
        benchmark::Counter(double(kTextures) * double(state.iterations()), benchmark::Counter::kIsRate);
    manager->Destroy();
}

void ImportGridFile(benchmark::State& state, const std::string& path)
{
    const Files& files = GetFiles();
    QelManager* manager = QelManager::Create();
    QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
    int64_t peak = 0;
    int64_t before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        before = HeapCount::StartPeak();
        state.ResumeTiming();
        QelScene* scene = QelScene::Create(manager, "");
        QelImporter* importer = QelImporter::Create(manager, "");
        const bool ok = importer->Initialize(path.c_str(), -1, settings) && importer->Import(scene);
        if (!ok || scene->GetGeometryCount() != 1) state.SkipWithError("import failed");
        importer->Destroy();
        state.PauseTiming();
        peak = std::max(peak, HeapCount::peak - before);
        scene->Destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(files.gridBytes) * int64_t(state.iterations()));
    // The file's own bytes, which for ASCII are several times the arrays'.
    Platform::FileStatus file;
    if (Platform::GetFileStatus(path.c_str(), file)) {
        state.counters["file_bytes_per_second"] =
            benchmark::Counter(double(file.size) * double(state.iterations()), benchmark::Counter::kIsRate);
        ReportHeapPeak(state, peak, int64_t(file.size));
    }
    manager->Destroy();
}

// The rate is the same arrays' raw bytes per second in every form, so the versions compare.
void BM_ImportSkinnedGridRaw(benchmark::State& state) { ImportGridFile(state, GetFiles().grid[0]); }
void BM_ImportSkinnedGridCompressed(benchmark::State& state) { ImportGridFile(state, GetFiles().grid[1]); }
void BM_ImportSkinnedGridAscii(benchmark::State& state) { ImportGridFile(state, GetFiles().grid7Ascii); }
void BM_ImportSkinnedGridVersion6Binary(benchmark::State& state) { ImportGridFile(state, GetFiles().grid6Binary); }
void BM_ImportSkinnedGridVersion6Ascii(benchmark::State& state) { ImportGridFile(state, GetFiles().grid6Ascii); }
void BM_ImportSkinnedGridVersion5(benchmark::State& state) { ImportGridFile(state, GetFiles().grid5); }

} // namespace

BENCHMARK(BM_ImportBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportVersion6Binary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportVersion6Ascii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportVersion5LegacyBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSmallFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollapseDuplicateTextures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSkinnedGridRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSkinnedGridCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSkinnedGridAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSkinnedGridVersion6Binary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSkinnedGridVersion6Ascii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSkinnedGridVersion5)->Unit(benchmark::kMillisecond);
// The SDK's allocations are counted from the start, so that every block freed went through the count.
int main(int argc, char** argv)
{
    HeapCount::Install();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
