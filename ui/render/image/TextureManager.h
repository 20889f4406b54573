// TextureManager: where the render core gets textures and depth-stencil surfaces, and the hooks
// the HAL calls around frames and scenes. A back end derives from it; the base makes nothing and
// its hooks do nothing, so a renderer without a device simply draws without textures. It is also
// the images' update sync: refresh requests and commands wait in its update queue, under its
// service mutex, until the render thread services them.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/render/core/ThreadCommand.h"
#include "ui/render/image/ImageUpdateSync.h"

#include <cstdint>

namespace Vantorium::Render {

class Texture;
class DepthStencilSurface;
class ImageBase;
class TextureManagerLocks;
class ThreadCommandQueue;

class TextureManager : public RefCountBase<TextureManager, 3>, public ImageUpdateSync {
public:
    enum : uint32_t { Usage_RenderTarget = 1024 };

    // renderThreadId 0: no dedicated render thread (every thread counts as the render thread);
    // otherwise texture creation elsewhere is handed to that thread through the queue.
    explicit TextureManager(uint64_t renderThreadId = 0, ThreadCommandQueue* renderQueue = nullptr);
    ~TextureManager() override;

    // A counted texture, or null.
    virtual Texture* CreateTexture(uint32_t format, uint32_t mipLevels, uint32_t width, uint32_t height,
                                   uint32_t usage)
    {
        (void)format, (void)mipLevels, (void)width, (void)height, (void)usage;
        return nullptr;
    }
    // A counted texture of an image (or image source) whose pixels fill it. The base makes it
    // through the plain form and attaches the image; back ends construct it with the image and
    // pass it to QueueTextureInit.
    virtual Texture* CreateTexture(uint32_t format, uint32_t mipLevels, uint32_t width, uint32_t height,
                                   uint32_t usage, ImageBase* image);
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

    // Initialises a new texture on the render thread (here, or by handing it over and waiting).
    // InitOnly frees a raw image's pixels once its texture exists. Null (the texture released)
    // when initialisation failed.
    Texture* QueueTextureInit(Texture* texture, uint32_t use);
    // Initialises the textures waiting in the list and wakes their waiters; render thread.
    virtual void ProcessInitList();
    TextureManagerLocks* GetLocks() const { return pLocks; }
    // A texture leaving the manager is taken out of its waiting list.
    void ForgetTexture(Texture* texture);

protected:
    // Runs the manager's servicing on the render thread.
    class ServiceCommand : public ThreadCommand {
    public:
        explicit ServiceCommand(TextureManager* manager) : pManager(manager) {}
        void Execute(void*) override { pManager->ServiceQueues(); }
        TextureManager* pManager;
    };

    uint64_t RenderThreadId;
    ThreadCommandQueue* pRenderQueue;
    TextureManagerLocks* pLocks;
    ServiceCommand* pServiceCommand;
    ArrayData<Texture*> InitList{nullptr, 72};
    // Bit 0 set: an Image waiting for a texture refresh; clear: a ThreadCommand.
    ArrayData<uintptr_t> UpdateQueue{nullptr, 72};
};

} // namespace Vantorium::Render
