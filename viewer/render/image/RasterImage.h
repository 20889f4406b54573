// Decoded pixels of a PNG or JPEG image: RGBA with 8 or 16 bits per channel (DXGI formats 28 and
// 11), rows packed. The pixel block comes from QelMalloc and belongs to the image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tessarin {

struct RasterImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0; // 28 R8G8B8A8_UNORM or 11 R16G16B16A16_UNORM
    uint32_t rowPitch = 0;
    uint8_t* pixels = nullptr;

    RasterImage() = default;
    RasterImage(const RasterImage&) = delete;
    RasterImage& operator=(const RasterImage&) = delete;
    ~RasterImage() { Reset(); }
    void Reset();
    size_t GetByteSize() const { return size_t(rowPitch) * height; }
};

} // namespace Tessarin
