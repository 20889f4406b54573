// TextureGlyph: a glyph a font brings already drawn: its image (the font's glyph texture), the
// texture-coordinate box of the glyph in it and the texture coordinates of the glyph origin.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/image/Image.h"

namespace Vantorium::Render {

class TextureGlyph : public RefCountBase<TextureGlyph, 74> {
public:
    ~TextureGlyph() override
    {
        if (pImage) pImage->Release();
    }
    // The reference passes to the glyph.
    void SetImage(Image* image)
    {
        if (pImage) pImage->Release();
        pImage = image;
    }
    Image* GetImage() const { return pImage; }

    float UvBox[4] = {0, 0, 0, 0}; // s1, t1, s2, t2
    float UvOrigin[2] = {0, 0};
    // The movie resource holding the image while the image is not set yet; -1 for none.
    int32_t ImageResourceIndex = -1;

private:
    Image* pImage = nullptr;
};

// The counted holder of a font's texture glyphs; the player gives it its content. Plain counts:
// it stays with the thread that loads the font.
class TextureGlyphData : public RefCountBaseNTS<TextureGlyphData, 74> {
public:
    ~TextureGlyphData() override = default;
};

} // namespace Vantorium::Render
