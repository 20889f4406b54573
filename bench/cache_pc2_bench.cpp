// The playback read of a point cache: QelCache::GetFloatSample of a PC2 file of 100k points a
// frame, playing forward and scrubbing backwards, next to a plain pread + memcpy of the same bytes
// in the same run. Frames a second are the iteration rate; bytes a second count the frame's bytes.
// The file (48 frames, 55 MiB) is made in a fresh mkdtemp folder and removed with it afterwards.
#include "platform/PlatformFileSystem.h"
#include "sdk/core/QelTime.h"
#include "sdk/formats/cache/QelCache.h"
#include "sdk/formats/cache/QelPC2File.h"
#include "sdk/object/QelManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kPoints = 100000;
constexpr int kFrames = 48;
constexpr size_t kFrameBytes = size_t(kPoints) * 12;

std::string gFolder;
std::string gPath;

void MakeCache()
{
    if (!gPath.empty()) return;
    if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "pc2bench.", gFolder)) std::abort();
    gPath = gFolder + "/bench.pc2";
    QelPC2File file;
    if (!file.Open(gPath.c_str(), true) || !file.WriteHeader(kPoints, kFrames, 0.0f, 1.0f)) std::abort();
    std::vector<float> frame(size_t(kPoints) * 3);
    for (int f = 0; f < kFrames; ++f) {
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = float(f) + float(i % 97) * 0.01f;
        if (!file.WriteSample(f, frame.data())) std::abort();
    }
    file.Close();
}

// Frame k of a run: forward 0, 1, 2 ...; backward from the last frame down.
int FrameAt(int64_t k, bool backward)
{
    const int f = int(k % kFrames);
    return backward ? kFrames - 1 - f : f;
}

void BM_GetFloatSample(benchmark::State& state)
{
    MakeCache();
    const bool backward = state.range(0) != 0;
    QelTime::SetGlobalTimeMode(QelTimeMode::Frames30);
    QelManager* manager = QelManager::Create();
    QelCache* cache = QelCache::Create(manager, "bench");
    cache->SetCacheFileType(QelCache::kFileTypePC2);
    cache->SetCacheFileName(gPath.c_str(), gPath.c_str());
    if (!cache->OpenFileForRead()) state.SkipWithError("the cache did not open");
    const int64_t perFrame = QelTime::GetTicksPerFrame();
    int64_t k = 0;
    for (auto _ : state) {
        float* values = nullptr;
        unsigned count = 0;
        if (!cache->GetFloatSample(&values, &count, QelTime(perFrame * FrameAt(k++, backward)), 0)) {
            state.SkipWithError("a frame was not read");
            break;
        }
        benchmark::DoNotOptimize(values[count - 1]);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(kFrameBytes));
    manager->Destroy();
}
BENCHMARK(BM_GetFloatSample)->ArgName("backward")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PreadAndCopy(benchmark::State& state)
{
    MakeCache();
    const bool backward = state.range(0) != 0;
    std::FILE* file = Platform::OpenFile(gPath.c_str(), "rb");
    if (!file) state.SkipWithError("the file did not open");
    std::vector<char> raw(kFrameBytes), copy(kFrameBytes);
    int64_t k = 0;
    for (auto _ : state) {
        const int64_t offset = QelPC2File::kHeaderSize + int64_t(kFrameBytes) * FrameAt(k++, backward);
        if (Platform::ReadFileAt(file, offset, raw.data(), kFrameBytes) != int64_t(kFrameBytes)) {
            state.SkipWithError("a frame was not read");
            break;
        }
        std::memcpy(copy.data(), raw.data(), kFrameBytes);
        benchmark::DoNotOptimize(copy.back());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(kFrameBytes));
    if (file) std::fclose(file);
}
BENCHMARK(BM_PreadAndCopy)->ArgName("backward")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gFolder.empty()) Platform::RemoveFolderTree(gFolder.c_str());
    return 0;
}
