// GlyphKey: the identity of one raster glyph in the glyph cache: the font's cache handle, the
// glyph, its raster height in 1/16 pixel, flags and the effect's blur and strength (1/16 units).
// A layout carries two key templates (plain and shadow) with handle, glyph and height left zero.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

class FontCacheHandle;

struct GlyphKey {
    enum FlagBits : uint16_t {
        QuarterPixelSizes = 0x01,
        GridFitWanted = 0x02,
        WideRendering = 0x04,
        BoldGlyph = 0x08,
        ItalicGlyph = 0x10,
        Knockout = 0x20,
        FromBitmap = 0x200,
    };

    FontCacheHandle* pHandle = nullptr;
    uint16_t GlyphIndex = 0;
    uint16_t Height = 0;
    uint16_t Flags = 0;
    uint16_t BlurX = 0;
    uint16_t BlurY = 0;
    uint16_t Strength = 0;

    // Unmasked: a table masks it by its size minus one.
    uint64_t Hash() const
    {
        const uint64_t h = reinterpret_cast<uintptr_t>(pHandle);
        return h ^ (h >> 6) ^ GlyphIndex ^ Height ^ Flags ^ BlurX ^ (uint64_t(BlurY) << 1) ^ Strength;
    }
    bool operator==(const GlyphKey& o) const
    {
        return pHandle == o.pHandle && GlyphIndex == o.GlyphIndex && Height == o.Height && Flags == o.Flags &&
               BlurX == o.BlurX && BlurY == o.BlurY && Strength == o.Strength;
    }
};

} // namespace Vantorium::Render
