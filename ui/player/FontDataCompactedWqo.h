// FontDataCompactedWqo: a font kept as its compacted block (the DefineCompactedFont tag's body).
// Every query reads the block through its CompactedFont reader and scales font units by
// 1024 / nominal size; outlines are decoded only when BuildGlyphShape asks, straight into the
// packed glyph form. There are no per-glyph objects, no texture glyphs and no shape objects.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/player/CompactedFont.h"
#include "ui/render/text/Font.h"

#include <cstdint>

namespace Vantorium::Wqo {

class FontDataCompactedWqo : public Render::Font {
public:
    FontDataCompactedWqo();
    ~FontDataCompactedWqo() override = default;

    // The block to fill before ReadHeader.
    ArrayData<uint8_t>& GetBlock() { return Block; }
    // Reads the block's header; false when it does not fit (the font then has no glyphs).
    bool ReadHeader();
    const CompactedFont& GetReader() const { return *pReader; }

    const char* GetName() const override { return pReader->GetName(); }
    int GetGlyphIndex(uint16_t code) override { return pReader->FindGlyph(code); }
    float GetAdvance(unsigned glyphIndex) const override;
    float GetKerningAdjustment(unsigned firstCode, unsigned secondCode) const override;
    float GetGlyphWidth(unsigned glyphIndex) const override;
    float GetGlyphHeight(unsigned glyphIndex) const override;
    Render::GlyphBox& GetGlyphBounds(unsigned glyphIndex, Render::GlyphBox* box) const override;
    // Writes the glyph's contours (the pixel size is not used: the outline is the font's own).
    bool BuildGlyphShape(unsigned glyphIndex, unsigned pixelSize, Render::GlyphShape* shape) const override;
    int GetCharValue(unsigned glyphIndex) const override;
    uint32_t GetGlyphShapeCount() const override { return pReader->GetGlyphCount(); }
    bool HasGlyphs() const override { return pReader->GetGlyphCount() != 0; }
    String GetCharRanges() const override;

private:
    // Font units to em units; 0 while the nominal size is 0.
    float Scale() const;

    ArrayData<uint8_t> Block;
    Ptr<CompactedFont> pReader;
};

} // namespace Vantorium::Wqo
