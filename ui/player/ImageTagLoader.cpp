#include "ui/player/ImageTagLoader.h"

#include "ui/kernel/MemoryFile.h"
#include "ui/player/ImageFileHandlerRegistry.h"
#include "ui/player/ImageResource.h"
#include "ui/player/LoadProcess.h"
#include "ui/player/ZlibSupport.h"
#include "ui/render/image/ImageCreateArgs.h"
#include "ui/render/image/JPEGExtraData.h"
#include "ui/render/image/JPEGFileReader.h"
#include "ui/render/image/RawImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Vantorium::Wqo {

using Render::Image;
using Render::RawImage;

namespace {


Render::ImageCreateArgs ArgsFor(LoadProcess* p)
{
    Render::ImageCreateArgs args;
    args.pHeap = p->GetLoadData()->GetHeap();
    return args;
}

// Counts the bytes an image will take against the load's memory budget.
bool ChargeImage(LoadProcess* p, uint32_t id, uint64_t bytes)
{
    char what[32];
    std::snprintf(what, sizeof what, "Image %u", id);
    return p->ChargeMemory(bytes, what);
}

// The rest of the current tag as a memory file over the movie's bytes (kept by the movie data).
Ptr<File> TagRestFile(LoadProcess* p, uint64_t size)
{
    Stream& in = p->GetStream();
    if (size > in.BytesLeftInTag()) size = in.BytesLeftInTag();
    if (size == 0 || size > 0x7FFFFFFF) return Ptr<File>();
    return Ptr<File>::Adopt(new MemoryFile(in.GetFileName(), in.GetData() + in.Tell(), int32_t(size)));
}

// Older encoders write an end-of-image marker and a start of image before a JPEG's own start of
// image, or as all of an empty tables tag; 4 when the data of that size at the stream's position
// begins so.
uint64_t EndOfImagePrefix(Stream& in, uint64_t size)
{
    static constexpr uint8_t kPrefix[6] = {0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xD8};
    const uint64_t compared = size == 4 ? 4 : sizeof kPrefix;
    if (size < compared || in.BytesLeftInTag() < compared) return 0;
    return std::memcmp(in.GetData() + in.Tell(), kPrefix, compared) == 0 ? 4 : 0;
}

// Images keep their compressed bytes and decode when drawn, unless decodeNow asks for pixels.
Ptr<Image> DecodeJpeg(LoadProcess* p, uint32_t id, uint64_t size, Render::JPEG::TablesHeader* tables, bool useRegistry,
                      bool decodeNow = false)
{
    Stream& in = p->GetStream();
    const uint64_t prefix = EndOfImagePrefix(in, size);
    in.SetPosition(in.Tell() + prefix);
    Ptr<File> file = TagRestFile(p, size - prefix);
    if (!file) return Ptr<Image>();
    Render::ImageCreateArgs args = ArgsFor(p);
    if (decodeNow) args.Use |= 0x40;
    if (useRegistry) {
        if (ImageFileHandlerRegistry* reg = p->GetImageRegistry()) {
            if (Image* image = reg->ReadImage(file.Get(), args)) {
                Ptr<Image> read = Ptr<Image>::Adopt(image);
                const Render::ImageSize pixels = read->GetDimensions();
                return ChargeImage(p, id, uint64_t(pixels.Width) * pixels.Height * 4) ? read : Ptr<Image>();
            }
            file->Seek(0);
        }
    }
    Ptr<Render::ImageSource> source =
        Ptr<Render::ImageSource>::Adopt(Render::JPEG::FileReader::Instance.ReadSourceWithTables(file.Get(), args, tables, true));
    if (!source) return Ptr<Image>();
    // The pixels it decodes to, now or when drawn.
    const Render::ImageSize pixels = source->GetDimensions();
    if (!ChargeImage(p, id, uint64_t(pixels.Width) * pixels.Height * 4)) return Ptr<Image>();
    return Ptr<Image>::Adopt(source->CreateImage(args));
}

void AddImage(LoadProcess* p, uint32_t id, Image* image)
{
    Stream& in = p->GetStream();
    if (!image) {
        in.LogError("Image %u in file %s could not be read", id, in.GetFileName().ToCStr());
        return;
    }
    Ptr<ImageResource> res = Ptr<ImageResource>::Adopt(new ImageResource(image, ImageResource::Use_Bitmap));
    if (res) p->GetLoadData()->AddResource(id, res.Get());
}

// Inflates the rest of the tag into exactly size bytes; an empty array on failure. The array grows
// with what the stream gives, so padding that passes the ratio check costs nothing.
bool InflateRest(LoadProcess* p, uint64_t size, ArrayData<uint8_t>* out)
{
    Stream& in = p->GetStream();
    const uint64_t packed = in.BytesLeftInTag();
    ZlibSupport* zlib = p->GetZlibSupport();
    ZlibSupport fallback;
    if (!zlib) zlib = &fallback;
    if (packed == 0 || size == 0 || size > packed * ZlibSupport::kMaxInflateRatio + 64) return false;
    return zlib->InflateInto(in.GetData() + in.Tell(), packed, out, size);
}

RawImage* NewRgba(LoadProcess* p, uint32_t w, uint32_t h)
{
    return RawImage::Create(Render::Image_R8G8B8A8, 1, Render::ImageSize{w, h}, 0, p->GetLoadData()->GetHeap());
}

// The bitmaps with alpha of the format (DefineBitsLossless2, DefineBitsJPEG3 and 4) store colours
// weighted by their alpha; images hold them plain. A channel above its alpha (a JPEG's rounding)
// becomes full.
void UnweightColour(uint8_t* rgba)
{
    const uint32_t a = rgba[3];
    if (a == 255) return;
    for (int c = 0; c < 3; ++c) rgba[c] = a ? uint8_t(std::min<uint32_t>(255, (rgba[c] * 255u + a / 2) / a)) : 0;
}

} // namespace

void JpegTablesLoader(LoadProcess* p, const TagInfo&)
{
    Stream& in = p->GetStream();
    in.SetPosition(in.Tell() + EndOfImagePrefix(in, in.BytesLeftInTag()));
    const uint64_t n = in.BytesLeftInTag();
    if (n == 0) return;
    Ptr<Render::JPEG::TablesHeader> tables =
        Ptr<Render::JPEG::TablesHeader>::Adopt(new Render::JPEG::TablesHeader(p->GetLoadData()->GetHeap(), n));
    if (!tables || !tables->GetData()) return;
    in.ReadBytes(tables->GetData(), n);
    p->GetLoadData()->SetJpegTables(tables.Get());
}

void DefineBitsLoader(LoadProcess* p, const TagInfo&)
{
    const uint32_t id = p->GetStream().ReadU16();
    Ptr<Image> image = DecodeJpeg(p, id, p->GetStream().BytesLeftInTag(), p->GetLoadData()->GetJpegTables(), false);
    AddImage(p, id, image.Get());
}

void DefineBitsJpeg2Loader(LoadProcess* p, const TagInfo&)
{
    const uint32_t id = p->GetStream().ReadU16();
    Ptr<Image> image = DecodeJpeg(p, id, p->GetStream().BytesLeftInTag(), nullptr, true);
    AddImage(p, id, image.Get());
}

void DefineBitsJpeg3Loader(LoadProcess* p, const TagInfo& tag)
{
    Stream& in = p->GetStream();
    const uint32_t id = in.ReadU16();
    const uint32_t jpegSize = in.ReadU32();
    // DefineBitsJPEG4 adds the strength of a deblocking filter, which the decoder does not apply.
    if (tag.TagCode == 90) in.ReadU16();
    if (jpegSize > in.BytesLeftInTag()) {
        in.LogError("Image %u in file %s: JPEG data runs past its tag", id, in.GetFileName().ToCStr());
        return;
    }
    const uint64_t start = in.Tell();
    // With an alpha plane the pixels are needed now, to join the two. Only JPEG data takes one: a
    // PNG in its place carries its own alpha, stored plain.
    const uint8_t* data = in.GetData() + start;
    const bool isJpeg = jpegSize >= 2 && data[0] == 0xFF && (data[1] == 0xD8 || data[1] == 0xD9);
    const bool hasAlpha = isJpeg && in.BytesLeftInTag() > jpegSize;
    Ptr<Image> image = DecodeJpeg(p, id, jpegSize, nullptr, true, hasAlpha);
    if (!image) {
        AddImage(p, id, nullptr);
        return;
    }
    in.SetPosition(start + jpegSize);
    const Render::ImageSize size = image->GetDimensions();
    ArrayData<uint8_t> alpha;
    RawImage* raw = image->GetImageKind() == Render::ImageKind_Raw ? static_cast<RawImage*>(image.Get()) : nullptr;
    const uint32_t format = raw ? raw->GetPixelFormat() & Render::ImageFormat_CodeMask : 0;
    if (!hasAlpha || !raw || !(format == Render::Image_R8G8B8 || format == Render::Image_R8G8B8A8)) {
        AddImage(p, id, image.Get()); // no alpha plane that can be applied: opaque
        return;
    }
    // The alpha plane and the joined image.
    if (!ChargeImage(p, id, uint64_t(size.Width) * size.Height * 5)) return;
    if (!InflateRest(p, uint64_t(size.Width) * size.Height, &alpha)) {
        in.LogError("Image %u in file %s: broken alpha data", id, in.GetFileName().ToCStr());
        AddImage(p, id, image.Get());
        return;
    }
    Ptr<RawImage> out = Ptr<RawImage>::Adopt(NewRgba(p, size.Width, size.Height));
    if (!out) return;
    const Render::ImagePlane& src = raw->GetData().Planes[0];
    const Render::ImagePlane& dst = out->GetData().Planes[0];
    const unsigned bpp = format == Render::Image_R8G8B8 ? 3 : 4;
    for (uint32_t y = 0; y < size.Height; ++y) {
        const uint8_t* s = src.Data + y * src.Pitch;
        uint8_t* d = dst.Data + y * dst.Pitch;
        for (uint32_t x = 0; x < size.Width; ++x) {
            d[4 * x + 0] = s[bpp * x + 0];
            d[4 * x + 1] = s[bpp * x + 1];
            d[4 * x + 2] = s[bpp * x + 2];
            d[4 * x + 3] = alpha[size_t(y) * size.Width + x];
            UnweightColour(d + 4 * x);
        }
    }
    AddImage(p, id, out.Get());
}

void DefineBitsLosslessLoader(LoadProcess* p, const TagInfo& tag)
{
    Stream& in = p->GetStream();
    const bool withAlpha = tag.TagCode == 36;
    const uint32_t id = in.ReadU16();
    const uint32_t format = in.ReadU8();
    const uint32_t w = in.ReadU16(), h = in.ReadU16();
    uint32_t colors = 0;
    uint64_t rowBytes;
    if (format == 3) {
        colors = uint32_t(in.ReadU8()) + 1;
        rowBytes = (uint64_t(w) + 3) & ~uint64_t(3);
    } else if (format == 4 && !withAlpha) {
        rowBytes = (uint64_t(w) * 2 + 3) & ~uint64_t(3);
    } else if (format == 5) {
        rowBytes = uint64_t(w) * 4;
    } else {
        in.LogError("Image %u in file %s: unknown lossless format %u", id, in.GetFileName().ToCStr(), format);
        return;
    }
    const uint64_t tableBytes = uint64_t(colors) * (withAlpha ? 4 : 3);
    // The packed rows and the image they become, before either is made.
    if (!ChargeImage(p, id, tableBytes + rowBytes * h + uint64_t(w) * h * 4)) return;
    ArrayData<uint8_t> pixels;
    if (w == 0 || h == 0 || !InflateRest(p, tableBytes + rowBytes * h, &pixels)) {
        in.LogError("Image %u in file %s: broken lossless data", id, in.GetFileName().ToCStr());
        return;
    }
    Ptr<RawImage> out = Ptr<RawImage>::Adopt(NewRgba(p, w, h));
    if (!out) return;
    const Render::ImagePlane& dst = out->GetData().Planes[0];
    const uint8_t* table = pixels.GetData();
    const uint8_t* rows = table + tableBytes;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* s = rows + y * rowBytes;
        uint8_t* d = dst.Data + y * dst.Pitch;
        for (uint32_t x = 0; x < w; ++x, d += 4) {
            if (format == 3) {
                const uint32_t i = s[x];
                if (i >= colors) {
                    d[0] = d[1] = d[2] = d[3] = 0;
                    continue;
                }
                const uint8_t* c = table + i * (withAlpha ? 4 : 3);
                d[0] = c[0];
                d[1] = c[1];
                d[2] = c[2];
                d[3] = withAlpha ? c[3] : 255;
                UnweightColour(d);
            } else if (format == 4) {
                const uint32_t v = uint32_t(s[2 * x]) << 8 | s[2 * x + 1];
                d[0] = uint8_t(((v >> 10) & 31) * 255 / 31);
                d[1] = uint8_t(((v >> 5) & 31) * 255 / 31);
                d[2] = uint8_t((v & 31) * 255 / 31);
                d[3] = 255;
            } else {
                d[0] = s[4 * x + 1];
                d[1] = s[4 * x + 2];
                d[2] = s[4 * x + 3];
                d[3] = withAlpha ? s[4 * x] : 255;
                UnweightColour(d);
            }
        }
    }
    AddImage(p, id, out.Get());
}

} // namespace Vantorium::Wqo
