// FontPackParams: the loader state (kStateType) by which the host asks for the glyphs of a
// movie's fonts to be pre-rendered at bind time: the size glyphs are drawn at (pixels per 1536
// outline units), the margin around each glyph, the texture size, whether every font gets
// textures of its own, and the largest glyph count of a font still packed (0: any).
#pragma once

#include "ui/player/StateBag.h"

#include <cstdint>

namespace Vantorium::Wqo {

class FontPackParams : public State {
public:
    static constexpr uint32_t kStateType = 14;
    // Beyond these, glyphs would be drawn larger than any texture can hold.
    static constexpr uint32_t kMaxNominalSize = 4096;
    static constexpr uint32_t kMaxMargin = 256;
    static constexpr uint32_t kMaxTextureSize = 8192;

    FontPackParams() : State(kStateType) {}

    uint32_t NominalSize = 48;
    uint32_t Margin = 3;
    uint32_t TextureWidth = 1024;
    uint32_t TextureHeight = 1024;
    bool SeparateTextures = false;
    uint32_t GlyphCountLimit = 0;
};

} // namespace Vantorium::Wqo
