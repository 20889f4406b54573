#include "viewer/render/image/ImageDecoder.h"

#include "sdk/core/QelMemory.h"
#include "sdk/io/QelImportBudget.h"
#include "viewer/render/image/ImageScaler.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <SDL.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace Tessarin {

namespace {

constexpr uint32_t kFormatRgba8 = 28;
constexpr uint32_t kFormatRgba16 = 11;
constexpr uint64_t kMaxFileBytes = 4294967295u;

// The destination image and, when the source is larger, the scaler feeding it. Lives on the heap
// so that a decoder's error jump skips no destructor.
struct Sink {
    RasterImage* image = nullptr;
    ImageScaler* scaler = nullptr;
    uint32_t bytesPerChannel = 1;
    uint32_t row = 0;
    uint64_t budget = 0;

    // working: what the decoder keeps besides the image while it works. Without a scaler the
    // caller places rows itself, reduced or not.
    ImageResult Begin(uint32_t srcWidth, uint32_t srcHeight, uint32_t bytes, uint32_t largestSide,
                      uint64_t working, bool withScaler = true)
    {
        bytesPerChannel = bytes;
        uint32_t w = 0, h = 0;
        ImageScaler::FitSize(srcWidth, srcHeight, largestSide, &w, &h);
        const uint64_t pitch = uint64_t(w) * 4 * bytes;
        if (pitch * h > ImageDecoder::kMaxDecodedBytes || pitch > UINT32_MAX) return ImageResult::OutOfMemory;
        // The source's rows, once for the row read and a few for the scaler's filter.
        const uint64_t rows = uint64_t(srcWidth) * 4 * bytes * 4;
        if (working > budget || rows > budget - working || pitch * h > budget - working - rows)
            return ImageResult::FileTooLarge;
        image->pixels = static_cast<uint8_t*>(QelMalloc(size_t(pitch * h)));
        if (!image->pixels) return ImageResult::OutOfMemory;
        image->width = w;
        image->height = h;
        image->rowPitch = uint32_t(pitch);
        image->format = bytes == 1 ? kFormatRgba8 : kFormatRgba16;
        if (withScaler && (w != srcWidth || h != srcHeight)) {
            scaler = new ImageScaler;
            if (!scaler->Begin(srcWidth, srcHeight, w, h, bytes, image->pixels, image->rowPitch))
                return ImageResult::OutOfMemory;
        }
        return ImageResult::Ok;
    }
    // Takes one source row of RGBA.
    void Push(const void* source)
    {
        if (scaler) {
            scaler->PushRow(source);
        } else if (row < image->height) {
            std::memcpy(image->pixels + size_t(row) * image->rowPitch, source, image->rowPitch);
        }
        ++row;
    }
    void Finish()
    {
        if (scaler) scaler->Finish();
    }
    ~Sink() { delete scaler; }
};

// ---- PNG ----

struct PngInput {
    const uint8_t* data;
    size_t size;
    size_t offset;
    std::jmp_buf jump;
};

void PngRead(png_structp png, png_bytep out, png_size_t length)
{
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (length > in->size - in->offset) png_error(png, "read past the end");
    std::memcpy(out, in->data + in->offset, length);
    in->offset += length;
}

void PngError(png_structp png, png_const_charp)
{
    auto* in = static_cast<PngInput*>(png_get_error_ptr(png));
    std::longjmp(in->jump, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// State kept across the error jump.
struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    uint8_t* rows = nullptr;      // one source row
    uint32_t* columns = nullptr;  // interlaced: the source column of each image column
    Sink sink;
    ~PngState()
    {
        QelFree(rows);
        QelFree(columns);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// Interlaced files, pass by pass: each pixel a pass brings goes straight to the image pixel whose
// nearest source pixel it is (every one when the image is not reduced), so the image is the only
// whole-size buffer. libpng's own interlace handling is off: it hands over the pass rows as they
// are stored, and skips passes that hold no pixels, as this walk does.
void ReadInterlacedPng(PngState& state, uint32_t width, uint32_t height, uint32_t pixelBytes)
{
    RasterImage& image = *state.sink.image;
    for (uint32_t x = 0; x < image.width; ++x) state.columns[x] = uint32_t(uint64_t(x) * width / image.width);
    for (int pass = 0; pass < 7; ++pass) {
        const uint32_t passColumns = PNG_PASS_COLS(width, pass);
        const uint32_t passRows = PNG_PASS_ROWS(height, pass);
        if (passColumns == 0 || passRows == 0) continue;
        const uint32_t startColumn = PNG_PASS_START_COL(pass);
        const uint32_t columnStep = PNG_PASS_COL_OFFSET(pass);
        for (uint32_t r = 0; r < passRows; ++r) {
            png_read_row(state.png, state.rows, nullptr);
            // The one image row, if any, whose nearest source row this is.
            const uint64_t y = PNG_ROW_FROM_PASS_ROW(uint64_t(r), pass);
            const uint64_t target = (y * image.height + height - 1) / height;
            if (target >= image.height || target * height / image.height != y) continue;
            uint8_t* out = image.pixels + size_t(target) * image.rowPitch;
            for (uint32_t x = 0; x < image.width; ++x) {
                const uint32_t source = state.columns[x];
                if (source < startColumn || (source - startColumn) % columnStep != 0) continue;
                std::memcpy(out + size_t(x) * pixelBytes,
                            state.rows + size_t((source - startColumn) / columnStep) * pixelBytes, pixelBytes);
            }
        }
    }
}

ImageResult DecodePng(const uint8_t* bytes, size_t size, uint32_t largestSide, RasterImage* image, uint64_t budget)
{
    PngState* state = new PngState;
    PngInput input{bytes, size, 0, {}};
    state->sink.image = image;
    state->sink.budget = budget;
    ImageResult result = ImageResult::Fail;
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, PngError, PngWarning);
    if (!state->png) {
        delete state;
        return ImageResult::OutOfMemory;
    }
    state->info = png_create_info_struct(state->png);
    if (!state->info) {
        delete state;
        return ImageResult::OutOfMemory;
    }
    if (setjmp(input.jump)) {
        delete state;
        image->Reset();
        return ImageResult::Fail;
    }
    png_structp png = state->png;
    png_infop info = state->info;
    png_set_read_fn(png, &input, PngRead);
    png_read_info(png, info);
    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int colour = png_get_color_type(png, info);
    // Everything to RGBA of 8 or 16 bits: palettes and low-bit grey expand, transparency keys
    // become alpha, grey is copied to red, green and blue.
    png_set_expand(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, depth == 16 ? 0xffff : 0xff, PNG_FILLER_AFTER);
    if (depth == 16) png_set_swap(png); // little-endian channels
    const bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    png_read_update_info(png, info);
    const uint32_t bytesPerChannel = depth == 16 ? 2 : 1;
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (width == 0 || height == 0 || rowBytes != size_t(width) * 4 * bytesPerChannel) {
        delete state;
        image->Reset();
        return ImageResult::Fail;
    }
    result = state->sink.Begin(width, height, bytesPerChannel, largestSide, 0, !interlaced);
    if (result != ImageResult::Ok) {
        delete state;
        image->Reset();
        return result;
    }
    if (interlaced) {
        state->rows = static_cast<uint8_t*>(QelMalloc(rowBytes));
        state->columns = static_cast<uint32_t*>(QelMalloc(size_t(image->width) * sizeof(uint32_t)));
        if (!state->rows || !state->columns) {
            delete state;
            image->Reset();
            return ImageResult::OutOfMemory;
        }
        // Pixels no pass reaches (a file cut short fails anyway) stay transparent black.
        std::memset(image->pixels, 0, image->GetByteSize());
        ReadInterlacedPng(*state, width, height, 4 * bytesPerChannel);
    } else {
        state->rows = static_cast<uint8_t*>(QelMalloc(rowBytes));
        if (!state->rows) {
            delete state;
            image->Reset();
            return ImageResult::OutOfMemory;
        }
        for (uint32_t y = 0; y < height; ++y) {
            png_read_row(png, state->rows, nullptr);
            state->sink.Push(state->rows);
        }
    }
    state->sink.Finish();
    delete state;
    return ImageResult::Ok;
}

// ---- JPEG ----

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JpegExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void JpegMessage(j_common_ptr) {}

// A few damaged blocks are shown as decoded; a stream that ends early, or is damaged throughout,
// is refused rather than decoded row after row from nothing.
constexpr long kMaxJpegWarnings = 16;

void JpegWarning(j_common_ptr info, int level)
{
    if (level >= 0) return;
    const int code = info->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || ++info->err->num_warnings > kMaxJpegWarnings)
        std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

struct JpegState {
    jpeg_decompress_struct info;
    JpegError error;
    uint8_t* row = nullptr;
    uint8_t* rgba = nullptr;
    Sink sink;
    ~JpegState()
    {
        QelFree(row);
        QelFree(rgba);
        jpeg_destroy_decompress(&info);
    }
};

ImageResult DecodeJpeg(const uint8_t* bytes, size_t size, uint32_t largestSide, RasterImage* image, uint64_t budget)
{
    JpegState* state = new JpegState;
    std::memset(&state->info, 0, sizeof(state->info));
    state->sink.image = image;
    state->sink.budget = budget;
    state->info.err = jpeg_std_error(&state->error.manager);
    state->error.manager.error_exit = JpegExit;
    state->error.manager.output_message = JpegMessage;
    state->error.manager.emit_message = JpegWarning;
    if (setjmp(state->error.jump)) {
        delete state;
        image->Reset();
        return ImageResult::Fail;
    }
    jpeg_create_decompress(&state->info);
    // Progressive files keep every coefficient; a hostile size must fail, not exhaust memory.
    const uint64_t libraryCap = std::min<uint64_t>(ImageDecoder::kMaxDecodedBytes / 2, budget);
    state->info.mem->max_memory_to_use = long(libraryCap);
    jpeg_mem_src(&state->info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&state->info, TRUE);
    // What the decoder keeps: every coefficient of the source for a progressive file (a block of 64
    // two-byte coefficients per 8 x 8 pixels of each component), a few rows otherwise.
    const uint64_t blocksWide = (uint64_t(state->info.image_width) + 7) / 8;
    const uint64_t blocksHigh = (uint64_t(state->info.image_height) + 7) / 8;
    const uint64_t working = jpeg_has_multiple_scans(&state->info)
                                 ? blocksWide * blocksHigh * 128 * uint64_t(state->info.num_components)
                                 : blocksWide * 8 * 16 * uint64_t(state->info.num_components);
    if (working > libraryCap) {
        delete state;
        image->Reset();
        return ImageResult::FileTooLarge;
    }
    const bool cmyk = state->info.jpeg_color_space == JCS_CMYK || state->info.jpeg_color_space == JCS_YCCK;
    state->info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    // Much larger than wanted: let the decoder itself reduce by up to 8, the scaler does the rest.
    uint32_t fitWidth = 0, fitHeight = 0;
    ImageScaler::FitSize(state->info.image_width, state->info.image_height, largestSide, &fitWidth, &fitHeight);
    for (unsigned denominator = 8; denominator > 1; denominator /= 2) {
        if ((state->info.image_width + denominator - 1) / denominator >= fitWidth &&
            (state->info.image_height + denominator - 1) / denominator >= fitHeight) {
            state->info.scale_num = 1;
            state->info.scale_denom = denominator;
            break;
        }
    }
    jpeg_start_decompress(&state->info);
    const uint32_t width = state->info.output_width;
    const uint32_t height = state->info.output_height;
    if (width == 0 || height == 0 || state->info.output_components != 4) {
        delete state;
        image->Reset();
        return ImageResult::Fail;
    }
    ImageResult result = state->sink.Begin(width, height, 1, largestSide, working);
    state->row = static_cast<uint8_t*>(QelMalloc(size_t(width) * 4));
    state->rgba = static_cast<uint8_t*>(QelMalloc(size_t(width) * 4));
    if (result == ImageResult::Ok && (!state->row || !state->rgba)) result = ImageResult::OutOfMemory;
    if (result != ImageResult::Ok) {
        delete state;
        image->Reset();
        return result;
    }
    // Adobe files store CMYK inverted.
    const bool inverted = state->info.saw_Adobe_marker;
    while (state->info.output_scanline < height) {
        JSAMPROW rows[1] = {state->row};
        if (jpeg_read_scanlines(&state->info, rows, 1) != 1) break;
        if (cmyk) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* p = state->row + 4 * x;
                uint8_t* q = state->rgba + 4 * x;
                const uint32_t k = inverted ? p[3] : 255u - p[3];
                for (int c = 0; c < 3; ++c) q[c] = uint8_t(((inverted ? p[c] : 255u - p[c]) * k + 127) / 255);
                q[3] = 255;
            }
            state->sink.Push(state->rgba);
        } else {
            state->sink.Push(state->row);
        }
    }
    // A stream that ends early leaves the last rows as decoded so far (libjpeg fills them).
    for (uint32_t y = state->sink.row; y < height; ++y) state->sink.Push(state->row);
    state->sink.Finish();
    jpeg_abort_decompress(&state->info);
    delete state;
    return ImageResult::Ok;
}

// ---- BMP (SDL's reader) ----

int32_t ReadLE32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The sides the header claims, read here so that a tiny file cannot make the library allocate a
// huge surface before the budget is checked. False for a header too short or sides out of range.
bool BmpSides(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height)
{
    if (size < 26) return false;
    const int32_t header = ReadLE32(bytes + 14);
    int64_t w = 0, h = 0;
    if (header == 12) {
        w = int64_t(bytes[18] | bytes[19] << 8);
        h = int64_t(bytes[20] | bytes[21] << 8);
    } else if (header >= 40) {
        w = ReadLE32(bytes + 18);
        h = ReadLE32(bytes + 22);
        if (h < 0) h = -h; // top-down rows
    } else {
        return false;
    }
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535) return false;
    *width = uint32_t(w);
    *height = uint32_t(h);
    return true;
}

ImageResult DecodeBmp(const uint8_t* bytes, size_t size, uint32_t largestSide, RasterImage* image, uint64_t budget)
{
    uint32_t width = 0, height = 0;
    if (!BmpSides(bytes, size, &width, &height)) return ImageResult::Fail;
    if (size > size_t(INT32_MAX)) return ImageResult::FileTooLarge;
    // The library's surface and its RGBA copy, four bytes a pixel at most each.
    const uint64_t working = uint64_t(width) * height * 4 * 2;
    if (working > budget) return ImageResult::FileTooLarge;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, int(size));
    if (!stream) return ImageResult::OutOfMemory;
    SDL_Surface* read = SDL_LoadBMP_RW(stream, 1);
    if (!read) return ImageResult::Fail;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(read);
    if (!rgba) return ImageResult::Fail;
    ImageResult result = ImageResult::Fail;
    if (rgba->w > 0 && rgba->h > 0 && uint32_t(rgba->w) <= width && uint32_t(rgba->h) <= height &&
        SDL_LockSurface(rgba) == 0) {
        Sink* sink = new Sink;
        sink->image = image;
        sink->budget = budget;
        result = sink->Begin(uint32_t(rgba->w), uint32_t(rgba->h), 1, largestSide, working);
        if (result == ImageResult::Ok) {
            const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
            for (int y = 0; y < rgba->h; ++y) sink->Push(pixels + size_t(y) * size_t(rgba->pitch));
            sink->Finish();
        }
        delete sink;
        SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
    if (result != ImageResult::Ok) image->Reset();
    return result;
}

} // namespace

void RasterImage::Reset()
{
    QelFree(pixels);
    pixels = nullptr;
    width = height = format = rowPitch = 0;
}

ImageKind ImageDecoder::Detect(const uint8_t* bytes, size_t size)
{
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes && size >= 8 && std::memcmp(bytes, kPng, 8) == 0) return ImageKind::Png;
    if (bytes && size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) return ImageKind::Jpeg;
    if (bytes && size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return ImageKind::Bmp;
    return ImageKind::Unknown;
}

ImageResult ImageDecoder::Decode(const uint8_t* bytes, size_t size, uint32_t largestSide, RasterImage* image,
                                 uint64_t memoryBudget)
{
    if (memoryBudget == 0) memoryBudget = QelImportBudget::GetDefaultLimit();
    if (!bytes || !image) return ImageResult::InvalidArg;
    image->Reset();
    if (size == 0) return ImageResult::Fail;
    if (uint64_t(size) > kMaxFileBytes) return ImageResult::FileTooLarge;
    switch (Detect(bytes, size)) {
    case ImageKind::Png: return DecodePng(bytes, size, largestSide, image, memoryBudget);
    case ImageKind::Jpeg: return DecodeJpeg(bytes, size, largestSide, image, memoryBudget);
    case ImageKind::Bmp: return DecodeBmp(bytes, size, largestSide, image, memoryBudget);
    default: return ImageResult::NotSupported;
    }
}

} // namespace Tessarin
