// Pictures worked out on the CPU for the back end's tests: colours weighted by alpha (0..1), one
// per pixel, and the check of a drawn frame against such a picture laid over an opaque background.
#pragma once

#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace BackEndTest {

struct Px {
    double r = 0, g = 0, b = 0, a = 0;
};
struct Model {
    uint32_t W, H;
    std::vector<Px> P;
    Px& At(int x, int y) { return P[size_t(y) * W + x]; }
    Px Get(int x, int y) const
    {
        return x < 0 || y < 0 || x >= int(W) || y >= int(H) ? Px{} : P[size_t(y) * W + x];
    }
    // Bilinear, as a texture read between texel centres.
    double Alpha(double x, double y) const
    {
        const double fx = std::floor(x), fy = std::floor(y), tx = x - fx, ty = y - fy;
        const int ix = int(fx), iy = int(fy);
        return (1 - ty) * ((1 - tx) * Get(ix, iy).a + tx * Get(ix + 1, iy).a) +
               ty * ((1 - tx) * Get(ix, iy + 1).a + tx * Get(ix + 1, iy + 1).a);
    }
};

inline Px Weigh(uint32_t argb)
{
    const double a = (argb >> 24) / 255.0;
    return {((argb >> 16) & 255) / 255.0 * a, ((argb >> 8) & 255) / 255.0 * a, (argb & 255) / 255.0 * a, a};
}
inline Px Scale(const Px& p, double k) { return {p.r * k, p.g * k, p.b * k, p.a * k}; }
inline Px Add(const Px& p, const Px& q) { return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a}; }
// p laid over q.
inline Px Over(const Px& p, const Px& q) { return Add(p, Scale(q, 1 - p.a)); }

inline Model Square(uint32_t w, uint32_t h, int x0, int y0, int x1, int y1, uint32_t argb)
{
    Model m{w, h, std::vector<Px>(size_t(w) * h)};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) m.At(x, y) = Weigh(argb);
    return m;
}

// Every pixel of a drawn frame (width pixels a row) against the picture laid over the opaque
// background; reports the worst one.
inline void ExpectPicture(const char* name, const std::vector<Rgba>& px, uint32_t width, const Model& want,
                          uint32_t background, int tolerance)
{
    const Px bg = Weigh(background);
    int worst = 0;
    uint32_t wx = 0, wy = 0;
    Rgba got{}, model{};
    ASSERT_EQ(px.size(), want.P.size()) << name;
    for (uint32_t y = 0; y < want.H; ++y)
        for (uint32_t x = 0; x < want.W; ++x) {
            const Px m = Over(want.P[size_t(y) * want.W + x], bg);
            const auto byte = [](double c) { return uint8_t(std::lround(255 * std::clamp(c, 0.0, 1.0))); };
            const Rgba w{byte(m.r), byte(m.g), byte(m.b), 255};
            const Rgba g = px[size_t(y) * width + x];
            const int d = std::max({std::abs(g.r - w.r), std::abs(g.g - w.g), std::abs(g.b - w.b)});
            if (d > worst) worst = d, wx = x, wy = y, got = g, model = w;
        }
    EXPECT_LE(worst, tolerance) << name << ": at " << wx << "," << wy << " drew " << int(got.r) << " " << int(got.g)
                                << " " << int(got.b) << ", the model " << int(model.r) << " " << int(model.g) << " "
                                << int(model.b);
}

} // namespace BackEndTest
