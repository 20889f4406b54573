#include "ui/render/image/DrawableImageContext.h"

#include "ui/render/core/ContextEntry.h"
#include "ui/render/image/DICommandQueue.h"

#include <new>

namespace Vantorium::Render {

DrawableImageContext::DrawableImageContext(ContextImpl* parentContext, ThreadCommandQueue* renderCommandQueue,
                                           const RenderInterfaces* overrides)
    : pParentContext(parentContext), pRenderCommandQueue(renderCommandQueue), DeferredTreeRoots(nullptr, 2)
{
    Queues.InitHead();
    if (pParentContext) pParentContext->AddCaptureNotify(this);
    pOwnRenderContext = new (OwnContextStorage) ContextImpl(GlobalHeap ? GlobalHeap->GetOwnerHeap(this) : nullptr);
    if (overrides) InterfaceOverrides = *overrides;
}

DrawableImageContext::~DrawableImageContext()
{
    if (pOwnRenderContext) {
        pOwnRenderContext->~ContextImpl();
        pOwnRenderContext = nullptr;
    }
    if (pParentContext) pParentContext->RemoveCaptureNotify(this);
    ReleaseDeferredTreeRoots();
    DeferredTreeRoots.Reserve(0);
}

RenderInterfaces DrawableImageContext::GetInterfaces() const
{
    RenderInterfaces ri;
    if (pRenderCommandQueue) pRenderCommandQueue->GetRenderInterfaces(&ri);
    if (InterfaceOverrides.pTextureManager) ri.pTextureManager = InterfaceOverrides.pTextureManager;
    if (InterfaceOverrides.pHAL) ri.pHAL = InterfaceOverrides.pHAL;
    if (InterfaceOverrides.pRenderer2D) ri.pRenderer2D = InterfaceOverrides.pRenderer2D;
    if (InterfaceOverrides.RenderThreadId) ri.RenderThreadId = InterfaceOverrides.RenderThreadId;
    return ri;
}

void DrawableImageContext::MarkParentChanged()
{
    if (pParentContext) pParentContext->SetPendingExternalChanges();
}

void DrawableImageContext::AddQueue(DICommandQueue* queue)
{
    Lock::Locker hold(&ContextLock);
    Queues.PushBack(queue);
}

void DrawableImageContext::RemoveQueue(DICommandQueue* queue)
{
    Lock::Locker hold(&ContextLock);
    if (queue->ListNode<DICommandQueue>::Prev) queue->ListNode<DICommandQueue>::Unlink();
}

void DrawableImageContext::DeferTreeRootRelease(ContextImpl::Entry* root)
{
    Lock::Locker hold(&ContextLock);
    const size_t n = DeferredTreeRoots.GetSize() + 1;
    if (n > DeferredTreeRoots.GetCapacity() && !DeferredTreeRoots.Reserve(n + n / 4)) return;
    DeferredTreeRoots.PushBack(root);
}

void DrawableImageContext::ReleaseDeferredTreeRoots()
{
    if (!pOwnRenderContext) return;
    Lock::Locker hold(&ContextLock);
    for (size_t i = 0; i < DeferredTreeRoots.GetSize(); ++i)
        if (DeferredTreeRoots[i]) DeferredTreeRoots[i]->Release();
    const size_t capacity = DeferredTreeRoots.GetCapacity();
    DeferredTreeRoots.Resize(0);
    if (capacity > 1) DeferredTreeRoots.Reserve(0);
}

void DrawableImageContext::OnCapture()
{
    if (pOwnRenderContext) pOwnRenderContext->Capture();
    // Each queue is held while visited: a capture may run commands that drop the last image.
    for (ListNode<DICommandQueue>* n = Queues.Next; n != &Queues;) {
        DICommandQueue* q = n->Self();
        q->AddRef();
        q->CaptureCommands();
        {
            Lock::Locker hold(&ContextLock);
            n = n->Next ? n->Next : &Queues;
        }
        q->Release();
    }
    ReleaseDeferredTreeRoots();
}

void DrawableImageContext::AdvanceOwnContext(ContextImpl::RenderNotify* renderNotify)
{
    // Not a renderer's once-a-frame call: every draw command takes the capture made when it was
    // submitted, or a draw that follows a read back in the same frame finds its tree missing.
    if (pOwnRenderContext && renderNotify) pOwnRenderContext->NextCapture(renderNotify, 0);
}

void DrawableImageContext::OnNextCapture(ContextImpl::RenderNotify* renderNotify)
{
    AdvanceOwnContext(renderNotify);
    for (ListNode<DICommandQueue>* n = Queues.Next; n != &Queues;) {
        DICommandQueue* q = n->Self();
        q->AddRef();
        q->OnNextCapture(renderNotify);
        {
            Lock::Locker hold(&ContextLock);
            n = n->Next ? n->Next : &Queues;
        }
        q->Release();
    }
}

void DrawableImageContext::OnShutdown(bool wait)
{
    for (;;) {
        DICommandQueue* q;
        {
            Lock::Locker hold(&ContextLock);
            if (Queues.IsEmptyHead()) break;
            q = Queues.Next->Self();
            q->AddRef();
            q->ListNode<DICommandQueue>::Unlink();
        }
        if (wait) q->ExecuteAndWait();
        else q->DiscardCommands();
        q->Release();
    }
    pParentContext = nullptr;
    if (pOwnRenderContext) {
        ReleaseDeferredTreeRoots();
        if (wait) {
            pOwnRenderContext->~ContextImpl();
            pOwnRenderContext = nullptr;
        } else {
            pOwnRenderContext->Shutdown(false);
        }
    }
}

} // namespace Vantorium::Render
