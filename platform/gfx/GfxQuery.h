// Queries: an event query tells the CPU when the GPU has finished every command issued before the
// query's End. Ended again, it tracks the newer point. It is a GL fence sync inside the layer.
#pragma once

#include "platform/gfx/GfxObject.h"
#include "platform/gfx/GfxTypes.h"

namespace Platform::Gfx {

class Query final : public Object {
public:
    const QueryDesc& GetDesc() const { return mDesc; }

private:
    friend class Device;
    friend class DeviceContext;
    Query(Device* device, const QueryDesc& desc) : Object(device), mDesc(desc) {}
    ~Query() override;

    QueryDesc mDesc;
    void* mSync = nullptr; // GLsync of the last End; null before the first
    bool mSignalled = false;
};

} // namespace Platform::Gfx
