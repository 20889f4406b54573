// BevelFilter: a bevel with a highlight and a shadow colour; offsets from angle and distance as
// a shadow's, and bounds grow twice as far.
#pragma once

#include "ui/render/image/BlurFilterImpl.h"

namespace Vantorium::Render {

class BevelFilter : public BlurFilterImpl {
public:
    BevelFilter(const BlurFilterParams& params, float angle, float distance);
    Filter* Clone(MemoryHeap* heap) const override;
    bool HasVisibleEffect() const override;
    bool SurvivesTransformChange(bool translated, bool rotated, bool scaled) const override;
};

} // namespace Vantorium::Render
