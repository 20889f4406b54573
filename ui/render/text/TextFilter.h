// TextFilter: the blur and drop-shadow settings of a text field, in twips, merged from the
// field's filter descriptions and turned into a layout's raster parameters.
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstdint>

namespace Vantorium::Render {

class Filter;
struct RasterParams;

namespace Text {

class TextFilter : public RefCountBaseNTS<TextFilter, 74> {
public:
    enum ShadowFlagBits : uint16_t { NoShadow = 0x01, ShadowMode10 = 0x20, ShadowMode40 = 0x40, ShadowPasses = 0x80 };

    TextFilter();

    float BlurX = 0;
    float BlurY = 0;
    float Strength = 1;
    // The shadow block.
    uint32_t ShadowMode = 0;
    uint32_t ShadowPass = 1;
    float ShadowBlurX = 0;
    float ShadowBlurY = 0;
    float ShadowOffsetX = 0;
    float ShadowOffsetY = 0;
    float ShadowStrength = 1;
    uint32_t ShadowColor = 0;
    uint32_t ShadowColor2 = 0;

    uint16_t ShadowFlags = 0;
    float ShadowAngle = 0;
    float ShadowDistance = 0;
    uint8_t ShadowAlpha = 0;
};

// The defaults: no blur, strength 1, an unset shadow at pi/4 and 4 twips; the pass word and the
// second colour keep their values.
void ResetTextFilter(TextFilter* filter);
// Blur and strength in 1/16 units; the shadow part is left as it was when the filter has none.
void LoadRasterParams(RasterParams* params, const TextFilter& filter);
// Merges a blur, shadow or glow description; other kinds, and a second shadow over a visible
// one, are ignored.
void ApplyFilterDesc(TextFilter* filter, const Filter& desc);
bool ShadowEquals(const TextFilter& a, const TextFilter& b);

} // namespace Text
} // namespace Vantorium::Render
