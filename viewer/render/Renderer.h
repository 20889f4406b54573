// The viewer's abstract renderer: the display settings the viewport changes, the record the
// renderer was initialised with, and the operations a frame is built from, each implemented by a
// graphics back end (RendererDX11). One renderer per viewport, used from the UI thread only.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

namespace Platform::Gfx {
class Device;
class DeviceContext;
class SwapChain;
class RenderTargetView;
class DepthStencilView;
} // namespace Platform::Gfx

namespace Tessarin {

class Viewport;

// What Renderer::Initialize is given and keeps a copy of. With a device the renderer adopts these
// objects and never resizes, presents or releases them; without one it makes its own.
struct RendererInitParams {
    Platform::Gfx::Device* device = nullptr;
    Platform::Gfx::DeviceContext* context = nullptr;
    Platform::Gfx::SwapChain* swapChain = nullptr;
    Platform::Gfx::RenderTargetView* renderTargetView = nullptr;
    Platform::Gfx::DepthStencilView* depthStencilView = nullptr;
    Platform::Gfx::Viewport viewport{0.0f, 0.0f, 1024.0f, 768.0f, 0.0f, 1.0f};
    void* window = nullptr; // the SDL window; null renders offscreen
    bool fullscreen = true;
    bool VerticalSyncEnable = true; // the persisted setting of that name
};

class Renderer {
public:
    explicit Renderer(Viewport* viewport);
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    virtual bool Initialize(const RendererInitParams& params) = 0;
    virtual void Shutdown() = 0;
    virtual bool IsReady() const = 0;
    virtual int32_t GetTextureSlotCount() const = 0;
    virtual void ClearDepth() = 0;
    virtual void ClearTextureSlot(int32_t slot) = 0;
    virtual void BindMainTarget() = 0;
    // 0 solid, back faces culled; 1 front culled; 2 none culled; 3 wireframe; 4 wireframe, back culled.
    virtual void SetRasterizerMode(int32_t mode) = 0;
    virtual void SetBlending(bool on) = 0;
    // 0 depth writes, 1 read-only depth.
    virtual void SetDepthState(int32_t index) = 0;
    virtual void Present() = 0;
    // The top-left width x height pixels of the back buffer, 4 bytes each, rows packed.
    virtual bool ReadPixels(void* destination, uint32_t width, uint32_t height) = 0;

    const RendererInitParams& GetParams() const { return params; }
    bool OwnsDevice() const { return ownsDevice; }
    bool ShadowsSupported() const { return shadowsSupported; }

protected:
    Viewport* viewport;
    RendererInitParams params;
    bool ownsDevice = true;
    // Cleared on feature level 9_3 and below.
    bool shadowsSupported = true;
};

} // namespace Tessarin
