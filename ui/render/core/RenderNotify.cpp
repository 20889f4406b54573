#include "ui/render/core/RenderNotify.h"

#include "ui/render/core/ContextLock.h"

namespace Vantorium::Render {

ContextImpl::RenderNotify::RenderNotify(ThreadCommandQueue* queue) : pQueue(queue), Service(this) { Contexts.InitHead(); }

ContextImpl::RenderNotify::~RenderNotify() { ReleaseAllContexts(); }

void ContextImpl::RenderNotify::NewCapture(ContextImpl* context, bool)
{
    if (context->pRenderNotify == this) return;
    // A context another renderer advanced before leaves that renderer's list: a link sits in one.
    if (context->pRenderNotify) context->RenderNotifyLinks.Unlink();
    context->pRenderNotify = this;
    Contexts.PushBack(&context->RenderNotifyLinks);
}

void ContextImpl::RenderNotify::ContextReleased(ContextImpl* context)
{
    if (context->pRenderNotify != this) return;
    context->RenderNotifyLinks.Unlink();
    context->pRenderNotify = nullptr;
    context->CapturedInRenderFrame = false;
}

bool ContextImpl::RenderNotify::IsRegistered(const ContextImpl* context) const { return context->pRenderNotify == this; }

void ContextImpl::RenderNotify::ServiceQueues()
{
    for (ListNode<ContextLink>* n = Contexts.Next; n != &Contexts;) {
        ListNode<ContextLink>* next = n->Next;
        ContextImpl* ctx = n->Self()->pContext;
        ContextLock* lock = ctx->pLock;
        lock->AddRef();
        lock->LockObject.Enter();
        if (ctx->pShutdownEvent) ctx->RenderSideShutdown();
        lock->LockObject.Leave();
        lock->Release();
        n = next;
    }
}

void ContextImpl::RenderNotify::ReleaseAllContexts()
{
    while (!Contexts.IsEmptyHead()) {
        ContextImpl* ctx = Contexts.Next->Self()->pContext;
        ContextLock* lock = ctx->pLock;
        lock->AddRef();
        lock->LockObject.Enter();
        ctx->RenderSideShutdown();
        lock->LockObject.Leave();
        lock->Release();
    }
}

void ContextImpl::RenderNotify::EndFrame()
{
    for (ListNode<ContextLink>* n = Contexts.Next; n != &Contexts; n = n->Next)
        n->Self()->pContext->CapturedInRenderFrame = false;
}

} // namespace Vantorium::Render
