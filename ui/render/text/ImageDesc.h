// ImageDesc: the inline image of a text format. The image itself is loaded later by the text field
// code; until then the reference is null. The image class is only declared here: the reference
// learns how to count an image from the code that stores one, where the class is complete.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/Matrix2x4.h"

#include <cstdint>

namespace Vantorium::Render {

class Image;

namespace Text {

class HTMLImageTagDesc;

class ImageRef {
public:
    ImageRef() = default;
    ImageRef(const ImageRef& other) : pImage(other.pImage), pCount(other.pCount)
    {
        if (pImage) pCount(pImage, true);
    }
    ImageRef& operator=(const ImageRef& other)
    {
        if (other.pImage) other.pCount(other.pImage, true);
        Reset();
        pImage = other.pImage;
        pCount = other.pCount;
        return *this;
    }
    ~ImageRef() { Reset(); }

    // Stores an image with one more count; I is the complete image class.
    template <typename I> void Set(I* image)
    {
        if (image) image->AddRef();
        Reset();
        pImage = image;
        pCount = [](Image* i, bool add) {
            if (add) static_cast<I*>(i)->AddRef();
            else static_cast<I*>(i)->Release();
        };
    }
    void Reset()
    {
        if (pImage) pCount(pImage, false);
        pImage = nullptr;
    }
    Image* Get() const { return pImage; }
    explicit operator bool() const { return pImage != nullptr; }

private:
    Image* pImage = nullptr;
    void (*pCount)(Image*, bool add) = nullptr;
};

class ImageDesc : public RefCountBaseNTS<ImageDesc, 74> {
public:
    ImageRef pImage;
    uint32_t Reserved = 0;
    float BaseLineX = 0;
    float ScreenWidth = 0;
    float ScreenHeight = 0;
    Matrix2x4 Matrix;

    // The interning key of formats that carry this descriptor; a plain descriptor matches only itself.
    virtual uint64_t Hash() const { return 0; }
    virtual bool SameAs(const ImageDesc& other) const { return this == &other; }
    virtual const HTMLImageTagDesc* AsHtmlTag() const { return nullptr; }
};

} // namespace Text
} // namespace Vantorium::Render
