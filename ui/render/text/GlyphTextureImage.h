// GlyphTextureImage: one glyph texture of the glyph cache. It maps its texture's first level for
// the cache's mapped uploads, and a texture lost by the device evicts every glyph in it.
#pragma once

#include "ui/render/image/TextureImage.h"

#include <cstdint>

namespace Vantorium::Render {

class GlyphCache;

class GlyphTextureImage : public TextureImage {
public:
    GlyphTextureImage(GlyphCache* cache, uint32_t index, uint32_t format, ImageSize size, uint32_t use)
        : TextureImage(format, size, use, nullptr), pCache(cache), TextureIndex(index)
    {
    }

    // The texture's reference passes to the image.
    void SetTexture(Texture* texture) { ReplaceTexture(texture); }
    bool MapPixels(ImageData& out, unsigned firstLevel, unsigned levelCount) override;
    bool UnmapPixels() override;
    void OnTextureLost(unsigned reason) override;
    // The cache is going: a later loss has no one to tell.
    void ForgetCache() { pCache = nullptr; }

private:
    GlyphCache* pCache;
    uint32_t TextureIndex;
};

} // namespace Vantorium::Render
