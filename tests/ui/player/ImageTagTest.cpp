// Bitmaps a movie defines: JPEG with and without shared tables, JPEG with an alpha plane, and the
// lossless formats, each read into an image resource; broken and lying image data is logged and
// leaves no resource.
#include "LoaderTestSupport.h"
#include "tests/ui/render/image/ImageTestSupport.h"

#include "ui/kernel/SysAllocMalloc.h"
#include "ui/player/ImageFileHandlerRegistry.h"
#include "ui/player/ImageResource.h"
#include "ui/player/MovieMemoryParams.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/image/RowConverters.h"

using namespace Vantorium;
using namespace SwfTest;

namespace {

Bytes Packed(const Bytes& raw)
{
    uLongf n = compressBound(uLong(raw.size()));
    Bytes out(n);
    compress2(out.data(), &n, raw.data(), uLong(raw.size()), 6);
    out.resize(n);
    return out;
}

Bytes IdThen(uint16_t id, const Bytes& rest)
{
    BitWriter b;
    b.U16(id);
    b.Append(rest);
    return b.Data;
}

Render::Image* ImageOf(const Ptr<Wqo::Resource>& r)
{
    if (!r || !Wqo::Resource::IsImageType(r->GetResourceTypeCode())) return nullptr;
    return static_cast<Wqo::ImageResource*>(r.Get())->GetImage();
}

// The first n pixels of an image as RGBA bytes, whether it holds them or decodes them.
Bytes RgbaOf(Render::Image* image, uint32_t n)
{
    const Render::ImageSize size = image->GetDimensions();
    auto out = Ptr<Render::RawImage>::Adopt(Render::RawImage::Create(Render::Image_R8G8B8A8, 1, size, 0));
    if (image->GetImageKind() == Render::ImageKind_Raw) {
        std::memcpy(out->GetData().Planes[0].Data, static_cast<Render::RawImage*>(image)->GetData().Planes[0].Data,
                    size_t(n) * 4);
    } else {
        Render::ImageData data;
        out->GetImageData(data);
        if (!image->DecodeInto(data, Render::CopyBytes, nullptr)) return {};
    }
    const uint8_t* d = out->GetData().Planes[0].Data;
    return Bytes(d, d + size_t(n) * 4);
}

// The system allocator under the kernel, counting the most it held at once.
class PeakSysAlloc : public Vantorium::SysAlloc {
public:
    void* Alloc(uint64_t size, uint64_t alignment) override
    {
        void* block = Malloc.Alloc(size, alignment);
        if (block) Hold(size);
        return block;
    }
    void Free(void* block, uint64_t size, uint64_t alignment) override
    {
        Malloc.Free(block, size, alignment);
        Held -= size;
    }
    void* Realloc(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment) override
    {
        void* moved = Malloc.Realloc(block, oldSize, newSize, alignment);
        if (moved) {
            Held -= oldSize;
            Hold(newSize);
        }
        return moved;
    }
    uint64_t Peak = 0;

private:
    void Hold(uint64_t size)
    {
        Held += size;
        if (Held > Peak) Peak = Held;
    }
    Vantorium::SysAllocMalloc Malloc;
    uint64_t Held = 0;
};

class LoaderPeakTest : public LoaderTest {
protected:
    void SetUp() override
    {
        Vantorium::System::Init(&Peak); // the fixture's own start is then ignored
        LoaderTest::SetUp();
    }
    PeakSysAlloc Peak;
};

} // namespace

TEST_F(LoaderPeakTest, LosslessDataTakesWhatItsStreamGivesNotWhatItDeclares)
{
    // 4096 x 4096 32-bit pixels declared (64 MB), a stream that inflates to 1 KB, and padding after
    // it long enough for the declared size to pass the inflation ratio check.
    BitWriter padded;
    padded.U16(7);
    padded.U8(5);
    padded.U16(4096);
    padded.U16(4096);
    Bytes stream = Packed(Bytes(1024, 0));
    stream.resize(70000, 0);
    padded.Append(stream);
    DefPtr def = Load("padded.swf", Movie(Concat({Tag(36, padded.Data, true), LosslessImage(8, 2, 2), ShowFrame()})));
    ASSERT_TRUE(def) << Log->All();
    EXPECT_FALSE(Ptr<Wqo::Resource>::Adopt(def->GetResource(7)));
    EXPECT_TRUE(Log->Has("Image 7 in file padded.swf: broken lossless data")) << Log->All();
    EXPECT_TRUE(ImageOf(Ptr<Wqo::Resource>::Adopt(def->GetResource(8)))) << "the movie goes on";
    EXPECT_LT(Peak.Peak, uint64_t(16) << 20) << "bytes held at most while loading";
}

TEST_F(LoaderTest, TheMovieMemoryBudgetBoundsBodiesAndBitmapsBeforeTheyAreMade)
{
    Wqo::MovieMemoryParams params = Wqo::MovieMemoryParams::Defaults();
    params.MemoryBudget = 1 << 20;
    TheLoader->SetMemoryParams(params);
    // A compressed body declared far larger than the budget; a stored one just past it; an honest
    // 1024 x 1024 bitmap (4 MB of pixels) from a few kilobytes; the same bitmap at 256 x 256 fits.
    MovieOptions packed;
    packed.Compressed = true;
    packed.DeclaredLength = 0x7FFFFFF0u;
    struct Case {
        const char* Name;
        Bytes File;
        bool Loads;
        const char* Message;
    } const cases[] = {
        {"compressed body", Movie(Concat({ShowFrame()}), packed), false,
         "body of 2147483624 bytes is past the movie memory budget of 1048576 bytes"},
        {"stored body", Movie(Concat({Tag(2, Bytes((1 << 20) + 16, 0), true), ShowFrame()})), false,
         "is past the movie memory budget of 1048576 bytes"},
        {"bitmap", Movie(Concat({Lossless2(3, 1024, 1024, Bytes(size_t(4) << 20, 0x80)), ShowFrame()})), true,
         "Image 3 in file budget2.swf needs 8388608 bytes, past the movie memory budget of 1048576 bytes"},
        {"small bitmap", Movie(Concat({Lossless2(3, 256, 256, Bytes(size_t(256) << 10, 0x80)), ShowFrame()})), true, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "budget" + std::to_string(n++) + ".swf";
        DefPtr def = Load(name, c.File);
        EXPECT_EQ(bool(def), c.Loads) << c.Name << "\n" << Log->All();
        if (c.Message) EXPECT_TRUE(Log->Has(c.Message)) << c.Name << "\n" << Log->All();
        if (def && !c.Message) EXPECT_TRUE(ImageOf(Ptr<Wqo::Resource>::Adopt(def->GetResource(3)))) << c.Name;
        if (def && c.Message) EXPECT_FALSE(Ptr<Wqo::Resource>::Adopt(def->GetResource(3))) << c.Name;
    }
}

TEST_F(LoaderTest, JpegImagesWithAndWithoutSharedTables)
{
    Bytes tables, abbreviated;
    MakeJpegPair(24, 16, &tables, &abbreviated);
    const Bytes full = MakeJpeg(32, 8);
    DefPtr def = Load("jpeg.swf", Movie(Concat({Tag(8, tables, true), Tag(6, IdThen(1, abbreviated), true),
                                                Tag(21, IdThen(2, full), true), Tag(21, IdThen(3, Bytes(40, 0x55)), true),
                                                ShowFrame()})));
    ASSERT_TRUE(def) << Log->All();
    Ptr<Wqo::Resource> a = Ptr<Wqo::Resource>::Adopt(def->GetResource(1));
    Ptr<Wqo::Resource> b = Ptr<Wqo::Resource>::Adopt(def->GetResource(2));
    ASSERT_TRUE(ImageOf(a)) << Log->All();
    ASSERT_TRUE(ImageOf(b)) << Log->All();
    EXPECT_EQ(ImageOf(a)->GetDimensions(), (Render::ImageSize{24, 16}));
    EXPECT_EQ(ImageOf(b)->GetDimensions(), (Render::ImageSize{32, 8}));
    EXPECT_FALSE(Ptr<Wqo::Resource>::Adopt(def->GetResource(3)));
    EXPECT_TRUE(Log->Has("Image 3 in file jpeg.swf could not be read"));
}

TEST_F(LoaderTest, JpegWithAnAlphaPlaneBecomesRgba)
{
    const Bytes jpeg = MakeJpeg(4, 2, {false, false, 100});
    Bytes alpha(8);
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = uint8_t(i * 30);
    BitWriter b;
    b.U16(5);
    b.U32(uint32_t(jpeg.size()));
    b.Append(jpeg);
    b.Append(Packed(alpha));
    BitWriter lying;
    lying.U16(6);
    lying.U32(100000); // the JPEG would run past its tag
    lying.Append(jpeg);
    DefPtr def = Load("jpeg3.swf", Movie(Concat({Tag(35, b.Data, true), Tag(35, lying.Data, true), ShowFrame()})));
    ASSERT_TRUE(def) << Log->All();
    auto* raw = static_cast<Render::RawImage*>(ImageOf(Ptr<Wqo::Resource>::Adopt(def->GetResource(5))));
    ASSERT_TRUE(raw) << Log->All();
    ASSERT_EQ(raw->GetImageKind(), uint32_t(Render::ImageKind_Raw));
    EXPECT_EQ(raw->GetPixelFormat() & Render::ImageFormat_CodeMask, uint32_t(Render::Image_R8G8B8A8));
    const Render::ImagePlane& plane = raw->GetData().Planes[0];
    EXPECT_EQ(plane.Data[plane.Pitch + 4 * 3 + 3], 7 * 30) << "alpha of pixel (3, 1)";
    EXPECT_FALSE(Ptr<Wqo::Resource>::Adopt(def->GetResource(6)));
    EXPECT_TRUE(Log->Has("Image 6 in file jpeg3.swf: JPEG data runs past its tag"));
}

TEST_F(LoaderTest, LosslessFormatsAndTheirLies)
{
    // 2 x 2 palette image: 3 RGB colours, rows padded to 4 bytes, one index out of the palette.
    BitWriter pal;
    pal.U16(1);
    pal.U8(3);
    pal.U16(2);
    pal.U16(2);
    pal.U8(2); // 3 colours
    pal.Append(Packed({10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 1, 0, 0, 2, 7, 0, 0}));
    // 2 x 1 15-bit image: pure red and pure blue.
    BitWriter rgb15;
    rgb15.U16(2);
    rgb15.U8(4);
    rgb15.U16(2);
    rgb15.U16(1);
    rgb15.Append(Packed({0x7C, 0x00, 0x00, 0x1F}));
    // Claims 60000 x 60000 pixels from a few bytes: refused by the memory budget before anything is
    // allocated.
    Wqo::MovieMemoryParams params = Wqo::MovieMemoryParams::Defaults();
    params.MemoryBudget = uint64_t(1) << 30;
    TheLoader->SetMemoryParams(params);
    BitWriter huge;
    huge.U16(3);
    huge.U8(5);
    huge.U16(60000);
    huge.U16(60000);
    huge.Append(Packed(Bytes(64, 0)));
    BitWriter unknown;
    unknown.U16(4);
    unknown.U8(9);
    DefPtr def = Load("lossless.swf", Movie(Concat({Tag(20, pal.Data, true), Tag(20, rgb15.Data, true), Tag(36, huge.Data, true),
                                                    Tag(20, unknown.Data), ShowFrame()})));
    ASSERT_TRUE(def) << Log->All();
    auto* p = static_cast<Render::RawImage*>(ImageOf(Ptr<Wqo::Resource>::Adopt(def->GetResource(1))));
    ASSERT_TRUE(p) << Log->All();
    const Render::ImagePlane& pp = p->GetData().Planes[0];
    const uint8_t expect[2][8] = {{10, 20, 30, 255, 40, 50, 60, 255}, {70, 80, 90, 255, 0, 0, 0, 0}};
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 8; ++i) EXPECT_EQ(pp.Data[y * pp.Pitch + i], expect[y][i]) << y << " " << i;
    auto* c = static_cast<Render::RawImage*>(ImageOf(Ptr<Wqo::Resource>::Adopt(def->GetResource(2))));
    ASSERT_TRUE(c);
    const uint8_t* px = c->GetData().Planes[0].Data;
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[4], 0);
    EXPECT_EQ(px[6], 255);
    EXPECT_FALSE(Ptr<Wqo::Resource>::Adopt(def->GetResource(3)));
    EXPECT_TRUE(Log->Has("Image 3 in file lossless.swf needs 28800000000 bytes, past the movie memory budget of 1073741824 bytes"))
        << Log->All();
    EXPECT_TRUE(Log->Has("unknown lossless format 9"));
}

// DefineBitsLossless2 stores each colour weighted by its alpha, in both its forms: the image
// holds it plain (a transparent pixel black).
TEST_F(LoaderTest, LosslessAlphaColoursBecomePlain)
{
    // 4 x 1 pixels as ARGB: opaque, half, a quarter and no alpha.
    const uint8_t argb[4][4] = {{255, 200, 100, 50}, {128, 100, 50, 25}, {64, 16, 64, 8}, {0, 0, 0, 0}};
    const uint8_t plain[4][4] = {{200, 100, 50, 255}, {199, 100, 50, 128}, {64, 255, 32, 64}, {0, 0, 0, 0}};
    BitWriter direct;
    direct.U16(1);
    direct.U8(5);
    direct.U16(4);
    direct.U16(1);
    Bytes pixels;
    for (const auto& p : argb) pixels.insert(pixels.end(), p, p + 4);
    direct.Append(Packed(pixels));
    // The same colours through a palette of RGBA entries, the row padded to 4 bytes.
    BitWriter palette;
    palette.U16(2);
    palette.U8(3);
    palette.U16(4);
    palette.U16(1);
    palette.U8(3);
    Bytes table;
    for (const auto& p : argb) table.insert(table.end(), {p[1], p[2], p[3], p[0]});
    table.insert(table.end(), {0, 1, 2, 3});
    palette.Append(Packed(table));
    DefPtr def = Load("alpha.swf", Movie(Concat({Tag(36, direct.Data, true), Tag(36, palette.Data, true), ShowFrame()})));
    ASSERT_TRUE(def) << Log->All();
    for (uint16_t id : {1, 2}) {
        auto* raw = static_cast<Render::RawImage*>(ImageOf(Ptr<Wqo::Resource>::Adopt(def->GetResource(id))));
        ASSERT_TRUE(raw) << Log->All();
        const uint8_t* d = raw->GetData().Planes[0].Data;
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(d[4 * x + c], plain[x][c]) << "image " << id << " pixel " << x << " channel " << c;
    }
}

// Some encoders write an end-of-image marker before the JPEG's own start (0xFF 0xD9 0xFF 0xD8 ...),
// and some put the tables in a stream of their own before the image's stream in one tag: every JPEG
// tag reads such data as the image it holds.
TEST_F(LoaderTest, JpegDataAsOlderEncodersWroteItReads)
{
    const Bytes marker{0xFF, 0xD9, 0xFF, 0xD8};
    Bytes tables, abbreviated;
    MakeJpegPair(24, 16, &tables, &abbreviated);
    const Bytes full = MakeJpeg(32, 8);
    const Bytes withAlpha = Concat({marker, MakeJpeg(4, 2)});
    BitWriter jpeg3;
    jpeg3.U16(4);
    jpeg3.U32(uint32_t(withAlpha.size()));
    jpeg3.Append(withAlpha);
    jpeg3.Append(Packed(Bytes(8, 0x80)));
    struct Case {
        const char* Name;
        uint16_t Id;
        Render::ImageSize Size;
    } const cases[] = {
        {"DefineBits after shared tables", 1, {24, 16}},
        {"DefineBits after shared tables that carry the marker", 2, {24, 16}},
        {"DefineBitsJPEG2", 3, {32, 8}},
        {"DefineBitsJPEG3 with an alpha plane", 4, {4, 2}},
        {"DefineBitsJPEG2 of a tables stream and an image stream", 5, {24, 16}},
    };
    // Read by the loader's own JPEG reader, and through an image registry as the viewer sets one up.
    for (const bool registry : {false, true}) {
        if (registry)
            TheLoader->SetState(Wqo::StateBag::State_ImageFileHandlerRegistry,
                                Ptr<Wqo::ImageFileHandlerRegistry>::Adopt(new Wqo::ImageFileHandlerRegistry()).Get());
        const Bytes tags = Concat({Tag(8, tables, true), Tag(6, IdThen(1, Concat({marker, abbreviated})), true),
                                   Tag(8, Concat({marker, tables}), true), Tag(6, IdThen(2, abbreviated), true),
                                   Tag(21, IdThen(3, Concat({marker, full})), true), Tag(35, jpeg3.Data, true),
                                   Tag(21, IdThen(5, Concat({tables, abbreviated})), true), ShowFrame()});
        DefPtr def = Load(registry ? "marked-registry.swf" : "marked.swf", Movie(tags));
        ASSERT_TRUE(def) << Log->All();
        for (const Case& c : cases) {
            Render::Image* image = ImageOf(Ptr<Wqo::Resource>::Adopt(def->GetResource(c.Id)));
            ASSERT_TRUE(image) << c.Name << (registry ? " through the image registry" : "") << "\n" << Log->All();
            EXPECT_EQ(image->GetDimensions(), c.Size) << c.Name;
        }
        auto* raw = static_cast<Render::RawImage*>(ImageOf(Ptr<Wqo::Resource>::Adopt(def->GetResource(4))));
        ASSERT_EQ(raw->GetImageKind(), uint32_t(Render::ImageKind_Raw));
        EXPECT_EQ(raw->GetData().Planes[0].Data[3], 0x80) << "the alpha plane is joined";
        // The three tags holding one picture decode to the same pixels.
        Bytes pixels[3];
        const uint16_t same[3] = {1, 2, 5};
        for (int i = 0; i < 3; ++i) {
            auto out = Ptr<Render::RawImage>::Adopt(Render::RawImage::Create(Render::Image_R8G8B8, 1, {24, 16}, 0));
            Render::ImageData data;
            out->GetImageData(data);
            Render::Image* image = ImageOf(Ptr<Wqo::Resource>::Adopt(def->GetResource(same[i])));
            ASSERT_TRUE(image->DecodeInto(data, Render::CopyBytes, nullptr)) << "image " << same[i];
            const Render::ImagePlane& plane = out->GetData().Planes[0];
            for (uint32_t y = 0; y < 16; ++y)
                pixels[i].insert(pixels[i].end(), plane.Data + y * plane.Pitch, plane.Data + y * plane.Pitch + 72);
        }
        EXPECT_EQ(pixels[0], pixels[1]);
        EXPECT_EQ(pixels[0], pixels[2]);
        EXPECT_NE(pixels[0], Bytes(pixels[0].size(), 0));
    }
}

// A tables tag holding only the marker shares no tables: a DefineBits after it with its own tables
// reads.
TEST_F(LoaderTest, AJpegTablesTagOfOnlyTheMarkerSharesNoTables)
{
    DefPtr def = Load("empty-tables.swf", Movie(Concat({Tag(8, {0xFF, 0xD9, 0xFF, 0xD8}, true),
                                                        Tag(6, IdThen(1, MakeJpeg(16, 8)), true), ShowFrame()})));
    ASSERT_TRUE(def) << Log->All();
    Render::Image* image = ImageOf(Ptr<Wqo::Resource>::Adopt(def->GetResource(1)));
    ASSERT_TRUE(image) << Log->All();
    EXPECT_EQ(image->GetDimensions(), (Render::ImageSize{16, 8}));
}

// DefineBitsJPEG2 may hold a PNG file in place of a JPEG: its pixels, with their own alpha, are the
// bitmap's.
TEST_F(LoaderTest, PngDataInAJpegTagIsTheBitmap)
{
    const Bytes png = MakePng(2, 1, {PNG_COLOR_TYPE_RGB_ALPHA}, {10, 20, 30, 255, 200, 100, 50, 128});
    TheLoader->SetState(Wqo::StateBag::State_ImageFileHandlerRegistry,
                        Ptr<Wqo::ImageFileHandlerRegistry>::Adopt(new Wqo::ImageFileHandlerRegistry()).Get());
    DefPtr def = Load("png.swf", Movie(Concat({Tag(21, IdThen(1, png), true), ShowFrame()})));
    ASSERT_TRUE(def) << Log->All();
    Render::Image* image = ImageOf(Ptr<Wqo::Resource>::Adopt(def->GetResource(1)));
    ASSERT_TRUE(image) << Log->All();
    ASSERT_EQ(image->GetDimensions(), (Render::ImageSize{2, 1}));
    EXPECT_EQ(RgbaOf(image, 2), (Bytes{10, 20, 30, 255, 200, 100, 50, 128}));
}

// DefineBitsJPEG3 with a PNG in place of the JPEG: an alpha plane after it is not applied, and the
// PNG's own plain colours and alpha are the bitmap's.
TEST_F(LoaderTest, PngDataInAJpegTagWithAnAlphaPlaneKeepsItsOwnAlpha)
{
    const Bytes png = MakePng(2, 1, {PNG_COLOR_TYPE_RGB_ALPHA}, {10, 20, 30, 255, 200, 100, 50, 128});
    TheLoader->SetState(Wqo::StateBag::State_ImageFileHandlerRegistry,
                        Ptr<Wqo::ImageFileHandlerRegistry>::Adopt(new Wqo::ImageFileHandlerRegistry()).Get());
    BitWriter b;
    b.U16(1);
    b.U32(uint32_t(png.size()));
    b.Append(png);
    b.Append(Packed({64, 0}));
    DefPtr def = Load("png3.swf", Movie(Concat({Tag(35, b.Data, true), ShowFrame()})));
    ASSERT_TRUE(def) << Log->All();
    Render::Image* image = ImageOf(Ptr<Wqo::Resource>::Adopt(def->GetResource(1)));
    ASSERT_TRUE(image) << Log->All();
    ASSERT_EQ(image->GetDimensions(), (Render::ImageSize{2, 1}));
    EXPECT_EQ(RgbaOf(image, 2), (Bytes{10, 20, 30, 255, 200, 100, 50, 128}));
}
