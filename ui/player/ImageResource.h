// ImageResource: an image a movie defines or loads, shared as a resource (type 0x100 + use).
#pragma once

#include "ui/player/Resource.h"
#include "ui/render/image/Image.h"

namespace Vantorium::Wqo {

class ImageResource : public Resource {
public:
    enum ImageUse : uint32_t { Use_None = 0, Use_Bitmap = 1, Use_Gradient = 2, Use_FontTexture = 3 };

    ImageResource(Render::Image* image, uint32_t use) : pImage(image), Use(use) {}
    ImageResource(Render::Image* image, const ResourceKey& key, uint32_t use) : pImage(image), Key(key), Use(use) {}

    uint32_t GetResourceTypeCode() const override { return RT_Image | (Use & 0xFF); }
    ResourceKey GetKey() override { return Key; }
    Render::Image* GetImage() const { return pImage.Get(); }
    uint32_t GetUse() const { return Use; }

private:
    Ptr<Render::Image> pImage;
    ResourceKey Key;
    uint32_t Use;
};

} // namespace Vantorium::Wqo
