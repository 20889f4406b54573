#include "ui/player/FontHandle.h"

#include "ui/player/FontManager.h"

#include <cstring>

namespace Vantorium::Wqo {

FontHandle::FontHandle(FontManager* manager, Render::Font* font, const char* requestedName, uint32_t overrideFlags,
                       MovieDefImpl* source)
    : Render::Text::FontHandle(manager, font, overrideFlags), pSourceMovieDef(source)
{
    const char* own = font ? font->GetName() : nullptr;
    if (requestedName && *requestedName &&
        (!own || String::CompareNoCase(requestedName, std::strlen(requestedName), own) != 0))
        FontName = requestedName;
}

FontHandle::FontHandle(const FontHandle& other)
    : Render::Text::FontHandle(other.pManager, other.pFont.Get(), other.OverrideFlags, nullptr, other.FontScaleFactor),
      pSourceMovieDef(other.pSourceMovieDef)
{
    FontName = other.FontName;
}

FontHandle::~FontHandle()
{
    if (pManager) static_cast<FontManager*>(pManager)->RemoveFromCache(this);
}

} // namespace Vantorium::Wqo
