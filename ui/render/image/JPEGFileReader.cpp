#include "ui/render/image/JPEGFileReader.h"

#include "ui/kernel/File.h"
#include "ui/kernel/MemoryFile.h"
#include "ui/render/image/ImageCreateArgs.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/ImageScanlineBuffer.h"
#include "ui/render/image/JPEGExtraData.h"
#include "ui/render/image/JPEGInput.h"

#include <new>

namespace Vantorium::Render::JPEG {

FileReader FileReader::Instance;

namespace {

JPEGInputImpl_jpeglib* KeepIfReady(JPEGInputImpl_jpeglib* input)
{
    if (input && !input->IsReady()) {
        delete input;
        return nullptr;
    }
    return input;
}

JPEGInputImpl_jpeglib* MakeInput(JPEGInputImpl_jpeglib::Way way, File* file, const uint8_t* data = nullptr,
                                 uint64_t size = 0)
{
    return KeepIfReady(new (std::nothrow) JPEGInputImpl_jpeglib(way, file, data, size));
}

// An input whose tables come from the header's bytes and whose image comes from the file.
JPEGInputImpl_jpeglib* MakeInputWithTables(const ExtraData* tables, File* file)
{
    JPEGInputImpl_jpeglib* input = MakeInput(JPEGInputImpl_jpeglib::Way_Memory, nullptr, tables->GetData(), tables->GetSize());
    if (input && !input->UseFileSource(file)) {
        delete input;
        return nullptr;
    }
    return input;
}

} // namespace

bool FileReader::MatchFormat(File* file, const uint8_t* header, int32_t headerSize) const
{
    uint8_t scratch[2];
    const uint8_t* h = PeekFileHeader(file, header, headerSize, scratch, 2);
    return h && h[0] == 0xFF && h[1] == 0xD8;
}

Input* FileReader::CreateInput(File* file) const
{
    return file && file->IsValid() ? MakeInput(JPEGInputImpl_jpeglib::Way_Image, file) : nullptr;
}

Input* FileReader::CreateInputTablesFirst(File* file) const
{
    return file && file->IsValid() ? MakeInput(JPEGInputImpl_jpeglib::Way_TablesFirst, file) : nullptr;
}

Input* FileReader::CreateInputFromMemory(const uint8_t* data, uint64_t size) const
{
    return MakeInput(JPEGInputImpl_jpeglib::Way_Memory, nullptr, data, size);
}

Render::ImageSource* FileReader::ReadSource(File* file, const ImageCreateArgs& args) const
{
    return ReadSourceWithTables(file, args, nullptr, false);
}

Render::ImageSource* FileReader::ReadSourceWithTables(File* file, const ImageCreateArgs& args, ExtraData* tables,
                                              bool tablesFirst) const
{
    if (!file || !file->IsValid()) return nullptr;
    auto* source = new (args.pHeap ? args.pHeap : GlobalHeap) ImageSource(file, args.Format, tables, tablesFirst);
    if (!source) return nullptr;
    if (!source->Prepare()) {
        source->Release();
        return nullptr;
    }
    return source;
}

Image* FileReader::CreateMemoryBufferImage(File* file, const ImageCreateArgs& args, ImageSize size,
                                           uint64_t length) const
{
    if (!file || !file->IsValid() || !length) return nullptr;
    MemoryHeap* heap = args.pHeap ? args.pHeap : GlobalHeap;
    auto* image = new (heap) MemoryBufferImage(nullptr, false, 0, size, args.Use, args.GetUpdateSync(), file,
                                               file->LTell(), length);
    // The format is open, so an image whose bytes could not be had is told by its missing bytes.
    if (image && !image->GetByteCount()) {
        image->Release();
        return nullptr;
    }
    return image;
}

Render::ImageSource* FileReader::CreateWrapperSource(Image* image) const
{
    if (!image) return nullptr;
    auto* source = new WrapperImageSource(image);
    if (!source) return nullptr;
    if (!source->Prepare()) {
        source->Release();
        return nullptr;
    }
    return source;
}

WrapperImageSource::~WrapperImageSource()
{
    if (pInput) {
        pInput->AbortImage();
        delete pInput;
    }
}

bool WrapperImageSource::Prepare()
{
    Render::MemoryBufferImage* buffer = pImage->AsMemoryBufferImage();
    if (!buffer) return false;
    pInput = MakeInput(JPEGInputImpl_jpeglib::Way_Memory, nullptr, buffer->GetBytes(), buffer->GetByteCount());
    if (!pInput || !pInput->StartRawImage()) return false;
    buffer->SetDimensions(pInput->GetSize());
    if (!buffer->GetPixelFormat()) buffer->SetFormat(Image_R8G8B8);
    return true;
}

ImageSource::ImageSource(File* file, uint32_t format, ExtraData* tables, bool tablesFirst)
    : FileImageSource(file, format), pTables(tables), TablesFirst(tablesFirst)
{
    if (pTables) pTables->AddRef();
}

ImageSource::~ImageSource()
{
    if (pInput) {
        pInput->AbortImage();
        delete pInput;
    }
    if (pTables) pTables->Release();
}

bool ImageSource::Prepare()
{
    if (pTables)
        pInput = MakeInputWithTables(pTables, pFile);
    else if (TablesFirst)
        pInput = MakeInput(JPEGInputImpl_jpeglib::Way_TablesFirst, pFile);
    else
        pInput = MakeInput(JPEGInputImpl_jpeglib::Way_Image, pFile);
    // The image's header is read now (decompression waits for the decode, which picks the rows' layout).
    if (!pInput || !pInput->StartRawImage()) return false;
    const ImageSize size = pInput->GetSize();
    Width = size.Width;
    Height = size.Height;
    if (!Format) Format = Image_R8G8B8;
    return true;
}

bool ImageSource::DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument)
{
    JPEGInputImpl_jpeglib* input = pInput;
    pInput = nullptr;
    if (!input) {
        if (!SeekToStart()) return false;
        // Decoded again: the same tables as the first time.
        if (pTables)
            input = MakeInputWithTables(pTables, pFile);
        else if (TablesFirst)
            input = MakeInput(JPEGInputImpl_jpeglib::Way_TablesFirst, pFile);
        else
            input = MakeInput(JPEGInputImpl_jpeglib::Way_Image, pFile);
        if (!input) return false;
    }
    return DecodeRows(dest.GetDecodeFormat(Format), input, dest, copy, argument);
}

Image* ImageSource::CreateImage(const ImageCreateArgs& args)
{
    if (!CanDeferDecode(args)) return CreateImageFromSource(args);
    MemoryHeap* heap = args.pHeap ? args.pHeap : GlobalHeap;
    auto* image = new (heap) MemoryBufferImage(pTables, TablesFirst, Format, {Width, Height}, args.Use,
                                               args.GetUpdateSync(), pFile, DataStart, Length);
    if (image && !image->GetPixelFormat()) {
        image->Release();
        return nullptr;
    }
    return image;
}

MemoryBufferImage::MemoryBufferImage(ExtraData* tables, bool tablesFirst, uint32_t format, ImageSize size, uint32_t use,
                                     ImageUpdateSync* sync, File* file, int64_t dataStart, uint64_t length)
    : Render::MemoryBufferImage(format, size, use, sync, file, dataStart, length)
{
    if (tables) {
        tables->AddRef();
        Tables = reinterpret_cast<uintptr_t>(tables) | (tables->IsTablesHeader() ? 1 : 0);
    } else {
        Tables = tablesFirst ? 1 : 0;
    }
}

MemoryBufferImage::~MemoryBufferImage()
{
    if (Tables > 1) reinterpret_cast<ExtraData*>(Tables & ~uintptr_t(1))->Release();
}

bool MemoryBufferImage::DecodeInto(ImageData& dest, RowCopyFunc copy, void* argument)
{
    if (!Format || Bytes.GetSize() > 0x7FFFFFFF) return false;
    MemoryFile file(Path, Bytes.GetData(), int32_t(Bytes.GetSize()));
    if (!file.IsValid()) return false;
    JPEGInputImpl_jpeglib* input;
    if (Tables > 1)
        input = MakeInputWithTables(reinterpret_cast<ExtraData*>(Tables & ~uintptr_t(1)), &file);
    else
        input = MakeInput(JPEGInputImpl_jpeglib::Way_TablesFirst, &file);
    // The input holds the stack file: DecodeRows destroys it before the file goes.
    return input && DecodeRows(dest.GetDecodeFormat(Format), input, dest, copy, argument);
}

bool DecodeRows(uint32_t targetFormat, JPEGInputImpl_jpeglib* input, ImageData& dest, RowCopyFunc copy, void* argument)
{
    // libjpeg-turbo writes R,G,B,A rows itself when that is the target.
    const bool rgba = targetFormat == Image_R8G8B8A8;
    input->SetOutputRGBA(rgba);
    bool ok = input->StartImage();
    const ImageSize size = input->GetSize();
    const ImagePlane& plane = dest.Planes[0];
    uint8_t stack[4096];
    ImageScanlineBuffer buffer;
    if (ok) buffer.Init(rgba ? Image_R8G8B8A8 : Image_R8G8B8, size.Width, targetFormat, stack, sizeof(stack));
    const uint64_t emitted = buffer.Converter ? buffer.ConvertedRowLength : buffer.SourceRowLength;
    ok = ok && buffer.RowData && !input->HasError() && plane.Data && plane.Width >= size.Width &&
         plane.Height >= size.Height && emitted <= plane.Pitch && plane.Pitch * size.Height <= plane.DataSize;
    for (uint32_t y = 0; ok && y < size.Height; ++y) {
        ok = input->ReadScanline(buffer.RowData);
        if (ok) buffer.EmitRow(plane.Data + uint64_t(y) * plane.Pitch, nullptr, copy, argument);
    }
    if (!ok) input->AbortImage();
    delete input;
    return ok;
}

} // namespace Vantorium::Render::JPEG
