#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/image/ImageTestSupport.h"

#include "ui/render/image/DDSFileReader.h"
#include "ui/render/image/ImageCreateArgs.h"
#include "ui/render/image/ImageFileBytes.h"
#include "ui/render/image/JPEGExtraData.h"
#include "ui/render/image/JPEGFileReader.h"
#include "ui/render/image/JPEGInput.h"
#include "ui/render/image/PNGFileReader.h"
#include "ui/render/image/PNGFileWriter.h"
#include "ui/render/image/PNGInput.h"
#include "ui/render/image/Palette.h"
#include "ui/render/image/QIMFileReader.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/image/RowConverters.h"
#include "ui/render/image/TGAFileReader.h"

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

class ImageFiles : public KernelTest {
protected:
    // Reads bytes with a reader and makes a raw image of the format (0: the file's), or null.
    RawImage* Load(const ImageFileReader& reader, std::vector<uint8_t> bytes, uint32_t format = 0)
    {
        VectorFile* file = MakeFile(std::move(bytes));
        ImageCreateArgs args;
        args.Format = format;
        ImageSource* source = reader.ReadSource(file, args);
        file->Release();
        if (!source) return nullptr;
        args.Use = 0x40; // decode now, into a raw image
        Image* image = source->CreateImage(args);
        source->Release();
        if (image && image->GetImageKind() != ImageKind_Raw) {
            image->Release();
            return nullptr;
        }
        return static_cast<RawImage*>(image);
    }
    static std::vector<uint8_t> Row(const RawImage* image, uint32_t y, uint32_t bytes)
    {
        const ImagePlane& p = image->GetData().Planes[0];
        return {p.Data + y * p.Pitch, p.Data + y * p.Pitch + bytes};
    }
};

std::vector<uint8_t> TgaHeader(uint8_t mapType, uint8_t type, uint16_t mapLength, uint8_t entry, uint16_t w, uint16_t h,
                               uint8_t depth, uint8_t descriptor)
{
    std::vector<uint8_t> b(18);
    b[1] = mapType, b[2] = type, b[7] = entry, b[16] = depth, b[17] = descriptor;
    WriteLE16(&b[5], mapLength);
    WriteLE16(&b[12], w);
    WriteLE16(&b[14], h);
    return b;
}

void Append(std::vector<uint8_t>& b, std::initializer_list<uint8_t> bytes) { b.insert(b.end(), bytes); }

std::vector<uint8_t> DdsHeader(uint32_t flags, uint32_t w, uint32_t h, uint32_t pitchOrLinear, uint32_t levels,
                               uint32_t pfFlags, const char* fourCC, uint32_t bits, std::array<uint32_t, 4> masks)
{
    std::vector<uint8_t> b(128);
    std::memcpy(&b[0], "DDS ", 4);
    WriteLE32(&b[4], 124);
    WriteLE32(&b[8], flags);
    WriteLE32(&b[12], h);
    WriteLE32(&b[16], w);
    WriteLE32(&b[20], pitchOrLinear);
    WriteLE32(&b[28], levels);
    WriteLE32(&b[76], 32);
    WriteLE32(&b[80], pfFlags);
    if (fourCC) std::memcpy(&b[84], fourCC, 4);
    WriteLE32(&b[88], bits);
    for (int i = 0; i < 4; ++i) WriteLE32(&b[92 + 4 * i], masks[size_t(i)]);
    return b;
}

constexpr uint32_t DdsSize = 0x2 | 0x4 | 0x1000;

struct QimSpec {
    uint8_t Version = 17;
    uint32_t Format = Image_A8;
    uint8_t Flags = 0;
    uint8_t Levels = 1;
    uint32_t W = 3, H = 2;
    int32_t PitchDelta = 0;
    std::vector<uint32_t> Palette;
};

std::vector<uint8_t> MakeQim(const QimSpec& s)
{
    std::vector<uint8_t> b{'Q', 'I', 'M', ' ', s.Version};
    b.resize(25);
    WriteLE32(&b[5], s.Format);
    WriteLE32(&b[9], 0x100);
    b[13] = s.Flags;
    b[14] = s.Levels;
    WriteLE16(&b[15], 1);
    WriteLE32(&b[17], s.W);
    WriteLE32(&b[21], s.H);
    const uint64_t size = GetFormatMipChainSize(s.Format, {s.W, s.H}, s.Levels);
    b.resize(b.size() + 8);
    WriteLE32(&b[25], uint32_t(GetFormatPitch(s.Format, s.W) + uint64_t(int64_t(s.PitchDelta))));
    WriteLE32(&b[29], uint32_t(size));
    for (uint64_t i = 0; i < size; ++i) b.push_back(uint8_t(i * 7));
    b.resize(b.size() + 2);
    WriteLE16(&b[b.size() - 2], uint16_t(s.Palette.size()));
    if (!s.Palette.empty()) {
        b.push_back(1);
        for (uint32_t c : s.Palette) {
            b.resize(b.size() + 4);
            WriteLE32(&b[b.size() - 4], c);
        }
    }
    return b;
}

} // namespace

TEST_F(ImageFiles, TgaRowsPalettesAndRefusals)
{
    // Bottom-up 2x2, 24-bit: the file's last row is the image's first.
    std::vector<uint8_t> bottomUp = TgaHeader(0, 2, 0, 0, 2, 2, 24, 0);
    Append(bottomUp, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    RawImage* image = Load(TGA::FileReader::Instance, bottomUp);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPixelFormat(), uint32_t(Image_B8G8R8));
    EXPECT_EQ(Row(image, 0, 6), (std::vector<uint8_t>{7, 8, 9, 10, 11, 12}));
    image->Release();
    // Read in another format than the file's: rows are converted to the image's format.
    VectorFile* file = MakeFile(bottomUp);
    ImageCreateArgs rgba;
    rgba.Format = Image_R8G8B8A8;
    rgba.Use = 0x40;
    Image* converted = TGA::FileReader::Instance.Read(file, rgba);
    file->Release();
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(Row(static_cast<RawImage*>(converted), 0, 8), (std::vector<uint8_t>{9, 8, 7, 255, 12, 11, 10, 255}));
    converted->Release();

    struct MapCase {
        uint8_t Entry;
        uint32_t Format;
        std::vector<uint8_t> Pixel;
    };
    for (const MapCase& c : {MapCase{24, Image_B8G8R8, {30, 20, 10}}, MapCase{32, Image_B8G8R8A8, {30, 20, 10, 99}}}) {
        std::vector<uint8_t> mapped = TgaHeader(1, 1, 2, c.Entry, 1, 1, 8, 0x20);
        Append(mapped, {0, 0, 0});
        if (c.Entry == 32) mapped.push_back(0);
        Append(mapped, {30, 20, 10});
        if (c.Entry == 32) mapped.push_back(99);
        mapped.push_back(1); // the one pixel: entry 1
        image = Load(TGA::FileReader::Instance, mapped);
        ASSERT_NE(image, nullptr) << int(c.Entry);
        EXPECT_EQ(image->GetPixelFormat(), c.Format);
        EXPECT_EQ(Row(image, 0, uint32_t(c.Pixel.size())), c.Pixel);
        image->Release();
    }

    struct Refusal {
        const char* Name;
        std::vector<uint8_t> Bytes;
    };
    std::vector<uint8_t> huge = TgaHeader(0, 2, 0, 0, 65535, 65535, 32, 0);
    huge.resize(64);
    const Refusal refusals[] = {
        {"run-length", TgaHeader(0, 10, 0, 0, 1, 1, 24, 0)},
        {"short pixels", TgaHeader(0, 2, 0, 0, 4, 4, 24, 0)},
        {"65535 x 65535 x 4 bytes claimed", huge},
        {"descriptor bits", TgaHeader(0, 2, 0, 0, 1, 1, 24, 0x40)},
        {"entry size", TgaHeader(1, 1, 1, 16, 1, 1, 8, 0)},
        {"short header", {0, 0, 2}},
    };
    for (const Refusal& r : refusals) {
        VectorFile* file = MakeFile(r.Bytes);
        EXPECT_FALSE(TGA::FileReader::Instance.MatchFormat(file, nullptr, 0)) << r.Name;
        EXPECT_EQ(TGA::FileReader::Instance.ReadSource(file, {}), nullptr) << r.Name;
        file->Release();
    }
}

TEST_F(ImageFiles, DdsFormatsMasksAndChains)
{
    // 32-bit with masks: bytes come out R, G, B, A; without the alpha flag alpha is 255.
    for (bool alpha : {true, false}) {
        std::vector<uint8_t> b = DdsHeader(DdsSize, 1, 1, 0, 0, 0x40 | (alpha ? 0x1 : 0), nullptr, 32,
                                           {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000});
        Append(b, {0x33, 0x22, 0x11, 0x44}); // little-endian 0x44112233
        RawImage* image = Load(DDS::FileReader::Instance, b);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Row(image, 0, 4), (std::vector<uint8_t>{0x11, 0x22, 0x33, uint8_t(alpha ? 0x44 : 255)}));
        image->Release();
    }

    // A 64x64 DXT1 chain of 7 levels: each level's blocks land at its place in the chain.
    std::vector<uint8_t> chain = DdsHeader(DdsSize | 0x20000, 64, 64, 0, 7, 0x4, "DXT1", 0, {});
    const uint32_t levelBytes[] = {2048, 512, 128, 32, 8, 8, 8};
    for (unsigned level = 0; level < 7; ++level) chain.insert(chain.end(), levelBytes[level], uint8_t(level + 1));
    RawImage* image = Load(DDS::FileReader::Instance, chain);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetLevelCount(), 7u);
    for (unsigned level = 0; level < 7; ++level) {
        ImagePlane p;
        image->GetData().GetPlane(level, &p);
        EXPECT_EQ(p.Data[0], level + 1);
        EXPECT_EQ(p.Data[levelBytes[level] - 1], level + 1);
    }
    image->Release();

    // DX10 with a BC7 format: the 20 extension bytes are skipped.
    std::vector<uint8_t> bc7 = DdsHeader(DdsSize, 4, 4, 0, 0, 0x4, "DX10", 0, {});
    std::vector<uint8_t> ext(20);
    WriteLE32(ext.data(), 98);
    bc7.insert(bc7.end(), ext.begin(), ext.end());
    bc7.insert(bc7.end(), 16, 0x5A);
    image = Load(DDS::FileReader::Instance, bc7);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPixelFormat(), uint32_t(Image_BC7));
    EXPECT_EQ(image->GetData().Planes[0].Data[0], 0x5A);
    image->Release();

    std::vector<uint8_t> notBc7 = bc7;
    WriteLE32(&notBc7[128], 71); // BC1 in a DX10 header
    std::vector<uint8_t> linearNoHeight = DdsHeader(0x4 | 0x1000 | 0x80000, 4, 0, 64, 0, 0x4, "DXT1", 0, {});
    linearNoHeight.resize(300);
    std::vector<uint8_t> tooManyLevels = DdsHeader(DdsSize | 0x20000, 4, 4, 0, 4, 0x4, "DXT1", 0, {});
    tooManyLevels.resize(400);
    std::vector<uint8_t> shortChain = DdsHeader(DdsSize | 0x20000, 64, 64, 0, 7, 0x4, "DXT1", 0, {});
    shortChain.resize(128 + 2000);
    std::vector<uint8_t> huge = DdsHeader(DdsSize, 40000, 40000, 0, 0, 0x40, nullptr, 32, {255, 255, 255, 255});
    const std::pair<const char*, std::vector<uint8_t>> refusals[] = {
        {"DXT2", DdsHeader(DdsSize, 4, 4, 0, 0, 0x4, "DXT2", 0, {})},
        {"DX10 that is not BC7", notBc7},
        {"linear size with height 0", linearNoHeight},
        {"8 bits without alpha-only", DdsHeader(DdsSize, 1, 1, 0, 0, 0x40, nullptr, 8, {})},
        {"no format flags", DdsHeader(DdsSize, 1, 1, 0, 0, 0, nullptr, 32, {})},
        {"more levels than a chain has", tooManyLevels},
        {"chain not in the file", shortChain},
        {"40000 wide", huge},
    };
    for (const auto& [name, bytes] : refusals) {
        VectorFile* file = MakeFile(bytes);
        EXPECT_EQ(DDS::FileReader::Instance.ReadSource(file, {}), nullptr) << name;
        file->Release();
    }
}

TEST_F(ImageFiles, QimRecordsMustMatchTheDestination)
{
    QimSpec paletted;
    paletted.Format = Image_P8;
    paletted.Palette = {0xFF010203, 0x80040506};
    RawImage* image = Load(QIM::FileReader::Instance, MakeQim(paletted));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Row(image, 1, 3), (std::vector<uint8_t>{21, 28, 35})); // bytes 3..5 of the data (pitch 3)
    ASSERT_NE(image->GetData().Pal, nullptr);
    EXPECT_EQ(image->GetData().Pal->GetColorCount(), 2);
    EXPECT_EQ(image->GetData().Pal->GetColors()[1], 0x80040506u);
    image->Release();

    QimSpec chain;
    chain.Format = Image_R8G8B8A8;
    chain.Levels = 2;
    chain.W = chain.H = 2;
    image = Load(QIM::FileReader::Instance, MakeQim(chain), Image_A8);
    ASSERT_NE(image, nullptr); // the file's own format, whatever was asked
    EXPECT_EQ(image->GetPixelFormat(), uint32_t(Image_R8G8B8A8));
    EXPECT_EQ(image->GetData().Pal, nullptr);
    image->Release();

    QimSpec version16, badPitch, unknownFlags, separate, huge;
    version16.Version = 16;
    badPitch.PitchDelta = 1;
    unknownFlags.Flags = 0x10;
    separate.Flags = 0x01; // the raw image's levels are packed
    huge.W = 100000;
    for (const QimSpec* s : {&version16, &badPitch, &unknownFlags, &separate, &huge})
        EXPECT_EQ(Load(QIM::FileReader::Instance, MakeQim(*s)), nullptr);
    std::vector<uint8_t> cut = MakeQim(QimSpec());
    cut.resize(cut.size() - 4);
    EXPECT_EQ(Load(QIM::FileReader::Instance, cut), nullptr);
}

TEST_F(ImageFiles, PngColourTypesDepthsAndTransparency)
{
    struct Case {
        const char* Name;
        PngOptions Options;
        std::vector<uint8_t> Rows; // 2x1 in the file's layout
        uint32_t Format;           // native format of the source
        std::vector<uint8_t> Expected;
        std::vector<png_color> Palette = {};
        std::vector<uint8_t> Alphas = {};
    };
    const Case cases[] = {
        {"rgb8", {PNG_COLOR_TYPE_RGB, 8}, {1, 2, 3, 4, 5, 6}, Image_R8G8B8A8, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"rgba8", {PNG_COLOR_TYPE_RGB_ALPHA, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, Image_R8G8B8A8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"rgb16", {PNG_COLOR_TYPE_RGB, 16}, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}, Image_R8G8B8A8,
         {1, 2, 3, 255, 4, 5, 6, 255}},
        {"grey1", {PNG_COLOR_TYPE_GRAY, 1}, {0x40}, Image_R8G8B8A8, {0, 0, 0, 255, 255, 255, 255, 255}},
        {"grey2", {PNG_COLOR_TYPE_GRAY, 2}, {0x70}, Image_R8G8B8A8, {85, 85, 85, 255, 255, 255, 255, 255}},
        {"grey4", {PNG_COLOR_TYPE_GRAY, 4}, {0x1F}, Image_R8G8B8A8, {17, 17, 17, 255, 255, 255, 255, 255}},
        {"grey8", {PNG_COLOR_TYPE_GRAY, 8}, {9, 200}, Image_R8G8B8A8, {9, 9, 9, 255, 200, 200, 200, 255}},
        {"grey16", {PNG_COLOR_TYPE_GRAY, 16}, {9, 0, 200, 0}, Image_R8G8B8A8, {9, 9, 9, 255, 200, 200, 200, 255}},
        {"grey alpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, {9, 10, 200, 20}, Image_R8G8B8A8, {9, 9, 9, 10, 200, 200, 200, 20}},
        {"palette", {PNG_COLOR_TYPE_PALETTE, 8}, {1, 0}, Image_R8G8B8A8, {4, 5, 6, 255, 1, 2, 3, 255},
         {{1, 2, 3}, {4, 5, 6}}},
        {"palette trns", {PNG_COLOR_TYPE_PALETTE, 8, false, true}, {1, 0}, Image_R8G8B8A8, {4, 5, 6, 40, 1, 2, 3, 30},
         {{1, 2, 3}, {4, 5, 6}}, {30, 40}},
        {"palette 4-bit", {PNG_COLOR_TYPE_PALETTE, 4}, {0x10}, Image_R8G8B8A8, {4, 5, 6, 255, 1, 2, 3, 255},
         {{1, 2, 3}, {4, 5, 6}}},
        {"gamma 1/2.2", {PNG_COLOR_TYPE_RGB, 8, false, false, 1 / 2.2}, {0, 128, 255, 1, 2, 3}, Image_R8G8B8A8,
         {0, 128, 255, 255, 1, 2, 3, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RawImage* image = Load(PNG::FileReader::Instance, MakePng(2, 1, c.Options, c.Rows, c.Palette, c.Alphas),
                               Image_R8G8B8A8);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Row(image, 0, 8), c.Expected);
        image->Release();
    }
}

TEST_F(ImageFiles, PngInterlacingTruncationBudgetAndRestart)
{
    const std::vector<uint8_t> pixels = Pattern(13, 9, 3);
    RawImage* plain = Load(PNG::FileReader::Instance, MakePng(13, 9, {PNG_COLOR_TYPE_RGB, 8}, pixels), Image_B8G8R8);
    PngOptions interlaced{PNG_COLOR_TYPE_RGB, 8, true};
    RawImage* twin = Load(PNG::FileReader::Instance, MakePng(13, 9, interlaced, pixels), Image_B8G8R8);
    ASSERT_TRUE(plain && twin);
    for (uint32_t y = 0; y < 9; ++y) EXPECT_EQ(Row(plain, y, 39), Row(twin, y, 39)) << y;
    EXPECT_EQ(Row(plain, 1, 3), (std::vector<uint8_t>{uint8_t(pixels[39 + 2]), pixels[40], pixels[39]}));
    plain->Release();
    twin->Release();

    // Cut inside the image data: the header reads, the decode fails with libpng's read error.
    std::vector<uint8_t> cut = MakePng(64, 64, {PNG_COLOR_TYPE_RGB, 8}, Pattern(64, 64, 3));
    cut.resize(cut.size() / 2);
    VectorFile* file = MakeFile(cut);
    PNG::LibPNGInput input(file);
    ASSERT_TRUE(input.IsReady());
    RawImage* target = RawImage::Create(Image_R8G8B8A8, 1, {64, 64}, 0);
    ImageData data;
    target->GetImageData(data);
    EXPECT_FALSE(input.Decode(Image_R8G8B8A8, data, CopyBytes, nullptr));
    EXPECT_STREQ(input.GetError(), "Read Error.");
    target->Release();
    file->Release();

    // 5000 x 5000 passes libpng's own limits but not the pixel budget.
    std::vector<uint8_t> big = MakePng(1, 1, {PNG_COLOR_TYPE_GRAY, 8}, {0});
    WriteLE32(&big[16], 0x88130000); // big-endian 5000
    WriteLE32(&big[20], 0x88130000);
    file = MakeFile(big);
    EXPECT_EQ(PNG::FileReader::Instance.ReadSource(file, {}), nullptr);
    file->Release();

    // A PNG that starts 5 bytes into its file decodes twice, both times from its own start.
    std::vector<uint8_t> embedded{1, 2, 3, 4, 5};
    const std::vector<uint8_t> png = MakePng(3, 2, {PNG_COLOR_TYPE_RGB, 8}, Pattern(3, 2, 3));
    embedded.insert(embedded.end(), png.begin(), png.end());
    file = MakeFile(embedded);
    file->LSeek(5, File::Seek_Set);
    ImageCreateArgs args;
    ImageSource* source = PNG::FileReader::Instance.ReadSource(file, args);
    ASSERT_NE(source, nullptr);
    RawImage* first = RawImage::Create(Image_R8G8B8A8, 1, {3, 2}, 0);
    RawImage* second = RawImage::Create(Image_R8G8B8A8, 1, {3, 2}, 0);
    ImageData a, b;
    first->GetImageData(a);
    second->GetImageData(b);
    EXPECT_TRUE(source->DecodeInto(a, CopyBytes, nullptr));
    EXPECT_TRUE(source->DecodeInto(b, CopyBytes, nullptr));
    EXPECT_EQ(Row(first, 1, 12), Row(second, 1, 12));
    source->Release();
    first->Release();
    second->Release();
    file->Release();
}

TEST_F(ImageFiles, PngWriterRoundTrips)
{
    struct Case {
        uint32_t Format;
        std::vector<uint8_t> Pixels; // 2x1
        std::vector<uint8_t> ReadAsRGBA;
    };
    const Case cases[] = {
        {Image_R8G8B8A8, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {Image_B8G8R8A8, {1, 2, 3, 4, 5, 6, 7, 8}, {3, 2, 1, 4, 7, 6, 5, 8}},
        {Image_R8G8B8, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {Image_B8G8R8, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 255, 6, 5, 4, 255}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels = c.Pixels;
        ImagePlane plane{2, 1, pixels.size(), pixels.size(), pixels.data()};
        ImageData data;
        data.SetExternal(c.Format, 1, &plane, 1, false);
        VectorFile* out = MakeFile({});
        ASSERT_TRUE(PNG::FileWriter::Instance.Write(out, data)) << c.Format;
        EXPECT_EQ(pixels, c.Pixels); // the source is not swapped in place
        RawImage* back = Load(PNG::FileReader::Instance, out->Bytes, Image_R8G8B8A8);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Row(back, 0, 8), c.ReadAsRGBA) << c.Format;
        back->Release();
        out->Release();
    }
    uint8_t a8[2] = {};
    ImagePlane plane{2, 1, 2, 2, a8};
    ImageData data;
    data.SetExternal(Image_A8, 1, &plane, 1, false);
    VectorFile* out = MakeFile({});
    EXPECT_FALSE(PNG::FileWriter::Instance.Write(out, data));
    EXPECT_TRUE(out->Bytes.empty());
    out->Release();
}

TEST_F(ImageFiles, JpegKindsDecodeNearTheirPixels)
{
    struct Case {
        const char* Name;
        JpegOptions Options;
        uint32_t Format;
    };
    const Case cases[] = {
        {"baseline", {}, Image_R8G8B8A8},
        {"progressive", {true}, Image_B8G8R8},
        {"grey", {false, true}, Image_R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<uint8_t> jpeg = MakeJpeg(16, 8, c.Options);
        RawImage* image = Load(JPEG::FileReader::Instance, jpeg, c.Format);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetDimensions(), (ImageSize{16, 8}));
        const std::vector<uint8_t> source = Pattern(16, 8, c.Options.Grey ? 1 : 3);
        const unsigned size = c.Format == Image_R8G8B8A8 ? 4 : 3;
        const std::vector<uint8_t> row = Row(image, 3, 16 * size);
        for (uint32_t x = 0; x < 16; ++x) {
            const uint8_t* px = &row[x * size];
            const uint8_t r = c.Format == Image_B8G8R8 ? px[2] : px[0];
            const uint8_t expected = source[(3 * 16 + x) * (c.Options.Grey ? 1 : 3)];
            EXPECT_NEAR(r, expected, 12) << x;
            if (c.Options.Grey) EXPECT_EQ(px[0], px[1]);
            if (size == 4) EXPECT_EQ(px[3], 255);
        }
        image->Release();
    }
    const std::vector<uint8_t> header = MakeJpeg(8, 8);
    for (auto [bytes, match] : {std::pair{std::vector<uint8_t>{0xFF, 0xD8}, true}, {{0xFF, 0xD9}, false}}) {
        VectorFile* file = MakeFile(bytes);
        EXPECT_EQ(JPEG::FileReader::Instance.MatchFormat(file, nullptr, 0), match);
        file->Release();
    }
}

TEST_F(ImageFiles, JpegMovieDataTablesPrefixAndDamage)
{
    std::vector<uint8_t> tablesBytes, imageBytes;
    MakeJpegPair(16, 16, &tablesBytes, &imageBytes);
    auto* tables = new JPEG::TablesHeader(nullptr, tablesBytes.size());
    std::memcpy(tables->GetData(), tablesBytes.data(), tablesBytes.size());
    VectorFile* file = MakeFile(imageBytes);
    // Without its tables the image's header reads, but its pixels cannot be decoded.
    ImageSource* untabled = JPEG::FileReader::Instance.ReadSource(file, {});
    ASSERT_NE(untabled, nullptr);
    RawImage* none = RawImage::Create(Image_R8G8B8, 1, {16, 16}, 0);
    ImageData dn;
    none->GetImageData(dn);
    EXPECT_FALSE(untabled->DecodeInto(dn, CopyBytes, nullptr));
    none->Release();
    untabled->Release();
    file->LSeek(0, File::Seek_Set);
    ImageSource* source = JPEG::FileReader::Instance.ReadSourceWithTables(file, {}, tables, false);
    ASSERT_NE(source, nullptr);
    RawImage* a = RawImage::Create(Image_R8G8B8, 1, {16, 16}, 0);
    RawImage* b = RawImage::Create(Image_R8G8B8, 1, {16, 16}, 0);
    ImageData da, db;
    a->GetImageData(da);
    b->GetImageData(db);
    EXPECT_TRUE(source->DecodeInto(da, CopyBytes, nullptr));
    EXPECT_TRUE(source->DecodeInto(db, CopyBytes, nullptr)); // again, from the file, with the same tables
    EXPECT_EQ(Row(a, 9, 48), Row(b, 9, 48));
    // Made to keep its bytes: the memory-buffer image decodes with the tables too.
    Image* deferred = source->CreateImage({});
    ASSERT_NE(deferred, nullptr);
    ASSERT_NE(deferred->AsMemoryBufferImage(), nullptr);
    RawImage* c = RawImage::Create(Image_R8G8B8, 1, {16, 16}, 0);
    ImageData dc;
    c->GetImageData(dc);
    EXPECT_TRUE(deferred->DecodeInto(dc, CopyBytes, nullptr));
    EXPECT_EQ(Row(a, 9, 48), Row(c, 9, 48));
    for (Image* i : std::initializer_list<Image*>{a, b, c, deferred}) i->Release();
    source->Release();
    tables->Release();
    file->Release();

    // 0xFF 0xD9 0xFF 0xD8 in front: read as an empty tables stream the tables-first way only.
    std::vector<uint8_t> prefixed{0xFF, 0xD9, 0xFF, 0xD8};
    const std::vector<uint8_t> jpeg = MakeJpeg(8, 8);
    prefixed.insert(prefixed.end(), jpeg.begin(), jpeg.end());
    file = MakeFile(prefixed);
    EXPECT_EQ(JPEG::FileReader::Instance.ReadSource(file, {}), nullptr);
    file->LSeek(0, File::Seek_Set);
    source = JPEG::FileReader::Instance.ReadSourceWithTables(file, {}, nullptr, true);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetDimensions(), (ImageSize{8, 8}));
    source->Release();
    file->Release();

    // A memory-buffer image of movie bytes has no format until a wrapper source reads its header.
    const std::vector<uint8_t> movieJpeg = MakeJpeg(24, 8);
    std::vector<uint8_t> movie{9, 9, 9};
    movie.insert(movie.end(), movieJpeg.begin(), movieJpeg.end());
    file = MakeFile(movie);
    file->LSeek(3, File::Seek_Set);
    Image* buffered = JPEG::FileReader::Instance.CreateMemoryBufferImage(file, {}, {1, 1}, movieJpeg.size());
    ASSERT_NE(buffered, nullptr);
    EXPECT_EQ(buffered->GetPixelFormat(), 0u);
    ImageSource* wrapper = JPEG::FileReader::Instance.CreateWrapperSource(buffered);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(buffered->GetPixelFormat(), uint32_t(Image_R8G8B8));
    EXPECT_EQ(buffered->GetDimensions(), (ImageSize{24, 8}));
    EXPECT_EQ(wrapper->CreateImage({}), buffered); // decoding may wait: the image itself
    buffered->Release();
    Image* decoded = wrapper->CreateImage(ImageCreateArgs{0x40});
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->GetImageKind(), uint32_t(ImageKind_Raw));
    decoded->Release();
    wrapper->Release();
    RawImage* notJpeg = RawImage::Create(Image_A8, 1, {1, 1}, 0);
    EXPECT_EQ(JPEG::FileReader::Instance.CreateWrapperSource(notJpeg), nullptr);
    notJpeg->Release();
    buffered->Release();
    file->Release();

    // Truncated: finished with what libjpeg has. Corrupt: refused, and a dead input stays dead.
    std::vector<uint8_t> truncated = MakeJpeg(32, 32);
    truncated.resize(truncated.size() * 2 / 3);
    RawImage* image = Load(JPEG::FileReader::Instance, truncated);
    EXPECT_NE(image, nullptr);
    if (image) image->Release();
    std::vector<uint8_t> corrupt = MakeJpeg(8, 8);
    corrupt.resize(20);
    corrupt[5] = 0xFF, corrupt[6] = 0xC3;
    file = MakeFile(corrupt);
    EXPECT_EQ(JPEG::FileReader::Instance.ReadSource(file, {}), nullptr);
    file->LSeek(0, File::Seek_Set);
    JPEG::JPEGInputImpl_jpeglib dead(JPEG::JPEGInputImpl_jpeglib::Way_Image, file);
    EXPECT_TRUE(dead.HasError());
    EXPECT_FALSE(dead.StartImage());
    uint8_t row[64];
    EXPECT_FALSE(dead.ReadScanline(row));
    file->Release();

    // A header past the pixel budget is refused before decompression.
    std::vector<uint8_t> big = MakeJpeg(8, 8);
    for (size_t i = 2; i + 8 < big.size(); ++i)
        if (big[i] == 0xFF && big[i + 1] == 0xC0) {
            big[i + 5] = 0x13, big[i + 6] = 0x88; // height 5000
            big[i + 7] = 0x13, big[i + 8] = 0x88; // width 5000
            break;
        }
    file = MakeFile(big);
    EXPECT_EQ(JPEG::FileReader::Instance.ReadSource(file, {}), nullptr);
    file->Release();
}
