#include "ui/script/OperandStack.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptError.h"
#include "ui/script/ScriptOutputInterface.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/ScriptValue.h"

#include <new>

namespace Vantorium::Wqo {

namespace {
constexpr uint32_t OperandPageStatId = 2;
}

OperandStack::OperandStack(MemoryHeap* heap) : pHeap(heap ? heap : GlobalHeap)
{
    pCurrent = TakePage(MinPageSlots);
    if (!pCurrent) return;
    pBase = pCurrent->Slots();
    pTop = pBase - 1;
    Reserve(1);
}

OperandStack::~OperandStack()
{
    while (pFree) {
        Page* next = pFree->pNext;
        GlobalHeap->Free(pFree);
        pFree = next;
    }
    ScriptValue* top = pTop;
    for (Page* page = pCurrent; page;) {
        for (ScriptValue* v = top; v >= page->Slots(); --v) v->~ScriptValue();
        Page* below = page->pPrev;
        if (below) top = below->SavedTop;
        GlobalHeap->Free(page);
        page = below;
    }
}

OperandStack::Page* OperandStack::TakePage(uint32_t n)
{
    for (Page** link = &pFree; *link; link = &(*link)->pNext) {
        if ((*link)->Capacity >= n) {
            Page* page = *link;
            *link = page->pNext;
            page->pNext = nullptr;
            return page;
        }
    }
    if (n > MaxPageSlots) return nullptr;
    const uint32_t capacity = n > MinPageSlots ? n : MinPageSlots;
    const AllocLabel label(OperandPageStatId);
    void* block = pHeap->Alloc(sizeof(Page) + uint64_t(capacity) * sizeof(ScriptValue), &label);
    if (!block) return nullptr;
    auto* page = new (block) Page{0, uint16_t(capacity), nullptr, nullptr, nullptr};
    ScriptValue* slots = page->Slots();
    for (uint32_t i = 0; i < capacity; ++i) new (&slots[i]) ScriptValue();
    return page;
}

bool OperandStack::ReserveOnNewPage(uint32_t n)
{
    Page* page = TakePage(n);
    if (!page) return false;
    if (pCurrent) pCurrent->SavedTop = pTop;
    page->pPrev = pCurrent;
    pCurrent = page;
    pBase = page->Slots();
    pTop = pBase - 1;
    ++pCurrent->FrameCount;
    return true;
}

void OperandStack::LeavePage(ScriptValue* savedBase)
{
    Page* page = pCurrent;
    --page->FrameCount;
    Page* below = page->pPrev;
    ScriptValue* oldTop = pTop;
    pCurrent = below;
    pTop = below->SavedTop;
    pBase = savedBase;
    page->pPrev = nullptr;
    page->pNext = pFree;
    pFree = page;
    // What is left on the released page is the ending frame's result: it joins the caller's operands.
    for (ScriptValue* v = page->Slots(); v <= oldTop; ++v) {
        if (pTop + 1 < below->End()) {
            ++pTop;
            pTop->Pick(*v);
        } else {
            v->SetUndefined();
        }
    }
}

namespace {
// A run-time namespace operand that is no Namespace.
constexpr int32_t ErrIllegalNamespaceValue = 1080;
} // namespace

bool OperandStack::ReadMultiname(ScriptVM& vm, Multiname& name)
{
    auto takeName = [&] {
        if (pTop->IsQNameObject()) {
            name.SetName(*pTop);
            pTop->SetUndefined();
        } else {
            name.PickName(*pTop);
        }
        --pTop;
    };
    auto takeNamespace = [&] {
        if (pTop->IsUndefined()) {
            vm.ThrowTypeError(ScriptError(1010, vm));
            return false;
        }
        if (pTop->IsNull()) {
            vm.ThrowTypeError(ScriptError(1009, vm));
            return false;
        }
        // Anything else than a Namespace would be kept as one and read back as the wrong type.
        if (pTop->GetKind() != ScriptValue::Kind_Namespace || !pTop->GetObject()) {
            vm.ThrowTypeError(ScriptError(ErrIllegalNamespaceValue, vm));
            return false;
        }
        name.SetRuntimeNamespace(pTop->GetObject());
        pTop->SetUndefined();
        --pTop;
        return true;
    };
    switch (name.GetFlags()) {
    case 1:
    case 9: return takeNamespace();
    case 5:
    case 13:
        takeName();
        return takeNamespace();
    case 6:
    case 14: takeName(); return true;
    case 16: vm.Output(ScriptOutputInterface::Kind_Warning, "Reading chained multiname in itself."); return true;
    default: return true;
    }
}

} // namespace Vantorium::Wqo
