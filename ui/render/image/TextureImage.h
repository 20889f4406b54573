// TextureImage: an image that is nothing but a texture (made straight from an image source, or a
// glyph cache's texture). It has no CPU pixels; every texture loss drops its texture.
#pragma once

#include "ui/render/image/Image.h"

namespace Vantorium::Render {

class TextureImage : public Image {
public:
    // The texture's reference passes to the image.
    TextureImage(uint32_t format, ImageSize size, uint32_t use, Texture* texture, ImageUpdateSync* sync = nullptr);

    uint32_t GetImageKind() const override { return ImageKind_Texture; }
    uint32_t GetPixelFormat() const override { return Format; }
    ImageSize GetDimensions() const override { return Size; }
    unsigned GetLevelCount() const override;
    uint32_t GetUseFlags() const override { return Use; }
    Texture* GetTexture(TextureManager*) override { return pTexture.load(); }
    void OnTextureLost(unsigned) override { DropTexture(); }

private:
    uint32_t Format;
    ImageSize Size;
    uint32_t Use;
};

} // namespace Vantorium::Render
