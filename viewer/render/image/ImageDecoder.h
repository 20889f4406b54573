// PNG (libpng), JPEG (libjpeg-turbo) and BMP (SDL's reader) decoding to RGBA with 8 or 16 bits per channel, reduced
// on the fly when a side exceeds a limit. Every source form is brought to one of the two: palette,
// grey and low-bit images expand to RGBA8 (grey stays grey), 16-bit ones to RGBA16, CMYK to RGBA8.
// The bytes are outside input: any malformation fails with a status, never more. What a decode
// needs (the image, and what the decoder keeps while it works) is checked against a memory budget
// once the header is read, before any row is allocated; interlaced PNGs are decoded pass by pass
// straight into the image, so no whole source image is kept beside it.
#pragma once

#include "viewer/render/image/ImageResult.h"
#include "viewer/render/image/RasterImage.h"

#include <cstddef>
#include <cstdint>

namespace Tessarin {

enum class ImageKind { Unknown, Png, Jpeg, Bmp };

class ImageDecoder {
public:
    // Decoding refuses images whose decoded size would pass this many bytes.
    static constexpr uint64_t kMaxDecodedBytes = uint64_t(2) << 30;

    static ImageKind Detect(const uint8_t* bytes, size_t size);
    // Decodes and, when a side exceeds largestSide (0: no limit), reduces the image so the larger
    // side is largestSide. NotSupported for bytes that are neither PNG, JPEG nor BMP; FileTooLarge above
    // 4294967295 bytes, and for an image whose decoding would need more than the memory budget
    // (0: the import memory budget's default, a quarter of the machine's memory).
    static ImageResult Decode(const uint8_t* bytes, size_t size, uint32_t largestSide, RasterImage* image,
                              uint64_t memoryBudget = 0);
};

} // namespace Tessarin
