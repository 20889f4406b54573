#include "ui/render/image/BlurFilterImpl.h"

#include <cmath>

namespace Vantorium::Render {

void* BlurFilterImpl::AllocCopy(MemoryHeap* heap, size_t size) const
{
    return heap ? RefCountDetail::AllocInHeap(size, heap, 2) : RefCountDetail::AllocBeside(size, this, 2);
}

void BlurFilterImpl::SetOffsets(float angle, float distance)
{
    Distance = distance * 20;
    Angle = angle;
    Params.OffsetX = std::cos(angle) * distance * 20;
    Params.OffsetY = std::sin(angle) * distance * 20;
}

} // namespace Vantorium::Render
