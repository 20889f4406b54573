#include "ui/render/image/TextureImage.h"

#include "ui/render/image/Texture.h"

namespace Vantorium::Render {

TextureImage::TextureImage(uint32_t format, ImageSize size, uint32_t use, Texture* texture, ImageUpdateSync* sync)
    : Image(sync), Format(format), Size(size), Use(use)
{
    pTexture.store(texture);
}

unsigned TextureImage::GetLevelCount() const
{
    Texture* t = pTexture.load();
    if (!t || (Use & ImageUse_GenMipmaps)) return 1;
    return t->GetLevelCount();
}

} // namespace Vantorium::Render
