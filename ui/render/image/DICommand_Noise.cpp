#include "ui/render/image/DICommand_Noise.h"

#include "ui/render/core/Random.h"
#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

#include <algorithm>

namespace Vantorium::Render {

void DICommand_Noise::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const*)
{
    DIPixelCursor d(context, dest);
    RandomGenerator random;
    random.Seed(uint32_t(Seed));
    // Values run from Low to High (0 and 255 give the full range); a range upside down is Low alone.
    const uint32_t low = std::min(Low, 255u), high = std::min(High, 255u);
    const float span = high > low ? float(high - low) : 0.0f;
    auto value = [&](float f) { return low + uint32_t(f * span); };
    const bool opaque = pImage && !pImage->IsTransparent();
    for (int32_t x = 0; x < d.Width; ++x)
        for (int32_t y = 0; y < d.Height; ++y) {
            uint32_t r = 0, g = 0, b = 0, a = 255;
            if (GrayScale) {
                const uint32_t grey = value(random.NextFloat());
                if (Channels & DIChannel_Alpha) a = value(random.NextFloat());
                r = g = b = grey;
            } else {
                if (Channels & DIChannel_Red) r = value(random.NextFloat());
                if (Channels & DIChannel_Green) g = value(random.NextFloat());
                if (Channels & DIChannel_Blue) b = value(random.NextFloat());
                if (Channels & DIChannel_Alpha) a = value(random.NextFloat());
            }
            if (opaque) a = 255;
            d.SetAt(uint32_t(x), uint32_t(y), a << 24 | r << 16 | g << 8 | b);
        }
}

} // namespace Vantorium::Render
