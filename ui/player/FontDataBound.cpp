#include "ui/player/FontDataBound.h"

#include "ui/player/TextureGlyphBinder.h"

namespace Vantorium::Wqo {

FontDataBound::FontDataBound(Render::Font* font, const MovieDefImpl* binding) : pFont(font)
{
    Ascent = font->Ascent;
    Descent = font->Descent;
    Leading = font->Leading;
    Flags = font->Flags;
    ItalicPivot = font->ItalicPivot;
    XHeight = font->XHeight;
    CapHeight = font->CapHeight;
    // Only the player's TextureGlyphData is ever set on a font.
    if (auto* data = static_cast<TextureGlyphData*>(font->GetTextureGlyphData())) {
        pTextureGlyphs = Ptr<TextureGlyphData>::Adopt(new TextureGlyphData(*data));
        TextureGlyphBinder binder(binding);
        pTextureGlyphs->VisitGlyphs(&binder);
    }
}

Render::TextureGlyph* FontDataBound::GetTextureGlyph(unsigned i) const
{
    if (!pTextureGlyphs || i >= pTextureGlyphs->GetGlyphCount()) return nullptr;
    return pTextureGlyphs->GetTextureGlyph(i);
}

} // namespace Vantorium::Wqo
