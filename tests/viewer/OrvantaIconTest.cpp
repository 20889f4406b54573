#include "viewer/OrvantaIcon.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Tessarin;

namespace {

struct Pixel {
    int r, g, b, a;
};

Pixel At(const std::vector<uint8_t>& rgba, int size, float x, float y)
{
    const int px = int(x * size);
    const int py = int(y * size);
    const uint8_t* p = &rgba[(size_t(py) * size + px) * 4];
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(OrvantaIcon, ACubeOfThreeShadesOnATransparentGround)
{
    const int size = kOrvantaIconSize;
    std::vector<uint8_t> rgba(size_t(size) * size * 4, 0xCD);
    DrawOrvantaIcon(rgba.data(), size);

    // Corners are outside the hexagon: fully transparent, colour cleared.
    for (auto [x, y] : {std::pair{0.02f, 0.02f}, {0.97f, 0.02f}, {0.02f, 0.97f}, {0.97f, 0.97f}}) {
        const Pixel p = At(rgba, size, x, y);
        EXPECT_EQ(p.a, 0) << x << "," << y;
        EXPECT_EQ(p.r + p.g + p.b, 0) << x << "," << y;
    }
    // Inside each face: opaque, and the three faces differ, the top lightest, the right darkest.
    const Pixel top = At(rgba, size, 0.5f, 0.25f);
    const Pixel left = At(rgba, size, 0.3f, 0.6f);
    const Pixel right = At(rgba, size, 0.7f, 0.6f);
    for (const Pixel& p : {top, left, right}) EXPECT_EQ(p.a, 255);
    EXPECT_GT(top.r + top.g + top.b, left.r + left.g + left.b);
    EXPECT_GT(left.r + left.g + left.b, right.r + right.g + right.b);

    // The outline is smoothed: some edge pixels are partly covered.
    int partial = 0;
    for (int i = 0; i < size * size; ++i)
        if (rgba[size_t(i) * 4 + 3] > 0 && rgba[size_t(i) * 4 + 3] < 255) ++partial;
    EXPECT_GT(partial, size);
    // The figure is symmetric about the vertical axis in coverage.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size / 2; ++x)
            EXPECT_NEAR(rgba[(size_t(y) * size + x) * 4 + 3], rgba[(size_t(y) * size + size - 1 - x) * 4 + 3], 1)
                << x << "," << y;
}
