// BlurFilterImpl: the base of the filters drawn with blur passes (blur, glow, drop shadow, bevel,
// gradient glow and bevel) and their parameters. Shadows, bevels and the gradient kinds derive
// their offsets from an angle (radians) and a distance; blurs and glows keep both at 0.
#pragma once

#include "ui/render/image/Filter.h"

namespace Vantorium::Render {

// The bits of BlurFilterParams::Mode beside the filter's kind (bits 0-2). Full draws a bevel or a
// glow over the whole area, on top of the object, whatever the inner bit says.
inline constexpr uint32_t BlurMode_Knockout = 0x10;
inline constexpr uint32_t BlurMode_Inner = 0x20;
inline constexpr uint32_t BlurMode_HideObject = 0x40;
inline constexpr uint32_t BlurMode_Bevel = 0x80;
inline constexpr uint32_t BlurMode_Full = 0x100;

// The widest blur drawn, 255 pixels (in twips), and the most passes, as the format's own players
// draw them; wider or more only cost time.
inline constexpr float kMaxBlurTwips = 255.0f * 20.0f;
inline constexpr uint32_t kMaxBlurPasses = 15;

// A blur size (twips) as drawn and as bounds grow by it: a negative size or no number is none.
inline float DrawnBlurSize(float twips) { return twips > 0 ? (twips < kMaxBlurTwips ? twips : kMaxBlurTwips) : 0; }
inline uint32_t DrawnBlurPasses(uint32_t passes) { return passes < kMaxBlurPasses ? passes : kMaxBlurPasses; }

struct BlurFilterParams {
    uint32_t Mode = 0;
    uint32_t Passes = 1;
    float BlurX = 0, BlurY = 0;
    float OffsetX = 0, OffsetY = 0;
    float Strength = 1;
    uint32_t Color = 0;
    uint32_t Color2 = 0;
};

class BlurFilterImpl : public Filter {
public:
    BlurFilterParams Params;
    float Distance = 0; // twips; shadows and bevels only
    float Angle = 0;    // radians; shadows and bevels only

protected:
    BlurFilterImpl(FilterKind kind, const BlurFilterParams& params) : Filter(kind), Params(params) {}
    void* AllocCopy(MemoryHeap* heap, size_t size) const;
    static bool HasAlpha(uint32_t color) { return (color >> 24) != 0; }
    // Distance (twips), angle and the offsets they give.
    void SetOffsets(float angle, float distance);
};

} // namespace Vantorium::Render
