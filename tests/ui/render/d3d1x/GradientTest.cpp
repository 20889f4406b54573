#include "tests/ui/render/d3d1x/BackEndTestSupport.h"
#include "tests/ui/render/d3d1x/QuadProvider.h"

#include "ui/render/image/GradientData.h"
#include "ui/render/image/GradientImage.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace BackEndTest;

namespace {

// Two stops, every channel moving: from orange at ratio 0 to blue at 255.
constexpr float kFrom[4] = {255, 200, 0, 255}, kTo[4] = {0, 40, 255, 255};

struct Colorf {
    float c[4];
};

Colorf Lerp(const Colorf& a, const Colorf& b, float t)
{
    Colorf out;
    for (int i = 0; i < 4; ++i) out.c[i] = a.c[i] + (b.c[i] - a.c[i]) * t;
    return out;
}

// The gradient's colour at table position i (0 to 255).
Colorf Ramp(float i)
{
    Colorf a, b;
    std::copy(kFrom, kFrom + 4, a.c);
    std::copy(kTo, kTo + 4, b.c);
    return Lerp(a, b, std::clamp(i, 0.0f, 255.0f) / 255.0f);
}

// The ramp position (0 to 1 on the circle) of a point (u, v) of the gradient's unit square, by
// geometry: the ratio of the distance from the focal point F to the point and from F, along the
// same ray, to the circle of radius 1 around the square's middle (F at the middle for radial ones).
float Position(float u, float v, float focal)
{
    const float px = u * 2 - 1, py = v * 2 - 1;
    const float dx = px - focal, dy = py;
    const float dd = dx * dx + dy * dy;
    if (dd == 0) return 0;
    const float fd = focal * dx, ff = focal * focal;
    // F + s d meets the circle where s^2 |d|^2 + 2 s (F.d) + |F|^2 - 1 = 0.
    const float s = (-fd + std::sqrt(fd * fd - dd * (ff - 1))) / dd;
    return 1 / s;
}

// Bilinear sampling with clamping, as the smoothed clamped gradient fill does.
Colorf Sample(float u, float v, int w, int h, const std::function<Colorf(int, int)>& texel)
{
    const float x = u * float(w) - 0.5f, y = v * float(h) - 0.5f;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    const auto at = [&](int i, int j) { return texel(std::clamp(i, 0, w - 1), std::clamp(j, 0, h - 1)); };
    return Lerp(Lerp(at(x0, y0), at(x0 + 1, y0), fx), Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
}

class BackEndGradient : public BackEnd {
protected:
    // One quad over the whole target, its gradient square mapped onto the target.
    std::vector<Rgba> Draw(GradientType type, float focal, int* imageSize)
    {
        auto* g = new GradientData(type, 2, false);
        g->Records[0].Ratio = 0;
        g->Records[1].Ratio = 255;
        for (int c = 0; c < 4; ++c) {
            g->Records[0].Color[c] = uint8_t(kFrom[c]);
            g->Records[1].Color[c] = uint8_t(kTo[c]);
        }
        g->FocalRatio = focal;
        auto* quad = new QuadProvider(0, 0, float(Size), float(Size), FillData::Gradient(g));
        quad->FillMatrix = Matrix2x4::Scaling(1.0f / (20.0f * Size), 1.0f / (20.0f * Size));
        Providers.push_back(quad);
        Shape(Root, quad);
        auto* image = new GradientImage(nullptr, g, 0);
        *imageSize = int(image->GetDimensions().Width);
        image->Release();
        // The fill data names the gradient without holding it: it lives through the frame.
        std::vector<Rgba> pixels = Frame();
        g->Release();
        return pixels;
    }
    // Every pixel within tolerance of the reference sampled at its centre.
    void ExpectReference(const std::vector<Rgba>& pixels, int w, int h, const std::function<Colorf(int, int)>& texel)
    {
        ExpectReferenceAt(pixels, [&](float u, float v) { return Sample(u, v, w, h, texel); });
    }
    // The same with the reference given at each pixel centre's place in the unit square.
    void ExpectReferenceAt(const std::vector<Rgba>& pixels, const std::function<Colorf(float, float)>& reference)
    {
        int worst = 0;
        for (uint32_t y = 0; y < Size; ++y)
            for (uint32_t x = 0; x < Size; ++x) {
                const Colorf want = reference((float(x) + 0.5f) / Size, (float(y) + 0.5f) / Size);
                const Rgba got = At(pixels, x, y);
                const int g[4] = {got.r, got.g, got.b, got.a};
                for (int c = 0; c < 4; ++c) worst = std::max(worst, int(std::fabs(float(g[c]) - want.c[c]) + 0.5f));
            }
        EXPECT_LE(worst, 3);
    }
};

TEST_F(BackEndGradient, LinearGradientFollowsItsStrip)
{
    int n = 0;
    const auto pixels = Draw(GradientType_Linear, 0, &n);
    ExpectGolden("gradient_linear", pixels);
    ExpectReference(pixels, 256, 1, [](int x, int) { return Ramp(float(x)); });
    // The ends are the stops, the middle their mean.
    EXPECT_NEAR(At(pixels, 0, 16).r, 255, 4);
    EXPECT_NEAR(At(pixels, 31, 16).b, 255, 4);
    EXPECT_NEAR(At(pixels, 16, 0).g, 120, 4);
}

TEST_F(BackEndGradient, RadialAndFocalGradientsFollowTheirGeometry)
{
    struct Case {
        GradientType Type;
        float Focal;
        const char* Golden;
    };
    for (const Case& c : {Case{GradientType_Radial, 0, "gradient_radial"}, Case{GradientType_Focal, 0.5f, "gradient_focal"}}) {
        SCOPED_TRACE(c.Golden);
        Root->Remove(0, Root->GetChildCount());
        const float clear[4] = {0, 0, 0, 0};
        DeviceContext->ClearRenderTargetView(TargetView, clear);
        int n = 0;
        const auto pixels = Draw(c.Type, c.Focal, &n);
        ASSERT_GE(n, 16);
        ExpectGolden(c.Golden, pixels);
        // Its ramp read at each point's ramp position, the unit circle touching the edges.
        ASSERT_EQ(n, 256);
        ExpectReferenceAt(pixels, [&](float u, float v) {
            return Sample(Position(u, v, c.Focal), 0.5f, 256, 1, [](int x, int) { return Ramp(float(x)); });
        });
        // Beyond the circle the last stop; the first stop sits at the focal point.
        EXPECT_NEAR(At(pixels, 0, 0).b, 255, 4);
        const uint32_t fx = uint32_t(16 + c.Focal * 16);
        EXPECT_GT(At(pixels, fx, 16).r, 200) << fx;
    }
}

} // namespace
