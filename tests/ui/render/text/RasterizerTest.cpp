#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/shapes/CurveMath.h"
#include "ui/render/text/Rasterizer.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

using Rasterizers = KernelTest;

namespace {

using Contour = std::vector<std::array<float, 2>>;

// The whole raster as rows of bytes, one per pixel from the cell x-min; empty when no cells.
std::vector<std::vector<uint8_t>> Raster(Rasterizer& r, const std::vector<Contour>& contours, unsigned gamma = 0)
{
    r.Clear();
    for (const Contour& c : contours) {
        r.MoveTo(c[0][0], c[0][1]);
        for (size_t i = 1; i < c.size(); ++i) r.LineTo(c[i][0], c[i][1]);
        r.ClosePath();
    }
    std::vector<std::vector<uint8_t>> rows;
    if (!r.Finish()) return rows;
    int32_t x1, y1, x2, y2;
    r.GetCellBounds(&x1, &y1, &x2, &y2);
    for (uint32_t row = 0; row < r.GetRowCount(); ++row) {
        std::vector<uint8_t> line(size_t(x2 - x1 + 1), 0);
        r.SweepScanline(row, line.data(), 1, gamma);
        rows.push_back(line);
    }
    return rows;
}

Contour Box(float x1, float y1, float x2, float y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }

} // namespace

TEST_F(Rasterizers, CoverageIsTheExactAreaInsideTheContours)
{
    using Rows = std::vector<std::vector<uint8_t>>;
    const struct {
        const char* Name;
        std::vector<Contour> Contours;
        Rows Want;
    } cases[] = {
        // The bounds take the cells of the end points, so a closing edge on a pixel line adds an empty row.
        {"unit square", {Box(0, 0, 1, 1)}, {{255, 0}, {0, 0}}},
        {"half pixels", {Box(0.5f, 0, 1.5f, 1)}, {{128, 128}, {0, 0}}},
        {"reversed direction", {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}, {{255, 0}, {0, 0}}},
        // Same direction twice: winding 2 is cut to full coverage, not cancelled.
        {"overlap", {Box(0, 0, 2, 1), Box(1, 0, 3, 1)}, {{255, 255, 255, 0}, {0, 0, 0, 0}}},
        // A triangle over two pixels: three quarters of the first, a quarter of the second (in 1/256).
        {"diagonal", {{{0, 0}, {2, 0}, {0, 1}}}, {{192, 64, 0}, {0, 0, 0}}},
        // Half a row high, from a quarter into the first pixel to three quarters into the fifth.
        {"wide span", {Box(0.25f, 0.5f, 4.75f, 1)}, {{96, 128, 128, 128, 96}, {0, 0, 0, 0, 0}}},
        {"nothing", {{{0, 0}, {3, 0}}}, {}},
    };
    Rasterizer r;
    for (const auto& c : cases) EXPECT_EQ(Raster(r, c.Contours), c.Want) << c.Name;
}

TEST_F(Rasterizers, FixedPointTruncatesAndRefusesWhatDoesNotFit)
{
    Rasterizer r;
    // -0.3 px is -76.8 units, truncated to -76: cell -1 with fraction 180.
    const auto rows = Raster(r, {Box(-0.3f, 0, 0, 1)});
    int32_t x1, y1, x2, y2;
    r.GetCellBounds(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, -1);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0][0], 76);

    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         Rasterizer::MaxCoordinate, -1e30f};
    for (float v : bad) {
        EXPECT_TRUE(Raster(r, {{{0, 0}, {v, 0}, {1, 1}}}).empty()) << v;
        EXPECT_EQ(r.GetRowCount(), 0u);
    }
    // Rows beyond the count write nothing.
    Raster(r, {Box(0, 0, 1, 1)});
    uint8_t guard[4] = {7, 7, 7, 7};
    r.SweepScanline(r.GetRowCount(), guard, 1, 0);
    EXPECT_EQ(guard[0], 7);
}

TEST_F(Rasterizers, GammaAndBytesPerPixel)
{
    Rasterizer r;
    r.SetGamma(1, 0.4f);
    EXPECT_EQ(r.GetGamma(1), 0.4f);
    // A quarter-covered pixel: 64 becomes 147 through gamma 0.4; full stays full.
    r.MoveTo(0, 0);
    r.LineTo(0.25f, 0);
    r.LineTo(0.25f, 1);
    r.LineTo(0, 1);
    r.ClosePath();
    r.MoveTo(2, 0);
    r.LineTo(3, 0);
    r.LineTo(3, 1);
    r.LineTo(2, 1);
    r.ClosePath();
    ASSERT_TRUE(r.Finish());
    EXPECT_TRUE(r.Finish());
    uint8_t rgba[4 * 4] = {};
    r.SweepScanline(0, rgba, 4, 1);
    const uint8_t want[16] = {147, 147, 147, 147, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 16), std::vector<uint8_t>(want, want + 16));
}

TEST_F(Rasterizers, FlattenedCircleCoversItsArea)
{
    // A circle of radius 10 px from four quadratic curves: the coverage sums to about pi r^2.
    Rasterizer r;
    const ToleranceParams tol;
    const float c = 20;
    r.MoveTo(c + 10, c);
    TessellateQuadCurve(&r, tol, c + 10, c + 10, c, c + 10);
    TessellateQuadCurve(&r, tol, c - 10, c + 10, c - 10, c);
    TessellateQuadCurve(&r, tol, c - 10, c - 10, c, c - 10);
    TessellateQuadCurve(&r, tol, c + 10, c - 10, c + 10, c);
    r.ClosePath();
    ASSERT_TRUE(r.Finish());
    int32_t x1, y1, x2, y2;
    r.GetCellBounds(&x1, &y1, &x2, &y2);
    double sum = 0;
    for (uint32_t row = 0; row < r.GetRowCount(); ++row) {
        std::vector<uint8_t> line(size_t(x2 - x1 + 1), 0);
        r.SweepScanline(row, line.data(), 1, 0);
        for (uint8_t v : line) sum += v / 255.0;
    }
    // Quadratic arcs through the square's corners bulge beyond the circle: between the circle's
    // area and the square's.
    EXPECT_GT(sum, 3.14159 * 100 * 0.99);
    EXPECT_LT(sum, 400.0);
}
