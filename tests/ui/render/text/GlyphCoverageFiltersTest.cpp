#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/text/GlyphCoverageFilters.h"

#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

using GlyphCoverage = KernelTest;

namespace {

CoverageRect Whole(std::vector<uint8_t>& bytes, uint32_t width, uint32_t height)
{
    return {bytes.data(), width, 0, 0, width, height};
}

} // namespace

TEST_F(GlyphCoverage, StrengthScalesAboutItsPivotAndClamps)
{
    const struct {
        float Strength;
        int Pivot;
        std::vector<uint8_t> In, Want;
    } cases[] = {
        {1.0f, 0, {0, 100, 255}, {0, 100, 255}},
        {2.0f, 0, {100, 200, 0}, {200, 255, 0}},
        // Truncation toward zero: (0 - 8) x 0.5 + 0.5 = -3.5 moves by -3.
        {0.5f, 8, {8, 108, 0}, {8, 58, 5}},
        {0.0f, 0, {10, 255, 1}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> b = c.In;
        GlyphCoverageFilters::ApplyStrength(Whole(b, uint32_t(b.size()), 1), c.Strength, c.Pivot);
        EXPECT_EQ(b, c.Want) << c.Strength;
    }
}

TEST_F(GlyphCoverage, BlurKeepsGainOneAndFallsOffAtTheEnds)
{
    GlyphCoverageFilters f;
    // A constant row stays near 255 in the middle and falls towards its ends (the pad is empty).
    std::vector<uint8_t> row(64, 255);
    f.BlurCoverage({row.data(), 64, 0, 0, 64, 1}, 3.0f, 0.0f);
    EXPECT_GE(row[32], 253);
    EXPECT_LT(row[0], 200);
    EXPECT_LT(row[63], 200);

    // An impulse spreads symmetrically, keeping about its total; a larger radius spreads further.
    auto spread = [&](float radius) {
        std::vector<uint8_t> b(41 * 41, 0);
        b[20 * 41 + 20] = 255;
        f.BlurCoverage({b.data(), 41, 0, 0, 41, 41}, radius, radius);
        return b;
    };
    const auto small = spread(0.62f);
    EXPECT_EQ(spread(0.3f), small);
    const auto wide = spread(5.0f);
    EXPECT_LT(wide[20 * 41 + 20], small[20 * 41 + 20]);
    for (int d = 1; d < 8; ++d) {
        EXPECT_EQ(wide[20 * 41 + 20 - d], wide[20 * 41 + 20 + d]) << d;
        EXPECT_EQ(wide[(20 - d) * 41 + 20], wide[(20 + d) * 41 + 20]) << d;
    }

    // Only the rectangle is touched; a hostile radius is bounded.
    std::vector<uint8_t> b(8 * 4, 9);
    f.BlurCoverage({b.data(), 8, 2, 1, 3, 2}, 1e30f, NAN);
    EXPECT_EQ(b[0], 9);
    EXPECT_EQ(b[8 + 1], 9);
    EXPECT_EQ(b[3 * 8 + 7], 9);
}

TEST_F(GlyphCoverage, KnockoutCutsByTheSavedShape)
{
    GlyphCoverageFilters f;
    std::vector<uint8_t> shape = {255, 0, 128, 255};
    ASSERT_TRUE(f.SaveKnockout(Whole(shape, 4, 1)));
    std::vector<uint8_t> blurred = {255, 255, 255, 0};
    f.Knockout(Whole(blurred, 4, 1));
    EXPECT_EQ(blurred, (std::vector<uint8_t>{0, 255, 127, 0}));
}

TEST_F(GlyphCoverage, WideFilterSmoothsFiveTapsWithinTheFirst256Bytes)
{
    GlyphCoverageFilters f;
    EXPECT_EQ(f.GetWideTable(0)[255], 164);
    EXPECT_EQ(f.GetWideTable(1)[255], 41);
    EXPECT_EQ(f.GetWideTable(2)[255], 4);

    std::vector<uint8_t> row = {0, 0, 0, 255, 0, 0, 0};
    f.FilterWideRow(row.data(), 7);
    EXPECT_EQ(row, (std::vector<uint8_t>{0, 4, 41, 164, 41, 4, 0}));

    std::vector<uint8_t> full(9, 255);
    f.FilterWideRow(full.data(), 9);
    EXPECT_EQ(full[4], 254); // the largest sum still fits a byte

    std::vector<uint8_t> tiny = {255, 255, 255, 255};
    f.FilterWideRow(tiny.data(), 4);
    EXPECT_EQ(tiny, (std::vector<uint8_t>{0, 0, 0, 0}));

    std::vector<uint8_t> longRow(300, 7);
    f.FilterWideRow(longRow.data(), 300);
    EXPECT_EQ(longRow[299], 7);
    EXPECT_EQ(longRow[255], 0);
}
