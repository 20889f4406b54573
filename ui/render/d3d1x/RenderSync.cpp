#include "ui/render/d3d1x/RenderSync.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxQuery.h"
#include <thread>

#include <new>

namespace Vantorium::Render::D3D1x {

namespace Gfx = Platform::Gfx;

RenderSync::RenderSync(Gfx::DeviceContext* context) : pContext(context)
{
    if (pContext) pContext->AddRef();
}

RenderSync::~RenderSync()
{
    RetireAllFrames();
    if (pOpen) Drop(pOpen);
    while (Record* r = pFree) {
        pFree = r->pNextFree;
        Gfx::SafeRelease(r->pQuery);
        delete r;
    }
    Gfx::SafeRelease(pContext);
}

RenderSync::Record* RenderSync::NewRecord()
{
    Record* r = pFree;
    if (r) {
        pFree = r->pNextFree;
    } else {
        r = new (std::nothrow) Record();
        if (!r) return nullptr;
        ++RecordCount;
        if (!pContext || !Gfx::Succeeded(pContext->GetDevice()->CreateQuery(Gfx::QueryDesc{}, &r->pQuery))) {
            delete r;
            --RecordCount;
            return nullptr;
        }
    }
    r->Refs = 1;
    r->Issued = r->Passed = false;
    r->pNextFree = nullptr;
    return r;
}

void RenderSync::Drop(Record* r)
{
    if (--r->Refs != 0) return;
    r->pNextFree = pFree;
    pFree = r;
}

void RenderSync::BeginFrame()
{
    if (!pOpen) pOpen = NewRecord();
    Render::RenderSync::BeginFrame();
}

bool RenderSync::EndFrame()
{
    const bool ended = Render::RenderSync::EndFrame();
    if (Record* r = pOpen) {
        pOpen = nullptr;
        pContext->End(r->pQuery);
        r->Issued = true;
        Drop(r);
    }
    return ended;
}

bool RenderSync::IsPending(uint32_t, APIFence fence, FenceFrame*)
{
    auto* r = reinterpret_cast<Record*>(fence);
    if (!r) return false;
    if (!r->Issued) return true;
    if (!r->Passed) {
        uint32_t done = 0;
        // A query the driver cannot answer counts as passed: waiting on it would never end.
        const Gfx::Result result = pContext->GetData(r->pQuery, &done, sizeof done, 0);
        r->Passed = !Gfx::Succeeded(result) || done != 0;
    }
    return !r->Passed;
}

void RenderSync::WaitFence(uint32_t type, APIFence fence, FenceFrame* frame)
{
    auto* r = reinterpret_cast<Record*>(fence);
    if (!r) return;
    if (!r->Issued) {
        // The frame being recorded: close it so its query goes out, and open the next one.
        r->Refs++;
        EndFrame();
        BeginFrame();
        const bool pending = IsPending(type, fence, frame);
        Drop(r);
        if (!pending) return;
    }
    while (IsPending(type, fence, frame)) std::this_thread::yield();
}

APIFence RenderSync::InsertAPIFence()
{
    if (!pOpen) return 0;
    ++pOpen->Refs;
    return reinterpret_cast<APIFence>(pOpen);
}

void RenderSync::ReleaseAPIFence(APIFence fence)
{
    if (auto* r = reinterpret_cast<Record*>(fence)) Drop(r);
}

} // namespace Vantorium::Render::D3D1x
