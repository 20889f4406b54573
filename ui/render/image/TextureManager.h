// TextureManager: where the render core gets textures and depth-stencil surfaces, and the hooks
// the HAL calls around frames and scenes. A back end derives from it; the base makes nothing and
// its hooks do nothing, so a renderer without a device simply draws without textures. It is also
// the images' update sync: refresh requests and commands wait in its update queue, under its
// service mutex, until the render thread services them.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/render/core/ThreadCommand.h"
#include "ui/render/image/ImageFormat.h"
#include "ui/render/image/ImageUpdateSync.h"

#include <cstdint>

namespace Vantorium::Render {

class Texture;
class DepthStencilSurface;
class ImageBase;
class ImageSwizzler;
class MappedTextureBase;
class TextureFormat;
class TextureManagerLocks;
class ThreadCommandQueue;

// Listens to a manager's servicing and its textures' device life; every report is optional.
class TextureObserver : public RefCountBase<TextureObserver, 72> {
public:
    virtual void OnServiced() {}
    virtual void OnNotify(unsigned code, void* data) { (void)code, (void)data; }
    virtual void OnTextureInitialized(Texture* texture) { (void)texture; }
    virtual void OnTextureRestored(Texture* texture) { (void)texture; }
    virtual void OnTextureReleased(Texture* texture) { (void)texture; }
};

class TextureManager : public RefCountBase<TextureManager, 3>, public ImageUpdateSync {
public:
    enum : uint32_t { Usage_RenderTarget = 1024 };

    // renderThreadId 0: no dedicated render thread (every thread counts as the render thread);
    // otherwise texture creation elsewhere is handed to that thread through the queue.
    explicit TextureManager(uint64_t renderThreadId = 0, ThreadCommandQueue* renderQueue = nullptr,
                            TextureObserver* observer = nullptr);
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
    // Whether render-target textures of any size can be made (else sides are raised to powers of two).
    virtual bool AllowsAnyTargetSize(uint32_t format, uint32_t use)
    {
        (void)format, (void)use;
        return true;
    }
    // The image format drawable images are made in.
    virtual uint32_t GetDrawableFormat() const { return Image_R8G8B8A8; }
    virtual bool IsOnRenderThread() const;
    // Refreshes queued images' textures and runs queued commands; render thread only.
    virtual void ServiceQueues();
    // ServiceQueues, then the observer hears that servicing ran.
    virtual void ServiceQueuesAndCommands();
    virtual void NotifyObserver(unsigned code, void* data);
    // Whether a texture observer listens (textures then cannot be made straight from sources).
    virtual bool HasObserver() const { return pObserver != nullptr; }
    TextureObserver* GetObserver() const { return pObserver; }
    // The process-wide pixel swizzler.
    virtual ImageSwizzler* GetImageSwizzler();

    // The back end's description of a format code, or null.
    virtual TextureFormat* FindTextureFormat(uint32_t format) const;
    virtual bool IsFormatMappable(const TextureFormat* format) const
    {
        (void)format;
        return true;
    }
    // The description a texture of that format, use and image is made with; null refuses it.
    TextureFormat* SelectTextureFormat(uint32_t format, uint32_t use, ImageBase* image) const;

    // A mapping of levels [first, first + count) (count 0: all from first), or null.
    virtual MappedTextureBase* MapTexture(Texture* texture, unsigned firstLevel, unsigned levelCount);
    virtual MappedTextureBase* MapWholeTexture(Texture* texture);
    // Ends the texture's mapping; apply sends the written texels to the device.
    virtual void UnmapTexture(Texture* texture, bool apply);
    // The single reusable mapping, and fresh ones for concurrent mappings; the base has none.
    virtual MappedTextureBase* GetSharedMapping() { return nullptr; }
    virtual MappedTextureBase* CreateMapping() { return nullptr; }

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
    // The same hand-over for a depth-stencil surface: null (released) when it failed.
    DepthStencilSurface* QueueSurfaceInit(DepthStencilSurface* surface);
    // Initialises the textures and surfaces waiting in the lists and wakes their waiters; render thread.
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

    // Takes ownership of a back end's format description (false, and deleted, when out of memory).
    bool AddTextureFormat(TextureFormat* format);

    uint64_t RenderThreadId;
    ThreadCommandQueue* pRenderQueue;
    TextureObserver* pObserver;
    TextureManagerLocks* pLocks;
    ServiceCommand* pServiceCommand;
    ArrayData<Texture*> InitList{nullptr, 72};
    ArrayData<DepthStencilSurface*> SurfaceInitList{nullptr, 72};
    ArrayData<TextureFormat*> Formats{nullptr, 72};
    // Bit 0 set: an Image waiting for a texture refresh; clear: a ThreadCommand.
    ArrayData<uintptr_t> UpdateQueue{nullptr, 72};
};

} // namespace Vantorium::Render
