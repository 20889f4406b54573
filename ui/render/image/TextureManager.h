// TextureManager: where the render core gets textures and depth-stencil surfaces, and the hooks
// the HAL calls around frames and scenes. A back end derives from it; the base makes nothing and
// its hooks do nothing, so a renderer without a device simply draws without textures.
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstdint>

namespace Vantorium::Render {

class Texture;
class DepthStencilSurface;

class TextureManager : public RefCountBase<TextureManager, 3> {
public:
    enum : uint32_t { Usage_RenderTarget = 1024 };

    // A counted texture, or null.
    virtual Texture* CreateTexture(uint32_t format, uint32_t mipLevels, uint32_t width, uint32_t height,
                                   uint32_t usage)
    {
        (void)format, (void)mipLevels, (void)width, (void)height, (void)usage;
        return nullptr;
    }
    // Non-zero when the format can be used that way.
    virtual unsigned IsFormatSupported(uint32_t format, uint32_t usage)
    {
        (void)format, (void)usage;
        return 0;
    }
    // A counted depth-stencil surface, or null.
    virtual DepthStencilSurface* CreateDepthStencilSurface(uint32_t width, uint32_t height)
    {
        (void)width, (void)height;
        return nullptr;
    }
    // A back end runs its pending texture work and its fence frames from these.
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
    virtual void BeginScene() {}
    virtual void EndScene() {}
};

} // namespace Vantorium::Render
