#include "ui/render/image/BlurFilter.h"

#include <new>

namespace Vantorium::Render {

Filter* BlurFilter::Clone(MemoryHeap* heap) const
{
    void* block = AllocCopy(heap, sizeof(BlurFilter));
    return block ? new (block) BlurFilter(Params) : nullptr;
}

bool BlurFilter::HasVisibleEffect() const { return (Params.BlurX > 20 || Params.BlurY > 20) && Params.Passes != 0; }

} // namespace Vantorium::Render
