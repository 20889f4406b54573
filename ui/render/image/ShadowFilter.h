// ShadowFilter: a drop shadow. Its offsets come from an angle (radians) and a distance (pixels,
// kept in twips); a cached bitmap survives only translation.
#pragma once

#include "ui/render/image/BlurFilterImpl.h"

namespace Vantorium::Render {

class ShadowFilter : public BlurFilterImpl {
public:
    // distance in pixels; the offsets are recomputed from angle and distance.
    ShadowFilter(const BlurFilterParams& params, float angle, float distance);
    Filter* Clone(MemoryHeap* heap) const override;
    bool HasVisibleEffect() const override;
    bool SurvivesTransformChange(bool translated, bool rotated, bool scaled) const override;
};

} // namespace Vantorium::Render
