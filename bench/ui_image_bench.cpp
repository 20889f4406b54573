// Image decoding through the loader's registry against the codecs' own RGBA decodes of the same
// bytes (2048 x 2048 PNG and JPEG into Image_R8G8B8A8), and the row converters in bytes per second
// next to memcpy.
#include "tests/ui/render/image/ImageTestSupport.h"

#include "ui/kernel/MemoryFile.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ImageFileHandlerRegistry.h"
#include "ui/render/image/Image.h"
#include "ui/render/image/ImageCreateArgs.h"
#include "ui/render/image/RowConverters.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

constexpr uint32_t Side = 2048;

struct Fixture {
    std::vector<uint8_t> Png, Jpeg;
    Wqo::ImageFileHandlerRegistry* Registry;
    Fixture()
    {
        System::Init(SysAllocMalloc::GetSystemSingleton());
        Png = MakePng(Side, Side, {PNG_COLOR_TYPE_RGB, 8}, Pattern(Side, Side, 3));
        Jpeg = MakeJpeg(Side, Side, {false, false, 90});
        Registry = new Wqo::ImageFileHandlerRegistry();
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

void DecodeThroughRegistry(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    Fixture& f = Data();
    ImageCreateArgs args;
    args.Format = Image_R8G8B8A8;
    args.Use = 0x40; // decode now into a raw image
    for (auto _ : state) {
        MemoryFile file(String("bench"), bytes.data(), int32_t(bytes.size()));
        Image* image = f.Registry->ReadImage(&file, args);
        if (!image) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image);
        if (image) image->Release();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Side * Side);
}

void BM_RegistryPng(benchmark::State& state) { DecodeThroughRegistry(state, Data().Png); }
void BM_RegistryJpeg(benchmark::State& state) { DecodeThroughRegistry(state, Data().Jpeg); }

struct PngReader {
    const std::vector<uint8_t>* Bytes;
    size_t At;
};

void ReadFromVector(png_structp png, png_bytep out, size_t n)
{
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (r->At + n > r->Bytes->size()) png_error(png, "short");
    std::memcpy(out, r->Bytes->data() + r->At, n);
    r->At += n;
}

void BM_LibpngRgba(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Data().Png;
    std::vector<uint8_t> pixels(size_t(Side) * Side * 4);
    for (auto _ : state) {
        PngReader reader{&bytes, 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_read_fn(png, &reader, ReadFromVector);
        png_read_info(png, info);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        for (uint32_t y = 0; y < Side; ++y) png_read_row(png, pixels.data() + size_t(y) * Side * 4, nullptr);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Side * Side);
}

void BM_LibjpegRgba(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Data().Jpeg;
    std::vector<uint8_t> pixels(size_t(Side) * Side * 4);
    for (auto _ : state) {
        jpeg_decompress_struct d;
        jpeg_error_mgr err;
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, bytes.data(), bytes.size());
        jpeg_read_header(&d, TRUE);
        d.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&d);
        while (d.output_scanline < d.output_height) {
            JSAMPROW row = pixels.data() + size_t(d.output_scanline) * Side * 4;
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Side * Side);
}

// One 4096-pixel row, converted over and over; bytes counted on the source side.
template <RowCopyFunc Convert, unsigned SourceBytes, unsigned DestBytes> void BM_Converter(benchmark::State& state)
{
    constexpr size_t Pixels = 4096;
    std::vector<uint8_t> source(Pixels * SourceBytes, 0x5A), dest(Pixels * DestBytes + 16);
    for (auto _ : state) {
        Convert(dest.data(), source.data(), source.size(), nullptr, nullptr);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

void Memcpy(uint8_t* d, const uint8_t* s, uint64_t n, const Palette*, void*) { std::memcpy(d, s, n); }

} // namespace

BENCHMARK(BM_RegistryPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngRgba)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistryJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegRgba)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Converter<Memcpy, 4, 4>)->Name("memcpy_rgba");
BENCHMARK(BM_Converter<CopyBytes, 4, 4>)->Name("CopyBytes_rgba");
BENCHMARK(BM_Converter<SwapRGBA32, 4, 4>)->Name("SwapRGBA32");
BENCHMARK(BM_Converter<RGB24ToRGBX32, 3, 4>)->Name("RGB24ToRGBX32");
BENCHMARK(BM_Converter<SwapRGB24ToRGBX32, 3, 4>)->Name("SwapRGB24ToRGBX32");
BENCHMARK(BM_Converter<ConvertRGBX32ToRGB24, 4, 3>)->Name("ConvertRGBX32ToRGB24");
BENCHMARK(BM_Converter<SwapRGB24, 3, 3>)->Name("SwapRGB24");
BENCHMARK(BM_Converter<ExtractAlpha32, 4, 1>)->Name("ExtractAlpha32");
BENCHMARK(BM_Converter<WhiteFromAlpha8, 1, 4>)->Name("WhiteFromAlpha8");
BENCHMARK_MAIN();
