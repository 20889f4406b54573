// The ULV benchmark scene (1,000 meshes of 1,000 triangles, each node with 31 position and 2
// rotation keys) read once into a scene, then exported again and again: as a ULV file through the
// ULV writer, and next to it as a binary version-7 file, each in bytes of its own output per
// second. The scene is read without its smoothing split so both writers see the meshes the file
// held. Files live in a fresh mkdtemp folder, removed with it afterwards.
#include "BenchUlvScene.h"
#include "platform/PlatformFileSystem.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/formats/ulv/QelUlvReader.h"
#include "sdk/formats/ulv/QelUlvWriter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

struct Scene {
    std::string folder;
    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelIOSettings* settings = nullptr;

    Scene()
    {
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "ulvwrite", folder)) std::abort();
        const std::string source = folder + "/source.ulv";
        BenchUlv::WriteScene(source);
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "File");
        settings = QelIOSettings::Create(manager, "IOSRoot");
        settings->SetBoolProp(QelUlvReader::kFilterOption, false);
        settings->SetBoolProp(QelUlvReader::kSmoothgroupOption, false);
        QelUlvWriter::AddExportOptions(settings);
        QelStatus status;
        QelUlvReader reader(manager, 0, &status);
        reader.SetIOSettings(settings);
        if (!reader.OpenFile(source.c_str()) || !reader.Read(scene)) std::abort();
    }
    ~Scene()
    {
        manager->Destroy();
        Platform::RemoveFolderTree(folder.c_str());
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_UlvExportScene(benchmark::State& state)
{
    Scene& s = TheScene();
    const std::string path = s.folder + "/out.ulv";
    for (auto _ : state) {
        QelStatus status;
        QelUlvWriter writer(s.manager, 0, &status);
        writer.SetIOSettings(s.settings);
        if (!writer.CreateOutputFile(path.c_str()) || !writer.Write(s.scene)) std::abort();
    }
    state.SetBytesProcessed(state.iterations() * BenchUlv::FileSize(path));
}
BENCHMARK(BM_UlvExportScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scene written as a binary version-7 file.
void BM_NativeExportSameScene(benchmark::State& state)
{
    Scene& s = TheScene();
    const std::string path = s.folder + "/out.qel";
    for (auto _ : state) {
        QelStatus status;
        QelNativeWriter7 writer(s.manager, nullptr, 1, 0, &status);
        writer.SetIOSettings(s.settings);
        if (!writer.CreateOutputFile(path.c_str()) || !writer.Write(s.scene) || !writer.CloseOutputFile()) std::abort();
    }
    state.SetBytesProcessed(state.iterations() * BenchUlv::FileSize(path));
}
BENCHMARK(BM_NativeExportSameScene)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
