// Drawable images on the CPU: copying 1024 x 1024 pixels through CopyPixels next to memcpy of the
// same rows; 100,000 queued SetPixel32 commands (queued, flushed and run) next to the same writes
// straight through the swizzler; Perlin noise of 512 x 512 with 4 octaves.
#include "tests/ui/render/image/DrawableTestSupport.h"

#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/render/image/DICommandQueue.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/DrawableImageContext.h"
#include "ui/render/image/ImageSwizzler.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

struct Fixture {
    MemoryTextureManager* Textures;
    TestRenderQueue Queue{TestRenderQueue::Immediate};
    DrawableImageContext* Context;
    Fixture()
    {
        System::Init(SysAllocMalloc::GetSystemSingleton());
        Textures = new MemoryTextureManager();
        Queue.Interfaces.pTextureManager = Textures;
        Context = new DrawableImageContext(nullptr, &Queue);
    }
    DrawableImage* Make(uint32_t w, uint32_t h, uint32_t fill)
    {
        auto* d = new DrawableImage(Image_R8G8B8A8, {w, h}, true, &fill, Context);
        d->GetQueue()->ExecuteAndWait();
        return d;
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

constexpr uint32_t CopySide = 1024;

void BM_CopyPixels(benchmark::State& state)
{
    DrawableImage* source = Data().Make(CopySide, CopySide, 0x80402010);
    DrawableImage* dest = Data().Make(CopySide, CopySide, 0);
    for (auto _ : state) {
        dest->SubmitCopyPixels(source, {0, 0, int32_t(CopySide), int32_t(CopySide)}, {0, 0}, nullptr, nullptr, false);
        dest->GetQueue()->ExecuteAndWait();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * CopySide * CopySide * 4);
    dest->Release();
    source->Release();
}
BENCHMARK(BM_CopyPixels)->Unit(benchmark::kMillisecond);

void BM_CopyRowsMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> from(size_t(CopySide) * CopySide * 4, 0x5A), to(from.size());
    for (auto _ : state) {
        for (uint32_t y = 0; y < CopySide; ++y)
            std::memcpy(to.data() + size_t(y) * CopySide * 4, from.data() + size_t(y) * CopySide * 4, CopySide * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * CopySide * CopySide * 4);
}
BENCHMARK(BM_CopyRowsMemcpy)->Unit(benchmark::kMillisecond);

constexpr int Writes = 100000;

void BM_QueuedSetPixel32(benchmark::State& state)
{
    DrawableImage* d = Data().Make(512, 512, 0);
    for (auto _ : state) {
        for (int i = 0; i < Writes; ++i) d->SubmitSetPixel32(i & 511, (i >> 9) & 511, uint32_t(i));
        d->GetQueue()->ExecuteAndWait();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Writes);
    d->Release();
}
BENCHMARK(BM_QueuedSetPixel32)->Unit(benchmark::kMillisecond);

void BM_SwizzlerSetPixel(benchmark::State& state)
{
    std::vector<uint8_t> pixels(512 * 512 * 4);
    ImageData data;
    data.Format = Image_R8G8B8A8;
    data.InlinePlane = ImagePlane{512, 512, 512 * 4, pixels.size(), pixels.data()};
    ImageSwizzler& s = ImageSwizzler::GetShared();
    ImageScanline cursor{nullptr, nullptr, &data};
    for (auto _ : state) {
        for (int i = 0; i < Writes; ++i) {
            s.SetRow(&cursor, uint32_t((i >> 9) & 511));
            s.SetPixel(&cursor, uint32_t(i & 511), uint32_t(i));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Writes);
}
BENCHMARK(BM_SwizzlerSetPixel)->Unit(benchmark::kMillisecond);

void BM_PerlinNoise(benchmark::State& state)
{
    DrawableImage* d = Data().Make(512, 512, 0);
    for (auto _ : state) {
        d->SubmitPerlinNoise(64, 64, 4, 7, false, false, 0xF, false, nullptr, 0);
        d->GetQueue()->ExecuteAndWait();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 512 * 512);
    d->Release();
}
BENCHMARK(BM_PerlinNoise)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
