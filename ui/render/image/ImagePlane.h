// ImagePlane: one plane of pixel memory (or one level of it): size, bytes per row (per block row
// for block formats), the bytes from Data to the end of the plane's memory, and the data.
#pragma once

#include "ui/render/image/ImageFormat.h"

#include <cstdint>

namespace Vantorium::Render {

class Palette;
using RowCopyFunc = void (*)(uint8_t* dest, const uint8_t* source, uint64_t byteCount, const Palette* palette,
                             void* argument);

struct ImagePlane {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint64_t Pitch = 0;
    uint64_t DataSize = 0;
    uint8_t* Data = nullptr;

    // Level n of the chain this record starts.
    void GetMipLevel(uint32_t format, unsigned level, ImagePlane* out) const;
    // Copies rows of source into this plane through the copy function; the plane index is unused.
    void CopyRowsFrom(const ImagePlane& source, uint32_t format, unsigned plane, RowCopyFunc copy,
                      const Palette* palette, void* argument);
    // Linear rescale with 10-bit fractions, used to halve mip levels. Never reads past the
    // source: an axis the destination is larger along is clamped to the source's last pixel.
    void ScaleFrom(const ImagePlane& source, uint32_t format);
};

} // namespace Vantorium::Render
