// Sizes of the formats, which need no OpenGL: the image readers use them on their own.
#include "platform/gfx/GfxFormat.h"

namespace Platform::Gfx {

namespace {

// Published bits per pixel of format codes 0..99.
constexpr uint8_t kBitsPerPixel[100] = {
    0,   128, 128, 128, 128, 96, 96, 96, 96, 64, // 0-9
    64,  64,  64,  64,  64,  64, 64, 64, 64, 64, // 10-19
    64,  64,  64,  32,  32,  32, 32, 32, 32, 32, // 20-29
    32,  32,  32,  32,  32,  32, 32, 32, 32, 32, // 30-39
    32,  32,  32,  32,  32,  32, 32, 32, 16, 16, // 40-49
    16,  16,  16,  16,  16,  16, 16, 16, 16, 16, // 50-59
    8,   8,   8,   8,   8,   8,  1,  32, 32, 32, // 60-69
    4,   4,   4,   8,   8,   8,  8,  8,  8,  4,  // 70-79
    4,   4,   8,   8,   8,   16, 16, 32, 32, 32, // 80-89
    32,  32,  32,  32,  8,   8,  8,  8,  8,  8,  // 90-99
};

} // namespace

uint32_t BitsPerPixel(uint32_t formatCode)
{
    return formatCode < 100 ? kBitsPerPixel[formatCode] : 0;
}

bool IsBlockCompressed(Format format)
{
    const uint32_t code = static_cast<uint32_t>(format);
    return (code >= 70 && code <= 84) || (code >= 94 && code <= 99);
}

uint64_t RowBytes(Format format, uint32_t width)
{
    if (IsBlockCompressed(format)) {
        const uint64_t blocks = width < 4 ? 1 : (uint64_t(width) + 3) / 4;
        return blocks * (BitsPerPixel(uint32_t(format)) * 2); // 4 bpp -> 8-byte blocks, 8 bpp -> 16
    }
    if (format == Format::R8G8_B8G8_Unorm || format == Format::G8R8_G8B8_Unorm)
        return ((uint64_t(width) + 1) / 2) * 4;
    return (uint64_t(width) * BitsPerPixel(uint32_t(format)) + 7) / 8;
}

uint32_t RowCount(Format format, uint32_t height)
{
    if (IsBlockCompressed(format)) return height < 4 ? 1 : (height + 3) / 4;
    return height;
}

} // namespace Platform::Gfx
