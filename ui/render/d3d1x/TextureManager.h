// The texture manager of this back end: makes textures and depth-stencil surfaces on the device
// the viewer's renderer made, maps them through staging copies, and carries the render sync whose
// frames it begins and ends when the HAL does.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/Lock.h"
#include "ui/render/image/TextureManager.h"

namespace Platform::Gfx {
class Device;
class DeviceContext;
} // namespace Platform::Gfx

namespace Vantorium::Render::D3D1x {

class MappedTexture;
class Texture;
class RenderSync;

class TextureManager : public Render::TextureManager {
public:
    // Format capability bits: mapped (0x80) formats are written through mappings, staged (0x20)
    // ones through region updates; 0x400 can be a render target.
    enum : uint32_t { Caps_Staged = 0x20, Caps_Mapped = 0x80, Caps_RenderTarget = 0x400 };

    // Takes references on the device and the context.
    TextureManager(Platform::Gfx::Device* device, Platform::Gfx::DeviceContext* context, uint64_t renderThreadId = 0,
                   ThreadCommandQueue* renderQueue = nullptr, TextureObserver* observer = nullptr);
    ~TextureManager() override;

    Render::Texture* CreateTexture(uint32_t format, uint32_t mipLevels, uint32_t width, uint32_t height,
                                   uint32_t usage) override;
    Render::Texture* CreateTexture(uint32_t format, uint32_t mipLevels, uint32_t width, uint32_t height, uint32_t usage,
                                   ImageBase* image) override;
    unsigned IsFormatSupported(uint32_t format, uint32_t usage) override;
    uint32_t GetFormatCaps(uint32_t format) override;
    Render::DepthStencilSurface* CreateDepthStencilSurface(uint32_t width, uint32_t height) override;
    MappedTextureBase* GetSharedMapping() override;
    MappedTextureBase* CreateMapping() override;
    void BeginFrame() override;
    void EndFrame() override;

    Platform::Gfx::Device* GetDevice() const { return pDevice; }
    Platform::Gfx::DeviceContext* GetContext() const { return pContext; }
    RenderSync* GetRenderSync() const { return pSync; }
    // Every texture of this manager is on its list while it lives; the manager's end tells the
    // ones still alive (held by images) that their device objects and manager are gone.
    void AddLiveTexture(Texture* texture);
    void RemoveLiveTexture(Texture* texture);
    size_t GetLiveTextureCount();

private:
    Platform::Gfx::Device* pDevice;
    Platform::Gfx::DeviceContext* pContext;
    RenderSync* pSync = nullptr;
    MappedTexture* pShared = nullptr;
    Lock LiveLock;
    ArrayData<Texture*> LiveTextures{nullptr, 72};
};

} // namespace Vantorium::Render::D3D1x
