// GlyphEvictNotifier: how the glyph slot queue tells its owner (the glyph cache) that it is about
// to take space back. Text mesh providers are only opaque pointers here.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

class TextMeshProvider;

class GlyphEvictNotifier {
public:
    virtual ~GlyphEvictNotifier() = default;
    // A slot pinned by the provider is going: it must drop its meshes that use the cache and unpin.
    virtual void NotifyEvict(TextMeshProvider* provider) = 0;
    // The queue is about to look for a victim slot for a glyph of this size.
    virtual void BeforeEvict(uint32_t width, uint32_t height) = 0;
    // Releases what can be released; true when anything was.
    virtual bool FreeIdle() = 0;
};

} // namespace Vantorium::Render
