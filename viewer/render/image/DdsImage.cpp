#include "viewer/render/image/DdsImage.h"

#include "platform/gfx/GfxFormat.h"
#include "sdk/core/QelMemory.h"
#include "sdk/io/QelImportBudget.h"

#include <cstring>

namespace Tessarin {

using Platform::Gfx::BitsPerPixel;
using Platform::Gfx::Format;

namespace {

constexpr uint32_t kMagic = 0x20534444; // "DDS "
constexpr uint32_t kHeaderBytes = 124;
constexpr uint32_t kPixelFormatBytes = 32;

// Header flags.
constexpr uint32_t kFlagHeight = 0x2;
constexpr uint32_t kFlagDepth = 0x800000;
// Pixel-format flags.
constexpr uint32_t kPfAlpha = 0x2;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;
// caps2.
constexpr uint32_t kCaps2Cube = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xfe00;
// Extension misc flag.
constexpr uint32_t kMiscCube = 0x4;

constexpr uint32_t kMax1DSide = 16384;
constexpr uint32_t kMax2DSide = 16384;
constexpr uint32_t kMax3DSide = 2048;
constexpr uint32_t kMaxArraySize = 2048;

uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint32_t FourCC(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

struct MaskFormat {
    uint32_t bits, r, g, b, a;
    Format format;
};

// RGB pixel formats by bit count and masks, in the order they are tried.
constexpr MaskFormat kRgbFormats[] = {
    {16, 0x7c00, 0x3e0, 0x1f, 0x8000, Format::B5G5R5A1_Unorm},
    {16, 0xf800, 0x7e0, 0x1f, 0, Format::B5G6R5_Unorm},
    {32, 0xff, 0xff00, 0xff0000, 0xff000000, Format::R8G8B8A8_Unorm},
    {32, 0xff0000, 0xff00, 0xff, 0xff000000, Format::B8G8R8A8_Unorm},
    {32, 0xff0000, 0xff00, 0xff, 0, Format::B8G8R8X8_Unorm},
    {32, 0x3ff00000, 0xffc00, 0x3ff, 0xc0000000, Format::R10G10B10A2_Unorm},
    {32, 0xffff, 0xffff0000, 0, 0, Format::R16G16_Unorm},
    {32, 0xffffffff, 0, 0, 0, Format::R32_Float},
};

struct CodeFormat {
    uint32_t fourCC;
    Format format;
};

constexpr CodeFormat kFourCCFormats[] = {
    {36, Format::R16G16B16A16_Unorm},  {110, Format::R16G16B16A16_Snorm}, {111, Format::R16_Float},
    {112, Format::R16G16_Float},       {113, Format::R16G16B16A16_Float}, {114, Format::R32_Float},
    {115, Format::R32G32_Float},       {116, Format::R32G32B32A32_Float}, {FourCC("DXT1"), Format::BC1_Unorm},
    {FourCC("DXT2"), Format::BC2_Unorm}, {FourCC("DXT3"), Format::BC2_Unorm}, {FourCC("DXT4"), Format::BC3_Unorm},
    {FourCC("DXT5"), Format::BC3_Unorm}, {FourCC("ATI1"), Format::BC4_Unorm}, {FourCC("BC4U"), Format::BC4_Unorm},
    {FourCC("BC4S"), Format::BC4_Snorm}, {FourCC("ATI2"), Format::BC5_Unorm}, {FourCC("BC5U"), Format::BC5_Unorm},
    {FourCC("BC5S"), Format::BC5_Snorm}, {FourCC("RGBG"), Format::R8G8_B8G8_Unorm},
    {FourCC("GRGB"), Format::G8R8_G8B8_Unorm},
};

uint32_t Code(Format f)
{
    return static_cast<uint32_t>(f);
}

} // namespace

const char* ImageResultText(ImageResult result)
{
    switch (result) {
    case ImageResult::Ok: return "ok";
    case ImageResult::InvalidArg: return "invalid argument";
    case ImageResult::Fail: return "not a usable image";
    case ImageResult::InvalidData: return "invalid data";
    case ImageResult::NotSupported: return "not supported";
    case ImageResult::EndOfFile: return "unexpected end of data";
    case ImageResult::FileTooLarge: return "file too large";
    case ImageResult::OutOfMemory: return "out of memory";
    }
    return "unknown";
}

uint32_t DdsImage::LegacyFormat(const uint8_t* pf, bool* luminance)
{
    if (luminance) *luminance = false;
    const uint32_t flags = Read32(pf + 4);
    const uint32_t fourCC = Read32(pf + 8);
    const uint32_t bits = Read32(pf + 12);
    const uint32_t r = Read32(pf + 16), g = Read32(pf + 20), b = Read32(pf + 24), a = Read32(pf + 28);
    if (flags & kPfRgb) {
        for (const MaskFormat& m : kRgbFormats)
            if (m.bits == bits && m.r == r && m.g == g && m.b == b && m.a == a) return Code(m.format);
        return 0;
    }
    if (flags & kPfLuminance) {
        uint32_t format = 0;
        if (bits == 8 && r == 0xff) format = Code(Format::R8_Unorm);
        else if (bits == 16 && r == 0xffff) format = Code(Format::R16_Unorm);
        else if (bits == 16 && r == 0xff && g == 0 && b == 0 && a == 0xff00) format = Code(Format::R8G8_Unorm);
        if (format && luminance) *luminance = true;
        return format;
    }
    if (flags & kPfAlpha) return bits == 8 ? Code(Format::A8_Unorm) : 0;
    if (flags & kPfFourCC) {
        for (const CodeFormat& c : kFourCCFormats)
            if (c.fourCC == fourCC) return Code(c.format);
    }
    return 0;
}

ImageResult DdsImage::Parse(const uint8_t* bytes, size_t size, DdsDescription* out)
{
    if (!bytes || !out) return ImageResult::InvalidArg;
    *out = DdsDescription{};
    if (size < kHeaderSize) return ImageResult::Fail;
    if (Read32(bytes) != kMagic) return ImageResult::Fail;
    const uint8_t* header = bytes + 4;
    if (Read32(header) != kHeaderBytes) return ImageResult::Fail;
    const uint8_t* pf = header + 72;
    if (Read32(pf) != kPixelFormatBytes) return ImageResult::Fail;

    const uint32_t flags = Read32(header + 4);
    DdsDescription d;
    d.height = Read32(header + 8);
    d.width = Read32(header + 12);
    d.depth = Read32(header + 20);
    d.mipCount = Read32(header + 24);
    if (d.mipCount == 0) d.mipCount = 1;
    const uint32_t caps2 = Read32(header + 108);
    const bool extended = (Read32(pf + 4) & kPfFourCC) && Read32(pf + 8) == FourCC("DX10");
    const size_t dataOffset = extended ? kExtendedHeaderSize : kHeaderSize;
    if (size < dataOffset) return ImageResult::Fail;

    uint64_t arraySize = 1;
    if (extended) {
        const uint8_t* ext = bytes + kHeaderSize;
        d.format = Read32(ext);
        d.dimension = Read32(ext + 4);
        const uint32_t misc = Read32(ext + 8);
        arraySize = Read32(ext + 12);
        if (arraySize == 0) return ImageResult::InvalidData;
        if (BitsPerPixel(d.format) == 0) return ImageResult::NotSupported;
        switch (d.dimension) {
        case kDdsTexture1D:
            if ((flags & kFlagHeight) && d.height != 1) return ImageResult::InvalidData;
            d.height = d.depth = 1;
            break;
        case kDdsTexture2D:
            d.depth = 1;
            if (misc & kMiscCube) {
                d.cube = true;
                arraySize *= 6;
            }
            break;
        case kDdsTexture3D:
            if (!(flags & kFlagDepth)) return ImageResult::InvalidData;
            if (arraySize != 1) return ImageResult::NotSupported;
            break;
        default:
            return ImageResult::NotSupported;
        }
    } else {
        d.format = LegacyFormat(pf, &d.luminance);
        if (d.format == 0) return ImageResult::NotSupported;
        if (flags & kFlagDepth) {
            d.dimension = kDdsTexture3D;
        } else {
            d.dimension = kDdsTexture2D;
            d.depth = 1;
            if (caps2 & kCaps2Cube) {
                if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces) return ImageResult::NotSupported;
                d.cube = true;
                arraySize = 6;
            }
        }
    }

    if (d.mipCount > kMaxMipCount) return ImageResult::NotSupported;
    switch (d.dimension) {
    case kDdsTexture1D:
        if (arraySize > kMaxArraySize || d.width > kMax1DSide) return ImageResult::NotSupported;
        break;
    case kDdsTexture2D:
        if (arraySize > kMaxArraySize || d.width > kMax2DSide || d.height > kMax2DSide) return ImageResult::NotSupported;
        break;
    default:
        if (arraySize != 1 || d.width > kMax3DSide || d.height > kMax3DSide || d.depth > kMax3DSide)
            return ImageResult::NotSupported;
        break;
    }
    // A texture of no texels has nothing to show.
    if (d.width == 0 || d.height == 0 || d.depth == 0) return ImageResult::InvalidData;
    d.arraySize = uint32_t(arraySize);
    d.pixels = bytes + dataOffset;
    d.pixelBytes = size - dataOffset;
    *out = d;
    return ImageResult::Ok;
}

ImageResult DdsImage::Layout(const DdsDescription& d, uint32_t largestSide, DdsLayout* layout)
{
    if (!layout) return ImageResult::InvalidArg;
    layout->width = layout->height = layout->depth = layout->mipCount = 0;
    layout->subresources.Clear();
    const Format format = static_cast<Format>(d.format);
    const uint8_t* p = d.pixels;
    size_t left = d.pixelBytes;
    uint32_t skipped = 0;
    for (uint32_t item = 0; item < d.arraySize; ++item) {
        uint32_t w = d.width, h = d.height, z = d.depth;
        for (uint32_t level = 0; level < d.mipCount; ++level) {
            const uint64_t rowBytes = Platform::Gfx::RowBytes(format, w);
            const uint64_t rows = Platform::Gfx::RowCount(format, h);
            const uint64_t bytes = rowBytes * rows * z;
            if (bytes > left) return ImageResult::EndOfFile;
            if (d.mipCount == 1 || largestSide == 0 || (w <= largestSide && h <= largestSide && z <= largestSide)) {
                if (layout->width == 0) {
                    layout->width = w;
                    layout->height = h;
                    layout->depth = z;
                }
                const DdsSubresource sub{p, w, h, z, uint32_t(rowBytes), rowBytes * rows};
                if (layout->subresources.Add(sub) < 0) return ImageResult::OutOfMemory;
            } else if (item == 0) {
                ++skipped;
            }
            p += bytes;
            left -= size_t(bytes);
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
            z = z > 1 ? z / 2 : 1;
        }
    }
    if (layout->subresources.GetCount() == 0) return ImageResult::Fail;
    layout->mipCount = d.mipCount - skipped;
    return ImageResult::Ok;
}

} // namespace Tessarin

namespace Tessarin {

namespace {

enum class Conversion { None, Grey8, Grey16, GreyAlpha8, PackedRGBG, PackedGRGB };

Conversion ConversionOf(const DdsDescription& d)
{
    if (d.luminance) {
        switch (static_cast<Format>(d.format)) {
        case Format::R8_Unorm: return Conversion::Grey8;
        case Format::R16_Unorm: return Conversion::Grey16;
        case Format::R8G8_Unorm: return Conversion::GreyAlpha8;
        default: return Conversion::None;
        }
    }
    if (d.format == Code(Format::R8G8_B8G8_Unorm)) return Conversion::PackedRGBG;
    if (d.format == Code(Format::G8R8_G8B8_Unorm)) return Conversion::PackedGRGB;
    return Conversion::None;
}

void ConvertRow(Conversion c, const uint8_t* in, uint8_t* out, uint32_t width)
{
    for (uint32_t x = 0; x < width; ++x) {
        switch (c) {
        case Conversion::Grey8:
            out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = in[x];
            out[4 * x + 3] = 255;
            break;
        case Conversion::Grey16: {
            auto* o = reinterpret_cast<uint16_t*>(out) + 4 * x;
            uint16_t v;
            std::memcpy(&v, in + 2 * x, 2);
            o[0] = o[1] = o[2] = v;
            o[3] = 0xffff;
            break;
        }
        case Conversion::GreyAlpha8:
            out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = in[2 * x];
            out[4 * x + 3] = in[2 * x + 1];
            break;
        case Conversion::PackedRGBG:
        case Conversion::PackedGRGB: {
            // Two pixels share red and blue in 4 bytes.
            const uint8_t* pair = in + 4 * (x / 2);
            const bool rgbg = c == Conversion::PackedRGBG;
            const uint8_t r = rgbg ? pair[0] : pair[1];
            const uint8_t b = rgbg ? pair[2] : pair[3];
            const uint8_t g = rgbg ? pair[x % 2 == 0 ? 1 : 3] : pair[x % 2 == 0 ? 0 : 2];
            out[4 * x] = r;
            out[4 * x + 1] = g;
            out[4 * x + 2] = b;
            out[4 * x + 3] = 255;
            break;
        }
        case Conversion::None: break;
        }
    }
}

} // namespace

ImageResult DdsImage::ConvertForDisplay(const DdsDescription& d, DdsLayout* layout, uint32_t* format, uint8_t** storage,
                                        uint64_t memoryBudget)
{
    if (!layout || !format || !storage) return ImageResult::InvalidArg;
    *storage = nullptr;
    const Conversion c = ConversionOf(d);
    if (c == Conversion::None) return ImageResult::Ok;
    const uint32_t bytesPerPixel = c == Conversion::Grey16 ? 8 : 4;
    uint64_t total = 0;
    for (int i = 0; i < layout->subresources.GetCount(); ++i) {
        const DdsSubresource& s = layout->subresources[i];
        total += uint64_t(s.width) * bytesPerPixel * s.height * s.depth;
    }
    if (total == 0 || total > (uint64_t(1) << 32)) return ImageResult::NotSupported;
    if (memoryBudget == 0) memoryBudget = QelImportBudget::GetDefaultLimit();
    if (total > memoryBudget) return ImageResult::FileTooLarge;
    uint8_t* out = static_cast<uint8_t*>(QelMalloc(size_t(total)));
    if (!out) return ImageResult::OutOfMemory;
    uint8_t* p = out;
    for (int i = 0; i < layout->subresources.GetCount(); ++i) {
        DdsSubresource& s = layout->subresources[i];
        const uint32_t pitch = s.width * bytesPerPixel;
        uint8_t* start = p;
        for (uint32_t z = 0; z < s.depth; ++z)
            for (uint32_t y = 0; y < s.height; ++y) {
                ConvertRow(c, s.data + z * s.slicePitch + uint64_t(y) * s.rowPitch, p, s.width);
                p += pitch;
            }
        s.data = start;
        s.rowPitch = pitch;
        s.slicePitch = uint64_t(pitch) * s.height;
    }
    *format = Code(c == Conversion::Grey16 ? Format::R16G16B16A16_Unorm : Format::R8G8B8A8_Unorm);
    *storage = out;
    return ImageResult::Ok;
}

} // namespace Tessarin
