// TextureManager: where the render core gets textures and depth-stencil surfaces, and the hooks
// the HAL calls around frames and scenes. A back end derives from it; the base makes nothing and
// its hooks do nothing, so a renderer without a device simply draws without textures. It is also
// the images' update sync: refresh requests and commands wait in its update queue, under its
// service mutex, until the render thread services them.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/Mutex.h"
#include "ui/kernel/RefCount.h"
#include "ui/render/image/ImageUpdateSync.h"

#include <cstdint>

namespace Vantorium::Render {

class Texture;
class DepthStencilSurface;

class TextureManager : public RefCountBase<TextureManager, 3>, public ImageUpdateSync {
public:
    enum : uint32_t { Usage_RenderTarget = 1024 };

    // renderThreadId 0: no dedicated render thread (every thread counts as the render thread).
    explicit TextureManager(uint64_t renderThreadId = 0) : RenderThreadId(renderThreadId) {}
    ~TextureManager() override;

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
    // The use flags the manager can honour for a format, 0 when unsupported.
    virtual uint32_t GetFormatCaps(uint32_t format)
    {
        (void)format;
        return 0;
    }
    // A counted depth-stencil surface, or null.
    virtual DepthStencilSurface* CreateDepthStencilSurface(uint32_t width, uint32_t height)
    {
        (void)width, (void)height;
        return nullptr;
    }
    virtual bool IsOnRenderThread() const;
    // Refreshes queued images' textures and runs queued commands; render thread only.
    virtual void ServiceQueues();
    // Whether a texture observer listens (textures then cannot be made straight from sources).
    virtual bool HasObserver() const { return false; }

    // A back end runs its pending texture work and its fence frames from these.
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
    virtual void BeginScene() {}
    virtual void EndScene() {}

    void QueueCommand(ThreadCommand* command) override;
    void QueueImageUpdate(Image* image) override;

protected:
    uint64_t RenderThreadId;
    Mutex ServiceMutex;
    // Bit 0 set: an Image waiting for a texture refresh; clear: a ThreadCommand.
    ArrayData<uintptr_t> UpdateQueue{nullptr, 72};
};

} // namespace Vantorium::Render
