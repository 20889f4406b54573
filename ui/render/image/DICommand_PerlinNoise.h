// DICommand_PerlinNoise: fills the image with a sum of octaves of smoothed, cosine-interpolated
// value noise, one noise function per channel chosen from the seed. Stitch and FractalNoise travel
// with the command and do not change the result.
#pragma once

#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class DICommand_PerlinNoise : public DICommandImpl<DICommand_PerlinNoise> {
public:
    static constexpr uint32_t Kind = DIKind_PerlinNoise;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable;
    static constexpr uint32_t MaxOffsets = 16;

    struct Offset {
        float x = 0, y = 0;
    };

    // offsets: offsetCount pairs of floats; at most 16 are kept.
    DICommand_PerlinNoise(DrawableImage* image, float baseX, float baseY, uint32_t octaves, int32_t seed, bool stitch,
                          bool fractal, uint32_t channels, bool grey, const float* offsets, uint32_t offsetCount);
    DICommand_PerlinNoise(const DICommand_PerlinNoise& other);
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;

    // The value of one channel (prime set 0-7) at pixel (x, y), 0 to 255.
    uint32_t ChannelValue(uint32_t primeSet, int32_t x, int32_t y) const;
    static float Noise2(uint32_t primeSet, float u, float v);

    float BaseX, BaseY;
    uint32_t Octaves;
    int32_t Seed;
    bool Stitch, FractalNoise;
    uint32_t Channels;
    bool GrayScale;
    Offset Offsets[MaxOffsets];
    uint32_t OffsetCount = 0;
};

} // namespace Vantorium::Render
