// GlyphRaster: a font's bitmap of one glyph at one pixel size: one coverage byte per pixel, rows
// packed (pitch = width), and the offset of its top-left pixel from the glyph origin.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"

#include <cstdint>

namespace Vantorium::Render {

class GlyphRaster : public RefCountBase<GlyphRaster, 74> {
public:
    ArrayData<uint8_t> Pixels{nullptr, 74};
    uint32_t Width = 0;
    uint32_t Height = 0;
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    uint32_t PixelSize = 0;

    // Sizes the pixels and clears them; false (nothing changed) when out of memory.
    bool Resize(uint32_t width, uint32_t height)
    {
        if (!Pixels.Resize(size_t(width) * height)) return false;
        Width = width;
        Height = height;
        for (size_t i = 0; i < Pixels.GetSize(); ++i) Pixels[i] = 0;
        return true;
    }
};

} // namespace Vantorium::Render
