#include "viewer/render/image/ImageDecoder.h"
#include "viewer/render/image/ImageScaler.h"

#include "sdk/core/QelMemory.h"

#include "tests/viewer/render/image/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Tessarin;
using ImageTest::MakeBmp;
using ImageTest::MakeJpeg;
using ImageTest::MakePng;
using ImageTest::PngOptions;

ImageResult Decode(const std::vector<uint8_t>& bytes, RasterImage* image, uint32_t limit = 0)
{
    return ImageDecoder::Decode(bytes.data(), bytes.size(), limit, image);
}

std::vector<uint8_t> Pixels(const RasterImage& image)
{
    return std::vector<uint8_t>(image.pixels, image.pixels + image.GetByteSize());
}

TEST(ImageDecoder, PngForms)
{
    RasterImage image;
    // RGBA 8 comes through as it is.
    const std::vector<uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_EQ(Decode(MakePng(2, 2, rgba), &image), ImageResult::Ok);
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.format, 28u);
    EXPECT_EQ(Pixels(image), rgba);
    // Grey stays grey in all three colour channels, opaque.
    PngOptions grey;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    ASSERT_EQ(Decode(MakePng(2, 1, {40, 200}, grey), &image), ImageResult::Ok);
    EXPECT_EQ(Pixels(image), (std::vector<uint8_t>{40, 40, 40, 255, 200, 200, 200, 255}));
    // One-bit grey expands to bytes.
    grey.bitDepth = 1;
    ASSERT_EQ(Decode(MakePng(8, 1, {0xA0}, grey), &image), ImageResult::Ok);
    EXPECT_EQ(image.pixels[0], 255);
    EXPECT_EQ(image.pixels[4], 0);
    EXPECT_EQ(image.pixels[8], 255);
    // Palettes with transparency give RGBA.
    PngOptions palette;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 0, 255}};
    palette.transparency = {128};
    ASSERT_EQ(Decode(MakePng(2, 1, {0, 1}, palette), &image), ImageResult::Ok);
    EXPECT_EQ(Pixels(image), (std::vector<uint8_t>{255, 0, 0, 128, 0, 0, 255, 255}));
    // 16-bit RGB keeps its depth: little-endian channels, opaque alpha.
    PngOptions deep;
    deep.colorType = PNG_COLOR_TYPE_RGB;
    deep.bitDepth = 16;
    ASSERT_EQ(Decode(MakePng(1, 1, {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc}, deep), &image), ImageResult::Ok);
    EXPECT_EQ(image.format, 11u);
    const auto* channels = reinterpret_cast<const uint16_t*>(image.pixels);
    EXPECT_EQ(channels[0], 0x1234);
    EXPECT_EQ(channels[2], 0x9abc);
    EXPECT_EQ(channels[3], 0xffff);
    // Interlaced files decode the same.
    PngOptions interlaced;
    interlaced.interlaced = true;
    std::vector<uint8_t> big(16 * 16 * 4);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    ASSERT_EQ(Decode(MakePng(16, 16, big, interlaced), &image), ImageResult::Ok);
    EXPECT_EQ(Pixels(image), big);
}

TEST(ImageDecoder, HostileBytesFailCleanly)
{
    RasterImage image;
    EXPECT_EQ(ImageDecoder::Decode(nullptr, 4, 0, &image), ImageResult::InvalidArg);
    const uint8_t one = 0;
    EXPECT_EQ(ImageDecoder::Decode(&one, 0, 0, &image), ImageResult::Fail);
    EXPECT_EQ(Decode({'G', 'I', 'F', '8', '9', 'a'}, &image), ImageResult::NotSupported);
    std::vector<uint8_t> png = MakePng(4, 4, std::vector<uint8_t>(64, 9));
    for (size_t cut : {size_t(8), size_t(30), png.size() / 2, png.size() - 13}) {
        std::vector<uint8_t> part(png.begin(), png.begin() + long(cut));
        EXPECT_EQ(Decode(part, &image), ImageResult::Fail) << cut;
        EXPECT_EQ(image.pixels, nullptr);
    }
    // A header claiming more than can be decoded is refused before anything is allocated.
    std::vector<uint8_t> huge = png;
    huge[16] = 0x00, huge[17] = 0x0f, huge[18] = 0x42, huge[19] = 0x40; // width 1000000
    huge[20] = 0x00, huge[21] = 0x0f, huge[22] = 0x42, huge[23] = 0x40; // height 1000000
    EXPECT_NE(Decode(huge, &image), ImageResult::Ok);
    std::vector<uint8_t> jpeg = MakeJpeg(8, 8, 3, std::vector<uint8_t>(192, 100));
    std::vector<uint8_t> jpegHead(jpeg.begin(), jpeg.begin() + 20);
    EXPECT_EQ(Decode(jpegHead, &image), ImageResult::Fail);
    // A stream cut inside the picture is refused, not padded out (with or without its end marker).
    std::vector<uint8_t> noisy(64 * 64 * 3);
    for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = uint8_t(i * 37 % 251);
    jpeg = MakeJpeg(64, 64, 3, noisy);
    std::vector<uint8_t> half(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2));
    EXPECT_EQ(Decode(half, &image), ImageResult::Fail);
    half.insert(half.end(), {0xff, 0xd9});
    EXPECT_EQ(Decode(half, &image), ImageResult::Fail);
}

TEST(ImageDecoder, JpegForms)
{
    RasterImage image;
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 16 * 16; ++i) rgb.insert(rgb.end(), {200, 40, 90});
    ASSERT_EQ(Decode(MakeJpeg(16, 16, 3, rgb), &image), ImageResult::Ok);
    EXPECT_EQ(image.format, 28u);
    EXPECT_NEAR(image.pixels[0], 200, 4);
    EXPECT_NEAR(image.pixels[1], 40, 4);
    EXPECT_NEAR(image.pixels[2], 90, 4);
    EXPECT_EQ(image.pixels[3], 255);
    ASSERT_EQ(Decode(MakeJpeg(8, 8, 1, std::vector<uint8_t>(64, 77)), &image), ImageResult::Ok);
    EXPECT_NEAR(image.pixels[0], 77, 2);
    EXPECT_EQ(image.pixels[0], image.pixels[2]);
    // CMYK with the Adobe marker is stored inverted: full values are no ink.
    std::vector<uint8_t> cmyk;
    for (int i = 0; i < 64; ++i) cmyk.insert(cmyk.end(), {255, 0, 255, 255});
    ASSERT_EQ(Decode(MakeJpeg(8, 8, 4, cmyk), &image), ImageResult::Ok);
    EXPECT_NEAR(image.pixels[0], 255, 6);
    EXPECT_NEAR(image.pixels[1], 0, 6);
    EXPECT_NEAR(image.pixels[2], 255, 6);
}

// Allocations of at least a given size made through the SDK's allocator while it is installed.
class LargeAllocations {
public:
    explicit LargeAllocations(size_t size)
    {
        sSize = size;
        sCount = 0;
        QelSetMallocHandler(&Malloc);
        QelSetCallocHandler(&Calloc);
    }
    ~LargeAllocations()
    {
        QelSetMallocHandler(nullptr);
        QelSetCallocHandler(nullptr);
    }
    LargeAllocations(const LargeAllocations&) = delete;
    LargeAllocations& operator=(const LargeAllocations&) = delete;
    static int Count() { return sCount; }

private:
    static void* Malloc(size_t size)
    {
        sCount += size >= sSize;
        return QelDefaultMalloc(size);
    }
    static void* Calloc(size_t count, size_t size)
    {
        sCount += count * size >= sSize;
        return QelDefaultCalloc(count, size);
    }
    static inline size_t sSize = 0;
    static inline int sCount = 0;
};

// Interlaced files are read pass by pass into the image itself: no second image-sized buffer, and
// a reduced image takes the nearest source pixel of each of its pixels.
TEST(ImageDecoder, InterlacedPngsNeedNoSecondImage)
{
    PngOptions interlaced;
    interlaced.interlaced = true;
    const uint32_t side = 256;
    std::vector<uint8_t> pixels(size_t(side) * side * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 13 + i / 1024);
    const std::vector<uint8_t> png = MakePng(side, side, pixels, interlaced);
    RasterImage image;
    {
        LargeAllocations large(size_t(side) * side * 4);
        ASSERT_EQ(Decode(png, &image), ImageResult::Ok);
        EXPECT_EQ(LargeAllocations::Count(), 1);
    }
    EXPECT_EQ(Pixels(image), pixels);

    struct Case {
        uint32_t width, height, limit;
    } cases[] = {{13, 7, 5}, {16, 16, 8}, {9, 40, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        std::vector<uint8_t> source(size_t(c.width) * c.height * 4);
        for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 29 + 3);
        ASSERT_EQ(Decode(MakePng(c.width, c.height, source, interlaced), &image, c.limit), ImageResult::Ok);
        uint32_t w = 0, h = 0;
        ImageScaler::FitSize(c.width, c.height, c.limit, &w, &h);
        ASSERT_EQ(image.width, w);
        ASSERT_EQ(image.height, h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const size_t from = (size_t(y) * c.height / h * c.width + size_t(x) * c.width / w) * 4;
                ASSERT_EQ(std::memcmp(image.pixels + size_t(y) * image.rowPitch + x * 4, &source[from], 4), 0)
                    << x << "," << y;
            }
    }
}

// What a decode needs is held against the memory budget once the header is read: past it the
// image is refused before any row is allocated.
TEST(ImageDecoder, BmpFilesDecodeTopRowFirstAndBadOnesFail)
{
    RasterImage image;
    // Red, green over blue, white: stored bottom-up and BGR, decoded top row first as RGBA.
    const std::vector<uint8_t> bmp = MakeBmp(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    EXPECT_EQ(ImageDecoder::Detect(bmp.data(), bmp.size()), ImageKind::Bmp);
    ASSERT_EQ(Decode(bmp, &image), ImageResult::Ok);
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.format, 28u);
    EXPECT_EQ(Pixels(image), (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));
    // Reduced like the others when a side passes the limit.
    ASSERT_EQ(Decode(MakeBmp(8, 4, std::vector<uint8_t>(8 * 4 * 3, 60)), &image, 4), ImageResult::Ok);
    EXPECT_EQ(image.width, 4u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.pixels[0], 60);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ImageResult expected;
    };
    std::vector<uint8_t> cut(bmp.begin(), bmp.begin() + 40);
    std::vector<uint8_t> zeroWide = bmp;
    zeroWide[18] = 0;
    std::vector<uint8_t> huge = bmp;
    huge[18] = 0xff, huge[19] = 0xff, huge[22] = 0xff, huge[23] = 0xff; // 65535 x 65535
    std::vector<uint8_t> shortPixels(bmp.begin(), bmp.end() - 6);
    const Case cases[] = {
        {"magic only", {'B', 'M'}, ImageResult::Fail},
        {"header cut", cut, ImageResult::Fail},
        {"zero width", zeroWide, ImageResult::Fail},
        {"pixels missing", shortPixels, ImageResult::Fail},
        {"past the budget", huge, ImageResult::FileTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ImageDecoder::Decode(c.bytes.data(), c.bytes.size(), 0, &image, 1 << 20), c.expected);
        EXPECT_EQ(image.pixels, nullptr);
    }
}

TEST(ImageDecoder, ImagesPastTheMemoryBudgetAreRefusedBeforeAnyRow)
{
    PngOptions interlaced;
    interlaced.interlaced = true;
    std::vector<uint8_t> grey(64 * 64 * 3, 90);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"png", MakePng(64, 64, std::vector<uint8_t>(64 * 64 * 4, 7))},
        {"interlaced png", MakePng(64, 64, std::vector<uint8_t>(64 * 64 * 4, 7), interlaced)},
        {"jpeg", MakeJpeg(64, 64, 3, grey)},
        {"progressive jpeg", MakeJpeg(64, 64, 3, grey, 95, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RasterImage image;
        {
            LargeAllocations large(1024);
            EXPECT_EQ(ImageDecoder::Decode(c.bytes.data(), c.bytes.size(), 0, &image, 8 * 1024),
                      ImageResult::FileTooLarge);
            EXPECT_EQ(LargeAllocations::Count(), 0);
        }
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(ImageDecoder::Decode(c.bytes.data(), c.bytes.size(), 0, &image, 1 << 20), ImageResult::Ok);
    }
    // A progressive file keeps every coefficient of its source, whatever the image is reduced to.
    const std::vector<uint8_t> progressive = MakeJpeg(512, 512, 3, std::vector<uint8_t>(512 * 512 * 3, 50), 95, true);
    RasterImage image;
    EXPECT_EQ(ImageDecoder::Decode(progressive.data(), progressive.size(), 16, &image, 256 * 1024),
              ImageResult::FileTooLarge);
    EXPECT_EQ(ImageDecoder::Decode(progressive.data(), progressive.size(), 16, &image, 4 << 20), ImageResult::Ok);
}

TEST(ImageScaler, FitsTheLargerSide)
{
    uint32_t w = 0, h = 0;
    ImageScaler::FitSize(20000, 10000, 16384, &w, &h);
    EXPECT_EQ(w, 16384u);
    EXPECT_EQ(h, 8192u);
    ImageScaler::FitSize(10000, 20000, 16384, &w, &h);
    EXPECT_EQ(w, 8192u);
    EXPECT_EQ(h, 16384u);
    ImageScaler::FitSize(16384, 3, 16384, &w, &h);
    EXPECT_EQ(w, 16384u);
    EXPECT_EQ(h, 3u);
    ImageScaler::FitSize(99999, 1, 100, &w, &h);
    EXPECT_EQ(h, 1u); // at least one row
    ImageScaler::FitSize(5000, 7000, 0, &w, &h);
    EXPECT_EQ(w, 5000u);
}

TEST(ImageScaler, AveragesTheAreaEachPixelCovers)
{
    // 4 x 2 to 2 x 1: each output pixel is the mean of a 2 x 2 block.
    std::vector<uint8_t> source(4 * 2 * 4);
    const uint8_t values[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 4; ++c) source[size_t(i * 4 + c)] = values[i];
    RasterImage image;
    ASSERT_EQ(Decode(MakePng(4, 2, source), &image, 2), ImageResult::Ok);
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 1u);
    EXPECT_EQ(image.pixels[0], 35);
    EXPECT_EQ(image.pixels[4], 55);
    // 3 x 1 to 2 x 1: the middle pixel counts half for each.
    const std::vector<uint8_t> three = {0, 0, 0, 0, 90, 90, 90, 90, 180, 180, 180, 180};
    ASSERT_EQ(Decode(MakePng(3, 1, three), &image, 2), ImageResult::Ok);
    EXPECT_EQ(image.pixels[0], 30);
    EXPECT_EQ(image.pixels[4], 150);
    // 200 x 100 under a limit of 164: 164 x 82, a uniform image stays uniform.
    std::vector<uint8_t> flat(200 * 100 * 4, 123);
    ASSERT_EQ(Decode(MakePng(200, 100, flat), &image, 164), ImageResult::Ok);
    EXPECT_EQ(image.width, 164u);
    EXPECT_EQ(image.height, 82u);
    for (size_t i = 0; i < image.GetByteSize(); ++i) ASSERT_EQ(image.pixels[i], 123) << i;
}

} // namespace
