// ImageFormat: the pixel format word and its size rules. The low 12 bits hold the format code;
// bits 12-13 mark a reordered byte layout and bit 20 staging data. Every size rule looks at the
// low 12 bits only.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

enum ImageFormat : uint32_t {
    Image_None = 0,
    Image_R8G8B8A8 = 1,
    Image_B8G8R8A8 = 2,
    Image_R8G8B8 = 3,
    Image_B8G8R8 = 4,
    Image_A8 = 9,
    Image_DXT1 = 50,
    Image_DXT3 = 51,
    Image_DXT5 = 52,
    Image_BC7 = 53,
    Image_P8 = 100,
    Image_Y8_U2_V2 = 200,
    Image_Y8_U2_V2_A8 = 201,

    ImageFormat_CodeMask = 0xFFF,
    ImageFormat_Reordered = 0x3000,
    ImageFormat_Staging = 0x100000,
};

enum ImageUse : uint32_t {
    ImageUse_GenMipmaps = 0x2,
    ImageUse_MapMask = 0xC0,
    ImageUse_InitOnly = 0x100,
};

// The largest side any reader accepts; larger headers are refused before anything is allocated.
constexpr uint32_t ImageMaxSide = 16384;

struct ImageSize {
    uint32_t Width = 0;
    uint32_t Height = 0;
    bool operator==(const ImageSize&) const = default;
};

uint64_t GetFormatPitch(uint32_t format, uint32_t width);
unsigned GetFormatBitsPerPixelColumn(uint32_t format);
unsigned GetFormatPlaneCount(uint32_t format);
uint32_t GetFormatRowCount(uint32_t format, uint32_t height);
uint64_t GetFormatLevelSize(uint32_t format, ImageSize size);
uint64_t GetFormatMipChainSize(uint32_t format, ImageSize size, unsigned levelCount);
void GetPlaneSize(ImageSize* out, uint32_t format, ImageSize size, unsigned plane);
// Levels of a full chain; size is left at the smallest level.
unsigned CountMipLevels(ImageSize* size);
// One step down a mip chain: each side halved, a side below 2 becomes 1.
inline uint32_t HalveSide(uint32_t side) { return side < 2 ? 1 : side >> 1; }

} // namespace Vantorium::Render
