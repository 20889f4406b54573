#include "ui/script/RegisterStack.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/script/ScriptValue.h"

#include <new>

namespace Vantorium::Wqo {

namespace {
constexpr uint32_t RegisterPageStatId = 2;
}

RegisterStack::RegisterStack(MemoryHeap* heap) : pHeap(heap ? heap : GlobalHeap)
{
    pCurrent = TakePage(PageGrain);
    if (pCurrent) pBase = pCurrent->Slots();
}

RegisterStack::~RegisterStack()
{
    while (pFree) {
        Page* next = pFree->pNext;
        GlobalHeap->Free(pFree);
        pFree = next;
    }
    // Every page in use: its registers from the top down.
    uint32_t used = Used;
    for (Page* page = pCurrent; page;) {
        ScriptValue* slots = page->Slots();
        for (uint32_t i = used; i > 0; --i) slots[i - 1].~ScriptValue();
        Page* below = page->pPrev;
        if (below) used = below->SavedUsed;
        GlobalHeap->Free(page);
        page = below;
    }
}

RegisterStack::Page* RegisterStack::TakePage(uint32_t n)
{
    if (n <= LargestCapacity) {
        for (Page** link = &pFree; *link; link = &(*link)->pNext) {
            if ((*link)->Capacity >= n) {
                Page* page = *link;
                *link = page->pNext;
                page->pNext = nullptr;
                page->DeltaCount = 0;
                return page;
            }
        }
    }
    if (n > MaxRequest) return nullptr;
    const uint32_t capacity = n > LargestCapacity ? (n / PageGrain + 1) * PageGrain : LargestCapacity;
    const AllocLabel label(RegisterPageStatId);
    void* block = pHeap->Alloc(sizeof(Page) + uint64_t(capacity) * (sizeof(ScriptValue) + sizeof(uint16_t)), &label);
    if (!block) return nullptr;
    return new (block) Page{0, uint16_t(capacity), 0, nullptr, nullptr, nullptr};
}

bool RegisterStack::ReserveOnNewPage(uint32_t n)
{
    if (n > MaxRequest) return false;
    // The delta list has one entry per slot; a page full of register-less frames moves on too.
    Page* page = TakePage(n == 0 ? 1 : n);
    if (!page) return false;
    if (pCurrent) {
        pCurrent->SavedUsed = Used;
        pCurrent->SavedBase = pBase;
    }
    page->pPrev = pCurrent;
    pCurrent = page;
    Used = uint16_t(n);
    pBase = page->Slots();
    pCurrent->Deltas()[pCurrent->DeltaCount++] = 0;
    for (uint32_t i = 0; i < n; ++i) new (&pBase[i]) ScriptValue();
    return true;
}

void RegisterStack::LeavePage()
{
    Page* page = pCurrent;
    if (page->Capacity > LargestCapacity) LargestCapacity = page->Capacity;
    pCurrent = page->pPrev;
    page->pPrev = nullptr;
    page->pNext = pFree;
    pFree = page;
    Used = pCurrent->SavedUsed;
    pBase = pCurrent->SavedBase;
}

} // namespace Vantorium::Wqo
