// TextureGlyphData: a font's pre-rendered glyphs: one texture glyph per glyph index, the size the
// bitmaps were drawn at (pixels per 1536 outline units), their margin, the texture size, and the
// image resources of the textures by texture id.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/player/ImageResource.h"
#include "ui/render/text/TextureGlyph.h"

#include <cstdint>

namespace Vantorium::Wqo {

class TextureGlyphData : public Render::TextureGlyphData {
public:
    class TextureGlyphVisitor {
    public:
        virtual ~TextureGlyphVisitor() = default;
        virtual void Visit(unsigned index, Render::TextureGlyph* glyph) = 0;
    };

    TextureGlyphData(unsigned glyphCount, uint32_t flag);
    TextureGlyphData(const TextureGlyphData& other);
    TextureGlyphData& operator=(const TextureGlyphData&) = delete;

    // An index outside the array gives one shared empty glyph.
    Render::TextureGlyph* GetTextureGlyph(unsigned index) const;
    // Copies the glyph's image (counted) and coordinates; the array grows as needed. False when
    // it cannot grow.
    bool SetTextureGlyph(unsigned index, const Render::TextureGlyph& glyph);
    size_t GetGlyphCount() const { return Glyphs.GetSize(); }

    // Inserts or replaces the texture of an id.
    void AddTexture(uint32_t id, ImageResource* image);
    ImageResource* GetTexture(uint32_t id) const;
    size_t GetTextureCount() const { return Textures.GetSize(); }

    void VisitGlyphs(TextureGlyphVisitor* visitor) const;

    uint32_t NominalSize = 48;
    uint32_t Margin = 3;
    uint32_t TextureWidth = 1024;
    uint32_t TextureHeight = 1024;
    uint32_t Flag = 0;

private:
    struct TextureEntry {
        uint32_t Id;
        Ptr<ImageResource> pImage;
    };
    ArrayData<Ptr<Render::TextureGlyph>> Glyphs;
    ArrayData<TextureEntry> Textures; // few per font: searched in order
};

} // namespace Vantorium::Wqo
