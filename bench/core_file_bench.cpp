// Sequential reading of one large file in small pieces (4 to 64 bytes, as the native reader asks
// for them) through QelBufferedFile, called directly and through the QelFile slot, against plain
// fread. The file (1 GiB, or ORV_FILE_BENCH_BYTES bytes, suffixes k/m/g allowed) is made in a
// fresh mkdtemp folder before the runs and removed with it afterwards.
#include "sdk/core/QelBufferedFile.h"
#include "platform/PlatformFileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string gPath;
uint64_t gBytes = uint64_t(1) << 30;

// Read sizes 4..64 in a fixed pseudo-random order; a range of 0 in a benchmark selects them.
struct ReadSizes {
    unsigned char sizes[256];
    ReadSizes()
    {
        uint32_t x = 12345;
        for (unsigned char& s : sizes) {
            x = x * 1664525u + 1013904223u;
            s = static_cast<unsigned char>(4 + (x >> 24) % 61);
        }
    }
};
const ReadSizes gMixed;

uint64_t ParseBytes(const char* text)
{
    char* end = nullptr;
    uint64_t n = std::strtoull(text, &end, 10);
    switch (end && *end ? *end : 0) {
    case 'k': case 'K': n <<= 10; break;
    case 'm': case 'M': n <<= 20; break;
    case 'g': case 'G': n <<= 30; break;
    default: break;
    }
    return n;
}

bool MakeFile(const std::string& path, uint64_t bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::vector<unsigned char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 131 + (i >> 9));
    bool ok = true;
    for (uint64_t left = bytes; left > 0 && ok;) {
        const size_t n = left < block.size() ? size_t(left) : block.size();
        ok = std::fwrite(block.data(), 1, n, f) == n;
        left -= n;
    }
    return std::fclose(f) == 0 && ok;
}

template <typename ReadFn> void ReadWholeFile(benchmark::State& state, ReadFn read)
{
    const size_t fixed = size_t(state.range(0));
    unsigned char buffer[64];
    uint64_t sum = 0;
    uint64_t total = 0;
    size_t step = 0;
    for (;;) {
        const size_t want = fixed ? fixed : gMixed.sizes[step++ & 255];
        const size_t got = read(buffer, want);
        if (got == 0) break;
        sum += buffer[0];
        total += got;
    }
    benchmark::DoNotOptimize(sum);
    if (total != gBytes) state.SkipWithError("short read");
}

void BufferedFileDirect(benchmark::State& state)
{
    for (auto _ : state) {
        QelBufferedFile file;
        if (!file.Open(gPath.c_str(), 1, true)) {
            state.SkipWithError("open failed");
            return;
        }
        ReadWholeFile(state, [&](void* b, size_t n) { return file.Read(b, n); });
    }
    state.SetBytesProcessed(int64_t(state.iterations() * gBytes));
}

void BufferedFileThroughSlot(benchmark::State& state)
{
    for (auto _ : state) {
        QelBufferedFile buffered;
        QelFile* file = &buffered;
        benchmark::DoNotOptimize(file); // keep the call virtual, as the native reader makes it
        if (!file->Open(gPath.c_str(), 1, true)) {
            state.SkipWithError("open failed");
            return;
        }
        ReadWholeFile(state, [&](void* b, size_t n) { return file->Read(b, n); });
    }
    state.SetBytesProcessed(int64_t(state.iterations() * gBytes));
}

void PlainFread(benchmark::State& state)
{
    for (auto _ : state) {
        std::FILE* f = std::fopen(gPath.c_str(), "rb");
        if (!f) {
            state.SkipWithError("open failed");
            return;
        }
        ReadWholeFile(state, [&](void* b, size_t n) { return std::fread(b, 1, n, f); });
        std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * gBytes));
}

// 0 = mixed sizes 4..64.
void ReadSizeArgs(benchmark::internal::Benchmark* b)
{
    for (int size : {4, 16, 64, 0}) b->Arg(size);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BufferedFileDirect)->Apply(ReadSizeArgs);
BENCHMARK(BufferedFileThroughSlot)->Apply(ReadSizeArgs);
BENCHMARK(PlainFread)->Apply(ReadSizeArgs);

} // namespace

int main(int argc, char** argv)
{
    if (const char* bytes = std::getenv("ORV_FILE_BENCH_BYTES")) gBytes = ParseBytes(bytes);
    if (gBytes == 0) {
        std::fprintf(stderr, "ORV_FILE_BENCH_BYTES must be a positive size\n");
        return 2;
    }
    std::string folder;
    if (!Platform::CreateTemporaryFolder(nullptr, "core_file_bench.", folder)) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    gPath = folder + "/sequential.bin";
    int result = 0;
    if (!MakeFile(gPath, gBytes)) {
        std::fprintf(stderr, "cannot write %llu bytes to %s\n", static_cast<unsigned long long>(gBytes), gPath.c_str());
        result = 1;
    } else {
        benchmark::Initialize(&argc, argv);
        if (!benchmark::ReportUnrecognizedArguments(argc, argv)) benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    Platform::RemoveFolderTree(folder.c_str());
    return result;
}
