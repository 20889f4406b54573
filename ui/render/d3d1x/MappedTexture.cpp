#include "ui/render/d3d1x/MappedTexture.h"

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxResource.h"
#include "ui/render/d3d1x/Texture.h"
#include "ui/render/d3d1x/TextureFormat.h"
#include "ui/render/d3d1x/TextureManager.h"

#include <algorithm>

namespace Vantorium::Render::D3D1x {

namespace Gfx = Platform::Gfx;

MappedTexture::~MappedTexture() { Drop(); }

void MappedTexture::Drop()
{
    if (pStaging) {
        Gfx::DeviceContext* context = pManager->GetContext();
        for (unsigned i = 0; i < MaxLevels && context; ++i)
            if (Records[i].Data) context->Unmap(pStaging, FirstLevel + i);
        Gfx::SafeRelease(pStaging);
    }
    for (ImagePlane& r : Records) r = ImagePlane{};
    Data.Clear();
}

bool MappedTexture::Map(Render::Texture* base, unsigned firstLevel, unsigned levelCount)
{
    auto* texture = static_cast<Texture*>(base);
    Gfx::Device* device = pManager->GetDevice();
    Gfx::DeviceContext* context = pManager->GetContext();
    if (!texture || !texture->IsUsable() || !device || !context || pStaging) return false;
    const unsigned levels = texture->GetLevelCount();
    if (firstLevel >= levels) return false;
    if (levelCount == 0 || levelCount > levels - firstLevel) levelCount = levels - firstLevel;
    if (levelCount > MaxLevels) return false;
    Gfx::Texture2DDesc d = texture->GetDeviceTexture()->GetDesc();
    d.usage = Gfx::Usage::Staging;
    d.bindFlags = 0;
    d.cpuAccessFlags = Gfx::CpuAccessRead | Gfx::CpuAccessWrite;
    d.miscFlags = 0;
    if (!Gfx::Succeeded(device->CreateTexture2D(d, nullptr, &pStaging))) return false;
    context->CopyResource(pStaging, texture->GetDeviceTexture());
    const TextureFormat* format = texture->GetDeviceFormat();
    for (unsigned i = 0; i < levelCount; ++i) {
        Gfx::MappedSubresource m;
        if (!Gfx::Succeeded(context->Map(pStaging, firstLevel + i, Gfx::MapType::ReadWrite, 0, &m))) {
            Drop();
            return false;
        }
        const uint32_t level = firstLevel + i;
        ImagePlane& r = Records[i];
        r.Width = std::max(1u, texture->GetWidth() >> level);
        r.Height = std::max(1u, texture->GetHeight() >> level);
        r.Pitch = m.rowPitch;
        r.DataSize = uint64_t(m.rowPitch) * (format->RowCount(r.Height) - 1) + format->RowBytes(r.Width);
        r.Data = static_cast<uint8_t*>(m.data);
    }
    pTexture = texture;
    FirstLevel = firstLevel;
    Data.SetExternal(texture->GetFormat(), levelCount, Records, levelCount, true);
    LevelCount.store(int32_t(levelCount));
    return true;
}

Render::Texture* MappedTexture::Unmap(bool apply)
{
    auto* texture = static_cast<Texture*>(pTexture);
    Gfx::DeviceContext* context = pManager->GetContext();
    if (pStaging && context) {
        for (unsigned i = 0; i < MaxLevels; ++i)
            if (Records[i].Data) context->Unmap(pStaging, FirstLevel + i);
        for (ImagePlane& r : Records) r = ImagePlane{};
        if (apply && texture && texture->IsUsable()) context->CopyResource(texture->GetDeviceTexture(), pStaging);
    }
    Drop();
    return MappedTextureBase::Unmap(apply);
}

} // namespace Vantorium::Render::D3D1x
