#include "tests/ui/render/d3d1x/BackEndTestSupport.h"
#include "tests/ui/render/d3d1x/QuadProvider.h"

#include <cmath>

using namespace BackEndTest;

namespace {

// 2 x 2 texels: red, green / blue, white.
const Rgba kTexels[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

RawImage* MakeImage()
{
    RawImage* image = RawImage::Create(Image_R8G8B8A8, 1, {2, 2}, 0);
    const ImagePlane& p = image->GetData().Planes[0];
    for (int y = 0; y < 2; ++y) std::memcpy(p.Data + y * p.Pitch, &kTexels[2 * y], 8);
    return image;
}

// Point sampling of texture coordinate u (texels are 1/2 wide) by repeat or clamp.
int Texel(float u, bool clamp)
{
    int i = int(std::floor(u * 2));
    if (clamp) return i < 0 ? 0 : i > 1 ? 1 : i;
    return ((i % 2) + 2) % 2;
}

} // namespace

TEST_F(BackEnd, BitmapFillsRepeatOrClampSmoothedOrNot)
{
    // Four 16-pixel quads, one per fill mode (bit 0 clamp, bit 1 smooth); each maps the image to
    // 8 x 8 pixels starting 4 pixels into the quad, so the quad shows what lies around it too.
    RawImage* image = MakeImage();
    for (uint8_t mode = 0; mode < 4; ++mode) {
        const float qx = 16.0f * (mode % 2), qy = 16.0f * (mode / 2);
        auto* quad = new QuadProvider(qx, qy, qx + 16, qy + 16, FillData::ImageFill(image, mode));
        // Twips to texture coordinates: (x / 20 - (qx + 4)) / 8.
        quad->FillMatrix = Matrix2x4{{{1.0f / 160, 0, 0, -(qx + 4) / 8}, {0, 1.0f / 160, 0, -(qy + 4) / 8}}};
        Providers.push_back(quad);
        Shape(Root, quad);
    }
    const std::vector<Rgba> p = Frame();
    for (uint8_t mode = 0; mode < 4; ++mode) {
        const uint32_t qx = 16 * (mode % 2), qy = 16 * (mode / 2);
        const bool clamp = mode & 1, smooth = mode & 2;
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const float u = (float(x) + 0.5f - 4) / 8, v = (float(y) + 0.5f - 4) / 8;
                // Smoothed fills are only exact where the sample sits inside one texel's middle half.
                const float fu = u * 2 - std::floor(u * 2), fv = v * 2 - std::floor(v * 2);
                if (smooth && (std::fabs(fu - 0.5f) > 0.01f || std::fabs(fv - 0.5f) > 0.01f)) continue;
                const Rgba want = kTexels[2 * Texel(v, clamp) + Texel(u, clamp)];
                const Rgba got = At(p, qx + x, qy + y);
                EXPECT_EQ(got, want) << "mode " << int(mode) << " at " << x << "," << y;
            }
    }
    // Between texel centres a smoothed fill mixes them linearly (clamped, smoothed quad; pixel 7
    // samples u = 0.4375, 3/8 of the way from red's centre to green's; v above the first row's
    // centre, which the clamp keeps).
    const Rgba mid = At(p, 16 + 7, 16 + 5);
    EXPECT_NEAR(mid.r, 255 * 0.625, 2);
    EXPECT_NEAR(mid.g, 255 * 0.375, 2);
    EXPECT_EQ(mid.b, 0);
    ExpectGolden("bitmap_fills", p);
    image->Release();
}

TEST_F(BackEnd, EdgeCoverageComesFromFactorZeroInEdgeFillsOnly)
{
    // Fill type 4 weights alpha by factor 0; type 3 draws the vertex colours as they are.
    Root->SetBackgroundColor(0xFF000000);
    for (uint32_t type : {3u, 4u}) {
        const float y = type == 3 ? 0 : 16;
        FillData fill = FillData::OfKind(FillData::Kind_VertexColor);
        fill.FillType = type;
        auto* quad = new QuadProvider(0, y, 32, y + 16, fill);
        quad->SetSides(0xFFFFFFFF, 0, 255, 0xFFFFFFFF, 255, 255);
        Providers.push_back(quad);
        Shape(Root, quad);
    }
    const std::vector<Rgba> p = Frame();
    for (uint32_t x = 0; x < 32; ++x) {
        EXPECT_EQ(At(p, x, 8).r, 255) << x;
        const double coverage = (x + 0.5) / 32; // factor 0 runs from 0 on the left to 1 on the right
        EXPECT_NEAR(At(p, x, 24).r, 255 * coverage, 2) << x;
    }
}

TEST_F(BackEnd, TexturedFillTypesMixTextureVertexColourAndFactors)
{
    // One green texel under red vertices whose factor 0 (coverage) is 1/2 and factor 1 (texture
    // weight) 1/4, over black.
    Root->SetBackgroundColor(0xFF000000);
    RawImage* image = RawImage::Create(Image_R8G8B8A8, 1, {1, 1}, 0);
    const uint8_t green[4] = {0, 255, 0, 255};
    std::memcpy(image->GetData().Planes[0].Data, green, 4);
    struct Case {
        uint32_t Type;
        Rgba Want;
    };
    const double f0 = 128 / 255.0, f1 = 64 / 255.0;
    const auto level = [](double v) { return uint8_t(std::lround(255 * v)); };
    const Case cases[] = {
        {5, {0, 255, 0, 255}},                                       // the texture alone
        {6, {0, level(f0), 0, 255}},                                 // times coverage
        {7, {level(1 - f1), level(f1), 0, 255}},                     // mixed with the vertex colour
        {8, {level((1 - f1) * f0), level(f1 * f0), 0, 255}},         // mixed, times coverage
        {11, {0, 255, 0, 255}},                                      // at the vertices' own coordinates
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        FillData fill = FillData::ImageFill(image, 1);
        fill.FillType = cases[i].Type;
        if (cases[i].Type == 11) fill.pFormat = &ShapeTexturedVertexFormat;
        const float x = float(i) * 6;
        auto* quad = new QuadProvider(x, 0, x + 6, 8, fill);
        quad->SetSides(0xFFFF0000, 128, 64, 0xFFFF0000, 128, 64);
        Providers.push_back(quad);
        Shape(Root, quad);
    }
    const std::vector<Rgba> p = Frame();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Rgba got = At(p, uint32_t(i) * 6 + 3, 4);
        EXPECT_NEAR(got.r, cases[i].Want.r, 2) << "type " << cases[i].Type;
        EXPECT_NEAR(got.g, cases[i].Want.g, 2) << "type " << cases[i].Type;
        EXPECT_EQ(got.b, 0) << "type " << cases[i].Type;
    }
    image->Release();
}
