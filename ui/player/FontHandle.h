// Wqo::FontHandle: the player's font handle. It remembers the movie definition its font came from
// when that is another movie, and leaves its manager's cache when it goes.
#pragma once

#include "ui/player/MovieDefImpl.h"
#include "ui/render/text/FontHandle.h"

namespace Vantorium::Wqo {

class FontManager;

class FontHandle : public Render::Text::FontHandle {
public:
    // The requested name is kept only when it differs (ignoring case) from the font's own.
    FontHandle(FontManager* manager, Render::Font* font, const char* requestedName, uint32_t overrideFlags,
               MovieDefImpl* source);
    FontHandle(const FontHandle& other);
    ~FontHandle() override;

    MovieDefImpl* GetSourceMovieDef() const { return pSourceMovieDef.Get(); }

    Ptr<MovieDefImpl> pSourceMovieDef;
};

} // namespace Vantorium::Wqo
