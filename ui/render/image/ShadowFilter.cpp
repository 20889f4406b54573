#include "ui/render/image/ShadowFilter.h"

#include <new>

namespace Vantorium::Render {

ShadowFilter::ShadowFilter(const BlurFilterParams& params, float angle, float distance)
    : BlurFilterImpl(FilterKind_Shadow, params)
{
    SetOffsets(angle, distance);
}

Filter* ShadowFilter::Clone(MemoryHeap* heap) const
{
    void* block = AllocCopy(heap, sizeof(ShadowFilter));
    return block ? new (block) ShadowFilter(Params, Angle, Distance / 20) : nullptr;
}

bool ShadowFilter::HasVisibleEffect() const { return HasAlpha(Params.Color) && Params.Passes != 0; }

bool ShadowFilter::SurvivesTransformChange(bool, bool rotated, bool scaled) const { return !rotated && !scaled; }

} // namespace Vantorium::Render
