#include "tests/ui/render/d3d1x/BackEndTestSupport.h"
#include "tests/ui/render/text/TextTestSupport.h"

#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/GlyphCache.h"
#include "ui/render/text/GlyphShape.h"
#include "ui/render/text/PackedShapeWriter.h"
#include "ui/render/text/TextLayoutWriter.h"
#include "ui/render/text/TextMeshProvider.h"
#include "ui/render/text/TextureGlyph.h"
#include "ui/render/text/TreeCacheText.h"
#include "ui/render/text/TreeText.h"

namespace {

using namespace BackEndTest;

// A vector font made here: glyph 1 a half-em block on the base line, glyph 2 a triangle of the
// same box with its apex up; the font may also bring one texture glyph for every index.
class ShapeFont : public FixedFont {
public:
    ShapeFont() : FixedFont("Shapes")
    {
        const float block[][2] = {{512, -512}, {512, 0}, {0, 0}, {0, -512}};
        const float triangle[][2] = {{512, 0}, {0, 0}, {256, -512}};
        Glyphs[0] = Outline(0, -512, block, 4);
        Glyphs[1] = Outline(256, -512, triangle, 3);
    }
    ~ShapeFont() override
    {
        for (GlyphShape* g : Glyphs) g->Release();
        if (Texture) Texture->Release();
    }
    ShapeDataInterface* GetGlyphShape(unsigned index) const override { return Glyphs[index == 2 ? 1 : 0]; }
    GlyphBox& GetGlyphBounds(unsigned, GlyphBox* box) const override
    {
        *box = {0, -512, 512, 0};
        return *box;
    }
    TextureGlyph* GetTextureGlyph(unsigned) const override { return Texture; }
    float GetTextureGlyphHeight() const override { return 16; }

    TextureGlyph* Texture = nullptr;

private:
    template <size_t N> static GlyphShape* Outline(float x, float y, const float (&points)[N][2], size_t count)
    {
        auto* shape = new GlyphShape();
        PackedShapeWriter w(shape);
        PackedPen pen;
        w.StartPath(&pen, 2, 1, 0, 0, x, y);
        for (size_t i = 0; i < count; ++i) {
            pen.X = w.Store(points[i][0]);
            pen.Y = w.Store(points[i][1]);
            w.LineToPen(&pen);
        }
        w.EndPath();
        w.EndShape();
        return shape;
    }
    GlyphShape* Glyphs[2];
};

class BackEndText : public BackEnd {
protected:
    void SetUp() override
    {
        GlyphFactory = &GlyphCache::Create;
        BackEnd::SetUp();
        TheFont = new ShapeFont(); // after the kernel's heaps are up
    }
    void TearDown() override
    {
        // The font goes while the kernel's heaps are still there; layouts may hold it longer.
        if (TheFont) TheFont->Release();
        BackEnd::TearDown();
    }

    struct Glyph {
        int Index;
        float Size, X, Baseline; // twips
    };
    // One text node of the given glyphs (identity matrix: layout units are the tree's twips).
    TreeText* Text(std::initializer_list<Glyph> glyphs, uint32_t color, const RasterParams* params = nullptr)
    {
        TreeText* t = Keep(TreeText::Create(Context));
        Text::TextLayoutWriter w;
        w.Bounds = RectF{0, 0, 640, 640};
        if (params) w.Params = *params;
        w.AddTextColor(color);
        for (const Glyph& g : glyphs) {
            w.SetFont(TheFont, g.Size);
            w.AddPenMove(g.X, g.Baseline);
            w.AddGlyph(g.Index, 0, false, false, false);
        }
        return Finish(t, w);
    }
    TreeText* Finish(TreeText* t, Text::TextLayoutWriter& w)
    {
        t->SetLayout(w);
        Root->Add(t);
        return t;
    }
    uint32_t LayerKind(TreeText* t) const
    {
        auto* cache = static_cast<TreeCacheText*>(TreeCacheNode::Of(t));
        return cache && cache->GetProvider().GetLayers().GetSize() ? cache->GetProvider().GetLayers()[0].Kind : ~0u;
    }
    // Pixels close to a colour (0xAARRGGBB), and fully clear ones.
    static bool Near(Rgba p, uint32_t argb, int tolerance = 4)
    {
        const int want[4] = {int((argb >> 16) & 255), int((argb >> 8) & 255), int(argb & 255), int(argb >> 24)};
        const int got[4] = {p.r, p.g, p.b, p.a};
        for (int i = 0; i < 4; ++i)
            if (std::abs(want[i] - got[i]) > tolerance) return false;
        return true;
    }
    static bool Clear(Rgba p) { return p == Rgba{0, 0, 0, 0}; }

    ShapeFont* TheFont = nullptr;
};

constexpr uint32_t Blue = 0xFF2080E0;

// Raster glyphs through the glyph cache, at two sizes: solid inside, clear outside.
TEST_F(BackEndText, RasterGlyphsFromTheGlyphCache)
{
    TreeText* t = Text({{1, 320, 40, 300}, {2, 320, 240, 300}, {1, 480, 40, 600}, {2, 480, 320, 600}}, Blue);
    const auto pixels = Frame();
    EXPECT_EQ(LayerKind(t), uint32_t(TextLayer_RasterGlyph));
    ExpectGolden("text_raster", pixels);
    // The 8-pixel block spans x 2..10, y 7..15; the 12-pixel one x 2..14, y 18..30.
    EXPECT_TRUE(Near(At(pixels, 6, 11), Blue));
    EXPECT_TRUE(Near(At(pixels, 8, 24), Blue));
    // The small triangle (x 12..20): its middle is drawn, the top corners beside the apex are not.
    EXPECT_TRUE(Near(At(pixels, 16, 13), Blue, 40));
    EXPECT_TRUE(Clear(At(pixels, 12, 8)));
    EXPECT_TRUE(Clear(At(pixels, 30, 2)));
    EXPECT_TRUE(Clear(At(pixels, 1, 16)));
}

// A glyph too tall for the cache's slots is tessellated: a white mesh coloured by the layer's
// colour transform.
TEST_F(BackEndText, LargeGlyphsAreVectorShapes)
{
    // A resize first: the glyph cache is reset and made again with the targets.
    Hal->ReleaseRenderTargets(nullptr);
    ReleaseTarget();
    MakeTarget(64, 64);
    ASSERT_TRUE(Hal->ReacquireRenderTargets(nullptr));
    SetViewport(64, 64);
    // 100 pixels to the em: a 50-pixel block, taller than the cache's slots, at x 7..57, y 8..58.
    TreeText* t = Text({{1, 2000, 140, 1160}}, Blue);
    const auto pixels = Frame();
    EXPECT_EQ(LayerKind(t), uint32_t(TextLayer_VectorGlyph));
    ExpectGolden("text_vector", pixels);
    EXPECT_TRUE(Near(At(pixels, 32, 32), Blue));
    EXPECT_TRUE(Near(At(pixels, 8, 57), Blue));
    EXPECT_TRUE(Clear(At(pixels, 3, 3)));
    EXPECT_TRUE(Clear(At(pixels, 60, 32)));
}

TEST_F(BackEndText, AnUnderlineUnderTheGlyphs)
{
    TreeText* t = Keep(TreeText::Create(Context));
    Text::TextLayoutWriter w;
    w.Bounds = RectF{0, 0, 640, 640};
    w.AddTextColor(Blue);
    w.SetFont(TheFont, 320);
    w.AddPenMove(40, 300);
    w.AddGlyph(1, 200, false, false, false);
    w.AddGlyph(2, 200, false, false, false);
    w.AddUnderline(40, 400, 400, 1, 0xFF00C000); // 1 pixel each side of y 20.5, x 2..22
    Finish(t, w);
    const auto pixels = Frame();
    ExpectGolden("text_underline", pixels);
    EXPECT_TRUE(Near(At(pixels, 12, 20), 0xFF00C000, 8));
    EXPECT_TRUE(Near(At(pixels, 6, 11), Blue));
    EXPECT_TRUE(Clear(At(pixels, 12, 24)));
    EXPECT_TRUE(Clear(At(pixels, 26, 20)));
}

// A texture glyph of the font: an 8 x 8 alpha image whose left half is opaque, standing on the
// base line. Fill 12 gives it the text colour; fill 13 (the font's own shader) also draws the
// field's blurred shadow, moved two texels right inside the glyph's quad.
TEST_F(BackEndText, TextureGlyphsWithAndWithoutTheirShadow)
{
    RawImage* image = RawImage::Create(Image_A8, 1, {8, 8}, 0);
    ASSERT_NE(image, nullptr);
    const ImagePlane& plane = image->GetData().Planes[0];
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) plane.Data[y * plane.Pitch + x] = x < 4 ? 255 : 0;
    TheFont->Texture = new TextureGlyph();
    TheFont->Texture->SetImage(image);
    const float box[4] = {0, 0, 1, 1}, origin[2] = {0, 1};
    std::memcpy(TheFont->Texture->UvBox, box, sizeof box);
    std::memcpy(TheFont->Texture->UvOrigin, origin, sizeof origin);
    TheFont->Flags = Font::AlwaysTextureGlyphs;
    // 16-pixel text from 16-pixel texture glyphs: one texel a pixel, at x 2..10, y 7..15.
    TreeText* plain = Text({{1, 320, 40, 300}}, Blue);
    auto pixels = Frame();
    EXPECT_EQ(LayerKind(plain), uint32_t(TextLayer_TextureGlyph));
    ExpectGolden("text_texture", pixels);
    for (uint32_t x = 2; x < 6; ++x) EXPECT_TRUE(Near(At(pixels, x, 11), Blue)) << x;
    for (uint32_t x = 6; x < 10; ++x) EXPECT_TRUE(Clear(At(pixels, x, 11))) << x;

    Root->Remove(0, 1);
    const float clear[4] = {0, 0, 0, 0};
    DeviceContext->ClearRenderTargetView(TargetView, clear);
    TheFont->Flags = Font::AlwaysTextureGlyphs | Font::TextureFill13;
    RasterParams shadow;
    shadow.ShadowColor = 0xFFE02020;
    shadow.ShadowOffsetX = 200; // cut to two texels
    TreeText* shadowed = Text({{1, 320, 40, 300}}, Blue, &shadow);
    auto* alloc = new Text::Allocator(nullptr, 0);
    auto* fonts = new FixedFontManager();
    auto* view = new Text::DocView(alloc, fonts, nullptr);
    view->Filter.ShadowBlurX = 20; // one pixel
    shadowed->SetDocView(view);
    pixels = Frame();
    EXPECT_EQ(LayerKind(shadowed), uint32_t(TextLayer_TextureGlyphEx));
    ExpectGolden("text_texture_shadow", pixels);
    // The glyph keeps its colour over the shadow; beside it the shadow shows, reddish.
    for (uint32_t x = 2; x < 6; ++x) EXPECT_TRUE(Near(At(pixels, x, 11), Blue)) << x;
    for (uint32_t x = 6; x < 8; ++x) {
        const Rgba p = At(pixels, x, 11);
        EXPECT_GT(p.a, 64) << x;
        EXPECT_GT(p.r, 2 * p.b) << x;
    }
    EXPECT_TRUE(Clear(At(pixels, 9, 11)));
    view->Release();
    fonts->Release();
    alloc->Release();
    TheFont->Flags = 0;
}

// A glyph rendered after others lands in the same texture through a region update: the text
// drawn before keeps every pixel.
TEST_F(BackEndText, GlyphsAddedLaterKeepEarlierOnes)
{
    Text({{1, 320, 40, 300}, {2, 320, 240, 300}}, Blue);
    const auto before = Frame();
    Text({{2, 480, 40, 600}, {1, 400, 320, 600}}, 0xFFC04000);
    const float clear[4] = {0, 0, 0, 0}; // frames draw over what is there
    DeviceContext->ClearRenderTargetView(TargetView, clear);
    const auto after = Frame();
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < Width; ++x) ASSERT_EQ(At(after, x, y), At(before, x, y)) << x << "," << y;
    EXPECT_TRUE(Near(At(after, 8, 26), 0xFFC04000, 40));
    GlyphCache* cache = GlyphCache::From(Renderer->GetGlyphCache());
    EXPECT_EQ(cache->GetUploadMode(), uint32_t(GlyphCache::Upload_Staged));
    EXPECT_EQ(cache->GetTextureCount(), 1u);
}

} // namespace

namespace {

constexpr uint32_t Red = 0xFFE02020;

} // namespace

// A turned text node under a perspective camera: its glyphs are sized by the projection (the
// pixel scale of the unit box at the node's origin as the CPU projects it) and drawn where the
// CPU projects the block glyph, solid well inside and clear well outside.
TEST_F(BackEndText, TurnedTextIsSizedAndDrawnThroughTheProjection)
{
    const Perspective camera;
    TreeContainer* scene = Keep(TreeContainer::Create(Context));
    scene->SetViewMatrix3D(Matrix3x4());
    scene->SetProjectionMatrix3D(camera.ViewProjection());
    Root->Add(scene);
    // A 16-pixel block (32 pixels to the em) at x 8..24, y 8..24.
    TreeText* t = Text({{1, 640, 160, 480}}, Red);
    Root->Remove(1, 1);
    scene->Add(t);
    const float angle = 40 * float(M_PI) / 180;
    t->SetMatrix3D(camera.Turn(angle));
    const auto px = Frame();
    ExpectGolden("text_projected", px);

    // The unit box at the origin: its sides as the camera shows them, in pixels per twip.
    const auto screen = [&](double x, double y, double* sx, double* sy) {
        const double c = std::cos(angle), s = std::sin(angle), k = camera.View / 2;
        const double d = x / 20 - k, w = 1 - d * s / camera.F;
        *sx = k + d * c / w;
        *sy = k + (y / 20 - k) / w;
    };
    double ox, oy, ax, ay, bx, by;
    screen(0, 0, &ox, &oy);
    screen(1, 0, &ax, &ay);
    screen(1, 1, &bx, &by);
    const double scale = std::sqrt(std::max((ax - ox) * (ax - ox) + (ay - oy) * (ay - oy),
                                            (bx - ax) * (bx - ax) + (by - ay) * (by - ay)));
    auto* cache = static_cast<TreeCacheText*>(TreeCacheNode::Of(t));
    ASSERT_NE(cache, nullptr);
    EXPECT_NEAR(cache->GetProvider().GetPixelScale(), scale, scale * 0.01);

    int inside = 0;
    for (uint32_t y = 0; y < Height; ++y)
        for (uint32_t x = 0; x < Width; ++x) {
            double lx, ly;
            camera.Unproject(angle, x + 0.5, y + 0.5, &lx, &ly);
            const double m = 1.5;
            if (lx > 8 + m && lx < 24 - m && ly > 8 + m && ly < 24 - m) {
                ++inside;
                EXPECT_TRUE(Near(At(px, x, y), Red, 6)) << x << "," << y;
            } else if (lx < 8 - m || lx > 24 + m || ly < 8 - m || ly > 24 + m) {
                EXPECT_TRUE(Clear(At(px, x, y))) << x << "," << y;
            }
        }
    EXPECT_GT(inside, 60);
}

// Blurred text drawn from its kept result: the text is neither built nor drawn again, and the
// frame equals the one that filtered it.
TEST_F(BackEndText, BlurredTextIsDrawnFromItsKeptResult)
{
    Root->SetBackgroundColor(0xFF000000); // each frame starts from a cleared target
    TreeText* t = Text({{1, 320, 40, 300}, {2, 320, 240, 300}}, Blue);
    BlurFilterParams p;
    p.BlurX = p.BlurY = 3 * 20;
    auto* blur = new BlurFilter(p);
    auto* filters = new FilterSet(blur);
    blur->Release();
    t->SetFilters(filters);
    filters->Release();
    HALStats stats;
    const auto fresh = Frame();
    Hal->GetStats(&stats, true);
    EXPECT_GT(stats.FilterPasses, 0);
    const auto kept = Frame();
    Hal->GetStats(&stats, true);
    EXPECT_EQ(stats.FilterPasses, 0);
    EXPECT_EQ(kept, fresh);
    // Blurred, the block's middle is no longer the solid text colour.
    EXPECT_FALSE(Near(At(kept, 2, 11), Blue));
}
