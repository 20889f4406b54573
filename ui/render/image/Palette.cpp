#include "ui/render/image/Palette.h"

#include "ui/kernel/MemoryHeap.h"

#include <cstring>
#include <new>

namespace Vantorium::Render {

Palette* Palette::Create(uint16_t colorCount, bool hasAlpha, MemoryHeap* heap)
{
    if (!heap) heap = GlobalHeap;
    if (!heap) return nullptr;
    const AllocLabel label(3);
    const size_t bytes = sizeof(Palette) + size_t(colorCount) * 4;
    void* block = heap->Alloc(bytes, &label);
    if (!block) return nullptr;
    std::memset(block, 0, bytes);
    auto* p = new (block) Palette();
    p->ColorCount = colorCount;
    p->Alpha = hasAlpha ? 1 : 0;
    return p;
}

void Palette::Release()
{
    if (RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        this->~Palette();
        GlobalHeap->Free(this);
    }
}

} // namespace Vantorium::Render
