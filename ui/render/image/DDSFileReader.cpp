#include "ui/render/image/DDSFileReader.h"

#include "ui/kernel/File.h"
#include "ui/render/image/ImageCreateArgs.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/ImageFileBytes.h"
#include "ui/render/image/ImageScanlineBuffer.h"

namespace Vantorium::Render::DDS {

FileReader FileReader::Instance;

namespace {

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

constexpr uint32_t Magic = FourCC('D', 'D', 'S', ' ');

struct FourCCFormat {
    uint32_t Code, Format;
};
constexpr FourCCFormat FourCCFormats[] = {
    {FourCC('D', 'X', 'T', '1'), Image_DXT1},
    {FourCC('D', 'X', 'T', '3'), Image_DXT3},
    {FourCC('D', 'X', 'T', '5'), Image_DXT5},
    {FourCC('D', 'X', '1', '0'), Image_BC7},
};

// The extension's DXGI formats that are BC7 (typeless, UNorm, UNorm sRGB); any other DX10 format
// would be misread as BC7 blocks.
bool IsBC7Dxgi(uint32_t dxgi) { return dxgi >= 97 && dxgi <= 99; }

uint8_t LowestBit(uint32_t mask)
{
    if (!mask) return 0;
    uint8_t i = 0;
    while (!(mask & 1)) mask >>= 1, ++i;
    return i;
}

// Levels of the longest full chain for the larger side.
unsigned FullChainLevels(uint32_t w, uint32_t h)
{
    uint32_t side = w > h ? w : h;
    unsigned levels = 1;
    while (side > 1) side >>= 1, ++levels;
    return levels;
}

bool IsBlockFormat(uint32_t f) { return f >= Image_DXT1 && f <= Image_BC7; }

} // namespace

bool FileReader::MatchFormat(File* file, const uint8_t* header, int32_t headerSize) const
{
    uint8_t scratch[4];
    const uint8_t* h = PeekFileHeader(file, header, headerSize, scratch, 4);
    return h && ReadLE32(h) == Magic;
}

ImageSource* FileReader::ReadSource(File* file, const ImageCreateArgs& args) const
{
    if (!file || !file->IsValid()) return nullptr;
    auto* source = new (args.pHeap ? args.pHeap : GlobalHeap) DDSFileImageSource(file, args.Format);
    if (!source) return nullptr;
    if (!source->ReadHeader()) {
        source->Release();
        return nullptr;
    }
    return source;
}

uint64_t DDSFileImageSource::FileRowLength(uint32_t w) const
{
    if (IsBlockFormat(Desc.Format)) {
        const uint64_t blocks = (uint64_t(w) + 3) / 4;
        return (blocks > 1 ? blocks : 1) * (Desc.Format == Image_DXT1 ? 8 : 16);
    }
    return uint64_t(w) * GetFormatBitsPerPixelColumn(Desc.Format) / 8;
}

bool DDSFileImageSource::ReadHeader()
{
    if (!SeekToStart()) return false;
    uint8_t h[128];
    if (!ReadExact(h, 8) || ReadLE32(h) != Magic || ReadLE32(h + 4) != 124) return false;
    if (!ReadExact(h + 8, 120)) return false;
    const uint32_t flags = ReadLE32(h + 8);
    Description d;
    if (flags & 0x2) d.Height = ReadLE32(h + 12);
    if (flags & 0x4) d.Width = ReadLE32(h + 16);
    if (!d.Width || !d.Height || d.Width > ImageMaxSide || d.Height > ImageMaxSide) return false;
    if (flags & 0x8) d.Pitch = ReadLE32(h + 20);
    if (flags & 0x80000) d.Pitch = ReadLE32(h + 20) / d.Height * 4; // height is known non-zero here
    if (flags & 0x20000) d.LevelCount = ReadLE32(h + 28);
    if (d.LevelCount == 0) d.LevelCount = 1;
    if (d.LevelCount > FullChainLevels(d.Width, d.Height)) return false;
    // Without a pixel format the file gives nothing to decode: refused rather than made empty.
    if (!(flags & 0x1000) || ReadLE32(h + 76) != 32) return false;
    const uint32_t pfFlags = ReadLE32(h + 80);
    d.BitCount = ReadLE32(h + 88);
    if (pfFlags & 0x4) {
        const uint32_t code = ReadLE32(h + 84);
        for (const FourCCFormat& f : FourCCFormats)
            if (f.Code == code) d.Format = f.Format;
    } else if (pfFlags & (0x40 | 0x2)) {
        if (d.BitCount == 8 && (pfFlags & 0x2))
            d.Format = Image_A8;
        else if (d.BitCount == 24)
            d.Format = Image_R8G8B8;
        else if (d.BitCount == 32)
            d.Format = Image_R8G8B8A8;
    }
    if (!d.Format) return false;
    for (unsigned i = 0; i < 4; ++i) d.Masks[i] = ReadLE32(h + 92 + 4 * i);
    d.Alpha = (pfFlags & 0x1) ? 1 : 0;
    if (!(pfFlags & 0x1)) d.Masks[3] = 0;
    if (!(flags & 0x8) && !IsBlockFormat(d.Format)) d.Pitch = d.BitCount / 8 * d.Width;
    if (d.Format == Image_BC7) {
        uint8_t ext[20];
        if (!ReadExact(ext, 20) || !IsBC7Dxgi(ReadLE32(ext))) return false;
    }
    for (unsigned i = 0; i < 4; ++i) d.Shifts[i] = LowestBit(d.Masks[i]);
    Desc = d;
    // The whole chain must be in the file before anything is sized from it.
    uint64_t needed = 0;
    uint32_t w = d.Width, hgt = d.Height;
    for (unsigned i = 0; i < d.LevelCount; ++i) {
        needed += FileRowLength(w) * GetFormatRowCount(d.Format, hgt);
        w = HalveSide(w), hgt = HalveSide(hgt);
    }
    if (BytesLeft() < needed) return false;
    if (!Format) Format = d.Format;
    Width = d.Width;
    Height = d.Height;
    DataStart = pFile->LTell();
    return DataStart >= 0;
}

bool DDSFileImageSource::DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument)
{
    if (!SeekToStart()) return false;
    const unsigned planes = GetFormatPlaneCount(dest.Format ? dest.Format : Format);
    const bool separate = (dest.Flags & ImageData::Flag_SeparateLevels) != 0;
    const bool block = IsBlockFormat(Desc.Format);
    const unsigned pixelBytes = GetFormatBitsPerPixelColumn(Desc.Format) / 8;
    uint32_t w = Desc.Width, h = Desc.Height;
    for (unsigned level = 0; level < dest.LevelCount && level < Desc.LevelCount; ++level) {
        ImagePlane record;
        if (separate)
            dest.GetPlane(level * (planes ? planes : 1), &record);
        else
            dest.Planes[0].GetMipLevel(dest.Format, level, &record);
        const uint32_t rows = GetFormatRowCount(Desc.Format, h);
        if (!record.Data || record.Pitch * rows > record.DataSize) return false;
        // Block rows are read whole: a level narrower than a block still has a block's bytes.
        const uint32_t bufferWidth = block ? ((w + 3) & ~3u) : w;
        uint8_t stack[4096];
        ImageScanlineBuffer buffer;
        buffer.Init(Desc.Format, bufferWidth, dest.GetDecodeFormat(Format), stack, sizeof(stack));
        if (!buffer.RowData) return false;
        if ((buffer.Converter ? buffer.ConvertedRowLength : buffer.SourceRowLength) > record.Pitch) return false;
        const uint64_t rowLength = FileRowLength(w);
        const bool reorder = Desc.Format == Image_R8G8B8 || Desc.Format == Image_R8G8B8A8;
        for (uint32_t row = 0; row < rows; ++row) {
            if (!ReadExact(buffer.RowData, rowLength)) return false;
            if (reorder) {
                uint8_t* p = buffer.RowData;
                for (uint32_t x = 0; x < w; ++x, p += pixelBytes) {
                    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
                    if (pixelBytes == 4) v |= uint32_t(p[3]) << 24;
                    p[0] = uint8_t(v >> Desc.Shifts[0]);
                    p[1] = uint8_t(v >> Desc.Shifts[1]);
                    p[2] = uint8_t(v >> Desc.Shifts[2]);
                    if (pixelBytes == 4) p[3] = Desc.Alpha ? uint8_t(v >> Desc.Shifts[3]) : 255;
                }
            }
            buffer.EmitRow(record.Data + uint64_t(row) * record.Pitch, nullptr, copy, argument);
        }
        w = HalveSide(w), h = HalveSide(h);
    }
    return true;
}

} // namespace Vantorium::Render::DDS
