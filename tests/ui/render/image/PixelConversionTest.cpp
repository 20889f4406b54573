#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/core/ResizeImageBilinear.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/ImageScanlineBuffer.h"
#include "ui/render/image/Palette.h"
#include "ui/render/image/RowConverters.h"

using namespace Vantorium;
using namespace Vantorium::Render;

using PixelConversion = KernelTest;

TEST_F(PixelConversion, EveryTableRowConvertsOnePixelAsListed)
{
    // Two source pixels; the second one's output is checked (so the stride is right too).
    Palette* palette = Palette::Create(4, false);
    palette->GetColors()[3] = 0x80112233; // A 0x80, R 0x11, G 0x22, B 0x33
    Palette* alphaPalette = Palette::Create(4, true);
    alphaPalette->GetColors()[3] = 0x80112233;
    struct Case {
        uint32_t Source, Dest;
        std::vector<uint8_t> Pixel, Expected;
        Palette* Pal = nullptr;
    };
    const std::vector<uint8_t> rgba{10, 20, 30, 40}, rgb{10, 20, 30}, a{77}, index{3};
    const Case cases[] = {
        {1, 2, rgba, {30, 20, 10, 40}},      {1, 3, rgba, {10, 20, 30}},          {1, 4, rgba, {30, 20, 10}},
        {1, 9, rgba, {40}},                  {2, 1, rgba, {30, 20, 10, 40}},      {2, 4, rgba, {10, 20, 30}},
        {2, 3, rgba, {30, 20, 10}},          {2, 9, rgba, {40}},                  {3, 2, rgb, {30, 20, 10, 255}},
        {3, 1, rgb, {10, 20, 30, 255}},      {3, 9, rgb, {20}},                   {3, 4, rgb, {30, 20, 10}},
        {4, 2, rgb, {10, 20, 30, 255}},      {4, 1, rgb, {30, 20, 10, 255}},      {4, 9, rgb, {20}},
        {4, 3, rgb, {30, 20, 10}},           {9, 2, a, {255, 255, 255, 77}},      {9, 1, a, {255, 255, 255, 77}},
        {9, 4, a, {77, 77, 77}},             {9, 3, a, {77, 77, 77}},
        {100, 2, index, {0x33, 0x22, 0x11, 0x80}, palette},
        {100, 1, index, {0x11, 0x22, 0x33, 0x80}, palette},
        {100, 4, index, {0x33, 0x22, 0x11}, palette},
        {100, 3, index, {0x11, 0x22, 0x33}, palette},
        {100, 9, index, {0x22}, palette},
        {100, 9, index, {0x80}, alphaPalette},
        {1, 1, rgba, rgba},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Source << " -> " << c.Dest);
        RowCopyFunc f = GetRowConverter(c.Dest, c.Source);
        ASSERT_NE(f, nullptr);
        std::vector<uint8_t> source(c.Pixel);
        source.insert(source.end(), c.Pixel.begin(), c.Pixel.end());
        std::vector<uint8_t> dest(2 * c.Expected.size() + 4, 0xEE);
        f(dest.data(), source.data(), source.size(), c.Pal, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(dest.begin() + long(c.Expected.size()), dest.begin() + long(2 * c.Expected.size())),
                  c.Expected);
        EXPECT_EQ(dest[2 * c.Expected.size()], 0xEE); // nothing past the row
    }
    EXPECT_EQ(GetRowConverter(100, 9), nullptr);
    EXPECT_EQ(GetRowConverter(Image_DXT1, Image_R8G8B8A8), nullptr);
    // An index past the palette reads as transparent black, not past the block.
    uint8_t out[4] = {1, 1, 1, 1};
    const uint8_t far = 200;
    PaletteToRGBA(out, &far, 1, palette, nullptr);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 4)), (std::vector<uint8_t>{0, 0, 0, 0}));
    palette->Release();
    alphaPalette->Release();
}

TEST_F(PixelConversion, ScanlineBufferUsesTheStackUntilRowsOutgrowIt)
{
    uint8_t stack[4096];
    EXPECT_EQ(ImageScanlineBuffer::GetNeededSize(3, 1000, 1), 7008u);
    ImageScanlineBuffer wide;
    wide.Init(3, 1000, 1, stack, sizeof(stack));
    ASSERT_NE(wide.RowData, nullptr);
    EXPECT_TRUE(wide.Allocated);
    EXPECT_EQ(wide.ConvertedData, wide.RowData + 3008);

    ImageScanlineBuffer narrow;
    narrow.Init(3, 100, 1, stack, sizeof(stack));
    EXPECT_EQ(narrow.RowData, stack);
    EXPECT_FALSE(narrow.Allocated);
    narrow.RowData[0] = 1, narrow.RowData[1] = 2, narrow.RowData[2] = 3;
    uint8_t row[400];
    narrow.EmitRow(row, nullptr, CopyBytes, nullptr);
    EXPECT_EQ((std::vector<uint8_t>(row, row + 4)), (std::vector<uint8_t>{1, 2, 3, 255}));

    ImageScanlineBuffer none;
    none.Init(9, 10, 100, stack, sizeof(stack));
    EXPECT_EQ(none.RowData, nullptr);
}

TEST_F(PixelConversion, HalvingWeighsNeighboursAndStaysInsideTheSource)
{
    struct Case {
        uint32_t SW, SH, DW, DH;
        std::vector<uint8_t> Source, Expected;
    };
    const Case cases[] = {
        {2, 2, 1, 1, {0, 255, 255, 255}, {191}},
        {2, 1, 1, 1, {0, 255}, {127}},
        {2, 1, 1, 1, {255, 255}, {254}},
        {1, 4, 1, 2, {0, 255, 100, 100}, {127, 99}},
        // Enlarging: reads are limited to the last source pixel.
        {2, 1, 4, 1, {10, 200}, {176, 81, 199, 199}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> dest(c.DW * c.DH, 0xEE);
        ImagePlane s{c.SW, c.SH, c.SW, c.Source.size(), const_cast<uint8_t*>(c.Source.data())};
        ImagePlane d{c.DW, c.DH, c.DW, dest.size(), dest.data()};
        d.ScaleFrom(s, Image_A8 | ImageFormat_Staging);
        EXPECT_EQ(dest, c.Expected) << c.SW << "x" << c.SH;
    }
    uint8_t one = 9, out = 1;
    ImagePlane s{1, 1, 1, 1, &one}, d{1, 1, 1, 1, &out};
    d.ScaleFrom(s, Image_A8);
    EXPECT_EQ(out, 1); // a 1x1 source leaves the destination as it was
    uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    ImagePlane s3{2, 1, 6, 6, rgb}, d3{1, 1, 3, 3, &out};
    d3.ScaleFrom(s3, Image_R8G8B8);
    EXPECT_EQ(out, 1); // three-channel formats are not scaled
}

TEST_F(PixelConversion, BilinearResizeValues)
{
    const std::vector<uint8_t> row{10, 20, 31, 40};
    uint8_t out[4] = {};
    ResizeImageBilinear(out, 1, 1, 1, row.data(), 4, 1, 4, 4);
    EXPECT_EQ(out[0], 26); // position 1.5: the mean of 20 and 31, half going up

    std::vector<uint8_t> same(12);
    const std::vector<uint8_t> src{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ResizeImageBilinear(same.data(), 2, 2, 6, src.data(), 2, 2, 6, 1);
    EXPECT_EQ(same, src);

    uint8_t rgba[8] = {};
    const uint8_t rgbSource[3] = {50, 60, 70};
    ResizeImageBilinear(rgba, 2, 1, 8, rgbSource, 1, 1, 3, 3);
    EXPECT_EQ((std::vector<uint8_t>(rgba, rgba + 8)), (std::vector<uint8_t>{50, 60, 70, 255, 50, 60, 70, 255}));

    uint8_t untouched[4] = {9, 9, 9, 9};
    ResizeImageBilinear(untouched, 0, 1, 4, row.data(), 4, 1, 4, 4);
    ResizeImageBilinear(untouched, 1, 1, 4, row.data(), 4, 1, 4, 7);
    EXPECT_EQ(untouched[0], 9);
    EXPECT_EQ(GetResizeKind(Image_B8G8R8A8), 2u);
    EXPECT_EQ(GetResizeKind(Image_B8G8R8), 1u);
    EXPECT_EQ(GetResizeKind(Image_A8), 4u);
    EXPECT_EQ(GetResizeKind(Image_A8 | ImageFormat_Staging), 0u);

    // ResizeFrom hands every record over.
    ImageData from, to;
    uint8_t a8[2] = {100, 200}, a8out[2] = {};
    ImagePlane pa{2, 1, 2, 2, a8}, pb{2, 1, 2, 2, a8out};
    from.SetExternal(Image_A8, 1, &pa, 1, false);
    to.SetExternal(Image_A8, 1, &pb, 1, false);
    to.ResizeFrom(from, 4);
    EXPECT_EQ(a8out[1], 200);
}
