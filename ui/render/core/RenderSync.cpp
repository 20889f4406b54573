#include "ui/render/core/RenderSync.h"

#include <new>

namespace Vantorium::Render {

bool Fence::IsPending(uint32_t type) const { return pFrame && pOwner->IsPending(type, Api, pFrame); }

void Fence::Wait(uint32_t type) const
{
    if (pFrame) pOwner->WaitFence(type, Api, pFrame);
}

void FenceHandle::Release()
{
    if (--RefCount != 0) return;
    if (Holding) {
        Fence* fence = pFence;
        RenderSync* sync = fence->pOwner;
        sync->FreeFence(fence);
        this->~FenceHandle();
        sync->Handles.Give(this);
    } else {
        RenderSync* sync = pSync;
        this->~FenceHandle();
        sync->Handles.Give(this);
    }
}

RenderSync::~RenderSync() { RetireAllFrames(); }

void RenderSync::RetireAllFrames()
{
    while (FenceFrame* frame = pOldest) {
        Unlink(frame);
        ReleaseFrame(frame);
    }
}

void RenderSync::FreeFence(Fence* fence)
{
    ReleaseAPIFence(fence->Api);
    fence->~Fence();
    Fences.Give(fence);
}

void RenderSync::BeginFrame()
{
    FenceFrame* frame = Frames.Take();
    if (!frame) return;
    new (frame) FenceFrame(this);
    frame->pNext = pNewest;
    if (pNewest) pNewest->pPrev = frame;
    else pOldest = frame;
    pNewest = frame;
    ++FrameCount;
}

FenceHandle* RenderSync::InsertFence()
{
    if (!pNewest) return nullptr;
    const APIFence api = InsertAPIFence();
    Fence* fence = Fences.Take();
    FenceHandle* handle = fence ? Handles.Take() : nullptr;
    if (!handle) {
        if (fence) Fences.Give(fence);
        ReleaseAPIFence(api);
        return nullptr;
    }
    new (fence) Fence{this, pNewest, api, ++FenceSerial};
    new (handle) FenceHandle();
    handle->Holding = true;
    handle->pFence = fence;
    if (!pNewest->Handles.PushBack(handle)) {
        handle->Release();
        return nullptr;
    }
    return handle; // the frame's array holds the only reference
}

void RenderSync::Unlink(FenceFrame* frame)
{
    if (frame->pPrev) frame->pPrev->pNext = frame->pNext;
    else pNewest = frame->pNext;
    if (frame->pNext) frame->pNext->pPrev = frame->pPrev;
    else pOldest = frame->pPrev;
    --FrameCount;
}

void RenderSync::ReleaseFrame(FenceFrame* frame)
{
    for (size_t i = 0; i < frame->Handles.GetSize(); ++i) {
        FenceHandle* h = frame->Handles[i];
        if (!h->Holding) continue;
        Fence* fence = h->pFence;
        h->Holding = false;
        h->pSync = this;
        FreeFence(fence);
    }
    for (size_t i = 0; i < frame->Handles.GetSize(); ++i) frame->Handles[i]->Release();
    frame->Handles.Clear();
    if (frame->pEndFence) frame->pEndFence->Release();
    frame->pEndFence = nullptr;
    frame->~FenceFrame();
    Frames.Give(frame);
}

bool RenderSync::EndFrame()
{
    if (!pNewest) return false;
    FenceHandle* end = InsertFence();
    if (end) end->AddRef();
    if (pNewest->pEndFence) pNewest->pEndFence->Release();
    pNewest->pEndFence = end;
    const bool allPassed = end && end->HasFence() && AllFencesPassed(end->GetFence()->Api);
    while (pOldest && pOldest != pNewest) {
        FenceFrame* frame = pOldest;
        FenceHandle* e = frame->pEndFence;
        if (!e) break;
        if (Fence* f = e->GetFence(); f && f->pFrame && IsPending(1, f->Api, f->pFrame)) break;
        Unlink(frame);
        ReleaseFrame(frame);
    }
    if (allPassed)
        for (FenceFrame* f = pNewest; f; f = f->pNext) f->Completed = true;
    return true;
}

} // namespace Vantorium::Render
