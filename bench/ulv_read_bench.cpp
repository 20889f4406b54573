// A ULV scene of 1,000 meshes of 1,000 triangles each, every mesh with a node of 31 position keys
// and 2 rotation keys, written with the ULV toolkit: the whole read into a scene, next to the
// version-7 import of the same scene (read from the ULV file, written once in binary), each in
// bytes of its own file per second. Then the smoothing split alone: one mesh of the largest face
// count a ULV mesh holds (65,535; the format counts faces in 16 bits) whose faces alternate
// between two groups, read with and without the split. Files are made once in a fresh mkdtemp
// folder and removed with it afterwards.
#include "platform/PlatformFileSystem.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/formats/ulv/QelUlvReader.h"
#include "sdk/formats/ulv/toolkit/QelUlvDatabase.h"
#include "sdk/formats/ulv/toolkit/QelUlvErrors.h"
#include "sdk/formats/ulv/toolkit/QelUlvKeyFramer.h"
#include "sdk/formats/ulv/toolkit/QelUlvMesh.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int64_t FileSize(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    std::fseek(f, 0, SEEK_END);
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

// A grid of columns x rows quads, two triangles each, with smoothing groups 1 and 2 by row.
void PutGrid(Databaseulv* database, const char* name, int columns, int rows, int faces, float offset)
{
    const int across = columns + 1;
    const int points = across * (rows + 1);
    Meshulv* mesh = nullptr;
    InitMeshulv(&mesh, uint16_t(points), uint16_t(faces), kUlvMeshTextureVertices | kUlvMeshSmoothingGroups);
    std::snprintf(mesh->name, sizeof(mesh->name), "%s", name);
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            const int v = j * across + i;
            mesh->vertices[v] = {offset + float(i), float(j), 0.1f * std::sin(float(i + j))};
            mesh->textureVertices[v] = {float(i) / float(columns), float(j) / float(rows)};
        }
    for (int f = 0; f < faces; ++f) {
        const int quad = f / 2;
        const int a = (quad / columns) * across + quad % columns;
        mesh->faces[f] = f % 2 ? Faceulv{uint16_t(a), uint16_t(a + across + 1), uint16_t(a + across), 0}
                               : Faceulv{uint16_t(a), uint16_t(a + 1), uint16_t(a + across + 1), 0};
        mesh->smoothingGroups[f] = (quad / columns) % 2 ? 2u : 1u;
    }
    mesh->localMatrix[0] = mesh->localMatrix[4] = mesh->localMatrix[8] = 1.0f;
    PutMeshulv(database, mesh);
    ReleaseMeshulv(&mesh);
}

void PutMotion(Databaseulv* database, const char* name)
{
    ObjectMotionulv* motion = nullptr;
    InitObjectMotionulv(&motion, 31, 2, 0, 0, 0);
    std::snprintf(motion->name, sizeof(motion->name), "%s", name);
    for (uint32_t k = 0; k < 31; ++k) {
        motion->position.keys[k].frame = k * 5;
        motion->position.values[k * 3] = float(k);
        motion->position.values[k * 3 + 2] = std::sin(float(k));
    }
    motion->rotation.keys[1].frame = 150;
    motion->rotation.values[0] = 0.0f;
    motion->rotation.values[3] = 1.0f;
    motion->rotation.values[4] = 1.5f;
    motion->rotation.values[7] = 1.0f;
    PutObjectMotionulv(database, motion);
    ReleaseObjectMotionulv(&motion);
}

void Save(Databaseulv* database, const std::string& path)
{
    Fileulv* file = OpenFileulv(path.c_str(), "wb");
    if (!file) std::abort();
    WriteDatabaseulv(file, database);
    CloseFileulv(file);
    if (IsErrorPendingulv()) std::abort();
}

struct Files {
    std::string folder;
    std::string scene;
    std::string native;
    std::string big;
    int64_t sceneBytes = 0;
    int64_t nativeBytes = 0;
    int64_t bigBytes = 0;

    Files()
    {
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "ulvbench", folder)) std::abort();
        scene = folder + "/scene.ulv";
        native = folder + "/scene.qel";
        big = folder + "/big.ulv";
        {
            Databaseulv* database = nullptr;
            InitDatabaseulv(&database);
            CreateDatabaseulv(database, kUlvMeshFile);
            for (int m = 0; m < 1000; ++m) {
                char name[11];
                std::snprintf(name, sizeof(name), "M%d", m);
                PutGrid(database, name, 25, 20, 1000, float(m % 40) * 30.0f);
                PutMotion(database, name);
            }
            Save(database, scene);
            ReleaseDatabaseulv(&database);
        }
        {
            Databaseulv* database = nullptr;
            InitDatabaseulv(&database);
            CreateDatabaseulv(database, kUlvMeshFile);
            PutGrid(database, "Big", 255, 129, 65535, 0.0f);
            Save(database, big);
            ReleaseDatabaseulv(&database);
        }
        sceneBytes = FileSize(scene);
        bigBytes = FileSize(big);
        QelManager* manager = QelManager::Create();
        QelScene* read = QelScene::Create(manager, "File");
        QelStatus status;
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        settings->SetBoolProp(QelUlvReader::kFilterOption, false);
        {
            QelUlvReader reader(manager, 0, &status);
            reader.SetIOSettings(settings);
            if (!reader.OpenFile(scene.c_str()) || !reader.Read(read)) std::abort();
        }
        QelNativeWriter7 writer(manager, nullptr, 1, 0, &status);
        writer.SetIOSettings(settings);
        if (!writer.CreateOutputFile(native.c_str()) || !writer.Write(read) || !writer.CloseOutputFile()) std::abort();
        manager->Destroy();
        nativeBytes = FileSize(native);
    }
    ~Files() { Platform::RemoveFolderTree(folder.c_str()); }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

void ReadUlv(benchmark::State& state, const std::string& path, int64_t bytes, bool smoothing)
{
    for (auto _ : state) {
        QelManager* manager = QelManager::Create();
        QelScene* scene = QelScene::Create(manager, "File");
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        settings->SetBoolProp(QelUlvReader::kFilterOption, false);
        settings->SetBoolProp(QelUlvReader::kSmoothgroupOption, smoothing);
        QelStatus status;
        {
            QelUlvReader reader(manager, 0, &status);
            reader.SetIOSettings(settings);
            if (!reader.OpenFile(path.c_str()) || !reader.Read(scene)) std::abort();
        }
        state.PauseTiming();
        manager->Destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The whole read of the 1,000-mesh scene with its key frames.
void BM_UlvReadScene(benchmark::State& state)
{
    ReadUlv(state, TheFiles().scene, TheFiles().sceneBytes, true);
}
BENCHMARK(BM_UlvReadScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scene imported from a binary version-7 file.
void BM_NativeImportSameScene(benchmark::State& state)
{
    Files& files = TheFiles();
    for (auto _ : state) {
        QelManager* manager = QelManager::Create();
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        QelScene* scene = QelScene::Create(manager, "");
        QelImporter* importer = QelImporter::Create(manager, "");
        if (!importer->Initialize(files.native.c_str(), -1, settings) || !importer->Import(scene)) std::abort();
        importer->Destroy();
        state.PauseTiming();
        manager->Destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * files.nativeBytes);
}
BENCHMARK(BM_NativeImportSameScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// One 65,535-face mesh with the smoothing split, and without it: the difference is the split.
void BM_UlvSmoothingSplit(benchmark::State& state)
{
    ReadUlv(state, TheFiles().big, TheFiles().bigBytes, state.range(0) != 0);
}
BENCHMARK(BM_UlvSmoothingSplit)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
