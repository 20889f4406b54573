// PNG (libpng) and JPEG (libjpeg-turbo) decoding to RGBA with 8 or 16 bits per channel, reduced
// on the fly when a side exceeds a limit. Every source form is brought to one of the two: palette,
// grey and low-bit images expand to RGBA8 (grey stays grey), 16-bit ones to RGBA16, CMYK to RGBA8.
// The bytes are outside input: any malformation fails with a status, never more.
#pragma once

#include "viewer/render/image/ImageResult.h"
#include "viewer/render/image/RasterImage.h"

#include <cstddef>
#include <cstdint>

namespace Tessarin {

enum class ImageKind { Unknown, Png, Jpeg };

class ImageDecoder {
public:
    // Decoding refuses images whose decoded size would pass this many bytes.
    static constexpr uint64_t kMaxDecodedBytes = uint64_t(2) << 30;

    static ImageKind Detect(const uint8_t* bytes, size_t size);
    // Decodes and, when a side exceeds largestSide (0: no limit), reduces the image so the larger
    // side is largestSide. NotSupported for bytes that are neither PNG nor JPEG; FileTooLarge above
    // 4294967295 bytes.
    static ImageResult Decode(const uint8_t* bytes, size_t size, uint32_t largestSide, RasterImage* image);
};

} // namespace Tessarin
