#include "ui/render/image/PNGFileWriter.h"

#include "ui/kernel/File.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/render/image/ImageData.h"

#include <png.h>

namespace Vantorium::Render::PNG {

FileWriter FileWriter::Instance;

namespace {

void OnWriteError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void OnWrite(png_structp png, png_bytep data, size_t count)
{
    auto* file = static_cast<File*>(png_get_io_ptr(png));
    if (count > 0x7FFFFFFF || file->Write(data, int32_t(count)) != int32_t(count)) png_error(png, "Write Error.");
}

// Guards: the jump buffer is armed in a frame that holds nothing with a destructor.
bool GuardedHeader(png_structp png, png_infop info, uint32_t w, uint32_t h, int colorType, bool swap)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, w, h, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (swap) png_set_bgr(png);
    return true;
}

bool GuardedImage(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_image(png, rows);
    return true;
}

bool GuardedEnd(png_structp png)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool FileWriter::Write(File* file, const ImageData& data) const
{
    if (!file || !file->IsValid()) return false;
    int colorType;
    switch (data.Format) {
    case 1: case 2: colorType = PNG_COLOR_TYPE_RGB_ALPHA; break;
    case 3: case 4: colorType = PNG_COLOR_TYPE_RGB; break;
    default: return false;
    }
    const ImagePlane& plane = data.Planes[0];
    if (!plane.Data || !plane.Width || !plane.Height) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnWriteError, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, file, OnWrite, nullptr);
    bool ok = GuardedHeader(png, info, plane.Width, plane.Height, colorType, data.Format == 2 || data.Format == 4);
    if (ok) {
        const AllocLabel label(3);
        auto** rows = static_cast<png_bytepp>(GlobalHeap->Alloc(uint64_t(plane.Height) * sizeof(png_bytep), &label));
        ok = rows != nullptr;
        if (ok) {
            for (uint32_t i = 0; i < plane.Height; ++i) rows[i] = plane.Data + uint64_t(i) * plane.Pitch;
            ok = GuardedImage(png, rows);
            GlobalHeap->Free(rows);
        }
    }
    if (ok) ok = GuardedEnd(png);
    png_destroy_write_struct(&png, &info);
    return ok;
}

} // namespace Vantorium::Render::PNG
