// Files for the image tests: a growable in-memory File the PNG writer can write to and the
// readers can read, and JPEG and PNG bytes made with the codecs' own compressors.
#pragma once

#include "ui/kernel/File.h"
#include "ui/kernel/MemoryHeap.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class VectorFile : public Vantorium::File {
public:
    explicit VectorFile(std::vector<uint8_t> bytes = {}) : Bytes(std::move(bytes)) {}

    const char* GetFilePath() override { return "memory.bin"; }
    bool IsValid() override { return true; }
    bool IsWritable() override { return true; }
    int32_t Tell() override { return int32_t(Position); }
    int64_t LTell() override { return Position; }
    int32_t GetLength() override { return int32_t(Bytes.size()); }
    int64_t LGetLength() override { return int64_t(Bytes.size()); }
    int32_t GetErrorCode() override { return 0; }
    int32_t Write(const void* data, int32_t count) override
    {
        if (count < 0) return -1;
        if (Position + size_t(count) > Bytes.size()) Bytes.resize(Position + size_t(count));
        std::memcpy(Bytes.data() + Position, data, size_t(count));
        Position += size_t(count);
        return count;
    }
    int32_t Read(void* buffer, int32_t count) override
    {
        if (count < 0) return -1;
        const size_t n = Position >= Bytes.size() ? 0 : std::min(size_t(count), Bytes.size() - Position);
        if (n) std::memcpy(buffer, Bytes.data() + Position, n);
        Position += n;
        return int32_t(n);
    }
    int32_t SkipBytes(int32_t count) override
    {
        const int64_t before = Position;
        LSeek(count, Seek_Cur);
        return int32_t(Position - before);
    }
    int32_t BytesAvailable() override { return int32_t(Position < Bytes.size() ? Bytes.size() - Position : 0); }
    bool Flush() override { return true; }
    int32_t Seek(int32_t offset, int32_t origin) override { return int32_t(LSeek(offset, origin)); }
    int64_t LSeek(int64_t offset, int32_t origin) override
    {
        const int64_t base = origin == Seek_Cur ? int64_t(Position) : origin == Seek_End ? int64_t(Bytes.size()) : 0;
        const int64_t at = base + offset;
        Position = size_t(at < 0 ? 0 : std::min<int64_t>(at, int64_t(Bytes.size())));
        return int64_t(Position);
    }
    bool ChangeSize(int32_t n) override
    {
        Bytes.resize(size_t(n));
        return true;
    }
    int32_t CopyFromStream(Vantorium::File*, int32_t) override { return 0; }
    bool Close() override { return true; }

    std::vector<uint8_t> Bytes;
    size_t Position = 0;
};

// A counted file made from bytes; the test releases it.
inline VectorFile* MakeFile(std::vector<uint8_t> bytes) { return new VectorFile(std::move(bytes)); }

// A w x h test pattern of the given channel count: smooth ramps (kind to JPEG) that wrap past 255.
inline std::vector<uint8_t> Pattern(uint32_t w, uint32_t h, unsigned channels)
{
    std::vector<uint8_t> p(size_t(w) * h * channels);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (unsigned c = 0; c < channels; ++c)
                p[(size_t(y) * w + x) * channels + c] = uint8_t(x * 7 + y * 5 + c * 40);
    return p;
}

struct JpegOptions {
    bool Progressive = false;
    bool Grey = false;
    int Quality = 95;
    int32_t Solid = -1; // an RGB colour for every pixel in place of the pattern
};

inline std::vector<uint8_t> ToVector(unsigned char* data, unsigned long size)
{
    std::vector<uint8_t> out(data, data + size);
    std::free(data);
    return out;
}

inline std::vector<uint8_t> MakeJpeg(uint32_t w, uint32_t h, const JpegOptions& o = {})
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &data, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = o.Grey ? 1 : 3;
    c.in_color_space = o.Grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, o.Quality, TRUE);
    if (o.Progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> pixels = Pattern(w, h, o.Grey ? 1 : 3);
    if (o.Solid >= 0 && !o.Grey)
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(uint32_t(o.Solid) >> (16 - 8 * (i % 3)));
    while (c.next_scanline < h) {
        JSAMPROW row = pixels.data() + size_t(c.next_scanline) * w * (o.Grey ? 1 : 3);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return ToVector(data, size);
}

// An abbreviated pair: a tables-only stream and an image stream without tables.
inline void MakeJpegPair(uint32_t w, uint32_t h, std::vector<uint8_t>* tables, std::vector<uint8_t>* image)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &data, &size);
    jpeg_write_tables(&c);
    *tables = ToVector(data, size);
    data = nullptr;
    size = 0;
    jpeg_mem_dest(&c, &data, &size);
    jpeg_start_compress(&c, FALSE);
    const std::vector<uint8_t> pixels = Pattern(w, h, 3);
    while (c.next_scanline < h) {
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + size_t(c.next_scanline) * w * 3;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    *image = ToVector(data, size);
}

struct PngOptions {
    int ColorType = PNG_COLOR_TYPE_RGB;
    int BitDepth = 8;
    bool Interlaced = false;
    bool Transparency = false; // tRNS: palette entry alphas, or one transparent grey/RGB value
    double Gamma = 0;          // 0: no gAMA chunk
};

inline void AppendPngBytes(png_structp png, png_bytep data, size_t n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

inline void NoFlush(png_structp) {}

// Raw rows are given in the file's own layout (bytes per row as libpng expects).
inline std::vector<uint8_t> MakePng(uint32_t w, uint32_t h, const PngOptions& o, const std::vector<uint8_t>& rows,
                                    const std::vector<png_color>& palette = {}, const std::vector<uint8_t>& alphas = {})
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPngBytes, NoFlush);
    png_set_IHDR(png, info, w, h, o.BitDepth, o.ColorType, o.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_color_16 trans{};
    if (o.Transparency) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), &trans);
    if (o.Gamma > 0) png_set_gAMA(png, info, o.Gamma);
    png_write_info(png, info);
    const size_t stride = rows.size() / h;
    std::vector<png_bytep> pointers(h);
    for (uint32_t y = 0; y < h; ++y) pointers[y] = const_cast<uint8_t*>(rows.data()) + y * stride;
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}
