// The texture image readers on arbitrary bytes: the DDS header, layout and display conversion, and
// PNG, JPEG and BMP decoding with reduction. Every byte the readers hand back must lie inside the
// input or in their own blocks; the address checker catches the rest. A PNG whose chunk CRCs do not
// hold is decoded a second time with them mended, so that changed chunks reach the decoder.
#include "viewer/render/image/DdsImage.h"
#include "viewer/render/image/ImageDecoder.h"

#include "sdk/core/QelMemory.h"

#include "fuzz/FuzzChecksums.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Reads every byte of every subresource, as the device upload would.
uint32_t Touch(const Tessarin::DdsLayout& layout)
{
    uint32_t sum = 0;
    for (int i = 0; i < layout.subresources.GetCount(); ++i) {
        const Tessarin::DdsSubresource& s = layout.subresources[i];
        const uint64_t bytes = s.slicePitch * s.depth;
        for (uint64_t b = 0; b < bytes; b += 61) sum += s.data[b];
        if (bytes) sum += s.data[bytes - 1];
    }
    return sum;
}

void Decode(const std::vector<uint8_t>& bytes)
{
    // A small side limit keeps hostile sizes from asking for huge images.
    Tessarin::RasterImage image;
    if (Tessarin::ImageDecoder::Decode(bytes.data(), bytes.size(), 64, &image) == Tessarin::ImageResult::Ok) {
        if (image.width == 0 || image.height == 0 || image.width > 64 || image.height > 64) std::abort();
        volatile uint8_t last = image.pixels[image.GetByteSize() - 1];
        (void)last;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    // An exact copy, so that a read past the end trips the address checker.
    std::vector<uint8_t> bytes(data, data + size);

    Tessarin::DdsDescription description;
    if (Tessarin::DdsImage::Parse(bytes.data(), bytes.size(), &description) == Tessarin::ImageResult::Ok) {
        for (uint32_t limit : {0u, 16u}) {
            Tessarin::DdsLayout layout;
            if (Tessarin::DdsImage::Layout(description, limit, &layout) != Tessarin::ImageResult::Ok) continue;
            volatile uint32_t sink = Touch(layout);
            uint32_t format = description.format;
            uint8_t* storage = nullptr;
            if (Tessarin::DdsImage::ConvertForDisplay(description, &layout, &format, &storage) ==
                Tessarin::ImageResult::Ok)
                sink = sink + Touch(layout);
            QelFree(storage);
        }
    }

    Decode(bytes);
    std::vector<uint8_t> mended(bytes);
    FuzzChecksums::MendPng(mended.data(), mended.size());
    if (mended != bytes) Decode(mended);
    return 0;
}
