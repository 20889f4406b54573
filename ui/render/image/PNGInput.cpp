#include "ui/render/image/PNGInput.h"

#include "ui/kernel/File.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/ImageScanlineBuffer.h"

#include <png.h>

#include <cstring>

// Every libpng call that may raise an error runs inside a small guard function whose own frame
// arms the jump buffer and holds nothing with a destructor.

namespace Vantorium::Render::PNG {

namespace {

png_structp Png(void* p) { return static_cast<png_structp>(p); }
png_infop Info(void* p) { return static_cast<png_infop>(p); }

struct HeaderFields {
    png_uint_32 Width, Height;
    int BitDepth, ColorType, Interlace;
    size_t RowBytes;
};

bool GuardedReadInfo(png_structp png, png_infop info, HeaderFields* out)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, ImageMaxSide, ImageMaxSide);
    png_read_info(png, info);
    png_get_IHDR(png, info, &out->Width, &out->Height, &out->BitDepth, &out->ColorType, &out->Interlace, nullptr,
                 nullptr);
    if (uint64_t(out->Width) * out->Height > PixelBudget) return false;
    if (out->BitDepth == 16) png_set_strip_16(png);
    if (out->ColorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (out->BitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (out->ColorType == PNG_COLOR_TYPE_GRAY || out->ColorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    double gamma = 0;
    if (png_get_gAMA(png, info, &gamma)) png_set_gamma(png, 2.2, gamma);
    if (out->Interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &out->Width, &out->Height, &out->BitDepth, &out->ColorType, &out->Interlace, nullptr,
                 nullptr);
    out->RowBytes = png_get_rowbytes(png, info);
    return true;
}

bool GuardedReadRow(png_structp png, uint8_t* row)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_row(png, row, nullptr);
    return true;
}

bool GuardedReadImage(png_structp png, uint8_t** rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

bool GuardedReadEnd(png_structp png)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_end(png, nullptr);
    return true;
}

} // namespace

// libpng's error and read callbacks: the message is kept, then control jumps back to the guard.
void OnError(png_structp png, png_const_charp message)
{
    if (auto* self = static_cast<LibPNGInput*>(png_get_error_ptr(png))) self->SetErrorText(message);
    png_longjmp(png, 1);
}

void OnRead(png_structp png, png_bytep data, size_t count)
{
    auto* self = static_cast<LibPNGInput*>(png_get_io_ptr(png));
    if (count > 0x7FFFFFFF || self->GetFile()->Read(data, int32_t(count)) != int32_t(count)) png_error(png, "Read Error.");
}

void LibPNGInput::SetErrorText(const char* message)
{
    std::strncpy(ErrorText, message ? message : "", sizeof(ErrorText) - 1);
    ErrorText[sizeof(ErrorText) - 1] = 0;
}

LibPNGInput::LibPNGInput(File* file) : pFile(file)
{
    if (!pFile) return;
    pFile->AddRef();
    if (!pFile->IsValid()) return;
    std::strncpy(Path, pFile->GetFilePath() ? pFile->GetFilePath() : "", sizeof(Path) - 1);
    DataStart = pFile->LTell();
    uint8_t signature[8];
    if (pFile->Read(signature, 8) == 8 && png_sig_cmp(signature, 0, 8) == 0) ReadHeader();
}

LibPNGInput::~LibPNGInput()
{
    DestroyLibPNG();
    if (pFile) pFile->Release();
}

void LibPNGInput::DestroyLibPNG()
{
    if (pPng) {
        png_structp png = Png(pPng);
        png_infop info = Info(pInfo);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    pPng = pInfo = nullptr;
    Ready = false;
}

bool LibPNGInput::ReadHeader()
{
    if (Ready) return true;
    // Back to where this image's data starts (not the file's start: the PNG may be embedded).
    if (pFile->LSeek(DataStart + 8, File::Seek_Set) != DataStart + 8) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, OnError, nullptr);
    if (!png) return false;
    pPng = png;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        DestroyLibPNG();
        return false;
    }
    pInfo = info;
    png_set_read_fn(png, this, OnRead);
    HeaderFields f{};
    if (!GuardedReadInfo(png, info, &f)) {
        DestroyLibPNG();
        return false;
    }
    Width = f.Width, Height = f.Height, BitDepth = uint32_t(f.BitDepth), ColorType = uint32_t(f.ColorType);
    Interlace = uint32_t(f.Interlace), RowBytes = f.RowBytes;
    Ready = true;
    return true;
}

bool LibPNGInput::ReadImage(uint8_t** rows) { return pPng && GuardedReadImage(Png(pPng), rows); }

bool LibPNGInput::ReadRow(uint8_t* row) { return pPng && GuardedReadRow(Png(pPng), row); }

bool LibPNGInput::Decode(uint32_t targetFormat, ImageData& dest, RowCopyFunc copy, void* argument)
{
    if (!Ready && !ReadHeader()) return false;
    uint32_t sourceFormat;
    uint64_t length;
    if (ColorType == PNG_COLOR_TYPE_RGB)
        sourceFormat = Image_R8G8B8, length = uint64_t(Width) * 3;
    else if (ColorType == PNG_COLOR_TYPE_RGB_ALPHA)
        sourceFormat = Image_R8G8B8A8, length = uint64_t(Width) * 4;
    else {
        DestroyLibPNG();
        return false;
    }
    const ImagePlane& plane = dest.Planes[0];
    uint8_t stack[4096];
    ImageScanlineBuffer buffer;
    buffer.Init(sourceFormat, Width, targetFormat, stack, sizeof(stack));
    const uint64_t emitted = buffer.Converter ? buffer.ConvertedRowLength : buffer.SourceRowLength;
    if (!buffer.RowData || !plane.Data || emitted > plane.Pitch || plane.Pitch * Height > plane.DataSize ||
        RowBytes > length) {
        DestroyLibPNG();
        return false;
    }
    bool ok = true;
    if (Interlace != PNG_INTERLACE_NONE) {
        const uint64_t stride = ((RowBytes ? RowBytes : length) + 3) & ~uint64_t(3);
        const AllocLabel label(3);
        auto* block = static_cast<uint8_t*>(GlobalHeap->Alloc(uint64_t(Height) * (8 + stride), &label));
        if (!block) {
            DestroyLibPNG();
            return false;
        }
        auto** rows = reinterpret_cast<uint8_t**>(block);
        uint8_t* area = block + uint64_t(Height) * 8;
        for (uint32_t i = 0; i < Height; ++i) rows[i] = area + uint64_t(i) * stride;
        ok = ReadImage(rows);
        for (uint32_t i = 0; ok && i < Height; ++i) {
            std::memcpy(buffer.RowData, rows[i], length);
            buffer.EmitRow(plane.Data + uint64_t(i) * plane.Pitch, nullptr, copy, argument);
        }
        GlobalHeap->Free(block);
    } else {
        for (uint32_t i = 0; ok && i < Height; ++i) {
            ok = ReadRow(buffer.RowData);
            if (ok) buffer.EmitRow(plane.Data + uint64_t(i) * plane.Pitch, nullptr, copy, argument);
        }
    }
    if (ok) ok = GuardedReadEnd(Png(pPng));
    DestroyLibPNG();
    return ok;
}

} // namespace Vantorium::Render::PNG
