// Views: how a texture is seen by a shader (shader-resource view), drawn into (render-target view)
// or depth-tested against (depth-stencil view). A view holds a reference on its texture. A
// shader-resource view that covers the whole texture in its own format uses the texture itself;
// any other range or format is a GL texture view of it.
#pragma once

#include "platform/gfx/GfxObject.h"
#include "platform/gfx/GfxTypes.h"

namespace Platform::Gfx {

class Resource;
class Texture;

class View : public Object {
public:
    // The viewed resource, without a new reference.
    Resource* GetResource() const;

protected:
    View(Device* device, Texture* texture);
    ~View() override;

private:
    friend class Device;
    friend class DeviceContext;
    friend struct Detail::Bridge;

    Texture* mTexture;
    uint32_t mName = 0;      // texture the shaders or framebuffer use: the resource's or an own view
    bool mOwnsName = false;
    uint32_t mTarget = 0;
    uint32_t mMip = 0;       // first (or only) level seen
    uint32_t mMipCount = 1;
    uint32_t mFirstLayer = 0;
    uint32_t mLayerCount = 1; // layers, faces or depth slices covered
    bool mLayered = false;    // an attachment of several layers
};

class ShaderResourceView final : public View {
public:
    const ShaderResourceViewDesc& GetDesc() const { return mDesc; }

private:
    friend class Device;
    friend class DeviceContext;
    friend struct Detail::Bridge;
    ShaderResourceView(Device* device, Texture* texture) : View(device, texture) {}
    ShaderResourceViewDesc mDesc;
};

class RenderTargetView final : public View {
public:
    const RenderTargetViewDesc& GetDesc() const { return mDesc; }

private:
    friend class Device;
    friend class DeviceContext;
    friend struct Detail::Bridge;
    RenderTargetView(Device* device, Texture* texture) : View(device, texture) {}
    RenderTargetViewDesc mDesc;
};

class DepthStencilView final : public View {
public:
    const DepthStencilViewDesc& GetDesc() const { return mDesc; }

private:
    friend class Device;
    friend class DeviceContext;
    friend struct Detail::Bridge;
    DepthStencilView(Device* device, Texture* texture) : View(device, texture) {}
    DepthStencilViewDesc mDesc;
};

} // namespace Platform::Gfx
