// Image files through the loader's registry with its default readers (QIM, TGA, JPEG, PNG, DDS),
// JPEG image data behind a separate tables header, and memory-buffer images decoding their kept
// bytes. The first byte picks the path and the target format; the rest is the file.
#include "UiKernelFuzz.h"

#include "ui/kernel/MemoryFile.h"
#include "ui/player/ImageFileHandlerRegistry.h"
#include "ui/render/image/ImageCreateArgs.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/ImageSource.h"
#include "ui/render/image/JPEGExtraData.h"
#include "ui/render/image/JPEGFileReader.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/image/RowConverters.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

// Decoding a huge image of garbage proves nothing more than a small one and costs seconds.
constexpr uint64_t MaxDecodedPixels = 1 << 20;

constexpr uint32_t Targets[] = {0, Image_R8G8B8A8, Image_B8G8R8A8, Image_R8G8B8, Image_B8G8R8, Image_A8};

bool SmallEnough(const ImageBase* image)
{
    const ImageSize s = image->GetDimensions();
    return uint64_t(s.Width) * s.Height <= MaxDecodedPixels;
}

void DecodeIntoRaw(ImageBase* image, uint32_t format)
{
    if (!SmallEnough(image)) return;
    const ImageSize s = image->GetDimensions();
    RawImage* raw = RawImage::Create(format ? format : image->GetPixelFormat(), 1, s, 0);
    if (!raw) return;
    ImageData data;
    raw->GetImageData(data);
    image->DecodeInto(data, CopyBytes, nullptr);
    raw->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 65536) return 0;
    StartUiKernelOnce();
    static Wqo::ImageFileHandlerRegistry* registry = new Wqo::ImageFileHandlerRegistry();
    const uint8_t steer = data[0];
    const uint32_t target = Targets[(steer >> 2) % (sizeof(Targets) / sizeof(Targets[0]))];
    std::vector<uint8_t> bytes(data + 1, data + size);
    MemoryFile file(String("fuzz.img"), bytes.data(), int32_t(bytes.size()));

    ImageCreateArgs args;
    args.Format = target;
    switch (steer & 3) {
    case 0: {
        // Detect, then read through the registry when the header promises a small image.
        ImageFileReader* reader = nullptr;
        registry->GetRegistry().DetectFormat(&reader, &file, nullptr, 0);
        if (!reader) return 0;
        ImageSource* source = reader->ReadSource(&file, ImageCreateArgs());
        const bool small = source && SmallEnough(source);
        if (source) source->Release();
        if (!small) return 0;
        file.LSeek(0, File::Seek_Set);
        args.Use = 0x40; // decode now into a raw image
        if (Image* image = registry->ReadImage(&file, args)) image->Release();
        break;
    }
    case 1: {
        // Two length bytes, a tables header of that length, then the image.
        if (bytes.size() < 3) return 0;
        const size_t n = (size_t(bytes[0]) | size_t(bytes[1]) << 8) % (bytes.size() - 2) + 1;
        auto* tables = new JPEG::TablesHeader(nullptr, n);
        if (!tables->GetData()) {
            tables->Release();
            return 0;
        }
        std::memcpy(tables->GetData(), bytes.data() + 2, n);
        file.LSeek(int32_t(n + 2), File::Seek_Set);
        ImageSource* source = JPEG::FileReader::Instance.ReadSourceWithTables(&file, args, tables, (steer & 4) != 0);
        if (source) {
            DecodeIntoRaw(source, target);
            DecodeIntoRaw(source, target); // again, from the file with the same tables
            if (SmallEnough(source))
                if (Image* image = source->CreateImage(ImageCreateArgs())) {
                    DecodeIntoRaw(image, target);
                    image->Release();
                }
            source->Release();
        }
        tables->Release();
        break;
    }
    default: {
        // Memory-buffer images: kept bytes decoded on each fill.
        ImageFileReader* reader = nullptr;
        registry->GetRegistry().DetectFormat(&reader, &file, nullptr, 0);
        if (!reader) return 0;
        ImageSource* source = reader->ReadSource(&file, args);
        if (!source) return 0;
        if (SmallEnough(source)) {
            if (Image* image = source->CreateImage(ImageCreateArgs())) {
                DecodeIntoRaw(image, target);
                image->Release();
            }
            DecodeIntoRaw(source, target);
        }
        source->Release();
        break;
    }
    }
    return 0;
}
