#include "ui/render/text/GlyphTextureImage.h"

#include "ui/render/image/Texture.h"
#include "ui/render/text/GlyphCache.h"

namespace Vantorium::Render {

bool GlyphTextureImage::MapPixels(ImageData& out, unsigned firstLevel, unsigned levelCount)
{
    Texture* texture = pTexture.load();
    return texture && texture->MapLevels(out, firstLevel, levelCount);
}

bool GlyphTextureImage::UnmapPixels()
{
    Texture* texture = pTexture.load();
    return texture && texture->Unmap();
}

void GlyphTextureImage::OnTextureLost(unsigned reason)
{
    // A mapping still open on the lost texture would outlive it.
    if (Texture* texture = pTexture.load(); texture && texture->GetMapping()) texture->Unmap();
    TextureImage::OnTextureLost(reason);
    if (pCache) pCache->EvictTexture(TextureIndex);
}

} // namespace Vantorium::Render
