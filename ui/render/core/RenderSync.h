// RenderSync: lets resources ask whether the GPU is done with them. Work is grouped into fence
// frames (one per rendered frame, newest first); a fence inserted during a frame is held by that
// frame through a FenceHandle, and resources keep their own references to the handle. When a
// later frame end finds a frame's end fence passed, the frame is retired: its fences go back to
// the pool and every handle still referenced elsewhere reports no fence from then on. The newest
// frame is never retired by a frame end. Frames, fences and handles come from record pools, so
// steady-state fencing allocates nothing. The back end supplies the API fences.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/render/core/RecordPool.h"

#include <cstdint>

namespace Vantorium::Render {

class RenderSync;
class FenceFrame;
class FenceHandle;

using APIFence = uintptr_t; // the back end's fence object; 0 for none

class Fence {
public:
    RenderSync* pOwner;
    FenceFrame* pFrame; // null for a fence of no frame: never pending
    APIFence Api;
    uint64_t Serial;

    bool IsPending(uint32_t type) const;
    void Wait(uint32_t type) const;
    bool IsNewerThan(const Fence& other) const { return Serial > other.Serial; }
};

class FenceHandle {
public:
    void AddRef() { ++RefCount; }
    void Release();
    bool HasFence() const { return Holding; }
    // The fence while one is held, else null.
    Fence* GetFence() const { return Holding ? pFence : nullptr; }
    bool IsPending(uint32_t type) const { return Holding && pFence->IsPending(type); }
    void Wait(uint32_t type) const
    {
        if (Holding) pFence->Wait(type);
    }
    uint16_t GetRefCount() const { return RefCount; }

private:
    friend class RenderSync;
    union {
        Fence* pFence;
        RenderSync* pSync;
    };
    uint16_t RefCount = 1;
    bool Holding = false;
};

class FenceFrame {
public:
    explicit FenceFrame(RenderSync* owner) : pOwner(owner), Handles(nullptr, 2) {}

    FenceFrame* pNext = nullptr; // towards older frames
    FenceFrame* pPrev = nullptr; // towards newer frames
    RenderSync* pOwner;
    bool Completed = false;
    ArrayData<FenceHandle*> Handles;
    FenceHandle* pEndFence = nullptr;
};

class RenderSync : public RefCountBase<RenderSync, 65> {
public:
    RenderSync() = default;
    ~RenderSync() override;

    virtual void BeginFrame();
    virtual bool EndFrame();
    virtual void Slot3() {}
    virtual bool IsPending(uint32_t type, APIFence fence, FenceFrame* frame) = 0;
    virtual void WaitFence(uint32_t type, APIFence fence, FenceFrame* frame) = 0;
    virtual APIFence InsertAPIFence() = 0;
    virtual bool AllFencesPassed(APIFence) { return false; }
    virtual void ReleaseAPIFence(APIFence) {}

    // A handle held by the current frame (the caller adds its own reference), or null without a frame.
    FenceHandle* InsertFence();

    uint32_t GetFrameCount() const { return FrameCount; }
    FenceFrame* GetNewestFrame() const { return pNewest; }
    FenceFrame* GetOldestFrame() const { return pOldest; }
    uint64_t GetFenceSerial() const { return FenceSerial; }
    size_t GetLiveFenceCount() const { return Fences.GetUsedCount(); }
    size_t GetLiveHandleCount() const { return Handles.GetUsedCount(); }

protected:
    // Retires every frame, oldest first. A back end calls it from its destructor, while its own
    // API fence release still runs; the base destructor calls it again for what is left.
    void RetireAllFrames();

private:
    friend class FenceHandle;
    void ReleaseFrame(FenceFrame* frame);
    void Unlink(FenceFrame* frame);
    void FreeFence(Fence* fence);

    FenceFrame* pNewest = nullptr;
    FenceFrame* pOldest = nullptr;
    RecordPool<FenceFrame> Frames;
    RecordPool<Fence> Fences;
    RecordPool<FenceHandle> Handles;
    uint64_t FenceSerial = 0;
    uint32_t FrameCount = 0;
};

} // namespace Vantorium::Render
