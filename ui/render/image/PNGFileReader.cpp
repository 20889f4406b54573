#include "ui/render/image/PNGFileReader.h"

#include "ui/kernel/File.h"
#include "ui/kernel/MemoryFile.h"
#include "ui/render/image/ImageCreateArgs.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/PNGInput.h"

#include <png.h>

#include <new>

namespace Vantorium::Render::PNG {

FileReader FileReader::Instance;

bool FileReader::MatchFormat(File* file, const uint8_t* header, int32_t headerSize) const
{
    uint8_t scratch[8];
    const uint8_t* h = PeekFileHeader(file, header, headerSize, scratch, 8);
    return h && png_sig_cmp(h, 0, 8) == 0;
}

Input* FileReader::CreateInput(File* file) const
{
    if (!file || !file->IsValid()) return nullptr;
    auto* input = new (std::nothrow) LibPNGInput(file);
    if (input && !input->IsReady()) {
        delete input;
        return nullptr;
    }
    return input;
}

ImageSource* FileReader::ReadSource(File* file, const ImageCreateArgs& args) const
{
    if (!file || !file->IsValid()) return nullptr;
    auto* source = new (args.pHeap ? args.pHeap : GlobalHeap) PNGFileImageSource(file, args.Format);
    if (!source) return nullptr;
    if (!source->Prepare()) {
        source->Release();
        return nullptr;
    }
    return source;
}

bool PNGFileImageSource::Prepare()
{
    pInput = FileReader::Instance.CreateInput(pFile);
    if (!pInput) return false;
    const ImageSize size = pInput->GetSize();
    Width = size.Width;
    Height = size.Height;
    if (!Format) Format = Image_R8G8B8A8;
    return true;
}

PNGFileImageSource::~PNGFileImageSource() { delete pInput; }

bool PNGFileImageSource::DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument)
{
    return pInput && pInput->Decode(dest.GetDecodeFormat(Format), dest, copy, argument);
}

Image* PNGFileImageSource::CreateImage(const ImageCreateArgs& args)
{
    if (!CanDeferDecode(args)) return CreateImageFromSource(args);
    MemoryHeap* heap = args.pHeap ? args.pHeap : GlobalHeap;
    auto* image = new (heap) MemoryBufferImage(Format, {Width, Height}, args.Use, args.GetUpdateSync(), pFile,
                                               DataStart, 0);
    if (image && !image->GetPixelFormat()) {
        image->Release();
        return nullptr;
    }
    return image;
}

bool MemoryBufferImage::DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument)
{
    if (!Format || Bytes.GetSize() > 0x7FFFFFFF) return false;
    MemoryFile file(Path, Bytes.GetData(), int32_t(Bytes.GetSize()));
    if (!file.IsValid()) return false;
    // The input counts the file; this one lives on the stack, so the input must go first.
    file.AddRef();
    bool ok = false;
    {
        LibPNGInput input(&file);
        ok = input.IsReady() && input.Decode(dest.GetDecodeFormat(Format), dest, copy, argument);
    }
    return ok;
}

} // namespace Vantorium::Render::PNG
