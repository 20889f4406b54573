// Font: the interface every font of a movie gives the text engine. All metrics are in a square of
// 1,024 units per em whatever the stored units; glyph index 0xFFFF (-1 in 16 bits) is the missing
// glyph. The font classes of the player derive from it; the text engine only calls it.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"

#include <atomic>
#include <cstdint>

namespace Vantorium {
class Log;
}

namespace Vantorium::Render {

class ShapeDataInterface;
class GlyphShape;
class GlyphRaster;
class TextureGlyph;
class TextureGlyphData;
class FontCacheHandle;
class FontCacheHandleManager;

struct GlyphBox {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

class Font : public RefCountBase<Font, 74> {
public:
    enum : uint32_t {
        Italic = 0x1,
        Bold = 0x2,
        GridFit = 0x10,
        SizeSpecific = 0x20,
        PixelSnap = 0x80,
        AlwaysTextureGlyphs = 0x1000,
        GridFitAlt = 0x2000,
        RasterText = 0x8000,
        TextureFill13 = 0x10000,
    };
    static constexpr uint32_t MissingGlyph = 0xFFFF;

    float Ascent = 0;
    float Descent = 0;
    float Leading = 0;
    uint32_t Flags = 0;
    // Font units below the base line about which synthesised italics lean.
    float ItalicPivot = 0;
    // Hinting heights, written by the hinting measure once per font.
    int16_t XHeight = 0;
    int16_t CapHeight = 0;
    // The glyph cache's handle of this font and the counted manager that made it; the manager may
    // run on another thread, so the reference is taken and dropped by atomic exchange.
    FontCacheHandle* pFontCacheHandle = nullptr;
    std::atomic<FontCacheHandleManager*> pCacheManager{nullptr};

    // Tells the glyph cache that the font is going, so its glyphs can be dropped.
    ~Font() override;

    virtual const char* GetName() const = 0;
    // The glyph of a character code; -1 (all ones) when the font has none.
    virtual int GetGlyphIndex(uint16_t code) = 0;
    virtual float GetAdvance(unsigned glyphIndex) const = 0;
    virtual float GetKerningAdjustment(unsigned firstCode, unsigned secondCode) const = 0;
    virtual float GetGlyphWidth(unsigned glyphIndex) const = 0;
    virtual float GetGlyphHeight(unsigned glyphIndex) const = 0;
    // y grows downwards.
    virtual GlyphBox& GetGlyphBounds(unsigned glyphIndex, GlyphBox* box) const = 0;
    virtual bool HasSizeSpecificOutline(unsigned, float) const { return false; }
    virtual bool HasGlyphBitmap(unsigned, float) const { return false; }
    virtual TextureGlyph* GetTextureGlyph(unsigned) const { return nullptr; }
    virtual TextureGlyphData* GetTextureGlyphData() const { return nullptr; }
    virtual void SetTextureGlyphData(TextureGlyphData*) {}
    virtual float GetTextureGlyphHeight() const { return 0; }
    virtual ShapeDataInterface* GetGlyphShape(unsigned) const { return nullptr; }
    // The outline the font made for one pixel size, written into the shape.
    virtual bool BuildGlyphShape(unsigned, unsigned, GlyphShape*) const { return false; }
    // The font's bitmap of a glyph at one pixel size.
    virtual bool GetGlyphBitmap(unsigned, unsigned, GlyphRaster*) const { return false; }
    virtual bool HasThirdQuery() const { return false; }
    virtual int GetCharValue(unsigned) const { return -1; }
    virtual uint32_t GetGlyphShapeCount() const = 0;
    virtual bool HasGlyphs() const = 0;
    virtual String GetCharRanges() const { return String(); }
    virtual float GetNominalGlyphWidth() const { return 512.0f; }
    virtual float GetNominalGlyphHeight() const { return 1024.0f; }

    // Height above the base line of the glyph of a character (font units), 0 when the font has
    // no such glyph or its top is below one unit.
    int16_t GlyphTop(uint16_t code);
    // Measures XHeight and CapHeight from the reference letters once; a font without them gets
    // -1 in both (grid fitting off) and a warning to log, when given.
    void MeasureHintingHeights(Log* log);
};

} // namespace Vantorium::Render
