// Fixed-function state objects: made once from a description, bound whole. The device context
// applies them lazily at the next draw, so binding the state already in force costs nothing.
#pragma once

#include "platform/gfx/GfxObject.h"
#include "platform/gfx/GfxTypes.h"

namespace Platform::Gfx {

class RasterizerState final : public Object {
public:
    const RasterizerDesc& GetDesc() const { return mDesc; }

private:
    friend class Device;
    friend class DeviceContext;
    RasterizerState(Device* device, const RasterizerDesc& desc) : Object(device), mDesc(desc) {}
    RasterizerDesc mDesc;
};

class DepthStencilState final : public Object {
public:
    const DepthStencilDesc& GetDesc() const { return mDesc; }

private:
    friend class Device;
    friend class DeviceContext;
    DepthStencilState(Device* device, const DepthStencilDesc& desc) : Object(device), mDesc(desc) {}
    DepthStencilDesc mDesc;
};

class BlendState final : public Object {
public:
    const BlendDesc& GetDesc() const { return mDesc; }

private:
    friend class Device;
    friend class DeviceContext;
    BlendState(Device* device, const BlendDesc& desc) : Object(device), mDesc(desc) {}
    BlendDesc mDesc;
};

// A GL sampler object; it is bound to the texture units of the textures paired with its slot.
class SamplerState final : public Object {
public:
    const SamplerDesc& GetDesc() const { return mDesc; }

private:
    friend class Device;
    friend class DeviceContext;
    SamplerState(Device* device, const SamplerDesc& desc) : Object(device), mDesc(desc) {}
    ~SamplerState() override;
    SamplerDesc mDesc;
    uint32_t mName = 0;
};

} // namespace Platform::Gfx
