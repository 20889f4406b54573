// GlyphCacheBase: what the 2D renderer asks of the glyph cache it owns. The text engine's
// GlyphCache implements it, and the renderer is handed a factory for it, so the render core never
// names a text class and a renderer built without the text engine simply draws no text.
#pragma once

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Render {

class HAL;
class PrimitiveFillManager;

class GlyphCacheBase {
public:
    // Binds the HAL and the fill manager; the textures are made at once when the HAL is ready.
    virtual void Initialize(HAL* hal, PrimitiveFillManager* fills) = 0;
    // Drops the textures, slots and queued uploads, leaving a cache Initialize can fill again.
    virtual void Reset() = 0;
    // The frame's first step: makes the textures when the HAL became ready since.
    virtual void OnBeginFrame() = 0;
    virtual void AddCacheRef() = 0;
    virtual void ReleaseCache() = 0;

protected:
    ~GlyphCacheBase() = default;
};

// Makes a glyph cache with one reference for the caller, over the given heap; null on failure.
using GlyphCacheFactory = GlyphCacheBase* (*)(MemoryHeap* heap);

} // namespace Vantorium::Render
