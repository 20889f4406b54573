#include "platform/gfx/GfxInternal.h"

#include <cstring>
#include <new>

namespace Platform::Gfx {

using namespace Detail;

SwapChain::SwapChain(Device* device, const SwapChainDesc& desc, ContextBackend* backend)
    : Object(device), mDesc(desc), mBackend(backend)
{
}

SwapChain::~SwapChain()
{
    ReleaseBuffers();
}

void SwapChain::ReleaseBuffers()
{
    if (mReadFramebuffer) glDeleteFramebuffers(1, &mReadFramebuffer);
    if (mDisplayFramebuffer) glDeleteFramebuffers(1, &mDisplayFramebuffer);
    if (mDisplayTexture) glDeleteTextures(1, &mDisplayTexture);
    mReadFramebuffer = mDisplayFramebuffer = mDisplayTexture = 0;
    SafeRelease(mBackBuffer);
}

Result SwapChain::CreateBuffers()
{
    Device* device = GetDevice();
    device->MakeCurrent();
    if (mBackend->IsWindow() && (mDesc.width == 0 || mDesc.height == 0))
        mBackend->DrawableSize(&mDesc.width, &mDesc.height);
    if (mDesc.width == 0 || mDesc.height == 0) return Result::InvalidArg;
    if (mDesc.width > Bridge::Impl(device).caps.maxTextureSize || mDesc.height > Bridge::Impl(device).caps.maxTextureSize)
        return Result::InvalidArg;
    const FormatInfo* info = FindFormat(mDesc.format);
    if (!info || !(info->flags & FmtRenderable) || (info->flags & (FmtInteger | FmtDepth))) return Result::InvalidArg;
    auto* buffer = new (std::nothrow) Texture2D(device);
    if (!buffer) return Result::OutOfMemory;
    const uint32_t bind = BindRenderTarget | BindShaderResource;
    Result r = Bridge::InitTexture(buffer, ResourceDimension::Texture2D, mDesc.width, mDesc.height, 1, 1, 1, mDesc.format,
                                   Usage::Default, bind, 0, 0, info, GL_TEXTURE_2D, nullptr);
    if (!Succeeded(r)) {
        buffer->Release();
        return r;
    }
    Texture2DDesc& d = buffer->mDesc;
    d.width = mDesc.width;
    d.height = mDesc.height;
    d.format = mDesc.format;
    d.bindFlags = bind;
    mBackBuffer = buffer;
    glCreateFramebuffers(1, &mReadFramebuffer);
    glNamedFramebufferTexture(mReadFramebuffer, GL_COLOR_ATTACHMENT0, buffer->mName, 0);
    glNamedFramebufferReadBuffer(mReadFramebuffer, GL_COLOR_ATTACHMENT0);
    if (!mBackend->IsWindow()) {
        glCreateTextures(GL_TEXTURE_2D, 1, &mDisplayTexture);
        glTextureStorage2D(mDisplayTexture, 1, GL_RGBA8, GLsizei(mDesc.width), GLsizei(mDesc.height));
        glCreateFramebuffers(1, &mDisplayFramebuffer);
        glNamedFramebufferTexture(mDisplayFramebuffer, GL_COLOR_ATTACHMENT0, mDisplayTexture, 0);
        glNamedFramebufferDrawBuffer(mDisplayFramebuffer, GL_COLOR_ATTACHMENT0);
        const GLfloat black[4] = {0, 0, 0, 1};
        glClearTexImage(mDisplayTexture, 0, GL_RGBA, GL_FLOAT, black);
    }
    return TakeGLError() == GL_NO_ERROR ? Result::Ok : Result::OutOfMemory;
}

Result SwapChain::GetBuffer(uint32_t index, Texture2D** buffer)
{
    if (!buffer) return Result::InvalidArg;
    *buffer = nullptr;
    if (index != 0 || !mBackBuffer) return Result::InvalidArg;
    mBackBuffer->AddRef();
    *buffer = mBackBuffer;
    return Result::Ok;
}

Result SwapChain::Present(uint32_t syncInterval, uint32_t flags)
{
    (void)flags;
    if (!mBackBuffer) return Result::InvalidCall;
    Device* device = GetDevice();
    device->MakeCurrent();
    uint32_t width = mDesc.width, height = mDesc.height;
    GLuint target = mDisplayFramebuffer;
    if (mBackend->IsWindow()) {
        mBackend->DrawableSize(&width, &height);
        target = 0;
    }
    // The copy turns the image over: row 0 of the back buffer is the top, GL shows row 0 at the bottom.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    const bool sameSize = width == mDesc.width && height == mDesc.height;
    glBlitNamedFramebuffer(mReadFramebuffer, target, 0, 0, GLint(mDesc.width), GLint(mDesc.height), 0, GLint(height),
                           GLint(width), 0, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    glEnable(GL_FRAMEBUFFER_SRGB);
    if (DeviceContext* context = Bridge::Impl(device).context) context->InvalidateApplied();
    if (mBackend->IsWindow()) {
        mBackend->SetSwapInterval(syncInterval ? 1 : 0);
        mBackend->Swap();
    }
    return TakeGLError() == GL_NO_ERROR ? Result::Ok : Result::DeviceFailure;
}

Result SwapChain::ResizeBuffers(uint32_t bufferCount, uint32_t width, uint32_t height, Format format, uint32_t flags)
{
    (void)bufferCount;
    (void)flags;
    // Only the chain may hold the back buffer now; views and callers must have let it go.
    if (mBackBuffer) {
        const uint32_t holders = mBackBuffer->AddRef();
        mBackBuffer->Release();
        if (holders > 2) return Result::InvalidCall;
    }
    const SwapChainDesc previous = mDesc;
    if (width == 0 || height == 0) {
        if (mBackend->IsWindow()) {
            mDesc.width = mDesc.height = 0;
        }
    } else {
        mDesc.width = width;
        mDesc.height = height;
    }
    if (format != Format::Unknown) mDesc.format = format;
    GetDevice()->MakeCurrent();
    ReleaseBuffers();
    Result r = CreateBuffers();
    if (!Succeeded(r)) {
        ReleaseBuffers();
        mDesc = previous;
        if (!Succeeded(CreateBuffers())) ReleaseBuffers();
    }
    return r;
}

Result SwapChain::SetFullscreenState(bool fullscreen)
{
    if (fullscreen == mFullscreen) return Result::Ok;
    if (!mBackend->SetFullscreen(fullscreen)) return Result::DeviceFailure;
    mFullscreen = fullscreen;
    mDesc.windowed = !fullscreen;
    return Result::Ok;
}

Result SwapChain::ReadPresentedImage(void* pixels, uint32_t rowPitch) const
{
    if (mBackend->IsWindow() || !mDisplayTexture) return Result::InvalidCall;
    if (!pixels || rowPitch < mDesc.width * 4) return Result::InvalidArg;
    GetDevice()->MakeCurrent();
    const uint64_t rowBytes = uint64_t(mDesc.width) * 4;
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[rowBytes * mDesc.height]);
    if (!image) return Result::OutOfMemory;
    glGetTextureImage(mDisplayTexture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(rowBytes * mDesc.height), image.get());
    if (TakeGLError() != GL_NO_ERROR) return Result::DeviceFailure;
    // A display shows GL's last row at the top.
    auto* out = static_cast<uint8_t*>(pixels);
    for (uint32_t y = 0; y < mDesc.height; ++y)
        std::memcpy(out + uint64_t(y) * rowPitch, image.get() + uint64_t(mDesc.height - 1 - y) * rowBytes, rowBytes);
    return Result::Ok;
}

} // namespace Platform::Gfx
