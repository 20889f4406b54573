// Golden images: small PNG files kept beside the tests, compared with what is drawn within a
// tolerance (ORV_UPDATE_GOLDEN=1 rewrites them from what is drawn).
#pragma once

#include "viewer/render/image/ImageDecoder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ViewerTest {

using namespace Tessarin;

struct Rgba {
    uint8_t r, g, b, a;
};

// Writes RGBA8 pixels as a PNG file.
inline bool WritePng(const std::string& path, const std::vector<Rgba>& pixels, uint32_t width, uint32_t height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(pixels.data() + size_t(y) * width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

// Compares a frame with tests' data/<name>.png: every channel within `tolerance`, except for at most
// `outliers` pixels (edges may fall on the other side of a pixel centre with another rasteriser).
inline void ExpectGolden(const std::string& dataDir, const std::string& name, const std::vector<Rgba>& pixels,
                         uint32_t width, uint32_t height, int tolerance = 6, size_t outliers = 0)
{
    const std::string path = dataDir + "/" + name + ".png";
    const char* update = std::getenv("ORV_UPDATE_GOLDEN");
    if (update && std::strcmp(update, "1") == 0) {
        ASSERT_TRUE(WritePng(path, pixels, width, height)) << path;
        return;
    }
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    ASSERT_FALSE(bytes.empty()) << "no golden image " << path << " (ORV_UPDATE_GOLDEN=1 writes it)";
    RasterImage golden;
    ASSERT_EQ(ImageDecoder::Decode(bytes.data(), bytes.size(), 0, &golden), ImageResult::Ok) << path;
    ASSERT_EQ(golden.width, width);
    ASSERT_EQ(golden.height, height);
    ASSERT_EQ(golden.format, 28u);
    size_t bad = 0;
    int worst = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* g = golden.pixels + 4 * i;
        const uint8_t* p = &pixels[i].r;
        int d = 0;
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(g[c]) - int(p[c])));
        worst = std::max(worst, d);
        if (d > tolerance) ++bad;
    }
    EXPECT_LE(bad, outliers) << name << ": " << bad << " pixels differ by more than " << tolerance
                             << " (worst " << worst << ")";
}

} // namespace ViewerTest
