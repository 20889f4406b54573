// FontHandle: a font resolved for a name and style. The name answers for the font when it differs
// from the font's own; the override flags add faked styles to the font's flags.
#pragma once

#include "ui/render/text/Font.h"

#include <cstring>

namespace Vantorium::Render::Text {

class FontManagerBase;

class FontHandle : public RefCountBase<FontHandle, 74> {
public:
    FontHandle(FontManagerBase* manager, Font* font, uint32_t overrideFlags = 0, const char* name = nullptr,
               float scale = 1.0f)
        : pManager(manager), OverrideFlags(overrideFlags), FontScaleFactor(scale), pFont(font)
    {
        if (name) FontName = name;
    }

    FontManagerBase* pManager;
    uint32_t OverrideFlags;
    String FontName;
    float FontScaleFactor;
    Ptr<Font> pFont;

    Font* GetFont() const { return pFont.Get(); }
    uint32_t GetFontFlags() const { return OverrideFlags | (pFont ? pFont->Flags : 0); }
    const char* GetFontName() const
    {
        if (!FontName.IsEmpty() || !pFont) return FontName.ToCStr();
        const char* own = pFont->GetName();
        return own ? own : "";
    }

    // The match that lets two formats share an intern: same manager, font, flags, override name
    // (byte for byte) and scale.
    bool SameAs(const FontHandle& other) const
    {
        return pManager == other.pManager && pFont.Get() == other.pFont.Get() && OverrideFlags == other.OverrideFlags &&
               FontScaleFactor == other.FontScaleFactor && FontName.GetSize() == other.FontName.GetSize() &&
               std::memcmp(FontName.ToCStr(), other.FontName.ToCStr(), FontName.GetSize()) == 0;
    }
};

} // namespace Vantorium::Render::Text
