#include "ui/render/image/RawImage.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureManager.h"

#include <cstring>

namespace Vantorium::Render {

RawImage* RawImage::Create(uint32_t format, unsigned levelCount, ImageSize size, uint32_t use, MemoryHeap* heap,
                           ImageUpdateSync* sync)
{
    if ((use & ImageUse_GenMipmaps) && levelCount != 1) return nullptr;
    if (!heap) heap = GlobalHeap;
    if (!heap) return nullptr;
    RawImage* image = new (heap) RawImage(sync);
    if (!image) return nullptr;
    if (!image->Data.Initialize(format, levelCount, false)) {
        image->Release();
        return nullptr;
    }
    image->Data.Use = use & 0xFFFF;
    const unsigned planes = GetFormatPlaneCount(format);
    const AllocLabel label(3);
    for (unsigned i = 0; i < planes; ++i) {
        ImageSize ps;
        GetPlaneSize(&ps, format, size, i);
        const uint64_t bytes = GetFormatMipChainSize(format, ps, levelCount);
        auto* pixels = static_cast<uint8_t*>(heap->Alloc(bytes ? bytes : 1, &label));
        if (!pixels) {
            image->Release();
            return nullptr;
        }
        image->Data.Planes[i] = {ps.Width, ps.Height, GetFormatPitch(format, ps.Width), bytes, pixels};
    }
    if (planes == 1) image->Data.InlinePlane = image->Data.Planes[0];
    return image;
}

RawImage::~RawImage() { FreeData(); }

void RawImage::FreeData()
{
    for (unsigned i = 0; i < Data.PlaneCount; ++i) {
        if (Data.Planes[i].Data) GlobalHeap->Free(Data.Planes[i].Data);
        Data.Planes[i].Data = nullptr;
    }
    if (Data.Planes != &Data.InlinePlane) Data.InlinePlane.Data = nullptr;
}

bool RawImage::GetImageData(ImageData& out) const
{
    out.CopyFrom(Data);
    return true;
}

bool RawImage::MapPixels(ImageData& out, unsigned firstLevel, unsigned levelCount)
{
    if (!out.InitFromLevels(Data, firstLevel, levelCount)) return false;
    Data.Flags |= ImageData::Flag_Mapped;
    return true;
}

bool RawImage::UnmapPixels()
{
    Data.Flags &= uint8_t(~ImageData::Flag_Mapped);
    return true;
}

Texture* RawImage::GetTexture(TextureManager* manager)
{
    Texture* current = pTexture.load();
    if (current && current->GetManager() == manager) return current;
    if (!manager) return nullptr;
    DropTexture();
    Texture* made = manager->CreateTexture(Data.Format, Data.LevelCount, Data.Planes[0].Width, Data.Planes[0].Height,
                                           Data.Use & ~uint32_t(ImageUse_MapMask), this);
    ReplaceTexture(made);
    return made;
}

bool RawImage::DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument)
{
    const ImageData& s = Data;
    const unsigned planes = GetFormatPlaneCount(s.Format);
    const bool sSeparate = (s.Flags & ImageData::Flag_SeparateLevels) != 0;
    const bool dSeparate = (dest.Flags & ImageData::Flag_SeparateLevels) != 0;
    if ((s.Format & ~uint32_t(ImageFormat_Staging)) >= 0x1000) {
        // A reordered layout has no row converter: records move byte for byte, each limited to
        // the smaller of the two records.
        const unsigned n = s.GetPlaneRecordCount() < dest.GetPlaneRecordCount() ? s.GetPlaneRecordCount()
                                                                                : dest.GetPlaneRecordCount();
        for (unsigned i = 0; i < n; ++i) {
            ImagePlane a, b;
            s.GetPlane(i, &a);
            dest.GetPlane(i, &b);
            if (a.Data && b.Data) std::memcpy(b.Data, a.Data, a.DataSize < b.DataSize ? a.DataSize : b.DataSize);
        }
        return true;
    }
    const unsigned sCount = (sSeparate ? s.LevelCount : 1) * planes;
    const unsigned dCount = (dSeparate ? dest.LevelCount : 1) * GetFormatPlaneCount(dest.Format ? dest.Format : s.Format);
    const unsigned n = sCount < dCount ? sCount : dCount;
    const unsigned bits = GetFormatBitsPerPixelColumn(s.Format);
    auto copyLevel = [&](const ImagePlane& from, const ImagePlane& to) {
        const uint32_t rows = GetFormatRowCount(s.Format, from.Height);
        const uint64_t bytes = uint64_t(from.Width) * bits / 8;
        const uint8_t* sp = from.Data;
        uint8_t* dp = to.Data;
        for (uint32_t y = 0; y < rows; ++y, sp += from.Pitch, dp += to.Pitch) copy(dp, sp, bytes, s.Pal, argument);
    };
    for (unsigned i = 0; i < n; ++i) {
        if ((sSeparate || s.LevelCount == 1) && (dSeparate || dest.LevelCount == 1)) {
            ImagePlane a, b;
            s.GetPlane(i, &a);
            dest.GetPlane(i, &b);
            copyLevel(a, b);
            continue;
        }
        const unsigned levels = s.LevelCount < dest.LevelCount ? s.LevelCount : dest.LevelCount;
        for (unsigned level = 0; level < levels; ++level) {
            ImagePlane a, b;
            if (sSeparate)
                a = s.Planes[level * planes + i];
            else
                s.Planes[i].GetMipLevel(s.Format, level, &a);
            if (dSeparate)
                b = dest.Planes[level * planes + i];
            else
                dest.Planes[i].GetMipLevel(dest.Format, level, &b);
            copyLevel(a, b);
        }
    }
    return true;
}

} // namespace Vantorium::Render
