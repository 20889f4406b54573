// A ULV scene of 1,000 meshes of 1,000 triangles each, every mesh with a node of 31 position keys
// and 2 rotation keys, written with the ULV toolkit: the whole read into a scene, next to the
// version-7 import of the same scene (read from the ULV file, written once in binary), each in
// bytes of its own file per second. Then the smoothing split alone: one mesh of the largest face
// count a ULV mesh holds (65,535; the format counts faces in 16 bits) whose faces alternate
// between two groups, read with and without the split. Files are made once in a fresh mkdtemp
// folder and removed with it afterwards. Each ULV read reports the SDK heap's peak above what was
// live before it.
#include "BenchHeapCount.h"
#include "BenchUlvScene.h"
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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace BenchUlv;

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
            BenchUlv::WriteScene(scene);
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
    HeapCount::Install();
    static Files files;
    return files;
}

void ReadUlv(benchmark::State& state, const std::string& path, int64_t bytes, bool smoothing)
{
    int64_t peak = 0;
    int64_t before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        before = HeapCount::StartPeak();
        state.ResumeTiming();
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
        peak = std::max(peak, HeapCount::peak - before);
        manager->Destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    ReportHeapPeak(state, peak, bytes);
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
