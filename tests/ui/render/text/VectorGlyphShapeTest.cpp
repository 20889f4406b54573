#include "tests/ui/render/core/RecordingBackEnd.h"
#include "tests/ui/render/text/TextTestSupport.h"

#include "ui/render/core/PrimitiveFillManager.h"
#include "ui/render/text/GlyphCache.h"
#include "ui/render/text/GlyphRaster.h"
#include "ui/render/text/GlyphRenderRequest.h"
#include "ui/render/text/GlyphShape.h"
#include "ui/render/text/PackedShapeWriter.h"
#include "ui/render/text/VectorGlyphShape.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

// A box glyph in font units (y down); drawn clockwise on screen when clockwise is set.
GlyphShape* MakeBox(float x0, float y0, float x1, float y1, bool clockwise = true)
{
    auto* shape = new GlyphShape();
    PackedShapeWriter w(shape);
    PackedPen pen;
    w.StartPath(&pen, 2, 1, 0, 0, x0, y0);
    const float cw[][2] = {{x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    const float ccw[][2] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    for (int i = 0; i < 4; ++i) {
        pen.X = w.Store(clockwise ? cw[i][0] : ccw[i][0]);
        pen.Y = w.Store(clockwise ? cw[i][1] : ccw[i][1]);
        w.LineToPen(&pen);
    }
    w.EndPath();
    w.EndShape();
    return shape;
}

// Every glyph is the same box; with SizeSpecific set, sizes 12 have their own outline (a smaller
// box, 512 units per em) and size 20 a 2 x 3 bitmap.
class OutlineFont : public FixedFont {
public:
    OutlineFont() : FixedFont("Outline"), Outline(MakeBox(100, -700, 600, 0)), Sized(MakeBox(10, -300, 210, 0)) {}
    ~OutlineFont() override
    {
        Outline->Release();
        Sized->Release();
    }
    ShapeDataInterface* GetGlyphShape(unsigned) const override { return Outline; }
    GlyphBox& GetGlyphBounds(unsigned, GlyphBox* box) const override
    {
        *box = {100, -700, 600, 0};
        return *box;
    }
    bool HasSizeSpecificOutline(unsigned, float size) const override { return size == 12; }
    bool HasGlyphBitmap(unsigned, float size) const override { return size == 20; }
    bool BuildGlyphShape(unsigned, unsigned, GlyphShape* shape) const override
    {
        shape->Data.Resize(Sized->Data.GetSize());
        for (size_t i = 0; i < Sized->Data.GetSize(); ++i) shape->Data[i] = Sized->Data[i];
        shape->Resolution = 512;
        return true;
    }
    bool GetGlyphBitmap(unsigned, unsigned, GlyphRaster* raster) const override
    {
        raster->Resize(2, 3);
        raster->Pixels[0] = 9;
        return true;
    }
    GlyphShape* Outline;
    GlyphShape* Sized;
};

struct Points {
    std::vector<std::pair<float, float>> All;
    float Box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
};

Points ReadPoints(const ShapeDataInterface* s)
{
    Points out;
    ShapeReadState st(s->FirstPathPosition());
    float start[2], pts[6];
    uint32_t styles[3];
    const auto add = [&](float x, float y) {
        out.All.emplace_back(x, y);
        out.Box[0] = std::min(out.Box[0], x);
        out.Box[1] = std::min(out.Box[1], y);
        out.Box[2] = std::max(out.Box[2], x);
        out.Box[3] = std::max(out.Box[3], y);
    };
    while (s->ReadPathHeader(&st, start, styles) != ShapeDataInterface::Header_End) {
        add(start[0], start[1]);
        for (int k; (k = s->ReadPathEdge(&st, pts)) != ShapeDataInterface::Edge_End;)
            for (int i = 0; i < k; ++i) add(pts[2 * i], pts[2 * i + 1]);
    }
    return out;
}

class VectorGlyphShapes : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Hal = new RecordingHAL();
        ASSERT_TRUE(Hal->Initialize(HALInitParams{}));
        Fills = std::make_unique<PrimitiveFillManager>(Hal);
        Cache = new GlyphCache();
        Cache->Initialize(Hal, Fills.get());
        TheFont = new OutlineFont();
        Request.pFont = TheFont;
        Request.pHandle = Cache->GetFontCacheHandle(TheFont);
    }
    void TearDown() override
    {
        Cache->Release();
        TheFont->Release();
        Fills.reset();
        Hal->Release();
        KernelTest::TearDown();
    }
    VectorGlyphShape* Get(uint16_t glyph, bool bold, bool italic, uint32_t outline = 0, bool force = false,
                          float size = 0)
    {
        return Cache->GetVectorGlyphShape(&Request, glyph, size, bold, italic, outline, force);
    }

    RecordingHAL* Hal = nullptr;
    std::unique_ptr<PrimitiveFillManager> Fills;
    GlyphCache* Cache = nullptr;
    OutlineFont* TheFont = nullptr;
    GlyphRenderRequest Request;
};

} // namespace

TEST_F(VectorGlyphShapes, PlainGlyphsUseTheFontOutline)
{
    EXPECT_EQ(Get(5, false, false), nullptr);
    EXPECT_EQ(Request.pOutline, TheFont->Outline);
    EXPECT_EQ(Request.GlyphBounds[0], 100);
    EXPECT_EQ(Request.GlyphBounds[1], -700);
    EXPECT_EQ(Request.UnitsPerEm, 1024);
    EXPECT_EQ(Request.NominalSize, 512);
    EXPECT_EQ(Cache->GetVectorShapeCount(), 0u);
    EXPECT_EQ(Get(uint16_t(Font::MissingGlyph), true, false), nullptr);
    EXPECT_EQ(Request.pOutline, nullptr);

    // Forced: a record whose outline is the font's, written through the identity.
    VectorGlyphShape* forced = Get(5, false, false, 0, true);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(Request.pOutline, forced->pShape);
    EXPECT_EQ(ReadPoints(forced->pShape).All, ReadPoints(TheFont->Outline).All);
    // Found again: the same record, one more reference.
    VectorGlyphShape* again = Get(5, false, false, 0, true);
    EXPECT_EQ(again, forced);
    EXPECT_EQ(forced->GetRefCount(), 3);
    forced->Release();
    again->Release();
}

TEST_F(VectorGlyphShapes, SynthesisesBoldItalicAndOutlines)
{
    const Points plain = ReadPoints(TheFont->Outline);
    VectorGlyphShape* bold = Get(1, true, false);
    ASSERT_NE(bold, nullptr);
    const Points b = ReadPoints(bold->pShape);
    // 0.045 em = 46.08 units wider, half on each side; the height stays.
    EXPECT_NEAR((b.Box[2] - b.Box[0]) - (plain.Box[2] - plain.Box[0]), 46.08f, 2.0f);
    EXPECT_NEAR(b.Box[1], plain.Box[1], 1.0f);
    EXPECT_NEAR(b.Box[3], plain.Box[3], 1.0f);

    TheFont->ItalicPivot = 0;
    VectorGlyphShape* italic = Get(2, false, true);
    ASSERT_NE(italic, nullptr);
    const Points i = ReadPoints(italic->pShape);
    ASSERT_EQ(i.All.size(), plain.All.size());
    for (size_t k = 0; k < i.All.size(); ++k) {
        const auto [x, y] = plain.All[k];
        EXPECT_EQ(i.All[k].second, y);
        EXPECT_EQ(i.All[k].first, std::trunc(x - std::tan(0.25f) * y)) << k; // y = 0 stays put
    }

    // Three outline steps: a mitred stroke of half-width 3 x 0.01 x 1024 / 2 = 15.36 units.
    VectorGlyphShape* outlined = Get(3, false, false, 3);
    ASSERT_NE(outlined, nullptr);
    const Points o = ReadPoints(outlined->pShape);
    EXPECT_NEAR(o.Box[0], plain.Box[0] - 15.36f, 1.0f);
    EXPECT_NEAR(o.Box[2], plain.Box[2] + 15.36f, 1.0f);
    EXPECT_NEAR(o.Box[1], plain.Box[1] - 15.36f, 1.0f);
    for (VectorGlyphShape* s : {bold, italic, outlined}) s->Release();
}

TEST_F(VectorGlyphShapes, TakesSizeSpecificOutlinesAndBitmaps)
{
    TheFont->Flags |= Font::SizeSpecific;
    VectorGlyphShape* sized = Get(1, false, false, 0, false, 12.7f);
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(Request.OutlineSize, 12u);
    EXPECT_EQ(Request.ResolutionOverride, 512u);
    EXPECT_EQ(Request.GlyphBounds[0], 10); // measured from the sized outline
    EXPECT_EQ(Request.GlyphBounds[1], -300);
    VectorGlyphShape* bitmap = Get(1, false, false, 0, false, 20);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(Request.BitmapSize, 20u);
    ASSERT_NE(Request.pBitmap, nullptr);
    EXPECT_EQ(Request.pBitmap->PixelSize, 20u);
    EXPECT_EQ(Request.pBitmap->Pixels[0], 9);
    sized->Release();
    bitmap->Release();
}

TEST_F(VectorGlyphShapes, DropsUnusedShapesPastTheLimitAndWithTheirFont)
{
    GlyphCacheParams p;
    p.MaxVectorShapes = 2;
    Cache->SetParams(p);
    Request.pHandle = Cache->GetFontCacheHandle(TheFont);
    std::vector<VectorGlyphShape*> held;
    for (uint16_t g = 1; g <= 4; ++g) held.push_back(Get(g, true, false));
    // All in use: none dropped, the table grows.
    EXPECT_EQ(Cache->GetVectorShapeCount(), 4u);
    for (VectorGlyphShape* s : held) s->Release();
    // The next miss walks min(2, 4 - 2) of the oldest and drops those no one uses.
    VectorGlyphShape* fifth = Get(5, true, false);
    EXPECT_EQ(Cache->GetVectorShapeCount(), 3u);
    fifth->Release();
    Cache->RemoveFont(Request.pHandle);
    EXPECT_EQ(Cache->GetVectorShapeCount(), 0u);
}

TEST_F(VectorGlyphShapes, OrientationFollowsTheWidestContour)
{
    GlyphShape* cw = MakeBox(0, -10, 10, 0, true);
    GlyphShape* ccw = MakeBox(0, -10, 10, 0, false);
    GlyphShape empty;
    EXPECT_NE(GlyphCache::GetShapeOrientation(cw), GlyphCache::GetShapeOrientation(ccw));
    EXPECT_TRUE(GlyphCache::GetShapeOrientation(&empty));
    cw->Release();
    ccw->Release();
}
