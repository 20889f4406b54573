// RegisterStack: the registers of all running methods in pages of value slots. A frame's
// registers follow the last used register of the current page when they fit, else start a new
// page; each page records per frame how far the base moved (a 16-bit delta list after its slots).
// New pages take the largest capacity seen (at least 64) or, for a larger request, the next
// multiple of 64 above it, so deep recursion of one method reuses pages of one size.
#pragma once

#include "ui/script/ScriptValue.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Wqo {

class RegisterStack {
public:
    struct Page {
        uint16_t DeltaCount;
        uint16_t Capacity;
        uint16_t SavedUsed;
        ScriptValue* SavedBase;
        Page* pNext; // free list
        Page* pPrev; // the page below
        ScriptValue* Slots() { return reinterpret_cast<ScriptValue*>(this + 1); }
        uint16_t* Deltas() { return reinterpret_cast<uint16_t*>(Slots() + Capacity); }
    };
    static_assert(sizeof(Page) == 32, "the page header is 32 bytes");
    static constexpr uint32_t PageGrain = 64;
    // The largest request whose page capacity still fits 16 bits.
    static constexpr uint32_t MaxRequest = 65535 - PageGrain;

    explicit RegisterStack(MemoryHeap* heap);
    ~RegisterStack();
    RegisterStack(const RegisterStack&) = delete;
    RegisterStack& operator=(const RegisterStack&) = delete;

    // Makes n undefined registers for a new frame; false when no page could be had. Inline for
    // the common case of room on the current page: every call of a method runs it. The first
    // given registers may be left as raw storage, for a caller that writes them at once without
    // releasing what they held.
    bool Reserve(uint32_t n, uint32_t given = 0)
    {
        if (!pCurrent || n > MaxRequest || Used + n > pCurrent->Capacity || pCurrent->DeltaCount >= pCurrent->Capacity)
            return ReserveOnNewPage(n);
        ScriptValue* base = pCurrent->Slots() + Used;
        pCurrent->Deltas()[pCurrent->DeltaCount++] = uint16_t(base - pBase);
        pBase = base;
        Used = uint16_t(Used + n);
        for (uint32_t i = given; i < n; ++i) new (&base[i]) ScriptValue();
        return true;
    }
    // Whether Reserve(n) would stay on the current page (and so cannot fail).
    bool HasRoom(uint32_t n) const
    {
        return pCurrent && n <= MaxRequest && Used + n <= pCurrent->Capacity && pCurrent->DeltaCount < pCurrent->Capacity;
    }
    // Releases the running frame's n registers.
    void Release(uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i) pBase[i].~ScriptValue();
        Used = uint16_t(Used - n);
        pBase -= pCurrent->Deltas()[--pCurrent->DeltaCount];
        if (Used == 0 && pCurrent->pPrev) LeavePage();
    }
    // A free page of at least n slots (only while n is within the largest capacity), else a new one.
    Page* TakePage(uint32_t n);

    ScriptValue* GetBase() const { return pBase; }
    uint32_t GetUsed() const { return Used; }
    uint32_t GetLargestCapacity() const { return LargestCapacity; }
    Page* GetCurrentPage() const { return pCurrent; }
    Page* GetFreePages() const { return pFree; }

private:
    bool ReserveOnNewPage(uint32_t n);
    // Hands the emptied top page to the free list and returns to the page below.
    void LeavePage();

    MemoryHeap* pHeap;
    uint16_t Used = 0;
    ScriptValue* pBase = nullptr;
    uint32_t LargestCapacity = PageGrain;
    Page* pCurrent = nullptr;
    Page* pFree = nullptr;
};

} // namespace Vantorium::Wqo
