#include "ui/render/d3d1x/Texture.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxView.h"
#include "ui/render/d3d1x/TextureFormat.h"
#include "ui/render/d3d1x/TextureManager.h"
#include "ui/render/image/ImagePlane.h"

#include <algorithm>

namespace Vantorium::Render::D3D1x {

namespace Gfx = Platform::Gfx;

Texture::Texture(TextureManager* manager, TextureFormat* format, uint32_t imageFormat, uint32_t width, uint32_t height,
                 uint8_t levels, uint32_t use)
    : Render::Texture(manager, imageFormat, width, height, levels), pOwner(manager), pDeviceFormat(format)
{
    SetTextureFormat(format);
    SetUse(use);
    if (pOwner) pOwner->AddLiveTexture(this);
}

Texture::~Texture()
{
    ReleaseDeviceResources();
    if (pOwner) pOwner->RemoveLiveTexture(this);
}

void Texture::LoseManager()
{
    ReleaseDeviceResources();
    pOwner = nullptr;
    pDeviceFormat = nullptr;
    Render::Texture::LoseManager();
}

void Texture::ReleaseDeviceResources()
{
    const bool had = pTexture != nullptr;
    Gfx::SafeRelease(pTargetView);
    Gfx::SafeRelease(pView);
    Gfx::SafeRelease(pTexture);
    if (had) ReportReleased();
}

void Texture::LoseDevice()
{
    ReleaseDeviceResources();
    Render::Texture::LoseDevice();
}

bool Texture::Initialize()
{
    Gfx::Device* device = pOwner ? pOwner->GetDevice() : nullptr;
    if (!device || !pDeviceFormat || GetWidth() == 0 || GetHeight() == 0) {
        SetState(State_Failed);
        return false;
    }
    Gfx::Texture2DDesc d;
    d.width = GetWidth();
    d.height = GetHeight();
    d.mipLevels = std::max(1u, GetLevelCount());
    d.format = pDeviceFormat->GetDeviceFormat();
    d.bindFlags = Gfx::BindShaderResource;
    if (GetUse() & TextureManager::Usage_RenderTarget) d.bindFlags |= Gfx::BindRenderTarget;
    if (!Gfx::Succeeded(device->CreateTexture2D(d, nullptr, &pTexture)) ||
        !Gfx::Succeeded(device->CreateShaderResourceView(pTexture, nullptr, &pView)) ||
        ((d.bindFlags & Gfx::BindRenderTarget) &&
         !Gfx::Succeeded(device->CreateRenderTargetView(pTexture, nullptr, &pTargetView)))) {
        Gfx::SafeRelease(pTargetView);
        Gfx::SafeRelease(pView);
        Gfx::SafeRelease(pTexture);
        SetState(State_Failed);
        return false;
    }
    SetState(State_Ready);
    if (GetImage()) Update();
    ReportInitialized();
    return true;
}

bool Texture::UpdateRegions(const TextureUpdateRegion* regions, unsigned count)
{
    Gfx::DeviceContext* context = pOwner ? pOwner->GetContext() : nullptr;
    if (!pTexture || !context || !pDeviceFormat) return false;
    const bool compressed = pDeviceFormat->IsCompressed();
    for (unsigned i = 0; i < count; ++i) {
        const TextureUpdateRegion& r = regions[i];
        if (!r.Source || !r.Source->Data || r.Plane != 0 || r.Level >= GetLevelCount()) return false;
        const uint32_t levelW = std::max(1u, GetWidth() >> r.Level), levelH = std::max(1u, GetHeight() >> r.Level);
        // Regions are clipped to the level; compressed ones move whole blocks.
        if (r.X >= levelW || r.Y >= levelH || r.Width == 0 || r.Height == 0) continue;
        Gfx::Box box;
        box.left = r.X;
        box.top = r.Y;
        box.right = std::min(levelW, r.X + r.Width);
        box.bottom = std::min(levelH, r.Y + r.Height);
        box.back = 1;
        if (compressed && ((box.left | box.top) & 3)) return false;
        const uint64_t rowBytes = pDeviceFormat->RowBytes(box.right - box.left);
        const uint64_t rows = pDeviceFormat->RowCount(box.bottom - box.top);
        if (r.Source->Pitch < rowBytes || r.Source->Pitch > UINT32_MAX ||
            r.Source->Pitch * (rows - 1) + rowBytes > r.Source->DataSize)
            return false;
        context->UpdateSubresource(pTexture, r.Level, &box, r.Source->Data, uint32_t(r.Source->Pitch), 0);
    }
    return true;
}

void Texture::GetUpdateInfo(TextureUpdateInfo* out, uint8_t flags, uint32_t format) const
{
    (void)flags;
    *out = TextureUpdateInfo{};
    const uint32_t code = format & ImageFormat_CodeMask;
    // 24-bit images are staged as the 32-bit texture they fill.
    out->StagingFormat = code == Image_R8G8B8 ? Image_R8G8B8A8 : code == Image_B8G8R8 ? Image_B8G8R8A8 : format;
    out->PlainCopy = false;
}

ImageSize Texture::GetDeviceSize(unsigned index) const
{
    (void)index;
    return {GetWidth(), GetHeight()};
}

} // namespace Vantorium::Render::D3D1x
