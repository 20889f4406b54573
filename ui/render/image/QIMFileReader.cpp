#include "ui/render/image/QIMFileReader.h"

#include "ui/kernel/File.h"
#include "ui/render/image/ImageCreateArgs.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/ImageFileBytes.h"
#include "ui/render/image/Palette.h"

namespace Vantorium::Render::QIM {

FileReader FileReader::Instance;

namespace {

constexpr uint8_t Version = 17;

bool IsSignature(const uint8_t* h) { return h[0] == 'Q' && h[1] == 'I' && h[2] == 'M' && h[3] == ' '; }

} // namespace

bool FileReader::MatchFormat(File* file, const uint8_t* header, int32_t headerSize) const
{
    uint8_t scratch[4];
    const uint8_t* h = PeekFileHeader(file, header, headerSize, scratch, 4);
    return h && IsSignature(h);
}

ImageSource* FileReader::ReadSource(File* file, const ImageCreateArgs& args) const
{
    if (!file || !file->IsValid()) return nullptr;
    auto* source = new (args.pHeap ? args.pHeap : GlobalHeap) QIMFileImageSource(file);
    if (!source) return nullptr;
    if (!source->ReadHeader()) {
        source->Release();
        return nullptr;
    }
    return source;
}

bool QIMFileImageSource::ReadHeader()
{
    if (!SeekToStart()) return false;
    uint8_t h[25];
    if (!ReadExact(h, sizeof(h)) || !IsSignature(h) || h[4] != Version) return false;
    const uint32_t format = ReadLE32(h + 5);
    const uint32_t use = ReadLE32(h + 9);
    const uint8_t flags = uint8_t(h[13] & ~ImageData::Flag_AllocatedPlanes);
    // Only the separate-levels bit means anything in a file; anything else would be set on the
    // destination blindly.
    if (flags & ~ImageData::Flag_SeparateLevels) return false;
    const uint8_t levels = h[14] ? h[14] : 1;
    const uint32_t width = ReadLE32(h + 17), height = ReadLE32(h + 21);
    if (!width || !height || width > ImageMaxSide || height > ImageMaxSide) return false;
    ImageSize chain{width, height};
    if (levels > CountMipLevels(&chain) && levels > 1) return false;
    const unsigned planes = GetFormatPlaneCount(format);
    if (!planes) return false;
    // Every plane's chain (and each further plane's 16-byte record head) must be in the file.
    uint64_t needed = 8;
    for (unsigned i = 0; i < planes; ++i) {
        ImageSize ps;
        GetPlaneSize(&ps, format, {width, height}, i);
        const uint64_t bytes = GetFormatMipChainSize(format, ps, levels);
        if (!bytes) return false;
        needed += bytes + (i ? 16 : 0);
    }
    if (BytesLeft() < needed + 2) return false;
    Format = format;
    Use = use;
    Flags = flags;
    LevelCount = h[14];
    PlaneCount = ReadLE16(h + 15);
    Width = width;
    Height = height;
    DataStart = pFile->LTell();
    return DataStart >= 0;
}

Image* QIMFileImageSource::CreateImage(const ImageCreateArgs& args)
{
    ImageCreateArgs own = args;
    own.Format = 0;
    return CreateImageFromSource(own);
}

bool QIMFileImageSource::DecodeInto(ImageData& dest, RowCopyFunc, void*)
{
    if (!SeekToStart()) return false;
    // The level layout of the file must be the destination's; it is not forced onto it.
    if ((Flags & ImageData::Flag_SeparateLevels) != (dest.Flags & ImageData::Flag_SeparateLevels)) return false;
    uint8_t head[16];
    if (!ReadExact(head, 8)) return false;
    const ImagePlane& first = dest.Planes[0];
    if (ReadLE32(head) != first.Pitch || ReadLE32(head + 4) != first.DataSize || !first.Data) return false;
    if (!ReadExact(first.Data, first.DataSize)) return false;
    for (unsigned j = 1; j < dest.PlaneCount; ++j) {
        const ImagePlane& record = dest.Planes[j];
        if (!ReadExact(head, 16)) return false;
        if (ReadLE32(head + 8) != record.Pitch || ReadLE32(head + 12) != record.DataSize || !record.Data) return false;
        if (!ReadExact(record.Data, record.DataSize)) return false;
    }
    uint8_t count[2];
    if (!ReadExact(count, 2)) return false;
    const uint16_t colors = ReadLE16(count);
    if (!colors) {
        dest.SetPalette(nullptr);
        return true;
    }
    uint8_t alpha;
    if (!ReadExact(&alpha, 1) || BytesLeft() < uint64_t(colors) * 4) return false;
    Palette* palette = Palette::Create(colors, alpha != 0);
    if (!palette) return false;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(palette->GetColors());
    const bool ok = ReadExact(bytes, uint64_t(colors) * 4);
    if (ok) {
        for (unsigned i = 0; i < colors; ++i) palette->GetColors()[i] = ReadLE32(bytes + 4 * i);
        dest.SetPalette(palette);
    }
    palette->Release();
    return ok;
}

} // namespace Vantorium::Render::QIM
