// ImageSwizzler: reads and writes single 0xAARRGGBB pixels of an ImageData's plane 0 by its
// format word. Stateless; one instance is shared by the process. Formats it does not know leave
// the pixel (or the output) untouched.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

class ImageData;

struct ImageScanline {
    void* Owner = nullptr;
    uint8_t* Row = nullptr;
    const ImageData* pData = nullptr;
};

class ImageSwizzler {
public:
    virtual ~ImageSwizzler() = default;
    virtual void SetRow(ImageScanline* cursor, uint32_t row) const;
    virtual void SetPixel(ImageScanline* cursor, uint32_t x, uint32_t color) const;
    virtual void SetPixelFrom(ImageScanline* cursor, uint32_t x, const uint32_t* color) const
    {
        SetPixel(cursor, x, *color);
    }
    virtual void GetPixel(uint32_t* out, const ImageScanline* cursor, uint32_t x) const;

    static ImageSwizzler& GetShared();
};

} // namespace Vantorium::Render
