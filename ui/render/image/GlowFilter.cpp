#include "ui/render/image/GlowFilter.h"

#include <new>

namespace Vantorium::Render {

Filter* GlowFilter::Clone(MemoryHeap* heap) const
{
    void* block = AllocCopy(heap, sizeof(GlowFilter));
    return block ? new (block) GlowFilter(Params) : nullptr;
}

bool GlowFilter::HasVisibleEffect() const { return HasAlpha(Params.Color) && Params.Passes != 0; }

} // namespace Vantorium::Render
