#include "ui/render/image/FileImageSource.h"

#include "ui/kernel/File.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/render/image/ImageCreateArgs.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/ImageFileReader.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/image/RowConverters.h"
#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureImage.h"
#include "ui/render/image/TextureManager.h"

namespace Vantorium::Render {

ImageUpdateSync* ImageCreateArgs::GetUpdateSync() const
{
    if (pUpdateSync) return pUpdateSync;
    return pManager ? static_cast<ImageUpdateSync*>(pManager) : nullptr;
}

Image* ImageFileReader::Read(File* file, const ImageCreateArgs& args) const
{
    ImageSource* source = ReadSource(file, ImageCreateArgs());
    if (!source) return nullptr;
    Image* image = source->CreateImage(args);
    source->Release();
    return image;
}

bool ImageSource::CanDeferDecode(const ImageCreateArgs& args) const
{
    if (args.pManager) {
        const uint32_t caps = args.pManager->GetFormatCaps(GetPixelFormat());
        const uint32_t mapWanted = args.Use & ImageUse_MapMask;
        if ((caps & mapWanted) == mapWanted && (caps & ImageUse_InitOnly) && !args.pManager->HasObserver())
            return false;
    }
    return (args.Use & 0xC0) == 0;
}

Image* ImageSource::CreateImageFromSource(const ImageCreateArgs& args)
{
    const uint32_t format = args.Format ? args.Format : GetPixelFormat();
    ImageUpdateSync* sync = args.GetUpdateSync();
    MemoryHeap* heap = args.pHeap ? args.pHeap : GlobalHeap;
    uint32_t use = args.Use;
    const unsigned levels = GetLevelCount();
    if (levels > 1) use &= ~uint32_t(ImageUse_GenMipmaps);
    const ImageSize size = GetDimensions();

    if (TextureManager* manager = args.pManager) {
        const uint32_t caps = manager->GetFormatCaps(format);
        const uint32_t mapWanted = use & ImageUse_MapMask;
        if ((caps & mapWanted) == mapWanted && (caps & ImageUse_InitOnly)) {
            if (manager->IsOnRenderThread()) {
                Texture* texture = manager->CreateTexture(format, levels, size.Width, size.Height, use | ImageUse_InitOnly, this);
                if (!texture) return nullptr;
                auto* image = new (heap) TextureImage(format, size, use | ImageUse_InitOnly, texture, sync);
                if (!image) texture->Release();
                return image;
            }
            use |= ImageUse_InitOnly;
        }
    }
    RawImage* raw = RawImage::Create(format, levels, size, use, heap, sync);
    if (!raw) return nullptr;
    ImageData temp;
    raw->GetImageData(temp);
    const bool ok = DecodeInto(temp, CopyBytes, nullptr);
    if (!ok) {
        raw->Release();
        return nullptr;
    }
    // A palette the decoder attached stays with the image: palette formats need it to be drawn.
    if (temp.Pal && !raw->GetData().Pal) raw->GetData().SetPalette(temp.Pal);
    return raw;
}

FileImageSource::FileImageSource(File* file, uint32_t format, uint64_t length)
    : Format(format), pFile(file), DataStart(file ? file->LTell() : 0), Length(length)
{
    if (pFile) pFile->AddRef();
}

FileImageSource::~FileImageSource()
{
    if (pFile) pFile->Release();
}

bool FileImageSource::SeekToStart()
{
    return pFile && pFile->LSeek(DataStart, File::Seek_Set) == DataStart;
}

bool FileImageSource::ReadExact(void* buffer, uint64_t n)
{
    auto* p = static_cast<uint8_t*>(buffer);
    while (n) {
        const int32_t chunk = n > 0x40000000 ? 0x40000000 : int32_t(n);
        if (pFile->Read(p, chunk) != chunk) return false;
        p += chunk;
        n -= uint64_t(chunk);
    }
    return true;
}

uint64_t FileImageSource::BytesLeft()
{
    const int64_t size = pFile->LGetLength();
    const int64_t at = pFile->LTell();
    return size > at && at >= 0 ? uint64_t(size - at) : 0;
}

} // namespace Vantorium::Render
