#include "ui/render/image/BevelFilter.h"

#include <new>

namespace Vantorium::Render {

BevelFilter::BevelFilter(const BlurFilterParams& params, float angle, float distance)
    : BlurFilterImpl(FilterKind_Bevel, params)
{
    SetOffsets(angle, distance);
}

Filter* BevelFilter::Clone(MemoryHeap* heap) const
{
    void* block = AllocCopy(heap, sizeof(BevelFilter));
    return block ? new (block) BevelFilter(Params, Angle, Distance / 20) : nullptr;
}

bool BevelFilter::HasVisibleEffect() const
{
    return (HasAlpha(Params.Color) || HasAlpha(Params.Color2)) && Params.Passes != 0;
}

bool BevelFilter::SurvivesTransformChange(bool, bool rotated, bool scaled) const { return !rotated && !scaled; }

} // namespace Vantorium::Render
