// BlurFilterImpl and its four kinds: filters drawn with blur passes. Shadows and bevels derive
// their offsets from an angle (radians) and a distance; blurs and glows keep both at 0.
#pragma once

#include "ui/render/image/Filter.h"

namespace Vantorium::Render {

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
};

class BlurFilter : public BlurFilterImpl {
public:
    explicit BlurFilter(const BlurFilterParams& params) : BlurFilterImpl(FilterKind_Blur, params) {}
    Filter* Clone(MemoryHeap* heap) const override;
    bool HasVisibleEffect() const override;
};

class GlowFilter : public BlurFilterImpl {
public:
    explicit GlowFilter(const BlurFilterParams& params) : BlurFilterImpl(FilterKind_Glow, params) {}
    Filter* Clone(MemoryHeap* heap) const override;
    bool HasVisibleEffect() const override;
};

class ShadowFilter : public BlurFilterImpl {
public:
    // distance in pixels; the offsets are recomputed from angle and distance.
    ShadowFilter(const BlurFilterParams& params, float angle, float distance);
    Filter* Clone(MemoryHeap* heap) const override;
    bool HasVisibleEffect() const override;
    bool SurvivesTransformChange(bool translated, bool rotated, bool scaled) const override;
};

class BevelFilter : public BlurFilterImpl {
public:
    BevelFilter(const BlurFilterParams& params, float angle, float distance);
    Filter* Clone(MemoryHeap* heap) const override;
    bool HasVisibleEffect() const override;
    bool SurvivesTransformChange(bool translated, bool rotated, bool scaled) const override;
};

} // namespace Vantorium::Render
