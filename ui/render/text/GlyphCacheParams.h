// GlyphCacheParams: the glyph cache's settings, replaced whole by GlyphCache::SetParams.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

struct GlyphCacheParams {
    uint32_t TexturePixelWidth = 1024;
    uint32_t TexturePixelHeight = 1024;
    uint32_t TextureCount = 1; // at most 32 are made
    uint32_t MaxSlotHeight = 48;
    uint32_t SlotMargin = 2;
    uint32_t StagingWidth = 256;
    uint32_t StagingHeight = 512;
    float RasterOversizeFactor = 1.0f;
    uint32_t MaxVectorShapes = 500;
    float ItalicSkewAngle = 0.25f;
    float BoldStrokeFactor = 0.045f;
    float OutlineStrokeFactor = 0.01f;
    float EffectSizeFactor = 1.0f;
    bool EnableGridFit = true;
    bool VectorWhenFull = false;
    bool WaitForFences = true;
};

} // namespace Vantorium::Render
