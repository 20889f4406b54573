#include "ui/render/image/ImageSwizzler.h"

#include "ui/render/image/ImageData.h"

namespace Vantorium::Render {

void ImageSwizzler::SetRow(ImageScanline* cursor, uint32_t row) const
{
    const ImagePlane& p = cursor->pData->Planes[0];
    cursor->Row = p.Data + uint64_t(row) * p.Pitch;
}

void ImageSwizzler::SetPixel(ImageScanline* cursor, uint32_t x, uint32_t c) const
{
    const uint8_t a = uint8_t(c >> 24), r = uint8_t(c >> 16), g = uint8_t(c >> 8), b = uint8_t(c);
    uint8_t* p = cursor->Row;
    switch (cursor->pData->Format) {
    case 1: p += 4 * uint64_t(x), p[0] = r, p[1] = g, p[2] = b, p[3] = a; break;
    case 2: p += 4 * uint64_t(x), p[0] = b, p[1] = g, p[2] = r, p[3] = a; break;
    case 3: p += 3 * uint64_t(x), p[0] = r, p[1] = g, p[2] = b; break;
    case 4: p += 3 * uint64_t(x), p[0] = b, p[1] = g, p[2] = r; break;
    case 9: p[x] = a; break;
    case 0x3001: p += 4 * uint64_t(x), p[0] = a, p[1] = r, p[2] = g, p[3] = b; break;
    default: break;
    }
}

void ImageSwizzler::GetPixel(uint32_t* out, const ImageScanline* cursor, uint32_t x) const
{
    const uint8_t* p = cursor->Row;
    auto argb = [](uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; };
    switch (cursor->pData->Format) {
    case 1: p += 4 * uint64_t(x), *out = argb(p[3], p[0], p[1], p[2]); break;
    case 2: p += 4 * uint64_t(x), *out = argb(p[3], p[2], p[1], p[0]); break;
    case 3: p += 3 * uint64_t(x), *out = argb(255, p[0], p[1], p[2]); break;
    case 4: p += 3 * uint64_t(x), *out = argb(255, p[2], p[1], p[0]); break;
    case 9: *out = argb(p[x], 255, 255, 255); break;
    case 0x3001: p += 4 * uint64_t(x), *out = argb(p[0], p[1], p[2], p[3]); break;
    default: break;
    }
}

ImageSwizzler& ImageSwizzler::GetShared()
{
    static ImageSwizzler shared;
    return shared;
}

} // namespace Vantorium::Render
