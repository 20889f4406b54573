// FontDataBound: a font with pre-rendered glyphs as one bound movie sees it: every answer comes
// from the wrapped font except the texture glyphs, which are the movie's own copy with the images
// of the movie's bind table.
#pragma once

#include "ui/player/TextureGlyphData.h"
#include "ui/render/text/Font.h"

namespace Vantorium::Wqo {

class MovieDefImpl;

class FontDataBound : public Render::Font {
public:
    FontDataBound(Render::Font* font, const MovieDefImpl* binding);

    Render::Font* GetWrappedFont() const { return pFont.Get(); }

    const char* GetName() const override { return pFont->GetName(); }
    int GetGlyphIndex(uint16_t code) override { return pFont->GetGlyphIndex(code); }
    float GetAdvance(unsigned i) const override { return pFont->GetAdvance(i); }
    float GetKerningAdjustment(unsigned a, unsigned b) const override { return pFont->GetKerningAdjustment(a, b); }
    float GetGlyphWidth(unsigned i) const override { return pFont->GetGlyphWidth(i); }
    float GetGlyphHeight(unsigned i) const override { return pFont->GetGlyphHeight(i); }
    Render::GlyphBox& GetGlyphBounds(unsigned i, Render::GlyphBox* box) const override
    {
        return pFont->GetGlyphBounds(i, box);
    }
    bool HasSizeSpecificOutline(unsigned i, float s) const override { return pFont->HasSizeSpecificOutline(i, s); }
    bool HasGlyphBitmap(unsigned i, float s) const override { return pFont->HasGlyphBitmap(i, s); }
    Render::TextureGlyph* GetTextureGlyph(unsigned i) const override;
    Render::TextureGlyphData* GetTextureGlyphData() const override { return pTextureGlyphs.Get(); }
    // The bound copy is fixed once made.
    void SetTextureGlyphData(Render::TextureGlyphData*) override {}
    float GetTextureGlyphHeight() const override { return pFont->GetTextureGlyphHeight(); }
    Render::ShapeDataInterface* GetGlyphShape(unsigned i) const override { return pFont->GetGlyphShape(i); }
    bool BuildGlyphShape(unsigned i, unsigned size, Render::GlyphShape* shape) const override
    {
        return pFont->BuildGlyphShape(i, size, shape);
    }
    bool GetGlyphBitmap(unsigned i, unsigned size, Render::GlyphRaster* raster) const override
    {
        return pFont->GetGlyphBitmap(i, size, raster);
    }
    bool HasThirdQuery() const override { return pFont->HasThirdQuery(); }
    int GetCharValue(unsigned i) const override { return pFont->GetCharValue(i); }
    uint32_t GetGlyphShapeCount() const override { return pFont->GetGlyphShapeCount(); }
    bool HasGlyphs() const override { return pFont->HasGlyphs(); }
    String GetCharRanges() const override { return pFont->GetCharRanges(); }
    float GetNominalGlyphWidth() const override { return pFont->GetNominalGlyphWidth(); }
    float GetNominalGlyphHeight() const override { return pFont->GetNominalGlyphHeight(); }

private:
    Ptr<Render::Font> pFont;
    Ptr<TextureGlyphData> pTextureGlyphs;
};

} // namespace Vantorium::Wqo
