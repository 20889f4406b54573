#include "ui/kernel/RefCount.h"

#include <new>

namespace Vantorium {

void* RefCountDetail::AllocGlobal(size_t size, uint32_t statId)
{
    const AllocLabel label(statId);
    return GlobalHeap ? GlobalHeap->Alloc(size, &label) : nullptr;
}

void* RefCountDetail::AllocInHeap(size_t size, MemoryHeap* heap, uint32_t statId)
{
    const AllocLabel label(statId);
    if (!heap) heap = GlobalHeap;
    return heap ? heap->Alloc(size, &label) : nullptr;
}

void* RefCountDetail::AllocBeside(size_t size, const void* owner, uint32_t statId)
{
    const AllocLabel label(statId);
    return GlobalHeap ? GlobalHeap->AllocInOwnerHeap(owner, size, &label) : nullptr;
}

void RefCountDetail::FreeToOwner(void* block)
{
    if (GlobalHeap) GlobalHeap->Free(block);
}

void WeakPtrProxy::Release()
{
    if (--RefCount == 0) RefCountDetail::FreeToOwner(this);
}

RefCountWeakSupportImpl::~RefCountWeakSupportImpl()
{
    if (!pWeakProxy) return;
    pWeakProxy->pObject = nullptr;
    pWeakProxy->Release();
}

WeakPtrProxy* RefCountWeakSupportImpl::CreateWeakProxy()
{
    if (!pWeakProxy) {
        void* block = RefCountDetail::AllocBeside(sizeof(WeakPtrProxy), this, 2);
        if (!block) return nullptr;
        pWeakProxy = new (block) WeakPtrProxy{1, this};
    }
    pWeakProxy->AddRef();
    return pWeakProxy;
}

} // namespace Vantorium
