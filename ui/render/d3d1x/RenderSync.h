// The render sync of this back end: each fence frame gets one event query, ended when the frame
// ends; every fence inserted during the frame shares it. A fence of the frame still being recorded
// is pending by definition; waiting on it ends the frame early so that its query is issued.
#pragma once

#include "ui/render/core/RenderSync.h"

namespace Platform::Gfx {
class DeviceContext;
class Query;
} // namespace Platform::Gfx

namespace Vantorium::Render::D3D1x {

class RenderSync : public Render::RenderSync {
public:
    explicit RenderSync(Platform::Gfx::DeviceContext* context);
    ~RenderSync() override;

    void BeginFrame() override;
    bool EndFrame() override;
    bool IsPending(uint32_t type, APIFence fence, FenceFrame* frame) override;
    void WaitFence(uint32_t type, APIFence fence, FenceFrame* frame) override;
    APIFence InsertAPIFence() override;
    void ReleaseAPIFence(APIFence fence) override;

    // Query records made so far (live and free); they are reused, so this stays small.
    uint32_t GetQueryRecordCount() const { return RecordCount; }

private:
    struct Record {
        Platform::Gfx::Query* pQuery = nullptr;
        uint32_t Refs = 0;
        bool Issued = false;
        bool Passed = false;
        Record* pNextFree = nullptr;
    };
    Record* NewRecord();
    void Drop(Record* record);

    Platform::Gfx::DeviceContext* pContext;
    Record* pOpen = nullptr; // the query of the frame being recorded
    Record* pFree = nullptr;
    uint32_t RecordCount = 0;
};

} // namespace Vantorium::Render::D3D1x
