// Bitmaps a movie defines: JPEG with and without shared tables, JPEG with an alpha plane, and the
// lossless formats, each read into an image resource; broken and lying image data is logged and
// leaves no resource.
#include "LoaderTestSupport.h"
#include "tests/ui/render/image/ImageTestSupport.h"

#include "ui/player/ImageResource.h"
#include "ui/render/image/RawImage.h"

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

} // namespace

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
    // Claims 60000 x 60000 pixels from a few bytes: refused before anything is allocated.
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
    EXPECT_TRUE(Log->Has("Image 3 in file lossless.swf: broken lossless data"));
    EXPECT_TRUE(Log->Has("unknown lossless format 9"));
}
