// Texture glyphs packed from outlines the tests build: glyph rectangles, shared bitmaps of equal
// outlines, texture sizes, per-font textures, the drawn coverage and the texture glyph data itself.
#include "FontTagWriter.h"
#include "LoaderTestSupport.h"
#include "OutlineFontSupport.h"
#include "PlayerTestSupport.h"

#include "ui/player/FontData.h"
#include "ui/player/FontDataBound.h"
#include "ui/player/MovieDataDef.h"
#include "ui/player/MovieDefImpl.h"
#include "ui/player/FontGlyphPacker.h"
#include "ui/player/FontPackParams.h"
#include "ui/player/FontResource.h"
#include "ui/player/TextureGlyphData.h"
#include "ui/render/image/RawImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;

using namespace OutlineFontTest;

namespace {

struct PackedFont {
    Ptr<OutlineFont> Font = Ptr<OutlineFont>::Adopt(new OutlineFont());
    Ptr<FontResource> Resource = Ptr<FontResource>::Adopt(new FontResource(Font.Get(), nullptr));
};

class GlyphPacking : public PlayerTest {
protected:
    void Pack(std::vector<PackedFont*> fonts, const FontPackParams& params)
    {
        ArrayData<FontResource*> list;
        for (PackedFont* f : fonts) list.PushBack(f->Resource.Get());
        FontGlyphPacker::PackFonts(&params, list, &NextTextureId, nullptr);
    }
    static Render::TextureGlyph* Glyph(PackedFont& f, unsigned i) { return f.Font->GetTextureGlyph(i); }
    static Render::ImageSize Size(const Render::TextureGlyph* g) { return g->GetImage()->GetDimensions(); }
    // The glyph's rectangle in pixels: x, y, width, height.
    static std::vector<float> PixelBox(const Render::TextureGlyph* g)
    {
        const Render::ImageSize s = Size(g);
        return {g->UvBox[0] * s.Width, g->UvBox[1] * s.Height, (g->UvBox[2] - g->UvBox[0]) * s.Width,
                (g->UvBox[3] - g->UvBox[1]) * s.Height};
    }

    uint32_t NextTextureId = 100;
};

TEST_F(GlyphPacking, AFullEmGlyphTakesTheNominalSizePlusItsMargins)
{
    PackedFont f;
    f.Font->Glyphs = {Box(0, 0, 1536, 1536)};
    Pack({&f}, FontPackParams());
    Render::TextureGlyph* g = Glyph(f, 0);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->GetImage(), nullptr);
    const std::vector<float> box = PixelBox(g);
    EXPECT_FLOAT_EQ(box[2], 54);
    EXPECT_FLOAT_EQ(box[3], 54);
    EXPECT_EQ(Size(g), (Render::ImageSize{64, 64}));
    EXPECT_EQ(NextTextureId, 101u);
    auto* data = static_cast<TextureGlyphData*>(f.Font->GetTextureGlyphData());
    ASSERT_NE(data->GetTexture(100), nullptr);
    EXPECT_EQ(data->GetTexture(100)->GetImage(), g->GetImage());
    EXPECT_EQ(data->GetTexture(100)->GetResourceTypeCode(), uint32_t(Resource::RT_Image | 3));
    EXPECT_FLOAT_EQ(f.Font->GetTextureGlyphHeight(), 32);
}

TEST_F(GlyphPacking, DrawsTheOutlineAtItsOrigin)
{
    PackedFont f;
    f.Font->Glyphs = {Box(0, 0, 1536, 768)}; // 48 x 24 pixels
    Pack({&f}, FontPackParams());
    Render::TextureGlyph* g = Glyph(f, 0);
    ASSERT_NE(g->GetImage(), nullptr);
    const Render::ImageSize s = Size(g);
    const int ox = int(std::lround(g->UvOrigin[0] * s.Width)), oy = int(std::lround(g->UvOrigin[1] * s.Height));
    Render::ImagePlane plane;
    static_cast<Render::RawImage*>(g->GetImage())->GetData().GetPlane(0, &plane);
    ASSERT_NE(plane.Data, nullptr);
    for (uint32_t y = 0; y < s.Height; ++y)
        for (uint32_t x = 0; x < s.Width; ++x) {
            const bool inside = int(x) >= ox && int(x) < ox + 48 && int(y) >= oy && int(y) < oy + 24;
            ASSERT_EQ(plane.Data[y * plane.Pitch + x], inside ? 255 : 0) << x << "," << y;
        }
}

TEST_F(GlyphPacking, TexturesShrinkToThePowerOfTwoThatHoldsTheirGlyphs)
{
    struct Case {
        float W, H;
        Render::ImageSize Expected;
    } cases[] = {
        {300, 200, {512, 256}},
        {600, 200, {1024, 256}},
        {1, 1, {1, 1}},
        {512, 513, {512, 1024}},
    };
    FontPackParams params;
    params.NominalSize = 1536; // one pixel per outline unit
    params.Margin = 0;
    for (const Case& c : cases) {
        PackedFont f;
        f.Font->Glyphs = {Box(0, 0, c.W, c.H)};
        Pack({&f}, params);
        ASSERT_NE(Glyph(f, 0)->GetImage(), nullptr) << c.W;
        EXPECT_EQ(Size(Glyph(f, 0)), c.Expected) << c.W << "x" << c.H;
    }
}

TEST_F(GlyphPacking, EqualOutlinesShareABitmapOnlyWithinOneFont)
{
    PackedFont a, b;
    a.Font->Glyphs = {Box(0, 0, 500, 700), Box(0, 0, 500, 700), Box(0, 0, 700, 500)};
    b.Font->Glyphs = {Box(0, 0, 500, 700)};
    Pack({&a, &b}, FontPackParams());
    EXPECT_EQ(PixelBox(Glyph(a, 0)), PixelBox(Glyph(a, 1)));
    EXPECT_EQ(Glyph(a, 0)->GetImage(), Glyph(a, 1)->GetImage());
    EXPECT_NE(PixelBox(Glyph(a, 0)), PixelBox(Glyph(b, 0)));
    EXPECT_NE(PixelBox(Glyph(a, 0)), PixelBox(Glyph(a, 2)));
    EXPECT_EQ(NextTextureId, 101u);
}

TEST_F(GlyphPacking, SeparateTexturesKeepFontsApart)
{
    for (const bool separate : {false, true}) {
        PackedFont a, b;
        a.Font->Glyphs = {Box(0, 0, 1536, 1536)};
        b.Font->Glyphs = {Box(0, 0, 1000, 1536)};
        FontPackParams params;
        params.SeparateTextures = separate;
        NextTextureId = 0;
        Pack({&a, &b}, params);
        ASSERT_NE(Glyph(a, 0)->GetImage(), nullptr);
        ASSERT_NE(Glyph(b, 0)->GetImage(), nullptr);
        EXPECT_EQ(Glyph(a, 0)->GetImage() == Glyph(b, 0)->GetImage(), !separate);
        EXPECT_EQ(NextTextureId, separate ? 2u : 1u);
    }
}

TEST_F(GlyphPacking, GlyphsThatCannotBeDrawnGetNoTexture)
{
    PackedFont f;
    auto empty = Ptr<PolygonShape>::Adopt(new PolygonShape());
    f.Font->Glyphs = {empty, Box(0, 0, 0, 1536), Box(0, 0, 40000, 1536), Box(0, 0, 1536, 1536)};
    Pack({&f}, FontPackParams());
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(Glyph(f, i)->GetImage(), nullptr) << i;
    EXPECT_NE(Glyph(f, 3)->GetImage(), nullptr);
}

TEST_F(GlyphPacking, PackedFontsAndFontsOverTheLimitAreLeftAlone)
{
    PackedFont packed, many, few;
    packed.Font->Glyphs = {Box(0, 0, 1536, 1536)};
    auto own = Ptr<TextureGlyphData>::Adopt(new TextureGlyphData(1, 7));
    packed.Font->SetTextureGlyphData(own.Get());
    many.Font->Glyphs = {Box(0, 0, 100, 100), Box(0, 0, 200, 100), Box(0, 0, 300, 100)};
    few.Font->Glyphs = {Box(0, 0, 100, 100), Box(0, 0, 200, 100)};
    FontPackParams params;
    params.GlyphCountLimit = 2;
    Pack({&packed, &many, &few}, params);
    EXPECT_EQ(packed.Font->GetTextureGlyphData(), own.Get());
    EXPECT_EQ(own->GetTextureGlyph(0)->GetImage(), nullptr);
    EXPECT_EQ(many.Font->GetTextureGlyphData(), nullptr);
    EXPECT_NE(Glyph(few, 1)->GetImage(), nullptr);
}

TEST_F(GlyphPacking, HostileParametersAreBounded)
{
    struct Case {
        uint32_t Nominal, Margin, Width, Height;
    } cases[] = {
        {0xFFFFFFFFu, 3, 1024, 1024},
        {48, 0xFFFFFFFFu, 1024, 1024},
        {48, 3, 0, 0},
        {48, 3, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        PackedFont f;
        f.Font->Glyphs = {Box(0, 0, 1536, 1536), Box(-1e30f, 0, 1e30f, 10)};
        FontPackParams params;
        params.NominalSize = c.Nominal;
        params.Margin = c.Margin;
        params.TextureWidth = c.Width;
        params.TextureHeight = c.Height;
        Pack({&f}, params);
        auto* data = static_cast<TextureGlyphData*>(f.Font->GetTextureGlyphData());
        ASSERT_NE(data, nullptr);
        EXPECT_LE(data->NominalSize, FontPackParams::kMaxNominalSize);
        EXPECT_LE(data->TextureWidth, FontPackParams::kMaxTextureSize);
        EXPECT_GE(data->TextureWidth, 1u);
        EXPECT_EQ(Glyph(f, 1)->GetImage(), nullptr);
        if (Render::Image* image = Glyph(f, 0)->GetImage()) {
            EXPECT_LE(image->GetDimensions().Width, FontPackParams::kMaxTextureSize);
        }
    }
}

using TextureGlyphDataTest = PlayerTest;

TEST_F(TextureGlyphDataTest, StoresCopiesAndGrows)
{
    TextureGlyphData data(2, 5);
    EXPECT_EQ(data.GetGlyphCount(), 2u);
    EXPECT_EQ(data.GetTextureGlyph(1)->ImageResourceIndex, -1);
    Render::TextureGlyph* outside = data.GetTextureGlyph(9);
    EXPECT_EQ(outside, data.GetTextureGlyph(50));
    EXPECT_EQ(outside->GetImage(), nullptr);

    auto image = Ptr<Render::RawImage>::Adopt(Render::RawImage::Create(Render::Image_A8, 1, {4, 4}, 2));
    Render::TextureGlyph g;
    image->AddRef();
    g.SetImage(image.Get());
    g.UvBox[2] = 0.5f;
    g.ImageResourceIndex = 3;
    ASSERT_TRUE(data.SetTextureGlyph(4, g));
    EXPECT_EQ(data.GetGlyphCount(), 5u);
    EXPECT_EQ(data.GetTextureGlyph(4)->GetImage(), image.Get());
    EXPECT_NE(data.GetTextureGlyph(4), &g);

    auto first = Ptr<ImageResource>::Adopt(new ImageResource(image.Get(), ImageResource::Use_FontTexture));
    auto second = Ptr<ImageResource>::Adopt(new ImageResource(image.Get(), ImageResource::Use_FontTexture));
    data.AddTexture(1, first.Get());
    data.AddTexture(1, second.Get());
    EXPECT_EQ(data.GetTextureCount(), 1u);
    EXPECT_EQ(data.GetTexture(1), second.Get());

    TextureGlyphData copy(data);
    EXPECT_EQ(copy.Flag, 5u);
    EXPECT_EQ(copy.GetTexture(1), second.Get());
    EXPECT_EQ(copy.GetTextureGlyph(4)->GetImage(), image.Get());
    EXPECT_NE(copy.GetTextureGlyph(4), data.GetTextureGlyph(4));
    EXPECT_FLOAT_EQ(copy.GetTextureGlyph(4)->UvBox[2], 0.5f);
    EXPECT_EQ(copy.GetTextureGlyph(4)->ImageResourceIndex, 3);
}

using OutlineHash = PlayerTest;

TEST_F(OutlineHash, EqualOutlinesHashAlikeAndDifferentOnesDiffer)
{
    auto a = Box(0, 0, 10, 20), b = Box(0, 0, 10, 20), c = Box(0, 0, 20, 10);
    EXPECT_EQ(FontGlyphPacker::HashOutline(*a), FontGlyphPacker::HashOutline(*b));
    EXPECT_TRUE(FontGlyphPacker::EqualOutlines(*a, *b));
    EXPECT_NE(FontGlyphPacker::HashOutline(*a), FontGlyphPacker::HashOutline(*c));
    EXPECT_FALSE(FontGlyphPacker::EqualOutlines(*a, *c));
    auto twoPaths = Box(0, 0, 10, 20);
    twoPaths->Paths.push_back({1, 1, 2, 1, 2, 2});
    EXPECT_FALSE(FontGlyphPacker::EqualOutlines(*a, *twoPaths));
}

using FontBinding = PlayerTest;

// Glyphs loaded with a movie name their images by bind index; binding wraps the font so each
// movie sees its own images, and only image resources are taken.
TEST_F(FontBinding, GlyphsTakeTheImagesTheirIndexNames)
{
    auto data = Ptr<MovieDataDef>::Adopt(new MovieDataDef(String("fonts.swf"), nullptr));
    for (uint32_t i = 0; i < 2; ++i)
        ASSERT_TRUE(data->GetLoadData().AddImport({String("lib.swf"), String(), String("x"), 10 + i, i}));
    auto def = Ptr<MovieDefImpl>::Adopt(new MovieDefImpl(data.Get()));
    auto image = Ptr<Render::RawImage>::Adopt(Render::RawImage::Create(Render::Image_A8, 1, {8, 8}, 2));
    auto imageRes = Ptr<ImageResource>::Adopt(new ImageResource(image.Get(), ImageResource::Use_FontTexture));
    auto otherFont = Ptr<OutlineFont>::Adopt(new OutlineFont());
    auto fontRes = Ptr<FontResource>::Adopt(new FontResource(otherFont.Get(), nullptr));
    ASSERT_TRUE(def->SetBindData(0, imageRes.Get(), nullptr));
    ASSERT_TRUE(def->SetBindData(1, fontRes.Get(), nullptr));

    auto font = Ptr<OutlineFont>::Adopt(new OutlineFont());
    font->Ascent = 900;
    font->Glyphs = {Box(0, 0, 10, 10), Box(0, 0, 10, 10), Box(0, 0, 10, 10)};
    auto loaded = Ptr<TextureGlyphData>::Adopt(new TextureGlyphData(3, 1));
    const int32_t indexes[] = {0, 1, -1};
    for (unsigned i = 0; i < 3; ++i) loaded->GetTextureGlyph(i)->ImageResourceIndex = indexes[i];
    font->SetTextureGlyphData(loaded.Get());

    FontResource resource(font.Get(), def.Get());
    resource.BindTextures();
    auto* bound = dynamic_cast<FontDataBound*>(resource.GetFont());
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetWrappedFont(), font.Get());
    EXPECT_FLOAT_EQ(bound->Ascent, 900);
    EXPECT_EQ(bound->GetGlyphShapeCount(), 3u);
    EXPECT_EQ(bound->GetTextureGlyph(0)->GetImage(), image.Get());
    EXPECT_EQ(bound->GetTextureGlyph(0)->ImageResourceIndex, -1);
    EXPECT_EQ(bound->GetTextureGlyph(1)->GetImage(), nullptr);
    EXPECT_EQ(bound->GetTextureGlyph(1)->ImageResourceIndex, 1);
    EXPECT_EQ(bound->GetTextureGlyph(2)->GetImage(), nullptr);
    EXPECT_EQ(bound->GetTextureGlyph(3), nullptr);
    // The loaded data stays as it was: another movie binds it afresh.
    EXPECT_EQ(loaded->GetTextureGlyph(0)->GetImage(), nullptr);

    resource.BindTextures();
    EXPECT_EQ(resource.GetFont(), bound);

    FontResource plain(otherFont.Get(), def.Get());
    plain.BindTextures();
    EXPECT_EQ(plain.GetFont(), otherFont.Get());
}

class BoundMovieFonts : public LoaderTest {};

// Loading binds the movie: with pack parameters set on the loader its fonts come with drawn
// glyphs, each texture under its own id; without them the fonts stay outline-only.
TEST_F(BoundMovieFonts, AreDrawnWhenTheLoaderHasPackParameters)
{
    using namespace SwfTest;
    const std::vector<FontGlyph> glyphs = {{'a', GlyphOutlineBox(0, -500, 400, 500), 450},
                                           {'b', GlyphOutlineBox(0, -600, 400, 600), 460}};
    const Bytes movie = Movie(Concat({DefineFont2(1, "Sans", glyphs), ShowFrame(), End()}));
    for (const bool withParams : {false, true}) {
        if (withParams) {
            auto params = Ptr<FontPackParams>::Adopt(new FontPackParams());
            params->SeparateTextures = true;
            TheLoader->SetState(FontPackParams::kStateType, params.Get());
        }
        DefPtr def = Load(withParams ? "packed.swf" : "plain.swf", movie);
        ASSERT_TRUE(def);
        auto res = Ptr<Resource>::Adopt(def->GetResource(1));
        ASSERT_TRUE(res);
        ASSERT_TRUE(Resource::IsFontType(res->GetResourceTypeCode()));
        Render::Font* font = static_cast<FontResource*>(res.Get())->GetFont();
        if (!withParams) {
            EXPECT_EQ(font->GetTextureGlyphData(), nullptr);
            continue;
        }
        for (unsigned i = 0; i < 2; ++i) {
            ASSERT_NE(font->GetTextureGlyph(i), nullptr) << i;
            EXPECT_NE(font->GetTextureGlyph(i)->GetImage(), nullptr) << i;
        }
        EXPECT_EQ(*def->GetNextTextureIdCounter(), 1u);
    }
}

} // namespace
