// ImageSource: a decodable picture (a file) that knows its format, size and levels and makes the
// actual image: a texture image, a raw image of decoded pixels, or a memory-buffer image that
// decodes whenever its texture is filled.
#pragma once

#include "ui/render/image/ImageBase.h"

namespace Vantorium::Render {

struct ImageCreateArgs;

class ImageSource : public ImageBase {
public:
    uint32_t GetImageKind() const override { return ImageKind_Source; }
    // True when the image should keep its file bytes and decode later rather than now.
    virtual bool CanDeferDecode(const ImageCreateArgs& args) const;
    virtual Image* CreateImage(const ImageCreateArgs& args) = 0;
    virtual uint32_t GetUseFlags() const { return 0; }

protected:
    // Makes a texture image (render thread, manager able) or a raw image decoded now.
    Image* CreateImageFromSource(const ImageCreateArgs& args);
};

} // namespace Vantorium::Render
