#include "ui/render/image/JPEGExtraData.h"

namespace Vantorium::Render::JPEG {

ExtraData::ExtraData(MemoryHeap* heap, uint64_t size)
{
    if (!heap) heap = GlobalHeap;
    const AllocLabel label(2);
    pData = heap && size ? static_cast<uint8_t*>(heap->Alloc(size, &label)) : nullptr;
    if (pData) Size = size;
}

ExtraData::~ExtraData()
{
    if (pData) GlobalHeap->Free(pData);
}

} // namespace Vantorium::Render::JPEG
