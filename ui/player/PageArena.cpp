#include "ui/player/PageArena.h"

#include "ui/kernel/MemoryHeap.h"

namespace Vantorium::Wqo {

PageArena::~PageArena()
{
    for (Page* page = pFirst; page;) {
        Page* next = page->pNext;
        GlobalHeap->Free(page);
        page = next;
    }
}

void* PageArena::Alloc(uint32_t size)
{
    if (pCurrent && Free >= size) {
        void* block = pCurrent->GetData() + (pCurrent->Size - Free);
        Free = uint16_t(Free - size);
        return block;
    }
    const uint32_t pageSize = size > MinPageSize ? size : MinPageSize;
    const AllocLabel label(2);
    auto* page = static_cast<Page*>(GlobalHeap->AllocInOwnerHeap(this, sizeof(Page) + uint64_t(pageSize), &label));
    if (!page) return nullptr;
    page->pNext = nullptr;
    page->Size = pageSize;
    if (pCurrent) {
        pCurrent->Size -= Free;
        pCurrent->pNext = page;
    } else {
        pFirst = page;
    }
    pCurrent = page;
    // A page larger than the minimum was made for this block alone, so nothing is left over.
    Free = uint16_t(pageSize - size);
    return page->GetData();
}

void PageArena::ShrinkLast(void* block, uint32_t oldSize, uint32_t newSize)
{
    if (newSize >= oldSize || !pCurrent) return;
    const int64_t offset = static_cast<uint8_t*>(block) - pCurrent->GetData();
    if (offset < 0 || offset >= int64_t(pCurrent->Size)) return;
    if (int64_t(pCurrent->Size) - int64_t(oldSize) - offset != int64_t(Free)) return;
    const int64_t newFree = int64_t(pCurrent->Size) - int64_t(newSize) - offset;
    if (newFree >= 0x10000) return;
    Free = uint16_t(newFree);
}

} // namespace Vantorium::Wqo
