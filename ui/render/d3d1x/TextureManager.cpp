#include "ui/render/d3d1x/TextureManager.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "ui/render/d3d1x/DepthStencilSurface.h"
#include "ui/render/d3d1x/MappedTexture.h"
#include "ui/render/d3d1x/RenderSync.h"
#include "ui/render/d3d1x/Texture.h"
#include "ui/render/d3d1x/TextureFormat.h"
#include "ui/render/image/ImageBase.h"
#include "ui/render/image/RowConverters.h"

#include <new>

namespace Vantorium::Render::D3D1x {

namespace Gfx = Platform::Gfx;

TextureManager::TextureManager(Gfx::Device* device, Gfx::DeviceContext* context, uint64_t renderThreadId,
                               ThreadCommandQueue* renderQueue, TextureObserver* observer)
    : Render::TextureManager(renderThreadId, renderQueue, observer), pDevice(device), pContext(context)
{
    if (pDevice) pDevice->AddRef();
    if (pContext) pContext->AddRef();
    struct Row {
        uint32_t Image;
        Gfx::Format Device;
        RowCopyFunc Copy;
    };
    const Row rows[] = {
        {Image_R8G8B8A8, Gfx::Format::R8G8B8A8_Unorm, CopyBytes},
        {Image_B8G8R8A8, Gfx::Format::B8G8R8A8_Unorm, CopyBytes},
        {Image_R8G8B8, Gfx::Format::R8G8B8A8_Unorm, RGB24ToRGBX32},
        {Image_B8G8R8, Gfx::Format::B8G8R8A8_Unorm, RGB24ToRGBX32},
        {Image_A8, Gfx::Format::A8_Unorm, CopyBytes},
        {Image_DXT1, Gfx::Format::BC1_Unorm, CopyBytes},
        {Image_DXT3, Gfx::Format::BC2_Unorm, CopyBytes},
        {Image_DXT5, Gfx::Format::BC3_Unorm, CopyBytes},
        {Image_BC7, Gfx::Format::BC7_Unorm, CopyBytes},
    };
    for (const Row& r : rows) {
        uint32_t support = 0;
        if (pDevice && Gfx::Succeeded(pDevice->CheckFormatSupport(r.Device, &support)) &&
            (support & Gfx::FormatSupportTexture2D))
            AddTextureFormat(new (std::nothrow) TextureFormat(r.Image, r.Device, r.Copy));
    }
    pSync = new RenderSync(pContext);
    pShared = new (std::nothrow) MappedTexture(this);
}

TextureManager::~TextureManager()
{
    for (;;) {
        Texture* texture = nullptr;
        {
            Lock::Locker lock(&LiveLock);
            if (LiveTextures.GetSize() == 0) break;
            texture = LiveTextures[LiveTextures.GetSize() - 1];
            LiveTextures.Resize(LiveTextures.GetSize() - 1);
        }
        texture->LoseManager();
    }
    delete pShared;
    if (pSync) pSync->Release();
    Gfx::SafeRelease(pContext);
    Gfx::SafeRelease(pDevice);
}

void TextureManager::AddLiveTexture(Texture* texture)
{
    Lock::Locker lock(&LiveLock);
    LiveTextures.PushBack(texture);
}

void TextureManager::RemoveLiveTexture(Texture* texture)
{
    Lock::Locker lock(&LiveLock);
    for (size_t i = 0; i < LiveTextures.GetSize(); ++i)
        if (LiveTextures[i] == texture) {
            LiveTextures[i] = LiveTextures[LiveTextures.GetSize() - 1];
            LiveTextures.Resize(LiveTextures.GetSize() - 1);
            return;
        }
}

size_t TextureManager::GetLiveTextureCount()
{
    Lock::Locker lock(&LiveLock);
    return LiveTextures.GetSize();
}

Render::Texture* TextureManager::CreateTexture(uint32_t format, uint32_t mipLevels, uint32_t width, uint32_t height,
                                               uint32_t usage)
{
    return CreateTexture(format, mipLevels, width, height, usage, nullptr);
}

Render::Texture* TextureManager::CreateTexture(uint32_t format, uint32_t mipLevels, uint32_t width, uint32_t height,
                                               uint32_t usage, ImageBase* image)
{
    if (!pDevice || width == 0 || height == 0 || mipLevels > 16) return nullptr;
    const uint32_t max = pDevice->GetCapabilities().maxTextureSize;
    if (max && (width > max || height > max)) return nullptr;
    // Render targets have no image to select a format by; they only need a renderable one.
    TextureFormat* description =
        (usage & Usage_RenderTarget)
            ? ((GetFormatCaps(format) & Caps_RenderTarget) ? static_cast<TextureFormat*>(FindTextureFormat(format)) : nullptr)
            : static_cast<TextureFormat*>(SelectTextureFormat(format, usage, image));
    if (!description) return nullptr;
    // Render-target textures are also mapped: drawable images read their pixels back.
    if (usage & Usage_RenderTarget) usage |= 0x80; // the mapped use (0x480 in all)
    auto* texture = new
        Texture(this, description, format, width, height, uint8_t(mipLevels ? mipLevels : 1), usage);
    if (!texture) return nullptr;
    texture->SetImage(image);
    return QueueTextureInit(texture, usage);
}

unsigned TextureManager::IsFormatSupported(uint32_t format, uint32_t usage)
{
    const uint32_t caps = GetFormatCaps(format);
    if (usage & Usage_RenderTarget) return (caps & Caps_RenderTarget) ? 1 : 0;
    return caps ? 1 : 0;
}

uint32_t TextureManager::GetFormatCaps(uint32_t format)
{
    auto* description = static_cast<TextureFormat*>(FindTextureFormat(format));
    if (!description) return 0;
    // Glyph textures take box updates, which a whole-texture mapping would undo.
    if ((format & ImageFormat_CodeMask) == Image_A8) return Caps_Staged;
    uint32_t caps = Caps_Mapped;
    uint32_t support = 0;
    if (pDevice && Gfx::Succeeded(pDevice->CheckFormatSupport(description->GetDeviceFormat(), &support)) &&
        (support & Gfx::FormatSupportRenderTarget) && !description->IsCompressed() &&
        (format == Image_R8G8B8A8 || format == Image_B8G8R8A8))
        caps |= Caps_RenderTarget;
    return caps;
}

Render::DepthStencilSurface* TextureManager::CreateDepthStencilSurface(uint32_t width, uint32_t height)
{
    if (!pDevice || width == 0 || height == 0) return nullptr;
    auto* surface = new DepthStencilSurface(pDevice, width, height);
    return surface ? QueueSurfaceInit(surface) : nullptr;
}

MappedTextureBase* TextureManager::GetSharedMapping() { return pShared; }

MappedTextureBase* TextureManager::CreateMapping() { return new (std::nothrow) MappedTexture(this); }

void TextureManager::BeginFrame()
{
    if (pSync) pSync->BeginFrame();
}

void TextureManager::EndFrame()
{
    if (pSync) pSync->EndFrame();
}

} // namespace Vantorium::Render::D3D1x
