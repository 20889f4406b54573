#include "ui/render/image/DICommand_PerlinNoise.h"

#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Render {

namespace {

struct PrimeSet {
    uint32_t P0, P1, P2, P3;
};

constexpr PrimeSet PrimeSets[8] = {
    {67, 19937, 178757, 7978189}, {97, 21701, 100511, 2200591}, {73, 23209, 499321, 9218263},
    {19, 44497, 422861, 6200351}, {59, 43261, 300589, 9299317}, {17, 33461, 475333, 1200809},
    {23, 96557, 457117, 6267011}, {43, 28657, 199669, 2299553},
};

// The integer noise I(n), in -1..1.
float IntegerNoise(const PrimeSet& p, uint32_t n)
{
    const uint32_t m = n ^ (n << 13);
    const uint32_t r = (m * (m * m * p.P1 + p.P2) + p.P3) & 0x7FFFFFFFu;
    return 1.0f - float(r) * (1.0f / 1073741824.0f);
}

float N(const PrimeSet& p, int32_t x, int32_t y) { return IntegerNoise(p, uint32_t(x) + uint32_t(y) * p.P0); }

// S at lattice point (1 + i, 1 + j) of a 4 x 4 grid g of N values, g[row][column]; sums in the
// order of the smoothing formula, so the result is that of evaluating it directly.
float Smoothed(const float g[4][4], int i, int j)
{
    const float corners = g[j - 1][i - 1] + g[j - 1][i + 1] + g[j + 1][i - 1] + g[j + 1][i + 1];
    const float sides = g[j][i - 1] + g[j][i + 1] + g[j - 1][i] + g[j + 1][i];
    return corners / 16.0f + sides / 8.0f + g[j][i] / 4.0f;
}

// Truncation toward zero that stays defined for values no int can hold.
int32_t Truncate(float v)
{
    if (!(v > -2147483520.0f && v < 2147483520.0f)) return 0;
    return int32_t(v);
}

} // namespace

DICommand_PerlinNoise::DICommand_PerlinNoise(DrawableImage* image, float baseX, float baseY, uint32_t octaves,
                                             int32_t seed, bool stitch, bool fractal, uint32_t channels, bool grey,
                                             const float* offsets, uint32_t offsetCount)
    : DICommandImpl(image), BaseX(baseX), BaseY(baseY), Octaves(octaves), Seed(seed), Stitch(stitch),
      FractalNoise(fractal), Channels(channels), GrayScale(grey)
{
    OffsetCount = offsets ? std::min(offsetCount, MaxOffsets) : 0;
    for (uint32_t i = 0; i < OffsetCount; ++i) Offsets[i] = Offset{offsets[2 * i], offsets[2 * i + 1]};
}

DICommand_PerlinNoise::DICommand_PerlinNoise(const DICommand_PerlinNoise& o)
    : DICommandImpl(o), BaseX(o.BaseX), BaseY(o.BaseY), Octaves(o.Octaves), Seed(o.Seed), Stitch(o.Stitch),
      FractalNoise(o.FractalNoise), Channels(o.Channels), GrayScale(o.GrayScale), OffsetCount(o.OffsetCount)
{
    for (uint32_t i = 0; i < OffsetCount && i < MaxOffsets; ++i) Offsets[i] = o.Offsets[i];
}

float DICommand_PerlinNoise::Noise2(uint32_t primeSet, float u, float v)
{
    const PrimeSet& p = PrimeSets[primeSet & 7];
    const int32_t ix = Truncate(u), iy = Truncate(v);
    // A coordinate past the integers' range (or no number) stands at the lattice point.
    const float tx = ix || (u > -1.0f && u < 1.0f) ? u - float(ix) : 0.0f;
    const float ty = iy || (v > -1.0f && v < 1.0f) ? v - float(iy) : 0.0f;
    const float sx = (1.0f - std::cos(tx * 3.1415927f)) * 0.5f;
    const float sy = (1.0f - std::cos(ty * 3.1415927f)) * 0.5f;
    // The four corners share their neighbours: 16 integer noises instead of 36.
    float g[4][4];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) g[j][i] = N(p, int32_t(uint32_t(ix) + uint32_t(i - 1)), int32_t(uint32_t(iy) + uint32_t(j - 1)));
    return (Smoothed(g, 1, 1) * (1.0f - sx) + Smoothed(g, 2, 1) * sx) * (1.0f - sy) +
           (Smoothed(g, 1, 2) * (1.0f - sx) + Smoothed(g, 2, 2) * sx) * sy;
}

uint32_t DICommand_PerlinNoise::ChannelValue(uint32_t primeSet, int32_t x, int32_t y) const
{
    float fx = 2.0f / BaseX, fy = 2.0f / BaseY, weight = 1.0f, sum = 0.0f, total = 0.0f;
    // Once the weight has halved to nothing, later octaves add nothing: stop there.
    for (uint32_t o = 0; o < Octaves && weight > 0.0f; ++o) {
        float u = float(x) * fx, v = float(y) * fy;
        if (o < OffsetCount) {
            u += Offsets[o].x;
            v += Offsets[o].y;
        }
        sum += (Noise2(primeSet, u, v) + 1.0f) * 0.5f * weight;
        total += weight;
        weight *= 0.5f;
        fx *= 2.0f;
        fy *= 2.0f;
    }
    if (total == 0.0f) return 0;
    const float value = sum / total * 255.0f;
    return uint32_t(Truncate(value)) & 0xFF;
}

void DICommand_PerlinNoise::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const*)
{
    DIPixelCursor d(context, dest);
    uint32_t channels = Channels;
    if (GrayScale) channels = (channels & ~uint32_t(DIChannel_Green | DIChannel_Blue)) | DIChannel_Red;
    const bool transparent = !pImage || pImage->IsTransparent();
    const uint32_t kEnd = transparent ? 4 : 3;
    for (int32_t y = 0; y < d.Height; ++y) {
        d.SetRow(uint32_t(y));
        for (int32_t x = 0; x < d.Width; ++x) {
            uint32_t rgb[3] = {0, 0, 0}, a = 255;
            for (uint32_t k = 0; k < kEnd; ++k) {
                if (!(channels & (1u << k))) continue;
                const uint32_t set = ((uint32_t(Seed) + k) * uint32_t(-3)) & 7;
                const uint32_t value = ChannelValue(set, x, y);
                if (k == 3) a = value;
                else if (GrayScale) rgb[0] = rgb[1] = rgb[2] = value;
                else rgb[k] = value;
            }
            d.Set(uint32_t(x), (transparent ? a : 255u) << 24 | rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
        }
    }
}

} // namespace Vantorium::Render
