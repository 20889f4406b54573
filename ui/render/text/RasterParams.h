// RasterParams: how a layout's glyphs are rasterised: the key templates of the plain and the
// shadow glyph (flags, blur and strength; the mesh provider fills handle, glyph and height), and
// the shadow's colour and offset in twips. Copied whole from writer to layout to mesh provider.
#pragma once

#include "ui/render/text/GlyphKey.h"

#include <cstdint>

namespace Vantorium::Render {

struct RasterParams {
    GlyphKey Glyph;
    GlyphKey Shadow;
    uint32_t ShadowColor = 0;
    float ShadowOffsetX = 0;
    float ShadowOffsetY = 0;
};
static_assert(sizeof(RasterParams) == 64);

} // namespace Vantorium::Render
