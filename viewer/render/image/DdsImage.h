// The DDS reader: header checks (the legacy pixel formats and the "DX10" extension, cubes, volumes
// and arrays) and the layout of every subresource in the file, skipping MIP levels larger than a
// side limit. It reads the caller's bytes in place and never past their end; the texture loader
// turns the result into a device texture.
#pragma once

#include "sdk/core/QelArray.h"
#include "viewer/render/image/ImageResult.h"

#include <cstddef>
#include <cstdint>

namespace Tessarin {

// Resource dimensions, as the extension header numbers them.
enum DdsDimension : uint32_t {
    kDdsTexture1D = 2,
    kDdsTexture2D = 3,
    kDdsTexture3D = 4,
};

struct DdsDescription {
    uint32_t dimension = kDdsTexture2D;
    uint32_t format = 0; // a DXGI format code
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t arraySize = 1; // faces included for cube maps (6 per cube)
    uint32_t mipCount = 1;
    bool cube = false;
    // A legacy luminance format (one grey, or grey and alpha): the loader shows it as grey, not red.
    bool luminance = false;
    const uint8_t* pixels = nullptr; // just after the header(s)
    size_t pixelBytes = 0;
};

// Where one subresource (a MIP level of an array item) lies in the file.
struct DdsSubresource {
    const uint8_t* data;
    uint32_t width, height, depth;
    uint32_t rowPitch;   // bytes of a row of pixels or blocks
    uint64_t slicePitch; // bytes of one depth slice (a 2D level can exceed 32 bits)
};

struct DdsLayout {
    uint32_t width = 0, height = 0, depth = 0; // of the first level kept
    uint32_t mipCount = 0;                     // levels kept per item
    QelArray<DdsSubresource> subresources;     // item by item, level by level
};

class DdsImage {
public:
    static constexpr size_t kHeaderSize = 128;          // magic and header
    static constexpr size_t kExtendedHeaderSize = 148;  // with the "DX10" extension
    static constexpr uint32_t kMaxMipCount = 15;

    // Checks magic and header and describes the texture.
    static ImageResult Parse(const uint8_t* bytes, size_t size, DdsDescription* description);
    // The subresources, keeping only levels whose width, height and depth are within largestSide
    // (0: all levels; a single level is always kept). EndOfFile when the data runs out, Fail when no
    // level is kept.
    static ImageResult Layout(const DdsDescription& description, uint32_t largestSide, DdsLayout* layout);
    // Formats the device cannot show as the file means them (legacy grey, grey with alpha, and the
    // packed 4:2:2 formats) are rewritten as RGBA of the same depth: the subresources then point
    // into *storage (QelMalloc, the caller frees it) and *format is the new format. Does nothing
    // (storage null, format unchanged) for every other format. FileTooLarge, before anything is
    // allocated, when the converted levels need more than memoryBudget bytes (0: the import memory
    // budget's default).
    static ImageResult ConvertForDisplay(const DdsDescription& description, DdsLayout* layout, uint32_t* format,
                                         uint8_t** storage, uint64_t memoryBudget = 0);
    // The DXGI format of a legacy pixel format block (the 32 bytes at header offset 76); 0 when none
    // fits. luminance tells a grey format.
    static uint32_t LegacyFormat(const uint8_t* pixelFormat, bool* luminance = nullptr);
};

} // namespace Tessarin
