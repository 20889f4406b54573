// OperandStack: the operands of all running methods in pages of value slots. A frame reserves its
// area (declared depth + 1) when it is made: on the current page when it fits, else on a page of
// its own (the free list's first that is large enough, or a new one of at least 64 slots). Handing
// back the last area of a page returns to the page below and moves what is left on the top page
// (the returning frame's result) onto the caller's operands. Pages are kept until the stack goes.
#pragma once

#include "ui/script/ScriptValue.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Wqo {

class Multiname;
class ScriptVM;

class OperandStack {
public:
    struct Page {
        uint16_t FrameCount;
        uint16_t Capacity;
        ScriptValue* SavedTop;
        Page* pNext; // free list
        Page* pPrev; // the page below
        ScriptValue* Slots() { return reinterpret_cast<ScriptValue*>(this + 1); }
        ScriptValue* End() { return Slots() + Capacity; }
    };
    static constexpr uint32_t MinPageSlots = 64;
    static constexpr uint32_t MaxPageSlots = 65535;

    // Takes a first page and reserves the VM's initial area of one slot.
    explicit OperandStack(MemoryHeap* heap);
    ~OperandStack();
    OperandStack(const OperandStack&) = delete;
    OperandStack& operator=(const OperandStack&) = delete;

    // Makes the running frame's area of n slots; false when no page could be had. Inline for the
    // common case of room on the current page (every call runs it).
    bool Reserve(uint32_t n)
    {
        if (!pCurrent || pTop + n >= pCurrent->End()) return ReserveOnNewPage(n);
        ReserveInRoom();
        return true;
    }
    // Reserve(n) once HasRoomAbove(top, n) said yes: the area starts right above the top.
    void ReserveInRoom()
    {
        pBase = pTop + 1;
        ++pCurrent->FrameCount;
    }
    // Whether an area of n slots above mark fits on the current page (Reserve(n) with the top at
    // mark cannot fail then).
    bool HasRoomAbove(const ScriptValue* mark, uint32_t n) const { return pCurrent && mark + n < pCurrent->End(); }
    // Hands a frame's area back; savedBase is the base before its Reserve.
    void Release(ScriptValue* savedBase)
    {
        if (pCurrent->FrameCount == 1 && pCurrent->pPrev) return LeavePage(savedBase);
        --pCurrent->FrameCount;
        pBase = savedBase;
    }
    // Releases and pops values while the top is above mark and on the current page.
    void UnwindTo(ScriptValue* mark)
    {
        while (pCurrent && pTop > mark && pTop >= pCurrent->Slots()) {
            pTop->SetUndefined();
            --pTop;
        }
    }
    // A free page of at least n slots, else a new one (null when memory runs out).
    Page* TakePage(uint32_t n);

    ScriptValue* GetTop() const { return pTop; }
    ScriptValue* GetBase() const { return pBase; }
    Page* GetCurrentPage() const { return pCurrent; }
    Page* GetFreePages() const { return pFree; }
    // Room for one more value on the current page.
    bool HasRoom() const { return pCurrent && pTop + 1 < pCurrent->End(); }

    // Moves the top up and copies the value there with a reference; the caller checked HasRoom.
    void PushUnchecked(const ScriptValue& value)
    {
        ++pTop;
        pTop->AssignUnsafe(value);
    }
    // Moves the top value into destination (released first) and the top down.
    void PopInto(ScriptValue& destination)
    {
        destination.Pick(*pTop);
        --pTop;
    }
    ScriptValue& Top() { return *pTop; }
    // The top pointer itself, for the interpreter's inline operations (which keep it within the
    // running frame's area).
    ScriptValue*& TopPointer() { return pTop; }

    // Takes the run-time parts of a multiname off the top: the namespace (flags 1, 9), the name
    // then the namespace (5, 13) or the name (6, 14). A namespace operand that is undefined or
    // null raises TypeError 1010 or 1009 and stays on the stack; false then.
    bool ReadMultiname(ScriptVM& vm, Multiname& name);

private:
    bool ReserveOnNewPage(uint32_t n);
    // Release of the last area of a page: back to the page below, with what is left on top.
    void LeavePage(ScriptValue* savedBase);

    MemoryHeap* pHeap;
    ScriptValue* pTop = nullptr;
    ScriptValue* pBase = nullptr;
    Page* pCurrent = nullptr;
    Page* pFree = nullptr;
};

} // namespace Vantorium::Wqo
