// ContextImpl::RenderNotify: the renderer side of render contexts (the 2D renderer derives from
// it). It keeps the contexts it draws, the render thread's command queue and a service command
// that, run on the render thread, finishes waiting shut-downs.
#pragma once

#include "ui/render/core/ContextCaptureNotify.h"
#include "ui/render/core/ContextEntry.h"
#include "ui/render/core/ThreadCommand.h"
#include "ui/render/core/ThreadCommandQueue.h"

namespace Vantorium::Render {

class ContextImpl::RenderNotify {
public:
    explicit RenderNotify(ThreadCommandQueue* queue = nullptr);
    virtual ~RenderNotify();
    RenderNotify(const RenderNotify&) = delete;
    RenderNotify& operator=(const RenderNotify&) = delete;

    virtual void NewCapture(ContextImpl* context, bool hasNewSnapshot);
    virtual void ContextReleased(ContextImpl* context);
    // Runs the render-side shut-down of every registered context that has a shut-down event.
    virtual void ServiceQueues();
    virtual void EntryChanges(ContextImpl* context, const ChangeChunk* changes, bool forceUpdateImages) {}
    virtual void EntryDestroy(Entry* entry) {}
    virtual void EntryFlush(Entry* entry) {}

    // Runs the render-side shut-down of every registered context.
    void ReleaseAllContexts();
    // Clears captured-in-this-render-frame of every registered context (the renderer's end of
    // frame).
    void EndFrame();
    ThreadCommandQueue* GetCommandQueue() const { return pQueue; }
    ThreadCommand* GetServiceCommand() { return &Service; }
    bool IsRegistered(const ContextImpl* context) const;

    // Visits every record of a change list: visit(entry, bits).
    template <typename F> static void ForEachChange(const ChangeChunk* first, F&& visit);

private:
    class ServiceCommand : public ThreadCommand {
    public:
        explicit ServiceCommand(RenderNotify* owner) : pOwner(owner) {}
        void Execute(void*) override { pOwner->ServiceQueues(); }
        RenderNotify* pOwner;
    };

    ListNode<ContextLink> Contexts;
    ThreadCommandQueue* pQueue;
    ServiceCommand Service;
};

template <typename F> void ContextImpl::RenderNotify::ForEachChange(const ChangeChunk* chunk, F&& visit)
{
    for (; chunk; chunk = chunk->pNext)
        for (uint32_t i = 0; i < chunk->Count; ++i) {
            const ChangeRecord& r = chunk->Records[i];
            if (r.pEntry && !r.FreeListed) visit(r.pEntry, r.ChangeBits);
        }
}

} // namespace Vantorium::Render
