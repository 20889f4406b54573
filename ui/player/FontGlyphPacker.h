// FontGlyphPacker: pre-renders the glyphs of a movie's fonts at bind time. It measures every
// outline at the nominal size, lets identical outlines of one font share a bitmap, arranges the
// glyph rectangles on as few textures as it can, rasterises them into 8-bit coverage images and
// records a texture glyph per glyph in each font's texture glyph data.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/player/FontPackParams.h"
#include "ui/render/text/Rasterizer.h"
#include "ui/render/text/RectPacker.h"

#include <cstdint>
#include <unordered_map>

namespace Vantorium {
class MemoryHeap;
}
namespace Vantorium::Render {
class ShapeDataInterface;
}

namespace Vantorium::Wqo {

class FontData;
class FontResource;

class FontGlyphPacker : public RefCountBaseNTS<FontGlyphPacker, 74> {
public:
    // Sizes out of reason are clamped (see FontPackParams).
    FontGlyphPacker(const FontPackParams& params, uint32_t* nextTextureId, MemoryHeap* heap);

    // Packs the fonts that have no texture glyph data yet (and not more glyphs than the limit).
    void Pack(const ArrayData<FontResource*>& fonts);

    // The bind process's entry: nothing without parameters.
    static void PackFonts(const FontPackParams* params, const ArrayData<FontResource*>& fonts,
                          uint32_t* nextTextureId, MemoryHeap* heap);

    // Outline hash over styles, start points and edges, each value's bytes from last to first.
    static uint32_t HashOutline(const Render::ShapeDataInterface& outline);
    static bool EqualOutlines(const Render::ShapeDataInterface& a, const Render::ShapeDataInterface& b);

private:
    struct GlyphRecord {
        FontData* pFont;
        uint32_t GlyphIndex;
        int32_t DuplicateOf;
        uint32_t TextureIndex;
        float X1, Y1, X2, Y2;
        float OriginX, OriginY;
        bool Placed;
    };
    struct OutlineKey {
        const FontData* pFont;
        const Render::ShapeDataInterface* pOutline;
        uint32_t Hash;
        bool operator==(const OutlineKey& o) const;
    };
    struct OutlineKeyHash {
        size_t operator()(const OutlineKey& k) const;
    };

    void CollectGlyphs(FontData* font);
    uint32_t ArrangeRecords();
    uint32_t ArrangeRun(size_t first, size_t end, uint32_t firstTexture);
    void RenderTexture(uint32_t index);
    void RasteriseGlyph(const GlyphRecord& record, uint8_t* pixels, uint64_t pitch, uint32_t width, uint32_t height);

    bool SeparateTextures = false;
    uint32_t GlyphCountLimit = 0;
    uint32_t NominalSize = 48;
    uint32_t Margin = 3;
    uint32_t TextureWidth = 1024;
    uint32_t TextureHeight = 1024;
    uint32_t* pNextTextureId;
    MemoryHeap* pHeap;
    Render::RectPacker Packer;
    Render::Rasterizer Raster;
    ArrayData<GlyphRecord> Records;
    std::unordered_map<OutlineKey, uint32_t, OutlineKeyHash> Outlines;
    ArrayData<uint8_t> RowBuffer;
};

} // namespace Vantorium::Wqo
