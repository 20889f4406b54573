// WrapperImageSource: an image source around an existing image; format, size, levels and decoding
// are the wrapped image's. Made into an image, it gives the wrapped image itself when decoding
// may wait, or a raw image decoded from it.
#pragma once

#include "ui/render/image/Image.h"
#include "ui/render/image/ImageSource.h"

namespace Vantorium::Render {

class WrapperImageSource : public ImageSource {
public:
    explicit WrapperImageSource(Image* image) : pImage(image) { pImage->AddRef(); }
    ~WrapperImageSource() override { pImage->Release(); }

    uint32_t GetImageKind() const override { return pImage->GetImageKind(); }
    uint32_t GetPixelFormat() const override { return pImage->GetPixelFormat(); }
    ImageSize GetDimensions() const override { return pImage->GetDimensions(); }
    unsigned GetLevelCount() const override { return pImage->GetLevelCount(); }
    bool DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument) override
    {
        return pImage->DecodeInto(dest, copy, argument);
    }
    Image* AsImage() override { return pImage; }
    Image* CreateImage(const ImageCreateArgs& args) override
    {
        if (!CanDeferDecode(args)) return CreateImageFromSource(args);
        pImage->AddRef();
        return pImage;
    }

protected:
    Image* pImage;
};

} // namespace Vantorium::Render
