// Alembic archives as point caches and scenes. QelCache::GetFloatSample of a 100k-point "P" over
// 240 samples at 24 a second, playing forward and scrubbing backwards, next to a PC2 cache of the
// same data in the same run (frames a second, bytes a second of the frame); and the import of an
// archive of 10k transforms of 240 samples each, in keys a second (every transform keyed at each
// of the range's 241 steps before the constant curves are reduced away).
// The archives are laid out by the tests' writer in a fresh mkdtemp folder removed afterwards.
#include "platform/PlatformFileSystem.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/cache/QelCache.h"
#include "sdk/formats/cache/QelPC2File.h"
#include "sdk/formats/cache/alembic/QelAlembicImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelScene.h"
#include "tests/sdk/formats/cache/alembic/AbcTestWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kPoints = 100000;
constexpr int kFrames = 240;
constexpr int kTransforms = 10000;
constexpr size_t kFrameBytes = size_t(kPoints) * 12;

std::string gFolder;

std::string Folder()
{
    if (gFolder.empty() && !Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "abcbench.", gFolder))
        std::abort();
    return gFolder;
}

float Value(int frame, size_t i) { return float(frame) + float(i % 97) * 0.01f; }

// The same frames as an archive's "P" and as a PC2 file.
const std::string& CacheFiles()
{
    static std::string archive;
    if (!archive.empty()) return archive;
    archive = Folder() + "/points.abc";
    AbcTest::MeshSpec spec;
    spec.sampling = 1;
    spec.faceIndices = {0, 1, 2};
    spec.faceCounts = {3};
    QelPC2File pc2;
    if (!pc2.Open((Folder() + "/points.pc2").c_str(), true) || !pc2.WriteHeader(kPoints, kFrames, 0.0f, 1.0f))
        std::abort();
    std::vector<float> frame(size_t(kPoints) * 3);
    for (int f = 0; f < kFrames; ++f) {
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = Value(f, i);
        spec.positions.push_back(frame);
        if (!pc2.WriteSample(f, frame.data())) std::abort();
    }
    pc2.Close();
    AbcTest::Archive a;
    a.samplings.push_back({1.0 / 24.0, {0.0}});
    a.top.children.push_back(AbcTest::Xform("grp", {AbcTest::XformValues{}}, 0, {AbcTest::PolyMesh("shape", spec)}));
    AbcTest::SaveFile(archive, AbcTest::WriteArchive(a));
    return archive;
}

const std::string& TransformArchive()
{
    static std::string path;
    if (!path.empty()) return path;
    path = Folder() + "/transforms.abc";
    AbcTest::Archive a;
    a.samplings.push_back({1.0 / 24.0, {0.0}});
    std::vector<AbcTest::XformValues> samples(kFrames);
    for (int t = 0; t < kTransforms; ++t) {
        for (int f = 0; f < kFrames; ++f) samples[size_t(f)].tx = double(t + f);
        a.top.children.push_back(AbcTest::Xform("t" + std::to_string(t), samples, 1));
    }
    AbcTest::SaveFile(path, AbcTest::WriteArchive(a));
    return path;
}

int FrameAt(int64_t k, bool backward)
{
    const int f = int(k % kFrames);
    return backward ? kFrames - 1 - f : f;
}

void PlayCache(benchmark::State& state, int type, const std::string& path, const char* channelName)
{
    const bool backward = state.range(0) != 0;
    QelTime::SetGlobalTimeMode(QelTimeMode::Frames24);
    QelManager* manager = QelManager::Create();
    QelCache* cache = QelCache::Create(manager, "bench");
    cache->SetCacheFileType(type);
    cache->SetCacheFileName(path.c_str(), path.c_str());
    if (!cache->OpenFileForRead()) state.SkipWithError("the cache did not open");
    const int channel = cache->GetChannelIndex(channelName);
    const int64_t perFrame = QelTime::GetTicksPerFrame();
    int64_t k = 0;
    for (auto _ : state) {
        float* values = nullptr;
        unsigned count = 0;
        const int frame = FrameAt(k++, backward);
        if (!cache->GetFloatSample(&values, &count, QelTime(perFrame * frame), channel) ||
            values[count - 1] != Value(frame, count - 1)) {
            state.SkipWithError("a frame was not read");
            break;
        }
        benchmark::DoNotOptimize(values[count - 1]);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(kFrameBytes));
    manager->Destroy();
}

void BM_AlembicGetFloatSample(benchmark::State& state)
{
    PlayCache(state, QelCache::kFileTypeAlembic, CacheFiles(), "/grp/shape[P]");
}
BENCHMARK(BM_AlembicGetFloatSample)->ArgName("backward")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PC2GetFloatSample(benchmark::State& state)
{
    CacheFiles();
    PlayCache(state, QelCache::kFileTypePC2, Folder() + "/points.pc2", "");
}
BENCHMARK(BM_PC2GetFloatSample)->ArgName("backward")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ImportTransforms(benchmark::State& state)
{
    const std::string& path = TransformArchive();
    for (auto _ : state) {
        QelManager* manager = QelManager::Create();
        QelScene* scene = QelScene::Create(manager, "File");
        QelAlembicImporter importer(true);
        if (!importer.Open(path.c_str(), 1) || !importer.ImportScene(scene)) state.SkipWithError("the import failed");
        state.PauseTiming();
        manager->Destroy();
        state.ResumeTiming();
    }
    // Nine curves a transform, each keyed at the 241 steps of the range.
    state.counters["keys"] =
        benchmark::Counter(double(state.iterations()) * kTransforms * 9 * (kFrames + 1), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportTransforms)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gFolder.empty()) Platform::RemoveFolderTree(gFolder.c_str());
    return 0;
}
