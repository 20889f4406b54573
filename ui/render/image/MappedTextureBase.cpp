#include "ui/render/image/MappedTextureBase.h"

#include "ui/render/image/Texture.h"

namespace Vantorium::Render {

Texture* MappedTextureBase::Unmap(bool)
{
    Texture* texture = pTexture;
    if (texture) texture->SetMapping(nullptr);
    pTexture = nullptr;
    FirstLevel = 0;
    LevelCount.store(0);
    return texture;
}

} // namespace Vantorium::Render
