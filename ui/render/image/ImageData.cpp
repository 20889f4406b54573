#include "ui/render/image/ImageData.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/core/ResizeImageBilinear.h"
#include "ui/render/image/Palette.h"

#include <cstring>

namespace Vantorium::Render {

bool ImageData::Initialize(uint32_t format, unsigned levelCount, bool separateLevels)
{
    const unsigned count = GetFormatPlaneCount(format) * (separateLevels ? levelCount : 1);
    if (count > 1) {
        const AllocLabel label(3);
        const uint64_t bytes = uint64_t(count) * sizeof(ImagePlane);
        void* block = (Flags & Flag_LocalHeapPlanes) ? GlobalHeap->AllocInOwnerHeap(this, bytes, &label)
                                                     : GlobalHeap->Alloc(bytes, &label);
        if (!block) {
            PlaneCount = 1;
            Planes = &InlinePlane;
            return false;
        }
        std::memset(block, 0, bytes);
        Planes = static_cast<ImagePlane*>(block);
        Flags |= Flag_AllocatedPlanes;
    }
    Format = format;
    PlaneCount = uint16_t(count ? count : 1);
    LevelCount = uint8_t(levelCount);
    if (separateLevels) Flags |= Flag_SeparateLevels;
    return true;
}

void ImageData::FreePlanes()
{
    if (Flags & Flag_AllocatedPlanes) GlobalHeap->Free(Planes);
    Flags &= uint8_t(~Flag_AllocatedPlanes);
    Planes = &InlinePlane;
}

void ImageData::Clear()
{
    FreePlanes();
    Flags &= uint8_t(~Flag_LocalHeapPlanes);
    Format = 0;
    Use = 0;
    LevelCount = 0;
    PlaneCount = 1;
    if (Pal) Pal->Release();
    Pal = nullptr;
    InlinePlane = ImagePlane();
}

void ImageData::SetPalette(Palette* palette)
{
    if (palette) palette->AddRef();
    if (Pal) Pal->Release();
    Pal = palette;
}

void ImageData::CopyFrom(const ImageData& source)
{
    if (&source == this) return;
    FreePlanes();
    Format = source.Format;
    Use = source.Use;
    Flags = uint8_t(source.Flags & ~Flag_AllocatedPlanes);
    LevelCount = source.LevelCount;
    PlaneCount = source.PlaneCount;
    InlinePlane = source.InlinePlane;
    SetPalette(source.Pal);
    if (source.Planes != &source.InlinePlane) {
        const uint16_t count = source.PlaneCount;
        if (source.Flags & Flag_AllocatedPlanes) {
            if (!Initialize(source.Format, source.LevelCount, (source.Flags & Flag_SeparateLevels) != 0)) return;
            PlaneCount = count;
            std::memcpy(Planes, source.Planes, sizeof(ImagePlane) * count);
        } else {
            // Records someone else keeps (a mapping): share them, as the source does.
            Planes = source.Planes;
        }
    } else {
        Planes = &InlinePlane;
    }
}

void ImageData::SetExternal(uint32_t format, unsigned levelCount, ImagePlane* records, unsigned recordCount,
                            bool separateLevels)
{
    Clear();
    Format = format;
    LevelCount = uint8_t(levelCount);
    PlaneCount = uint16_t(recordCount);
    Planes = records;
    if (separateLevels) Flags |= Flag_SeparateLevels;
    if (recordCount == 1) InlinePlane = records[0];
}

bool ImageData::InitFromLevels(const ImageData& source, unsigned firstLevel, unsigned levelCount)
{
    if (firstLevel >= source.LevelCount && source.LevelCount) return false;
    if (levelCount == 0) levelCount = source.LevelCount - firstLevel;
    const unsigned planes = GetFormatPlaneCount(source.Format);
    const bool separate = (source.Flags & Flag_SeparateLevels) != 0;
    if (firstLevel == 0 || separate) {
        SetExternal(source.Format, levelCount, source.Planes + firstLevel * (separate ? planes : 0),
                    planes * (separate ? levelCount : 1), separate);
        return true;
    }
    Clear();
    if (!Initialize(source.Format, levelCount, false)) return false;
    for (unsigned i = 0; i < planes; ++i) source.Planes[i].GetMipLevel(source.Format, firstLevel, &Planes[i]);
    if (planes == 1) InlinePlane = Planes[0];
    return true;
}

void ImageData::GetPlane(unsigned index, ImagePlane* out) const
{
    // With separate level records every level of every plane is stored, however the plane count
    // was filled in; computing one from a stored level would walk past that level's memory.
    const unsigned stored = (Flags & Flag_SeparateLevels) ? GetPlaneRecordCount() : PlaneCount;
    if (index < stored) {
        *out = Planes[index];
        return;
    }
    Planes[index % PlaneCount].GetMipLevel(Format, index / PlaneCount, out);
}

unsigned ImageData::GetPlaneRecordCount() const
{
    if (!(Flags & Flag_SeparateLevels)) return PlaneCount;
    const unsigned planes = GetFormatPlaneCount(Format);
    return (planes ? planes : 1) * LevelCount;
}

void ImageData::CopyRowsFrom(const ImageData& source, RowCopyFunc copy, void* argument)
{
    const unsigned n = source.GetPlaneRecordCount();
    for (unsigned i = 0; i < n; ++i) {
        ImagePlane s, d;
        source.GetPlane(i, &s);
        GetPlane(i, &d);
        d.CopyRowsFrom(s, source.Format, i, copy, Pal, argument);
    }
}

void ImageData::ResizeFrom(const ImageData& source, unsigned kind)
{
    const unsigned n = source.GetPlaneRecordCount();
    for (unsigned i = 0; i < n; ++i) {
        ImagePlane s, d;
        source.GetPlane(i, &s);
        GetPlane(i, &d);
        ResizeImageBilinear(d.Data, int64_t(d.Width), int64_t(d.Height), int64_t(d.Pitch), s.Data,
                            int64_t(s.Width), int64_t(s.Height), int64_t(s.Pitch), kind);
    }
}

} // namespace Vantorium::Render
