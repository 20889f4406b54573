// Filter: an immutable-by-convention description of one bitmap filter (blur, drop shadow, glow,
// bevel, gradient glow and bevel, colour matrix, convolution, cache-as-bitmap), shared by reference between display
// objects, the loader's definitions and the render tree. Lengths are in twips (20 to a pixel).
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstdint>

namespace Vantorium::Render {

enum FilterKind : uint32_t {
    FilterKind_Blur = 0,
    FilterKind_Shadow = 1,
    FilterKind_Glow = 2,
    FilterKind_Bevel = 3,
    FilterKind_GradientGlow = 4,
    FilterKind_GradientBevel = 7,
    FilterKind_ColorMatrix = 8,
    FilterKind_Convolution = 9,
    FilterKind_CacheAsBitmap = 11,
};

class Filter : public RefCountBase<Filter, 2> {
public:
    FilterKind Kind;
    uint8_t Flags = 0;

    // A copy from heap (the heap holding this filter when null) with one reference; null when it
    // cannot be allocated.
    virtual Filter* Clone(MemoryHeap* heap) const = 0;
    // Whether drawing the filter changes anything.
    virtual bool HasVisibleEffect() const = 0;
    // Whether a bitmap cached with the filter applied stays valid after a transform change.
    virtual bool SurvivesTransformChange(bool translated, bool rotated, bool scaled) const;

protected:
    explicit Filter(FilterKind kind) : Kind(kind) {}
};

} // namespace Vantorium::Render
