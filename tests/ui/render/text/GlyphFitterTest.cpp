#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/text/GlyphFitter.h"
#include "ui/render/text/Rasterizer.h"

#include <limits>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

using GlyphFitters = KernelTest;

namespace {

// A box contour in fitter units (y up), counter-clockwise, closed by ClosePath.
void FeedBox(GlyphFitter& f, float x1, float y1, float x2, float y2)
{
    f.MoveTo(x1, y1);
    f.LineTo(x2, y1);
    f.LineTo(x2, y2);
    f.LineTo(x1, y2);
    f.ClosePath();
}

} // namespace

// Pixel height 12 at 768 units per em: 64 units a pixel, offset 768. Bottoms round to the nearest
// grid line (half a step plus one rounds up), tops go to the grid line above, a capital height
// pulls the tops near it to its own line, and levels in between move linearly.
TEST_F(GlyphFitters, SnapsBottomsAndTopsToPixelsAndStretchesBetween)
{
    const struct {
        const char* Name;
        float Bottom, Top;
        int32_t Cap;
        int32_t WantBottom, WantTop, Middle, WantMiddle;
    } cases[] = {
        {"bottom rounds down", 30, 700, 0, 0, 704, 365, 352},
        {"bottom rounds up, top on a line goes above", 31, 704, 0, 64, 768, 31, 64},
        {"capital height", 30, 700, 639, 0, 640, 30, 0},
        {"capital height out of reach", 30, 700, 500, 0, 704, 700, 704},
    };
    GlyphFitter f(768);
    for (const auto& c : cases) {
        f.Clear();
        FeedBox(f, 0, c.Bottom, 128, c.Top);
        ASSERT_TRUE(f.Fit(12, 0, 0, c.Cap)) << c.Name;
        EXPECT_EQ(f.GetYStep(), 64);
        EXPECT_EQ(f.GetSnapOffset(), 768);
        EXPECT_EQ(f.MapY(int32_t(c.Bottom)), c.WantBottom) << c.Name;
        EXPECT_EQ(f.MapY(int32_t(c.Top)), c.WantTop) << c.Name;
        EXPECT_EQ(f.MapY(c.Middle), c.WantMiddle) << c.Name;
        // Outside the glyph's levels nothing moves; x is never fitted here.
        EXPECT_EQ(f.MapY(5000), 5000);
        EXPECT_EQ(f.MapX(77), 77);
    }
}

TEST_F(GlyphFitters, CollectsContoursWithoutRepeatsAndFindsTheirTurn)
{
    GlyphFitter f;
    f.MoveTo(0, 0);
    f.LineTo(0.5f, 0.9f); // truncates onto the start point: nothing added
    f.LineTo(10, 0);
    f.LineTo(10, 0);
    f.LineTo(10, 10);
    f.LineTo(0, 10);
    f.LineTo(0, 0); // repeats the start: dropped by Fit
    f.ClosePath();
    ASSERT_EQ(f.GetContourCount(), 1u);
    EXPECT_EQ(f.GetContour(0).Count, 5u);
    ASSERT_TRUE(f.Fit(10, 0, 0, 0));
    EXPECT_EQ(f.GetContour(0).Count, 4u);
    EXPECT_EQ(f.GetOrientation(), 2u);
    const int16_t* b = f.GetBounds();
    EXPECT_EQ(std::vector<int16_t>(b, b + 4), (std::vector<int16_t>{0, 0, 10, 10}));

    // Clockwise (y up), two contours: the outer one decides the turn.
    f.Clear();
    f.MoveTo(0, 0);
    f.LineTo(0, 50);
    f.LineTo(50, 50);
    f.LineTo(50, 0);
    f.ClosePath();
    FeedBox(f, 10, 10, 20, 20);
    ASSERT_TRUE(f.Fit(10, 0, 0, 0));
    EXPECT_EQ(f.GetOrientation(), 1u);

    // Points that do not fit 16 bits spoil the glyph.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), 40000.0f, -1e20f}) {
        f.Clear();
        FeedBox(f, 0, 0, bad, 10);
        EXPECT_TRUE(f.IsSpoiled());
        EXPECT_FALSE(f.Fit(12, 0, 0, 0));
    }
}

TEST_F(GlyphFitters, FittedOutlinesRasteriseOnWholePixels)
{
    // 30..700 units at 64 a pixel becomes 0..704: eleven rows, every pixel full.
    GlyphFitter f(768);
    FeedBox(f, 0, 30, 128, 700);
    ASSERT_TRUE(f.Fit(12, 0, 0, 0));
    Rasterizer r;
    f.EmitFitted(&r, 1.0f);
    ASSERT_TRUE(r.Finish());
    int32_t x1, y1, x2, y2;
    r.GetCellBounds(&x1, &y1, &x2, &y2);
    EXPECT_EQ(y1, -11);
    EXPECT_EQ(x1, 0);
    for (uint32_t row = 0; row + 1 < r.GetRowCount(); ++row) {
        std::vector<uint8_t> line(size_t(x2 - x1 + 1), 0);
        r.SweepScanline(row, line.data(), 1, 0);
        EXPECT_EQ(line, (std::vector<uint8_t>{255, 255, 0})) << row;
    }
}
