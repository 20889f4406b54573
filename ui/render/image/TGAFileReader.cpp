#include "ui/render/image/TGAFileReader.h"

#include "ui/kernel/File.h"
#include "ui/render/image/ImageCreateArgs.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/ImageFileBytes.h"
#include "ui/render/image/ImageScanlineBuffer.h"
#include "ui/render/image/Palette.h"

namespace Vantorium::Render::TGA {

FileReader FileReader::Instance;

namespace {

constexpr int32_t HeaderSize = 18;

struct Header {
    uint8_t IdLength, MapType, ImageType;
    uint16_t MapLength;
    uint8_t EntrySize;
    uint16_t Width, Height;
    uint8_t Depth, Descriptor;

    explicit Header(const uint8_t* h)
        : IdLength(h[0]), MapType(h[1]), ImageType(h[2]), MapLength(ReadLE16(h + 5)), EntrySize(h[7]),
          Width(ReadLE16(h + 12)), Height(ReadLE16(h + 14)), Depth(h[16]), Descriptor(h[17])
    {
    }
    bool IsAcceptable() const
    {
        const bool types = (MapType == 0 && ImageType == 2) || (MapType == 1 && ImageType == 1);
        const bool entry = EntrySize == 0 || EntrySize == 24 || EntrySize == 32;
        const bool depth = Depth == 8 || Depth == 24 || Depth == 32;
        return types && entry && depth && (Descriptor & 0xC0) == 0 && Width && Height && Width <= ImageMaxSide &&
               Height <= ImageMaxSide;
    }
    // 64-bit: 65535 x 65535 x 4 does not fit 32 bits.
    uint64_t PixelBytes() const { return uint64_t(Width) * Height * (Depth / 8); }
};

uint32_t FormatOfDepth(uint8_t depth)
{
    switch (depth) {
    case 8: return Image_P8;
    case 24: return Image_B8G8R8;
    case 32: return Image_B8G8R8A8;
    default: return 0;
    }
}

} // namespace

bool FileReader::MatchFormat(File* file, const uint8_t* header, int32_t headerSize) const
{
    uint8_t scratch[HeaderSize];
    const uint8_t* h = PeekFileHeader(file, header, headerSize, scratch, HeaderSize);
    if (!h) return false;
    const Header fields(h);
    if (!fields.IsAcceptable()) return false;
    const int64_t length = file->LGetLength() - file->LTell();
    return length >= 0 && uint64_t(length) >= HeaderSize + fields.PixelBytes();
}

ImageSource* FileReader::ReadSource(File* file, const ImageCreateArgs& args) const
{
    if (!file || !file->IsValid()) return nullptr;
    auto* source = new (args.pHeap ? args.pHeap : GlobalHeap) TGAFileImageSource(file, args.Format);
    if (!source) return nullptr;
    if (!source->ReadHeader(args.pHeap)) {
        source->Release();
        return nullptr;
    }
    return source;
}

TGAFileImageSource::~TGAFileImageSource()
{
    if (pPalette) pPalette->Release();
}

bool TGAFileImageSource::ReadHeader(MemoryHeap* heap)
{
    if (!SeekToStart()) return false;
    uint8_t bytes[HeaderSize];
    if (!ReadExact(bytes, HeaderSize)) return false;
    const Header h(bytes);
    if (!h.IsAcceptable()) return false;
    if (h.IdLength && pFile->SkipBytes(h.IdLength) != h.IdLength) return false;
    NativeFormat = FormatOfDepth(h.Depth);
    Descriptor = h.Descriptor;
    if (!Format) Format = NativeFormat == Image_P8 ? (h.EntrySize < 32 ? Image_B8G8R8 : Image_B8G8R8A8) : NativeFormat;
    if (h.MapType == 1) {
        const unsigned entryBytes = h.EntrySize == 32 ? 4 : 3;
        if (BytesLeft() < uint64_t(h.MapLength) * entryBytes) return false;
        pPalette = Palette::Create(h.MapLength, h.EntrySize == 32, heap);
        if (!pPalette) return false;
        uint32_t* colors = pPalette->GetColors();
        for (unsigned i = 0; i < h.MapLength; ++i) {
            uint8_t e[4] = {0, 0, 0, 255};
            if (!ReadExact(e, entryBytes)) return false;
            colors[i] = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24;
        }
    }
    if (BytesLeft() < h.PixelBytes()) return false;
    Width = h.Width;
    Height = h.Height;
    DataStart = pFile->LTell();
    return DataStart >= 0;
}

bool TGAFileImageSource::DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument)
{
    if (!SeekToStart()) return false;
    const ImagePlane& plane = dest.Planes[0];
    if (!plane.Data || plane.Width < Width || plane.Height < Height || plane.Pitch * Height > plane.DataSize)
        return false;
    const uint32_t target = dest.GetDecodeFormat(Format);
    uint8_t stack[4096];
    ImageScanlineBuffer buffer;
    buffer.Init(NativeFormat, Width, target, stack, sizeof(stack));
    if (!buffer.RowData) return false;
    if ((buffer.Converter ? buffer.ConvertedRowLength : buffer.SourceRowLength) > plane.Pitch) return false;
    const bool topDown = (Descriptor & 0x20) != 0;
    for (uint32_t i = 0; i < Height; ++i) {
        if (!ReadExact(buffer.RowData, buffer.SourceRowLength)) return false;
        const uint32_t row = topDown ? i : Height - 1 - i;
        buffer.EmitRow(plane.Data + uint64_t(row) * plane.Pitch, pPalette, copy, argument);
    }
    if (target == Image_P8) dest.SetPalette(pPalette);
    return true;
}

} // namespace Vantorium::Render::TGA
