// ImageData: the plain description of pixel memory an image owns, a staging buffer, a mapped
// texture or a decoder's output: format, use, flags, levels and plane records (one inline, or an
// array). Records past PlaneCount are not stored: they are computed as mip levels of the stored
// ones. It never owns pixel memory; used by one thread at a time.
#pragma once

#include "ui/render/image/ImagePlane.h"

#include <cstdint>

namespace Vantorium::Render {

class Palette;

class ImageData {
public:
    enum Flag : uint8_t {
        Flag_SeparateLevels = 0x01,
        Flag_AllocatedPlanes = 0x02,
        Flag_LocalHeapPlanes = 0x04,
        Flag_Mapped = 0x10,
    };

    ImageData() = default;
    ~ImageData() { Clear(); }
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

    bool Initialize(uint32_t format, unsigned levelCount, bool separateLevels);
    void Clear();
    void FreePlanes();
    void CopyFrom(const ImageData& source);
    void SetExternal(uint32_t format, unsigned levelCount, ImagePlane* records, unsigned recordCount,
                     bool separateLevels);
    bool InitFromLevels(const ImageData& source, unsigned firstLevel, unsigned levelCount);
    void GetPlane(unsigned index, ImagePlane* out) const;
    unsigned GetPlaneRecordCount() const;
    // Shares a palette (reference added before the old one is released); null detaches.
    void SetPalette(Palette* palette);

    // The format a decoder writes into this description: its own (staging bit aside), or the
    // decoder's when it has none. Decoders convert to it, so a caller's format always holds.
    uint32_t GetDecodeFormat(uint32_t fallback) const
    {
        const uint32_t own = Format & ~uint32_t(ImageFormat_Staging);
        return own ? own : fallback;
    }

    void CopyRowsFrom(const ImageData& source, RowCopyFunc copy, void* argument);
    // Bilinear resize of every source record into this one's (kind as GetResizeKind).
    void ResizeFrom(const ImageData& source, unsigned kind);

    uint32_t Format = 0;
    uint32_t Use = 0;
    uint8_t Flags = 0;
    uint8_t LevelCount = 0;
    uint16_t PlaneCount = 1;
    ImagePlane* Planes = &InlinePlane;
    Palette* Pal = nullptr;
    ImagePlane InlinePlane;
};

} // namespace Vantorium::Render
