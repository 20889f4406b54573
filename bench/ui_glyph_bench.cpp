// Glyph rasterising and coverage blur. The outline is a ring with curved sides (an "O" of
// quadratic arcs, outer and inner contours), rasterised at 12, 24 and 44 pixels; the blur of a
// 48-pixel glyph with radius 5 runs next to a direct separable Gaussian on the same coverage.
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/render/shapes/CurveMath.h"
#include "ui/render/text/GlyphCoverageFilters.h"
#include "ui/render/text/Rasterizer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

struct Kernel {
    Kernel() { System::Init(SysAllocMalloc::GetSystemSingleton()); }
};
Kernel& KernelOnce()
{
    static Kernel k;
    return k;
}

// One closed ellipse of four quadratic arcs around (cx, cy); reversed for the hole.
void Ellipse(Rasterizer& r, const ToleranceParams& tol, float cx, float cy, float rx, float ry, bool reverse)
{
    const float s = reverse ? -1.0f : 1.0f;
    r.MoveTo(cx + rx, cy);
    TessellateQuadCurve(&r, tol, cx + rx, cy + s * ry, cx, cy + s * ry);
    TessellateQuadCurve(&r, tol, cx - rx, cy + s * ry, cx - rx, cy);
    TessellateQuadCurve(&r, tol, cx - rx, cy - s * ry, cx, cy - s * ry);
    TessellateQuadCurve(&r, tol, cx + rx, cy - s * ry, cx + rx, cy);
    r.ClosePath();
}

// Gives the raster's width; out holds its rows.
size_t RasteriseRing(Rasterizer& r, float px, std::vector<uint8_t>& out)
{
    static const ToleranceParams tol;
    r.Clear();
    Ellipse(r, tol, px * 0.5f, px * 0.5f, px * 0.4f, px * 0.45f, false);
    Ellipse(r, tol, px * 0.5f, px * 0.5f, px * 0.25f, px * 0.3f, true);
    if (!r.Finish()) return 0;
    int32_t x1, y1, x2, y2;
    r.GetCellBounds(&x1, &y1, &x2, &y2);
    const size_t w = size_t(x2 - x1 + 1);
    out.assign(w * r.GetRowCount(), 0);
    for (uint32_t row = 0; row < r.GetRowCount(); ++row) r.SweepScanline(row, out.data() + row * w, 1, 0);
    return w;
}

void BM_RasteriseRing(benchmark::State& state)
{
    KernelOnce();
    Rasterizer r;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        RasteriseRing(r, float(state.range(0)), out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_RasteriseRing)->Arg(12)->Arg(24)->Arg(44);

std::vector<uint8_t> Glyph48()
{
    Rasterizer r;
    std::vector<uint8_t> cov;
    const size_t w = RasteriseRing(r, 48, cov);
    const size_t h = w ? cov.size() / w : 0;
    std::vector<uint8_t> padded(64 * 64, 0);
    for (size_t j = 0; j < h && j < 48; ++j)
        for (size_t i = 0; i < w && i < 48; ++i) padded[(j + 8) * 64 + i + 8] = cov[j * w + i];
    return padded;
}

void BM_BlurRecursive(benchmark::State& state)
{
    KernelOnce();
    GlyphCoverageFilters f;
    const std::vector<uint8_t> src = Glyph48();
    std::vector<uint8_t> b;
    for (auto _ : state) {
        b = src;
        f.BlurCoverage({b.data(), 64, 0, 0, 64, 64}, 5.0f, 5.0f);
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_BlurRecursive);

// The yardstick: a direct separable Gaussian with sigma 2.5 (radius 5) and a kernel of 3 sigma.
void BM_BlurDirectSeparable(benchmark::State& state)
{
    KernelOnce();
    const std::vector<uint8_t> src = Glyph48();
    const float sigma = 2.5f;
    const int half = int(std::ceil(3 * sigma));
    std::vector<float> k(size_t(2 * half + 1));
    float sum = 0;
    for (int i = -half; i <= half; ++i) sum += k[size_t(i + half)] = std::exp(-float(i * i) / (2 * sigma * sigma));
    for (float& v : k) v /= sum;
    std::vector<float> tmp(64 * 64);
    std::vector<uint8_t> b(64 * 64);
    for (auto _ : state) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                float a = 0;
                for (int i = -half; i <= half; ++i)
                    if (x + i >= 0 && x + i < 64) a += k[size_t(i + half)] * src[size_t(y * 64 + x + i)];
                tmp[size_t(y * 64 + x)] = a;
            }
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                float a = 0;
                for (int i = -half; i <= half; ++i)
                    if (y + i >= 0 && y + i < 64) a += k[size_t(i + half)] * tmp[size_t((y + i) * 64 + x)];
                b[size_t(y * 64 + x)] = uint8_t(a + 0.5f);
            }
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_BlurDirectSeparable);

} // namespace

BENCHMARK_MAIN();
