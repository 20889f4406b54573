// The swap chain: one back buffer (an RGBA8 texture, row 0 at the top) that Present shows. On a
// window the image is copied to the window's framebuffer, turned the right way up, and the
// window's buffers are swapped; offscreen it is copied the same way into an image kept by the
// chain, which ReadPresentedImage returns as a display would show it.
#pragma once

#include "platform/gfx/GfxObject.h"
#include "platform/gfx/GfxTypes.h"

namespace Platform::Gfx {

class Texture2D;
namespace Detail { struct ContextBackend; }

class SwapChain final : public Object {
public:
    // The back buffer (index 0), with a new reference.
    Result GetBuffer(uint32_t index, Texture2D** buffer);
    // syncInterval 0 shows at once, 1 waits for the display's refresh (windows only).
    Result Present(uint32_t syncInterval, uint32_t flags);
    // New back-buffer size (0 keeps the current one) and format (Unknown keeps it). InvalidCall while
    // anyone but the chain holds the back buffer (release its views first).
    Result ResizeBuffers(uint32_t bufferCount, uint32_t width, uint32_t height, Format format, uint32_t flags);
    Result SetFullscreenState(bool fullscreen);
    bool GetFullscreenState() const { return mFullscreen; }
    const SwapChainDesc& GetDesc() const { return mDesc; }
    // Offscreen chains only: the last presented image, top row first, 4 bytes per pixel (RGBA),
    // rows rowPitch bytes apart. InvalidCall for a window chain.
    Result ReadPresentedImage(void* pixels, uint32_t rowPitch) const;

private:
    friend Result CreateDeviceAndSwapChain(const FeatureLevel*, uint32_t, const SwapChainDesc&, SwapChain**,
                                           Device**, FeatureLevel*, DeviceContext**);
    SwapChain(Device* device, const SwapChainDesc& desc, Detail::ContextBackend* backend);
    ~SwapChain() override;
    Result CreateBuffers();
    void ReleaseBuffers();

    SwapChainDesc mDesc;
    Detail::ContextBackend* mBackend; // owned by the device
    Texture2D* mBackBuffer = nullptr;
    uint32_t mReadFramebuffer = 0;    // the back buffer as a blit source
    uint32_t mDisplayTexture = 0;     // offscreen: what was presented
    uint32_t mDisplayFramebuffer = 0;
    bool mFullscreen = false;
};

} // namespace Platform::Gfx
