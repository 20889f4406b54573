// Gradient images as the texture manager asks for them: the 256 x 1 ramp of a radial gradient and
// of one with a focal point, each decoded whole into R8G8B8A8 memory (pixels per second), next to
// the 256-entry colour table they are made from.
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/render/image/GradientData.h"
#include "ui/render/image/GradientImage.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/RowConverters.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

// Steep stops (the largest side a square image of them would take).
GradientData* MakeSteep(GradientType type, float focal)
{
    static const bool started = (System::Init(SysAllocMalloc::GetSystemSingleton()), true);
    (void)started;
    const uint32_t colors[4] = {0xFFFF0000, 0xFF00FF00, 0x800000FF, 0xFFFFFFFF};
    const uint8_t ratios[4] = {0, 8, 128, 255};
    auto* d = new GradientData(type, 4, false);
    for (int i = 0; i < 4; ++i) {
        d->Records[i].Ratio = ratios[i];
        d->Records[i].SetARGB(colors[i]);
    }
    d->FocalRatio = focal;
    return d;
}

void Decode(benchmark::State& state, GradientType type, float focal)
{
    GradientData* d = MakeSteep(type, focal);
    auto* image = new GradientImage(nullptr, d, 0);
    const ImageSize size = image->GetDimensions();
    if (size.Width != 256) state.SkipWithError("the image is no longer the 256-entry ramp");
    std::vector<uint8_t> bytes(size_t(size.Width) * size.Height * 4);
    ImageData data;
    data.Format = Image_R8G8B8A8;
    data.LevelCount = 1;
    data.Planes[0] = ImagePlane{size.Width, size.Height, uint64_t(size.Width) * 4, bytes.size(), bytes.data()};
    for (auto _ : state) {
        image->DecodeInto(data, CopyBytes, nullptr);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * size.Width * size.Height);
    image->Release();
    d->Release();
}

void BM_RadialImage256(benchmark::State& state) { Decode(state, GradientType_Radial, 0); }
void BM_FocalImage256(benchmark::State& state) { Decode(state, GradientType_Focal, 0.75f); }

void BM_ColorTable(benchmark::State& state)
{
    GradientData* d = MakeSteep(GradientType_Radial, 0);
    uint32_t table[GradientData::TableSize];
    for (auto _ : state) {
        d->BuildColorTable(table);
        benchmark::DoNotOptimize(table);
    }
    d->Release();
}

} // namespace

BENCHMARK(BM_RadialImage256);
BENCHMARK(BM_FocalImage256);
BENCHMARK(BM_ColorTable);
BENCHMARK_MAIN();
