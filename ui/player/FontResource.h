// FontResource: the resource a font is kept under: in a movie's resource table under the font's
// character id, or in a resource library under a system-font key. It holds one reference to its
// font for its whole life.
#pragma once

#include "ui/player/Resource.h"
#include "ui/render/text/Font.h"

namespace Vantorium::Wqo {

class MovieDef;

class FontResource : public Resource {
public:
    // A movie's font; binding is the definition that defined it (not counted).
    FontResource(Render::Font* font, MovieDef* binding) : pFont(font), pBinding(binding) {}
    // A shared font (a system font); no binding.
    FontResource(Render::Font* font, const ResourceKey& key) : pFont(font), Key(key) {}

    ResourceKey GetKey() override { return Key; }
    uint32_t GetResourceTypeCode() const override { return RT_Font; }

    Render::Font* GetFont() const { return pFont.Get(); }
    MovieDef* GetBinding() const { return pBinding; }
    uint32_t GetFontFlags() const { return pFont ? pFont->Flags : 0; }
    const char* GetName() const { return pFont ? pFont->GetName() : nullptr; }
    // A font with texture glyphs is wrapped once for its binding (the one given, else the
    // resource's own), so its glyphs take the images of that movie.
    void BindTextures(MovieDef* binding = nullptr);

private:
    Ptr<Render::Font> pFont;
    MovieDef* pBinding = nullptr;
    ResourceKey Key;
};

} // namespace Vantorium::Wqo
