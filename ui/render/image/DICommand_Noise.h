// DICommand_Noise: fills the image with values of a seeded generator, column by column, each
// channel asked for taking a value from Low to High.
#pragma once

#include "ui/render/image/DICommand.h"

namespace Vantorium::Render {

class DICommand_Noise : public DICommandImpl<DICommand_Noise> {
public:
    static constexpr uint32_t Kind = DIKind_Noise;
    static constexpr uint32_t StaticFlags = DIFlag_CPUCapable;

    DICommand_Noise(DrawableImage* image, int32_t seed, uint32_t low, uint32_t high, uint32_t channels, bool grey)
        : DICommandImpl(image), Seed(seed), Low(low), High(high), Channels(channels), GrayScale(grey)
    {
    }
    void ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources) override;

    int32_t Seed;
    uint32_t Low, High;
    uint32_t Channels;
    bool GrayScale;
};

} // namespace Vantorium::Render
