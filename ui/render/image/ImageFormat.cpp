#include "ui/render/image/ImageFormat.h"

namespace Vantorium::Render {

namespace {

bool IsBlockCode(uint32_t code) { return code >= 50 && code <= 53; }

uint64_t BlockCount(ImageSize size)
{
    const uint64_t bw = size.Width / 4u + (size.Width % 4u ? 1 : 0);
    const uint64_t bh = size.Height / 4u + (size.Height % 4u ? 1 : 0);
    return (bw > 1 ? bw : 1) * (bh > 1 ? bh : 1);
}

} // namespace

uint64_t GetFormatPitch(uint32_t format, uint32_t width)
{
    const uint64_t w = width;
    switch (format & ImageFormat_CodeMask) {
    case 1: case 2: return 4 * w;
    case 3: case 4: return (3 * w + 3) & ~uint64_t(3);
    case 9: case 100: case 200: case 201: case 61: return w;
    case 50: return (w + 3) / 4 * 8;
    case 51: case 52: case 53: return (w + 3) / 4 * 16;
    case 54: case 55: case 58: case 60: return w / 2;
    case 56: case 57: return w / 4;
    default: return 0;
    }
}

unsigned GetFormatBitsPerPixelColumn(uint32_t format)
{
    switch (format & ImageFormat_CodeMask) {
    case 1: case 2: case 51: case 52: case 53: return 32;
    case 3: case 4: return 24;
    case 50: return 16;
    case 9: case 100: case 200: case 201: return 8;
    case 54: case 55: case 58: return 4;
    case 56: case 57: return 2;
    default: return 0;
    }
}

unsigned GetFormatPlaneCount(uint32_t format)
{
    switch (format & ImageFormat_CodeMask) {
    case 0: return 0;
    case 200: return 3;
    case 201: return 4;
    default: return 1;
    }
}

uint32_t GetFormatRowCount(uint32_t format, uint32_t height)
{
    return IsBlockCode(format & ImageFormat_CodeMask) ? uint32_t((uint64_t(height) + 3) / 4) : height;
}

uint64_t GetFormatLevelSize(uint32_t format, ImageSize size)
{
    switch (format & ImageFormat_CodeMask) {
    case 50: return BlockCount(size) * 8;
    case 51: case 52: case 53: case 61: case 62: return BlockCount(size) * 16;
    default: return GetFormatPitch(format, size.Width) * size.Height;
    }
}

uint64_t GetFormatMipChainSize(uint32_t format, ImageSize size, unsigned levelCount)
{
    uint64_t sum = 0;
    for (unsigned i = 0; i < levelCount; ++i) {
        sum += GetFormatLevelSize(format, size);
        size = {HalveSide(size.Width), HalveSide(size.Height)};
    }
    return sum;
}

void GetPlaneSize(ImageSize* out, uint32_t format, ImageSize size, unsigned plane)
{
    const uint32_t code = format & ImageFormat_CodeMask;
    if ((code == 200 || code == 201) && (plane == 1 || plane == 2))
        *out = {size.Width >> 1, size.Height >> 1};
    else
        *out = size;
}

unsigned CountMipLevels(ImageSize* size)
{
    if (size->Width < 2) return 1;
    unsigned levels = 1;
    while (size->Height > 1) {
        const uint32_t before = size->Width;
        *size = {HalveSide(size->Width), HalveSide(size->Height)};
        ++levels;
        if (before < 4) break;
    }
    return levels;
}

} // namespace Vantorium::Render
