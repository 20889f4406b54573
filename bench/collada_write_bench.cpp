// The COLLADA export of the 1M-triangle grid the reader's benchmark reads (the scene read once
// from that document), next to the version-7 ASCII export of the same scene and the read of what
// the COLLADA writer wrote, each in bytes of its own file per second, in one run. The files live
// in a fresh mkdtemp folder removed afterwards.
#include "BenchColladaGrid.h"
#include "platform/PlatformFileSystem.h"
#include "sdk/formats/collada/QelColladaReader.h"
#include "sdk/formats/collada/QelColladaWriter.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using namespace BenchColladaGrid;

struct WriteFixture {
    std::string folder;
    std::string grid;
    std::string written;
    std::string ascii;
    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelIOSettings* settings = nullptr;

    WriteFixture()
    {
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "daewbench", folder)) std::abort();
        grid = folder + "/grid.dae";
        written = folder + "/written.dae";
        ascii = folder + "/grid_ascii.qel";
        MakeDocument(grid);
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "File");
        settings = QelIOSettings::Create(manager, "IOSRoot");
        QelStatus status;
        QelColladaReader reader(manager, 0, &status);
        if (!reader.OpenFile(grid.c_str()) || !reader.Read(scene)) std::abort();
    }
    ~WriteFixture()
    {
        manager->Destroy();
        Platform::RemoveFolderTree(folder.c_str());
    }
    // The COLLADA export with the default options (triangles, single matrices).
    bool WriteCollada()
    {
        QelStatus status;
        QelColladaWriter writer(manager, 0, &status);
        writer.SetIOSettings(settings);
        return writer.CreateOutputFile(written.c_str()) && writer.Write(scene);
    }
};

WriteFixture& TheFixture()
{
    static WriteFixture fixture;
    return fixture;
}

void BM_ColladaWriteScene(benchmark::State& state)
{
    WriteFixture& f = TheFixture();
    for (auto _ : state)
        if (!f.WriteCollada()) {
            state.SkipWithError("COLLADA export failed");
            break;
        }
    state.SetBytesProcessed(state.iterations() * FileSize(f.written));
}
BENCHMARK(BM_ColladaWriteScene)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NativeAsciiWriteSameScene(benchmark::State& state)
{
    WriteFixture& f = TheFixture();
    for (auto _ : state) {
        QelStatus status;
        QelNativeWriter7 writer(f.manager, nullptr, 0, 0, &status);
        writer.SetIOSettings(f.settings);
        if (!writer.CreateOutputFile(f.ascii.c_str()) || !writer.Write(f.scene) || !writer.CloseOutputFile()) {
            state.SkipWithError("ASCII export failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * FileSize(f.ascii));
}
BENCHMARK(BM_NativeAsciiWriteSameScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader on what the writer wrote.
void BM_ColladaReadWritten(benchmark::State& state)
{
    WriteFixture& f = TheFixture();
    if (!f.WriteCollada()) {
        state.SkipWithError("COLLADA export failed");
        return;
    }
    for (auto _ : state) {
        QelManager* manager = QelManager::Create();
        QelScene* scene = QelScene::Create(manager, "File");
        QelStatus status;
        {
            QelColladaReader reader(manager, 0, &status);
            if (!reader.OpenFile(f.written.c_str()) || !reader.Read(scene)) {
                state.SkipWithError("reading the written document failed");
                manager->Destroy();
                break;
            }
        }
        state.PauseTiming();
        manager->Destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * FileSize(f.written));
}
BENCHMARK(BM_ColladaReadWritten)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
