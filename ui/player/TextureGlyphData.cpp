#include "ui/player/TextureGlyphData.h"

#include <cstring>

namespace Vantorium::Wqo {

namespace {

Render::TextureGlyph* CopyGlyph(const Render::TextureGlyph& from)
{
    auto* glyph = new Render::TextureGlyph();
    if (Render::Image* image = from.GetImage()) {
        image->AddRef();
        glyph->SetImage(image);
    }
    std::memcpy(glyph->UvBox, from.UvBox, sizeof glyph->UvBox);
    std::memcpy(glyph->UvOrigin, from.UvOrigin, sizeof glyph->UvOrigin);
    glyph->ImageResourceIndex = from.ImageResourceIndex;
    return glyph;
}

} // namespace

TextureGlyphData::TextureGlyphData(unsigned glyphCount, uint32_t flag) : Flag(flag)
{
    if (!Glyphs.Resize(glyphCount)) return;
    for (size_t i = 0; i < glyphCount; ++i) Glyphs[i] = Ptr<Render::TextureGlyph>::Adopt(new Render::TextureGlyph());
}

TextureGlyphData::TextureGlyphData(const TextureGlyphData& other)
    : NominalSize(other.NominalSize), Margin(other.Margin), TextureWidth(other.TextureWidth),
      TextureHeight(other.TextureHeight), Flag(other.Flag)
{
    if (Glyphs.Resize(other.Glyphs.GetSize()))
        for (size_t i = 0; i < Glyphs.GetSize(); ++i)
            Glyphs[i] = Ptr<Render::TextureGlyph>::Adopt(CopyGlyph(*other.Glyphs[i]));
    for (size_t i = 0; i < other.Textures.GetSize(); ++i) Textures.PushBack(other.Textures[i]);
}

Render::TextureGlyph* TextureGlyphData::GetTextureGlyph(unsigned index) const
{
    if (index < Glyphs.GetSize()) return Glyphs[index].Get();
    // Not on any heap: it outlives every heap, and its one reference is never given back.
    static Render::TextureGlyph empty;
    return &empty;
}

bool TextureGlyphData::SetTextureGlyph(unsigned index, const Render::TextureGlyph& glyph)
{
    const size_t old = Glyphs.GetSize();
    if (index >= old) {
        if (!Glyphs.Resize(size_t(index) + 1)) return false;
        for (size_t i = old; i < Glyphs.GetSize(); ++i) Glyphs[i] = Ptr<Render::TextureGlyph>::Adopt(new Render::TextureGlyph());
    }
    Glyphs[index] = Ptr<Render::TextureGlyph>::Adopt(CopyGlyph(glyph));
    return true;
}

void TextureGlyphData::AddTexture(uint32_t id, ImageResource* image)
{
    for (size_t i = 0; i < Textures.GetSize(); ++i)
        if (Textures[i].Id == id) {
            Textures[i].pImage = image;
            return;
        }
    Textures.PushBack({id, Ptr<ImageResource>(image)});
}

ImageResource* TextureGlyphData::GetTexture(uint32_t id) const
{
    for (size_t i = 0; i < Textures.GetSize(); ++i)
        if (Textures[i].Id == id) return Textures[i].pImage.Get();
    return nullptr;
}

void TextureGlyphData::VisitGlyphs(TextureGlyphVisitor* visitor) const
{
    for (size_t i = 0; i < Glyphs.GetSize(); ++i) visitor->Visit(unsigned(i), Glyphs[i].Get());
}

} // namespace Vantorium::Wqo
