#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/shapes/Scale9Grid.h"

#include <cmath>

using namespace Vantorium::Render;

namespace {

using Scale9GridTest = KernelTest;

// Where a point lands once the owner's matrix is applied after the grid.
void Through(const Scale9GridInfo& info, float x, float y, float* ox, float* oy)
{
    info.TransformPoint(&x, &y);
    info.G.TransformPoint(x, y, ox, oy);
}

TEST_F(Scale9GridTest, CornersKeepTheirSizeUnderScaling)
{
    const Scale9GridInfo info({10, 10, 90, 90}, Matrix2x4::Scaling(2, 2), Matrix2x4(), {0, 0, 100, 100});
    const struct {
        float x, y, X, Y;
    } cases[] = {
        {0, 0, 0, 0},       {5, 5, 5, 5},         {10, 10, 10, 10},   {50, 50, 100, 100}, {90, 90, 190, 190},
        {95, 95, 195, 195}, {100, 100, 200, 200}, {5, 50, 5, 100},    {50, 95, 100, 195}, {95, 5, 195, 5},
    };
    for (const auto& c : cases) {
        float x, y;
        Through(info, c.x, c.y, &x, &y);
        EXPECT_NEAR(x, c.X, 1e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.Y, 1e-3f) << c.x << "," << c.y;
    }
    const Scale9Transformer t(info);
    EXPECT_NEAR(t.XScale(), (1 + 180.0f / 80 + 1) / 3, 1e-5f); // top row: two corners and the stretched edge
    RectF r;
    Scale9TransformRect(info, &r, {0, 0, 100, 100});
    EXPECT_NEAR(r.x2, 100, 1e-3f); // back in the owner's unscaled space
}

TEST_F(Scale9GridTest, MarginsWiderThanTheEdgeCollapseWithSlack)
{
    const Scale9GridInfo info({10, 10, 90, 90}, Matrix2x4::Scaling(0.1f, 0.1f), Matrix2x4(), {0, 0, 100, 100});
    float x, y;
    Through(info, 10, 10, &x, &y);
    EXPECT_NEAR(x, 10 / 2.05f, 1e-3f);
    Through(info, 90, 90, &x, &y);
    EXPECT_NEAR(x, 10 - 10 / 2.05f, 1e-3f);
    Through(info, 100, 100, &x, &y);
    EXPECT_NEAR(x, 10, 1e-3f);
}

TEST_F(Scale9GridTest, BoundsClampAreaCodesAndDegenerateGrids)
{
    const Scale9GridInfo past({10, 10, 120, 90}, Matrix2x4(), Matrix2x4(), {0, 0, 100, 100});
    EXPECT_FLOAT_EQ(past.Bounds.x2, 120.9f);
    EXPECT_EQ(past.Bounds.y2, 100);

    const std::pair<std::pair<float, float>, uint32_t> points[] = {
        {{10, 50}, 4}, {{9.99f, 50}, 3}, {{50, 10}, 4}, {{50, 9}, 1}, {{0, 0}, 0}, {{119, 95}, 7}, {{121, 95}, 8}};
    for (auto [p, area] : points)
        EXPECT_EQ(Scale9GridInfo::AreaOfCode(past.AreaCode(p.first, p.second)), area) << p.first << "," << p.second;

    // A grid owner of no size and an empty grid still map points to numbers.
    const Scale9GridInfo flat({5, 5, 5, 5}, Matrix2x4::Scaling(0, 0), Matrix2x4(), {0, 0, 0, 0});
    for (float v : {-10.0f, 0.0f, 5.0f, 7.0f}) {
        float x = v, y = -v;
        flat.TransformPoint(&x, &y);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << v;
    }
}

} // namespace
