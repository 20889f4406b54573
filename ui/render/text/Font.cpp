#include "ui/render/text/Font.h"

#include "ui/kernel/Log.h"
#include "ui/render/text/FontCacheHandleManager.h"

#include <cmath>

namespace Vantorium::Render {

Font::~Font() { FontCacheHandleManager::ReleaseManagerRef(this); }

int16_t Font::GlyphTop(uint16_t code)
{
    const int index = GetGlyphIndex(code);
    if (index == -1) return 0;
    GlyphBox box;
    const float top = -GetGlyphBounds(unsigned(index), &box).Y1;
    // Bounds come from movie data: keep what is not a height inside 16 bits.
    if (!std::isfinite(top)) return 0;
    if (top >= 32767.0f) return 32767;
    if (top <= -32768.0f) return -32768;
    return int16_t(top);
}

void Font::MeasureHintingHeights(Log* log)
{
    static const char Capitals[] = "HEFTUVWXZ";
    static const char Lower[] = "zxvwy";
    int16_t cap = 0;
    for (const char* c = Capitals; *c && !cap; ++c) cap = GlyphTop(uint16_t(*c));
    if (cap) {
        for (const char* c = Lower; *c; ++c) {
            const int16_t x = GlyphTop(uint16_t(*c));
            if (x) {
                XHeight = x;
                CapHeight = cap;
                return;
            }
        }
    }
    if (log) {
        const char* name = GetName();
        log->LogWarning("Font '%s%s%s': No hinting chars (any of 'HEFTUVWXZ' and 'zxvwy'). Auto-Hinting disabled.",
                        name ? name : "", (Flags & Bold) ? " Bold" : "", (Flags & Italic) ? " Italic" : "");
    }
    XHeight = CapHeight = -1;
}

} // namespace Vantorium::Render
