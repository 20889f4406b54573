// Texture loading: a 4096 x 4096 PNG (decode, then upload with a generated MIP chain) and a BC3 DDS
// of the same size with its full MIP chain, as the renderer's texture draw objects load them.
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDeviceContext.h"
#include "platform/gfx/GfxView.h"
#include "viewer/render/TextureLoader.h"
#include "viewer/render/image/ImageDecoder.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <vector>

using namespace Platform::Gfx;
using namespace Tessarin;

namespace {

constexpr uint32_t kSide = 4096;

void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// A smooth RGBA picture with some noise, compressed as a photograph-like PNG would be.
const std::vector<uint8_t>& PngFile()
{
    static std::vector<uint8_t> file;
    if (!file.empty()) return file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        file.clear();
        return file;
    }
    png_set_write_fn(png, &file, AppendToVector, NoFlush);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(kSide * 4);
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            noise = noise * 1664525u + 1013904223u;
            row[4 * x] = uint8_t(x >> 4);
            row[4 * x + 1] = uint8_t(y >> 4);
            row[4 * x + 2] = uint8_t((x + y) >> 5) ^ uint8_t(noise >> 29);
            row[4 * x + 3] = 255;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

void Put(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A "DXT5" DDS of kSide x kSide with all 13 levels of varied blocks.
const std::vector<uint8_t>& DdsFile()
{
    static std::vector<uint8_t> file;
    if (!file.empty()) return file;
    Put(file, 0x20534444);
    Put(file, 124);
    Put(file, 0x2100F);
    Put(file, kSide);
    Put(file, kSide);
    Put(file, 0);
    Put(file, 0);
    Put(file, 13);
    for (int i = 0; i < 11; ++i) Put(file, 0);
    Put(file, 32);
    Put(file, 0x4);
    Put(file, 0x35545844); // "DXT5"
    for (int i = 0; i < 5; ++i) Put(file, 0);
    Put(file, 0x401008);
    for (int i = 0; i < 4; ++i) Put(file, 0);
    uint32_t noise = 777;
    for (uint32_t side = kSide; side >= 1; side /= 2) {
        const uint32_t blocks = side < 4 ? 1 : side / 4;
        for (uint64_t b = 0; b < uint64_t(blocks) * blocks * 16; ++b) {
            noise = noise * 1664525u + 1013904223u;
            file.push_back(uint8_t(noise >> 24));
        }
        if (side == 1) break;
    }
    return file;
}

struct Device11 {
    Device* device = nullptr;
    DeviceContext* context = nullptr;
    Device11() { CreateDevice(nullptr, 0, &device, nullptr, &context); }
    ~Device11()
    {
        SafeRelease(context);
        SafeRelease(device);
    }
    // Waits for the device by flushing (uploads are synchronous on the GL side).
    void Finish() { context->Flush(); }
};

void BM_DecodePng4096(benchmark::State& state)
{
    const std::vector<uint8_t>& file = PngFile();
    for (auto _ : state) {
        RasterImage image;
        if (ImageDecoder::Decode(file.data(), file.size(), 16384, &image) != ImageResult::Ok) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(image.pixels);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_LoadPng4096(benchmark::State& state)
{
    Device11 gpu;
    if (!gpu.device) {
        state.SkipWithError("no OpenGL 4.5 device");
        return;
    }
    const std::vector<uint8_t>& file = PngFile();
    for (auto _ : state) {
        ShaderResourceView* view = nullptr;
        if (LoadImageTexture(gpu.device, gpu.context, file.data(), file.size(), 0, &view) != ImageResult::Ok) {
            state.SkipWithError("load failed");
            break;
        }
        gpu.Finish();
        view->Release();
    }
}

void BM_LoadDdsBc3_4096(benchmark::State& state)
{
    Device11 gpu;
    if (!gpu.device) {
        state.SkipWithError("no OpenGL 4.5 device");
        return;
    }
    const std::vector<uint8_t>& file = DdsFile();
    for (auto _ : state) {
        ShaderResourceView* view = nullptr;
        if (LoadDdsTexture(gpu.device, file.data(), file.size(), 0, &view) != ImageResult::Ok) {
            state.SkipWithError("load failed");
            break;
        }
        gpu.Finish();
        view->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

} // namespace

BENCHMARK(BM_DecodePng4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPng4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadDdsBc3_4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
