#include "viewer/render/image/DdsImage.h"

#include "sdk/core/QelMemory.h"
#include "tests/viewer/render/image/DdsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace Tessarin;
using DdsTest::FourCC;
using DdsTest::Header;

ImageResult Parse(const std::vector<uint8_t>& bytes, DdsDescription* d)
{
    return DdsImage::Parse(bytes.data(), bytes.size(), d);
}

TEST(DdsImage, LegacyPixelFormatTable)
{
    struct Row {
        uint32_t flags, fourCC, bits, r, g, b, a;
        uint32_t format;
        bool luminance;
    };
    const Row rows[] = {
        {0x40, 0, 16, 0x7c00, 0x3e0, 0x1f, 0x8000, 86, false},
        {0x40, 0, 16, 0xf800, 0x7e0, 0x1f, 0, 85, false},
        {0x40, 0, 32, 0xff, 0xff00, 0xff0000, 0xff000000, 28, false},
        {0x40, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000, 87, false},
        {0x40, 0, 32, 0xff0000, 0xff00, 0xff, 0, 88, false},
        {0x40, 0, 32, 0x3ff00000, 0xffc00, 0x3ff, 0xc0000000, 24, false},
        {0x40, 0, 32, 0xffff, 0xffff0000, 0, 0, 35, false},
        {0x40, 0, 32, 0xffffffff, 0, 0, 0, 41, false},
        {0x40, 0, 24, 0xff0000, 0xff00, 0xff, 0, 0, false}, // 24-bit RGB: none
        {0x20000, 0, 8, 0xff, 0, 0, 0, 61, true},
        {0x20000, 0, 16, 0xffff, 0, 0, 0, 56, true},
        {0x20000, 0, 16, 0xff, 0, 0, 0xff00, 49, true},
        {0x2, 0, 8, 0, 0, 0, 0xff, 65, false},
        {0x4, 36, 0, 0, 0, 0, 0, 11, false},
        {0x4, 110, 0, 0, 0, 0, 0, 13, false},
        {0x4, 111, 0, 0, 0, 0, 0, 54, false},
        {0x4, 112, 0, 0, 0, 0, 0, 34, false},
        {0x4, 113, 0, 0, 0, 0, 0, 10, false},
        {0x4, 114, 0, 0, 0, 0, 0, 41, false},
        {0x4, 115, 0, 0, 0, 0, 0, 16, false},
        {0x4, 116, 0, 0, 0, 0, 0, 2, false},
        {0x4, FourCC("DXT1"), 0, 0, 0, 0, 0, 71, false},
        {0x4, FourCC("DXT2"), 0, 0, 0, 0, 0, 74, false},
        {0x4, FourCC("DXT3"), 0, 0, 0, 0, 0, 74, false},
        {0x4, FourCC("DXT4"), 0, 0, 0, 0, 0, 77, false},
        {0x4, FourCC("DXT5"), 0, 0, 0, 0, 0, 77, false},
        {0x4, FourCC("ATI1"), 0, 0, 0, 0, 0, 80, false},
        {0x4, FourCC("BC4U"), 0, 0, 0, 0, 0, 80, false},
        {0x4, FourCC("BC4S"), 0, 0, 0, 0, 0, 81, false},
        {0x4, FourCC("ATI2"), 0, 0, 0, 0, 0, 83, false},
        {0x4, FourCC("BC5U"), 0, 0, 0, 0, 0, 83, false},
        {0x4, FourCC("BC5S"), 0, 0, 0, 0, 0, 84, false},
        {0x4, FourCC("RGBG"), 0, 0, 0, 0, 0, 68, false},
        {0x4, FourCC("GRGB"), 0, 0, 0, 0, 0, 69, false},
        {0x4, FourCC("XYZW"), 0, 0, 0, 0, 0, 0, false},
        {0x0, 0, 32, 0xff, 0, 0, 0, 0, false},
        // RGB is tested before FourCC.
        {0x44, FourCC("DXT1"), 32, 0xff, 0xff00, 0xff0000, 0xff000000, 28, false},
    };
    for (const Row& row : rows) {
        uint8_t pf[32] = {};
        const uint32_t words[8] = {32, row.flags, row.fourCC, row.bits, row.r, row.g, row.b, row.a};
        std::memcpy(pf, words, sizeof(words));
        bool luminance = !row.luminance;
        EXPECT_EQ(DdsImage::LegacyFormat(pf, &luminance), row.format) << row.flags << " " << row.fourCC;
        EXPECT_EQ(luminance, row.luminance);
    }
}

TEST(DdsImage, HeaderChecks)
{
    DdsDescription d;
    std::vector<uint8_t> good = DdsTest::Make(Header{}, 64);
    ASSERT_EQ(Parse(good, &d), ImageResult::Ok);
    EXPECT_EQ(d.format, 28u);
    EXPECT_EQ(d.width, 4u);
    EXPECT_EQ(d.mipCount, 1u);
    EXPECT_EQ(d.pixelBytes, 64u);
    EXPECT_EQ(d.pixels, good.data() + 128);
    EXPECT_EQ(DdsImage::Parse(nullptr, 10, &d), ImageResult::InvalidArg);
    EXPECT_EQ(DdsImage::Parse(good.data(), good.size(), nullptr), ImageResult::InvalidArg);
    // Fewer than 128 bytes, bad magic, header size or pixel-format size.
    EXPECT_EQ(DdsImage::Parse(good.data(), 127, &d), ImageResult::Fail);
    for (size_t offset : {size_t(0), size_t(4), size_t(76)}) {
        std::vector<uint8_t> bad = good;
        bad[offset] ^= 0xff;
        EXPECT_EQ(Parse(bad, &d), ImageResult::Fail) << offset;
    }
    // With the extension 148 bytes are needed.
    Header ext;
    ext.dx10 = true;
    ext.dxgiFormat = 28;
    std::vector<uint8_t> extended = DdsTest::Make(ext, 0);
    EXPECT_EQ(DdsImage::Parse(extended.data(), 147, &d), ImageResult::Fail);
    EXPECT_EQ(Parse(extended, &d), ImageResult::Ok);
}

TEST(DdsImage, ExtensionForms)
{
    DdsDescription d;
    Header h;
    h.dx10 = true;
    h.dxgiFormat = 71;
    h.arraySize = 0;
    EXPECT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::InvalidData);
    h.arraySize = 1;
    h.dxgiFormat = 120; // not a format
    EXPECT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::NotSupported);
    h.dxgiFormat = 71;
    // 1D: a height flag needs height 1.
    h.dimension = 2;
    EXPECT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::InvalidData);
    h.height = 1;
    ASSERT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::Ok);
    EXPECT_EQ(d.dimension, kDdsTexture1D);
    EXPECT_EQ(d.depth, 1u);
    // 2D cube arrays count faces.
    h.height = 4;
    h.dimension = 3;
    h.misc = 0x4;
    h.arraySize = 2;
    ASSERT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::Ok);
    EXPECT_TRUE(d.cube);
    EXPECT_EQ(d.arraySize, 12u);
    // 3D needs the depth flag and one item.
    h.misc = 0;
    h.arraySize = 1;
    h.dimension = 4;
    EXPECT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::InvalidData);
    h.flags |= 0x800000;
    h.depth = 4;
    ASSERT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::Ok);
    EXPECT_EQ(d.dimension, kDdsTexture3D);
    h.arraySize = 2;
    EXPECT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::NotSupported);
    h.arraySize = 1;
    h.dimension = 5;
    EXPECT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::NotSupported);
}

TEST(DdsImage, LimitsAndCubes)
{
    DdsDescription d;
    Header h;
    h.mipCount = 16;
    EXPECT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::NotSupported);
    h.mipCount = 15;
    EXPECT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::Ok);
    h.mipCount = 1;
    h.width = 16385;
    EXPECT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::NotSupported);
    h.width = 4;
    // Legacy cube maps need all six faces.
    h.caps2 = 0x200 | 0xfe00;
    ASSERT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::Ok);
    EXPECT_TRUE(d.cube);
    EXPECT_EQ(d.arraySize, 6u);
    h.caps2 = 0x200 | (0xfe00 & ~0x8000);
    EXPECT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::NotSupported);
    // A legacy volume.
    h.caps2 = 0;
    h.flags |= 0x800000;
    h.depth = 2049;
    EXPECT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::NotSupported);
    h.depth = 8;
    ASSERT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::Ok);
    EXPECT_EQ(d.dimension, kDdsTexture3D);
    EXPECT_EQ(d.depth, 8u);
    // No texels at all.
    h.depth = 0;
    EXPECT_EQ(Parse(DdsTest::Make(h, 0), &d), ImageResult::InvalidData);
}

TEST(DdsImage, LayoutWalksItemsAndLevels)
{
    DdsDescription d;
    Header h;
    h.width = 8;
    h.height = 4;
    h.mipCount = 4; // 8x4, 4x2, 2x1, 1x1
    const size_t levels = (8 * 4 + 4 * 2 + 2 * 1 + 1) * 4;
    std::vector<uint8_t> bytes = DdsTest::Make(h, levels);
    ASSERT_EQ(Parse(bytes, &d), ImageResult::Ok);
    DdsLayout layout;
    ASSERT_EQ(DdsImage::Layout(d, 0, &layout), ImageResult::Ok);
    ASSERT_EQ(layout.subresources.GetCount(), 4);
    EXPECT_EQ(layout.mipCount, 4u);
    EXPECT_EQ(layout.subresources[1].rowPitch, 16u);
    EXPECT_EQ(layout.subresources[1].data, d.pixels + 128);
    EXPECT_EQ(layout.subresources[3].width, 1u);
    // A side limit of 4 drops the first level.
    ASSERT_EQ(DdsImage::Layout(d, 4, &layout), ImageResult::Ok);
    EXPECT_EQ(layout.width, 4u);
    EXPECT_EQ(layout.mipCount, 3u);
    EXPECT_EQ(layout.subresources[0].data, d.pixels + 128);
    // A limit below every level keeps nothing.
    Header tiny = h;
    tiny.width = tiny.height = 4;
    tiny.mipCount = 2;
    std::vector<uint8_t> small = DdsTest::Make(tiny, (16 + 4) * 4);
    ASSERT_EQ(Parse(small, &d), ImageResult::Ok);
    EXPECT_EQ(DdsImage::Layout(d, 1, &layout), ImageResult::Fail);
    // Data ending early.
    std::vector<uint8_t> cut = DdsTest::Make(h, levels - 1);
    ASSERT_EQ(Parse(cut, &d), ImageResult::Ok);
    EXPECT_EQ(DdsImage::Layout(d, 0, &layout), ImageResult::EndOfFile);
}

TEST(DdsImage, BlockCompressedSizes)
{
    DdsDescription d;
    Header h;
    h.pfFlags = 0x4;
    h.fourCC = FourCC("DXT1");
    h.width = 5;
    h.height = 3;
    h.mipCount = 3; // 5x3: 2x1 blocks, 2x1: 1 block, 1x1: 1 block
    std::vector<uint8_t> bytes = DdsTest::Make(h, (2 + 1 + 1) * 8);
    ASSERT_EQ(Parse(bytes, &d), ImageResult::Ok);
    DdsLayout layout;
    ASSERT_EQ(DdsImage::Layout(d, 0, &layout), ImageResult::Ok);
    EXPECT_EQ(layout.subresources[0].rowPitch, 16u);
    EXPECT_EQ(layout.subresources[0].slicePitch, 16u);
    EXPECT_EQ(layout.subresources[2].data, d.pixels + 24);
    h.fourCC = FourCC("DXT5");
    bytes = DdsTest::Make(h, (2 + 1 + 1) * 16);
    ASSERT_EQ(Parse(bytes, &d), ImageResult::Ok);
    ASSERT_EQ(DdsImage::Layout(d, 0, &layout), ImageResult::Ok);
    EXPECT_EQ(layout.subresources[0].rowPitch, 32u);
    bytes.pop_back();
    ASSERT_EQ(Parse(bytes, &d), ImageResult::Ok);
    EXPECT_EQ(DdsImage::Layout(d, 0, &layout), ImageResult::EndOfFile);
}

TEST(DdsImage, GreyAndPackedFormatsBecomeRgba)
{
    DdsDescription d;
    Header h;
    h.pfFlags = 0x20000;
    h.bits = 16;
    h.masks[0] = 0xff;
    h.masks[1] = h.masks[2] = 0;
    h.masks[3] = 0xff00;
    h.width = 2;
    h.height = 1;
    std::vector<uint8_t> bytes = DdsTest::Make(h, 0);
    const uint8_t greyAlpha[4] = {10, 200, 30, 40};
    bytes.insert(bytes.end(), greyAlpha, greyAlpha + 4);
    ASSERT_EQ(Parse(bytes, &d), ImageResult::Ok);
    EXPECT_TRUE(d.luminance);
    DdsLayout layout;
    ASSERT_EQ(DdsImage::Layout(d, 0, &layout), ImageResult::Ok);
    uint32_t format = d.format;
    uint8_t* storage = nullptr;
    ASSERT_EQ(DdsImage::ConvertForDisplay(d, &layout, &format, &storage), ImageResult::Ok);
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(format, 28u);
    const uint8_t expected[8] = {10, 10, 10, 200, 30, 30, 30, 40};
    EXPECT_EQ(std::memcmp(layout.subresources[0].data, expected, 8), 0);
    EXPECT_EQ(layout.subresources[0].rowPitch, 8u);
    QelFree(storage);
    // The widened copy comes from the memory budget: past it nothing is made.
    ASSERT_EQ(DdsImage::Layout(d, 0, &layout), ImageResult::Ok);
    format = d.format;
    EXPECT_EQ(DdsImage::ConvertForDisplay(d, &layout, &format, &storage, 7), ImageResult::FileTooLarge);
    EXPECT_EQ(storage, nullptr);
    EXPECT_EQ(format, d.format);
    EXPECT_EQ(DdsImage::ConvertForDisplay(d, &layout, &format, &storage, 8), ImageResult::Ok);
    QelFree(storage);

    Header packed;
    packed.pfFlags = 0x4;
    packed.fourCC = FourCC("RGBG");
    packed.width = 2;
    packed.height = 1;
    bytes = DdsTest::Make(packed, 0);
    const uint8_t rgbg[4] = {100, 50, 20, 60};
    bytes.insert(bytes.end(), rgbg, rgbg + 4);
    ASSERT_EQ(Parse(bytes, &d), ImageResult::Ok);
    ASSERT_EQ(DdsImage::Layout(d, 0, &layout), ImageResult::Ok);
    format = d.format;
    ASSERT_EQ(DdsImage::ConvertForDisplay(d, &layout, &format, &storage), ImageResult::Ok);
    const uint8_t pixels[8] = {100, 50, 20, 255, 100, 60, 20, 255};
    EXPECT_EQ(std::memcmp(layout.subresources[0].data, pixels, 8), 0);
    QelFree(storage);

    // An explicit R8 texture stays red.
    Header red;
    red.dx10 = true;
    red.dxgiFormat = 61;
    ASSERT_EQ(Parse(DdsTest::Make(red, 16), &d), ImageResult::Ok);
    ASSERT_EQ(DdsImage::Layout(d, 0, &layout), ImageResult::Ok);
    format = d.format;
    ASSERT_EQ(DdsImage::ConvertForDisplay(d, &layout, &format, &storage), ImageResult::Ok);
    EXPECT_EQ(storage, nullptr);
    EXPECT_EQ(format, 61u);
}

} // namespace
