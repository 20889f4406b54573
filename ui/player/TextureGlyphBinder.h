// TextureGlyphBinder: gives the texture glyphs loaded with a movie their images: a glyph that
// names an image resource of the movie's bind table takes that resource's image.
#pragma once

#include "ui/player/TextureGlyphData.h"

namespace Vantorium::Wqo {

class MovieDefImpl;

class TextureGlyphBinder : public TextureGlyphData::TextureGlyphVisitor {
public:
    explicit TextureGlyphBinder(const MovieDefImpl* binding) : pBinding(binding) {}
    void Visit(unsigned index, Render::TextureGlyph* glyph) override;

private:
    const MovieDefImpl* pBinding;
};

} // namespace Vantorium::Wqo
