// DrawableImageContext: what the drawable images of one movie share: the movie's render context
// (whose captures hand their queued commands to the render thread), the render thread's command
// queue, a render context of its own for the trees drawn into images, the list of command queues
// and the tree roots kept until the next capture. Its lock guards the queue list and those roots.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/Lock.h"
#include "ui/kernel/RefCount.h"
#include "ui/render/core/ContextCaptureNotify.h"
#include "ui/render/core/ContextImpl.h"
#include "ui/render/core/ThreadCommandQueue.h"

namespace Vantorium::Render {

class DICommandQueue;

class DrawableImageContext : public RefCountBase<DrawableImageContext, 2>,
                             public ContextImpl::ContextCaptureNotify {
public:
    DrawableImageContext(ContextImpl* parentContext, ThreadCommandQueue* renderCommandQueue,
                         const RenderInterfaces* overrides = nullptr);
    ~DrawableImageContext() override;

    void OnCapture() override;
    void OnNextCapture(ContextImpl::RenderNotify* renderNotify) override;
    void OnShutdown(bool wait) override;
    virtual void AdvanceOwnContext(ContextImpl::RenderNotify* renderNotify);

    void AddQueue(DICommandQueue* queue);
    void RemoveQueue(DICommandQueue* queue);
    void DeferTreeRootRelease(ContextImpl::Entry* root);
    void ReleaseDeferredTreeRoots();
    // The render thread's interfaces, each replaced by the override that is not null.
    RenderInterfaces GetInterfaces() const;
    // Sets the movie's drawable-changes flag so that its next capture is not skipped.
    void MarkParentChanged();

    ContextImpl* GetOwnRenderContext() const { return pOwnRenderContext; }
    ContextImpl* GetParentContext() const { return pParentContext; }
    ThreadCommandQueue* GetRenderCommandQueue() const { return pRenderCommandQueue; }
    size_t GetDeferredRootCount() const { return DeferredTreeRoots.GetSize(); }
    Lock* GetLock() { return &ContextLock; }

private:
    alignas(ContextImpl) unsigned char OwnContextStorage[sizeof(ContextImpl)];
    ContextImpl* pOwnRenderContext = nullptr;
    ContextImpl* pParentContext;
    ThreadCommandQueue* pRenderCommandQueue;
    Lock ContextLock;
    ArrayData<ContextImpl::Entry*> DeferredTreeRoots;
    ListNode<DICommandQueue> Queues;
    RenderInterfaces InterfaceOverrides;
};

} // namespace Vantorium::Render
