#include "ui/render/core/RTHandle.h"

#include "ui/render/core/ContextEntry.h"
#include "ui/render/core/ContextLock.h"

#include <new>

namespace Vantorium::Render {

RTHandleData::~RTHandleData()
{
    if (!pLock) return;
    pLock->LockObject.Enter();
    if (pLock->pContext && Prev) {
        if (pRoot) pRoot->SetHandleBit(false);
        Unlink();
    }
    pLock->LockObject.Leave();
    pLock->Release();
}

RTHandle::RTHandle(ContextImpl::Entry* root)
{
    ContextImpl* ctx = root ? ContextImpl::GetContext(root) : nullptr;
    if (!ctx) return;
    pData = new (ctx->pHeap) RTHandleData();
    if (!pData) return;
    pData->pLock = ctx->pLock;
    pData->pLock->AddRef();
    pData->pRoot = root;
    ContextImpl::ContextLock::Locker guard(ctx->pLock);
    root->SetHandleBit(true);
    ctx->Handles.PushBack(pData);
}

RTHandle::RTHandle(const RTHandle& other) : pData(other.pData)
{
    if (pData) pData->AddRef();
}

RTHandle& RTHandle::operator=(const RTHandle& other)
{
    if (other.pData) other.pData->AddRef();
    if (pData) pData->Release();
    pData = other.pData;
    return *this;
}

RTHandle::~RTHandle()
{
    if (pData) pData->Release();
}

bool RTHandle::NextCapture(ContextImpl::RenderNotify* notify)
{
    if (!pData) return false;
    ContextImpl::ContextLock* lock = pData->pLock;
    ContextImpl::ContextLock::Locker guard(lock);
    ContextImpl* ctx = lock->pContext;
    if (!ctx || pData->HandleState == State_Dead) return false;
    return ctx->NextCaptureImpl(notify, 1, pData);
}

ContextImpl::Entry* RTHandle::GetRenderEntry() const
{
    return pData && pData->HandleState == State_Valid ? pData->pRoot : nullptr;
}

int32_t RTHandle::GetState() const { return pData ? pData->HandleState : State_Dead; }

} // namespace Vantorium::Render
