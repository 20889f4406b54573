#include "ui/render/image/CpuTextureManager.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/image/TextureFormat.h"

#include <cstring>
#include <new>

namespace Vantorium::Render {

CpuTexture::CpuTexture(TextureManager* manager, uint32_t format, uint32_t width, uint32_t height)
    : Texture(manager, format, width, height), Pitch(uint64_t(width) * (GetImageFormatBitsPerPixel(format) / 8))
{
}

CpuTexture::~CpuTexture()
{
    if (pPixels && GlobalHeap) GlobalHeap->Free(pPixels);
}

bool CpuTexture::Initialize()
{
    const uint64_t size = GetByteSize();
    const AllocLabel label(3);
    if (!pPixels && size && GlobalHeap) pPixels = static_cast<uint8_t*>(GlobalHeap->Alloc(size, &label));
    if (!pPixels) {
        SetState(State_Failed);
        return false;
    }
    std::memset(pPixels, 0, size_t(size));
    SetState(State_Ready);
    return true;
}

bool CpuTextureMapping::Map(Texture* texture, unsigned firstLevel, unsigned levelCount)
{
    auto* t = static_cast<CpuTexture*>(texture);
    if (!t || !t->GetPixels() || firstLevel != 0 || levelCount > 1) return false;
    pTexture = t;
    FirstLevel = 0;
    LevelCount.store(1);
    Data.Clear();
    Data.Format = t->GetFormat();
    Data.LevelCount = 1;
    Data.InlinePlane = ImagePlane{t->GetWidth(), t->GetHeight(), t->GetPitch(), t->GetByteSize(), t->GetPixels()};
    Data.Planes = &Data.InlinePlane;
    Data.PlaneCount = 1;
    return true;
}

CpuTextureManager::CpuTextureManager() { AddTextureFormat(new (std::nothrow) TextureFormat(GetDrawableFormat())); }

Texture* CpuTextureManager::CreateTexture(uint32_t format, uint32_t mipLevels, uint32_t width, uint32_t height,
                                          uint32_t usage)
{
    return CreateTexture(format, mipLevels, width, height, usage, nullptr);
}

Texture* CpuTextureManager::CreateTexture(uint32_t format, uint32_t mipLevels, uint32_t width, uint32_t height,
                                          uint32_t usage, ImageBase* image)
{
    // One level: mipmaps are for sampling, and nothing samples here.
    if (width == 0 || height == 0 || mipLevels > 1) return nullptr;
    TextureFormat* description = SelectTextureFormat(format, usage, image);
    if (!description) return nullptr;
    auto* texture = new CpuTexture(this, format, width, height);
    if (!texture) return nullptr;
    texture->SetTextureFormat(description);
    texture->SetUse(usage);
    texture->SetImage(image);
    return QueueTextureInit(texture, usage);
}

MappedTextureBase* CpuTextureManager::CreateMapping() { return new CpuTextureMapping(); }

} // namespace Vantorium::Render
