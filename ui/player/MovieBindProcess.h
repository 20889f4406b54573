// MovieBindProcess: the font steps of binding a movie definition: every font with texture glyphs
// is wrapped so its glyphs take this movie's images, then, when the host set font pack
// parameters, the fonts without texture glyphs get them drawn.
#pragma once

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Wqo {

class FontPackParams;
class MovieDefImpl;

class MovieBindProcess {
public:
    static void BindFonts(MovieDefImpl* def, const FontPackParams* params, MemoryHeap* heap);
};

} // namespace Vantorium::Wqo
