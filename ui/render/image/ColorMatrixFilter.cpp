#include "ui/render/image/ColorMatrixFilter.h"

#include <cstring>
#include <new>

namespace Vantorium::Render {

Filter* ColorMatrixFilter::Clone(MemoryHeap* heap) const
{
    void* block = heap ? RefCountDetail::AllocInHeap(sizeof(ColorMatrixFilter), heap, 2)
                       : RefCountDetail::AllocBeside(sizeof(ColorMatrixFilter), this, 2);
    if (!block) return nullptr;
    auto* copy = new (block) ColorMatrixFilter();
    std::memcpy(copy->Matrix, Matrix, sizeof Matrix);
    return copy;
}

bool ColorMatrixFilter::HasVisibleEffect() const
{
    // Byte for byte: a -0 term counts as a change, as the script may have written it.
    const ColorMatrixFilter identity;
    return std::memcmp(Matrix, identity.Matrix, sizeof Matrix) != 0;
}

} // namespace Vantorium::Render
