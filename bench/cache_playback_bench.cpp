// The playback read of a point cache: QelCache::GetFloatSample of 100k points a frame from a PC2
// file, a one-file channel cache ("mcx") and a per-frame channel cache ("mcc"), playing forward and
// scrubbing backwards, next to a plain pread + memcpy of a frame's bytes in the same run. Frames a
// second are the iteration rate; bytes a second count the frame's bytes. The caches (48 frames of
// float vectors, 55 MiB each) are made in a fresh mkdtemp folder and removed with it afterwards.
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

enum Format : int { kPC2 = 0, kOneFileMcx = 1, kPerFrameMcc = 2 };
const char* const kCacheNames[] = {"/bench.pc2", "/onefile.xml", "/perframe.xml"};

std::vector<float> FrameValues(int f)
{
    std::vector<float> frame(size_t(kPoints) * 3);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = float(f) + float(i % 97) * 0.01f;
    return frame;
}

// The channel cache of the layout (0 one file, 1 per frame), written through the cache object.
void MakeChannelCache(QelManager* manager, const std::string& path, int layout, bool eightByteChunks)
{
    QelCache* cache = QelCache::Create(manager, "write");
    cache->SetCacheFileType(QelCache::kFileTypeChannelCache);
    cache->SetCacheFileName(path.c_str(), path.c_str());
    if (!cache->OpenFileForWrite(layout, 30.0, "points", eightByteChunks, kQelCacheDataFloatVectorArray, nullptr))
        std::abort();
    for (int f = 0; f < kFrames; ++f) {
        const std::vector<float> frame = FrameValues(f);
        if (!cache->Write(0, QelCacheTickToTime(200 * f), frame.data(), kPoints)) std::abort();
    }
    cache->CloseFile();
    cache->Destroy();
}

void MakeCache()
{
    if (!gPath.empty()) return;
    if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "cachebench.", gFolder)) std::abort();
    gPath = gFolder + kCacheNames[kPC2];
    QelPC2File file;
    if (!file.Open(gPath.c_str(), true) || !file.WriteHeader(kPoints, kFrames, 0.0f, 1.0f)) std::abort();
    for (int f = 0; f < kFrames; ++f)
        if (!file.WriteSample(f, FrameValues(f).data())) std::abort();
    file.Close();
    QelManager* manager = QelManager::Create();
    MakeChannelCache(manager, gFolder + kCacheNames[kOneFileMcx], 0, true);
    MakeChannelCache(manager, gFolder + kCacheNames[kPerFrameMcc], 1, false);
    manager->Destroy();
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
    const int format = int(state.range(0));
    const bool backward = state.range(1) != 0;
    QelTime::SetGlobalTimeMode(QelTimeMode::Frames30);
    QelManager* manager = QelManager::Create();
    QelCache* cache = QelCache::Create(manager, "bench");
    const std::string path = gFolder + kCacheNames[format];
    cache->SetCacheFileType(format == kPC2 ? QelCache::kFileTypePC2 : QelCache::kFileTypeChannelCache);
    cache->SetCacheFileName(path.c_str(), path.c_str());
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
BENCHMARK(BM_GetFloatSample)
    ->ArgNames({"format", "backward"})
    ->ArgsProduct({{kPC2, kOneFileMcx, kPerFrameMcc}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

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
