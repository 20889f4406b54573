// GlyphRenderRequest: the per-run state of a text mesh build. The builder keeps the current font,
// size, colour and pen in it; the glyph cache fills the glyph fields (outline, bitmap, bounds,
// units per em) for each glyph and reads them when it rasterises.
#pragma once

#include "ui/render/core/Matrix2x4.h"
#include "ui/render/text/RasterParams.h"

#include <cstdint>

namespace Vantorium::Render {

class Font;
class FontCacheHandle;
class GlyphRaster;
class ShapeDataInterface;

struct GlyphRenderRequest {
    RasterParams Params;
    float Bounds[4] = {0, 0, 0, 0}; // the layout's
    Font* pFont = nullptr;
    FontCacheHandle* pHandle = nullptr;
    float FontSize = 0;     // twips
    uint32_t OutlineSize = 0; // pixel size of a size-specific outline, 0 for the general one
    uint32_t BitmapSize = 0;  // non-zero: the glyph comes from a font bitmap
    float UnitsPerEm = 1024.0f;
    float NominalSize = 512.0f;
    float TextureGlyphSize = 0;
    uint32_t Color = 0;
    float PenX = 0, PenY = 0;
    float GlyphBounds[4] = {0, 0, 0, 0}; // x-min, y-min, x-max, y-max in font units, y down
    Matrix2x4 NodeMatrix;
    Matrix2x4 InverseNodeMatrix;
    float PixelScale = 1.0f;
    // Scale applied to blur radii (a glyph drawn at another size than its key's).
    float SizeScale = 1.0f;
    uint32_t ResolutionOverride = 0; // units per em of a size-specific outline, 0 for none
    const ShapeDataInterface* pOutline = nullptr;
    const GlyphRaster* pBitmap = nullptr;
};

} // namespace Vantorium::Render
