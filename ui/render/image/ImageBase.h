// ImageBase: the root shared by images and image sources (decodable files): kind, format, size,
// bounds, levels, and decoding into a caller-prepared ImageData through a row copy function.
// Counts are atomic: images cross to the render thread.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/image/ImagePlane.h"

#include <cstdint>

namespace Vantorium::Render {

class Image;
class ImageData;

enum ImageKind : uint32_t {
    ImageKind_Source = 0,
    ImageKind_Plain = 1,
    ImageKind_Raw = 2,
    ImageKind_Gradient = 3,
    ImageKind_Texture = 4,
    ImageKind_Sub = 5,
    ImageKind_Drawable = 6,
};

struct ImageRect {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool operator==(const ImageRect&) const = default;
};

class ImageBase : public RefCountBaseV<ImageBase, 3> {
public:
    virtual uint32_t GetImageKind() const = 0;
    virtual uint32_t GetPixelFormat() const = 0;
    virtual ImageSize GetDimensions() const = 0;
    virtual ImageRect GetBounds() const
    {
        const ImageSize s = GetDimensions();
        return {0, 0, int32_t(s.Width), int32_t(s.Height)};
    }
    virtual unsigned GetLevelCount() const = 0;
    virtual bool DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument) = 0;
    virtual Image* AsImage() { return nullptr; }
    virtual bool IsDelegateImage() const { return false; }
};

} // namespace Vantorium::Render
