#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/VertexOutput.h"
#include "ui/render/image/GradientData.h"
#include "ui/render/shapes/MeshKeyManager.h"

#include <cmath>

using namespace BackEndTest;
using Vantorium::Ptr;

namespace {

// 2 x 2 texels: red, green / blue, white; and a second image of one yellow texel.
const Rgba kComplexTexels[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
const Rgba kComplexYellow = {255, 255, 0, 255};

Ptr<RawImage> MakeTexels(const Rgba* texels, uint32_t n)
{
    auto image = Ptr<RawImage>::Adopt(RawImage::Create(Image_R8G8B8A8, 1, {n, n}, 0));
    const ImagePlane& p = image->GetData().Planes[0];
    for (uint32_t y = 0; y < n; ++y) std::memcpy(p.Data + y * p.Pitch, &texels[n * y], 4 * size_t(n));
    return image;
}

Ptr<ComplexFill> ImageStyleFill(Image* image, const Matrix2x4& m, uint32_t mode)
{
    auto fill = Ptr<ComplexFill>::Adopt(new ComplexFill);
    fill->pImage = image;
    fill->FillMatrix = m;
    fill->FillSetting = mode;
    return fill;
}

FillStyle Style(uint32_t color, Ptr<ComplexFill> fill = nullptr)
{
    FillStyle f;
    f.Color = color;
    f.pFill = std::move(fill);
    return f;
}

// A provider of one quad whose single mesh carries two image fills, mixed by factor 1 (texture
// weight), with or without the edge coverage of factor 0: fill types 10 and 9 of a complex mesh.
// Its vertices are packed at a quarter of their size with a vertex matrix that scales them back.
class TwoImageQuad : public MeshProvider_KeySupport {
public:
    TwoImageQuad(Image* a, Image* b, uint32_t countCode, uint8_t coverage, uint8_t weight)
        : CountCode(countCode)
    {
        Fills[0] = FillData::ImageFill(a, 1);
        Fills[1] = FillData::ImageFill(b, 1);
        const int16_t xs[4] = {0, 160, 0, 160}, ys[4] = {0, 0, 160, 160}; // 32 pixels, packed by 4
        for (int i = 0; i < 4; ++i) Vertices[i] = {xs[i], ys[i], 0xFFFFFFFF, {coverage, weight}, {0, 0}};
    }
    bool BuildLayerMesh(MeshBase*, VertexOutput* out, uint32_t) override
    {
        VertexOutputFill f;
        f.VertexCount = 4;
        f.IndexCount = 6;
        f.pFormat = &ShapeVertexFormat;
        f.FillIndex0 = 0;
        f.FillIndex1 = 1;
        f.FillCountCode = CountCode;
        if (!out->BeginOutput(&f, 1, Matrix2x4::Scaling(4, 4))) return false;
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        out->SetVertices(0, 0, Vertices, 4);
        out->SetIndices(0, 0, indices, 6);
        out->EndOutput();
        return true;
    }
    void GetShapeBounds(RectF* out) override { *out = {0, 0, 640, 640}; }
    uint32_t LayerFillCount(uint32_t, uint32_t) override { return 2; }
    void LayerFillData(FillData* out, uint32_t, uint32_t fill, uint32_t) override { *out = Fills[fill & 1]; }
    void LayerFillMatrix(MeshBase*, Matrix2x4* out, uint32_t, uint32_t fill, uint32_t) override
    {
        // Twips to texture coordinates: image 0 spans the quad, image 1 is one texel anyway.
        *out = fill == 0 ? Matrix2x4::Scaling(1.0f / 640, 1.0f / 640) : Matrix2x4();
    }
    uint32_t LayerKeyFlags(uint32_t) override { return MeshKey_Fill; }

    uint32_t CountCode;
    FillData Fills[2];
    ShapeVertex Vertices[4];
};

} // namespace

TEST_F(BackEnd, ComplexMeshesDrawEachFillWhereItsShapeLies)
{
    // One shape: a solid red square on the left and an image square on the right (texels 8 pixels
    // wide from x = 16, clamped), over black; then a gradient square below the solid one.
    Root->SetBackgroundColor(0xFF000000);
    Ptr<RawImage> image = MakeTexels(kComplexTexels, 2);
    auto gradient = Ptr<GradientData>::Adopt(new GradientData(GradientType_Linear, 2, false));
    gradient->Records[0].SetARGB(0xFF0000FF);
    gradient->Records[1].Ratio = 255;
    gradient->Records[1].SetARGB(0xFF00FF00);
    auto gradientFill = Ptr<ComplexFill>::Adopt(new ComplexFill);
    gradientFill->pGradient = gradient;
    // Fill matrices map shape twips to the fill's space: the ramp's 0 to 1 across pixels 0 to 16.
    gradientFill->FillMatrix = Matrix2x4{{{1.0f / 320, 0, 0, 0}, {0, 1.0f / 320, 0, -1}}};

    // The same picture whichever order the styles and paths come in: solid, image or gradient first.
    const FillStyle styles[3] = {Style(0xFFFF0000),
                                 Style(0, ImageStyleFill(image.Get(), Matrix2x4{{{1.0f / 160, 0, 0, -2}, {0, 1.0f / 160, 0, 0}}},
                                                         ComplexFill::Mode_Clamp)),
                                 Style(0, gradientFill)};
    const std::vector<ShapePt> squares[3] = {Square(0, 0, 320, 320), Square(320, 0, 640, 320), Square(0, 320, 320, 640)};
    const uint32_t orders[][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {1, 0, 2}};
    for (const auto& order : orders) {
        const std::string name = "order " + std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]);
        auto* p = new ShapeDataFloatMP();
        ShapeDataFloat& s = *p->GetShapeData();
        for (uint32_t k = 0; k < 3; ++k) s.AddFillStyle(styles[order[k]]);
        for (uint32_t k = 0; k < 3; ++k) Polygon(s, k + 1, 0, 0, squares[order[k]]);
        p->Finish();
        Providers.push_back(p);
        Shape(Root, p);

        const std::vector<Rgba> px = Frame();
        // Away from the edges (anti-aliased) each part shows its own fill.
        for (uint32_t y = 2; y < 14; ++y)
            for (uint32_t x = 2; x < 14; ++x)
                EXPECT_EQ(At(px, x, y), (Rgba{255, 0, 0, 255})) << name << " at " << x << "," << y;
        for (uint32_t y = 2; y < 14; ++y)
            for (uint32_t x = 18; x < 30; ++x) {
                // Texel edges fall at 24 and 8; point sampling picks one texel per pixel.
                if (x == 24 || y == 8) continue;
                EXPECT_EQ(At(px, x, y), kComplexTexels[2 * (y >= 8) + (x >= 24)]) << name << " at " << x << "," << y;
            }
        for (uint32_t x = 2; x < 14; ++x) {
            // The ramp from blue to green across the gradient square, by its table position.
            const double t = (x + 0.5) / 16;
            const Rgba got = At(px, x, 24);
            EXPECT_NEAR(got.b, 255 * (1 - t), 12) << name << " at " << x;
            EXPECT_NEAR(got.g, 255 * t, 12) << name << " at " << x;
            EXPECT_EQ(got.r, 0) << name << " at " << x;
        }
        // Nothing lands outside the shape.
        for (uint32_t y = 18; y < 32; ++y)
            for (uint32_t x = 18; x < 32; ++x) EXPECT_EQ(At(px, x, y), (Rgba{0, 0, 0, 255})) << name << " at " << x << "," << y;
        ExpectGolden("complex_mesh_fills", px);
        Root->Remove(0, 1); // the shape is the root's one child
    }
}

TEST_F(BackEnd, ComplexMeshFillsMixTwoImages)
{
    // Image 0 (2 x 2 texels over the quad) and image 1 (yellow), weight 1/4 for image 0; the
    // count code 3 adds the coverage 1/2 (type 10), code 2 leaves it out (type 9). Over black.
    Root->SetBackgroundColor(0xFF000000);
    Ptr<RawImage> a = MakeTexels(kComplexTexels, 2), b = MakeTexels(&kComplexYellow, 1);
    const double w = 64 / 255.0, cover = 128 / 255.0;
    for (uint32_t code : {2u, 3u}) {
        auto* quad = new TwoImageQuad(a.Get(), b.Get(), code, 128, 64);
        Providers.push_back(quad);
        Shape(Root, quad);
        const std::vector<Rgba> px = Frame();
        const double alpha = code == 3 ? cover : 1.0;
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x) {
                if (x == 16 || y == 16) continue;
                const Rgba t = kComplexTexels[2 * (y >= 16) + (x >= 16)];
                // mix(image 1, image 0, weight), then alpha-blended over black.
                const auto level = [&](uint8_t c0, uint8_t c1) {
                    return (c1 + (c0 - c1) * w) * alpha;
                };
                const Rgba got = At(px, x, y);
                EXPECT_NEAR(got.r, level(t.r, kComplexYellow.r), 2) << "code " << code << " at " << x << "," << y;
                EXPECT_NEAR(got.g, level(t.g, kComplexYellow.g), 2) << "code " << code << " at " << x << "," << y;
                EXPECT_NEAR(got.b, level(t.b, kComplexYellow.b), 2) << "code " << code << " at " << x << "," << y;
            }
        ExpectGolden(code == 3 ? "complex_mesh_type10" : "complex_mesh_type9", px);
        Root->Remove(0, 1); // the quad is the root's one child
    }
}

TEST_F(BackEnd, ComplexMeshesMaskWithTheirWholeShape)
{
    // A mask shape of a solid square and an image square side by side (one complex mesh) over the
    // top half: a blue square under it shows there only, whatever the fills' colours.
    Root->SetBackgroundColor(0xFF000000);
    Ptr<RawImage> image = MakeTexels(kComplexTexels, 2);
    auto* p = new ShapeDataFloatMP();
    ShapeDataFloat& s = *p->GetShapeData();
    s.AddFillStyle(Style(0xFFFF0000));
    s.AddFillStyle(Style(0, ImageStyleFill(image.Get(), Matrix2x4::Scaling(1.0f / 160, 1.0f / 160), ComplexFill::Mode_Clamp)));
    Polygon(s, 1, 0, 0, Square(0, 0, 320, 320));
    Polygon(s, 2, 0, 0, Square(320, 0, 640, 320));
    p->Finish();
    Providers.push_back(p);
    TreeContainer* masked = Keep(TreeContainer::Create(Context));
    Root->Add(masked);
    TreeShape* mask = Keep(TreeShape::Create(Context));
    mask->SetMeshProvider(p);
    masked->SetMaskNode(mask);
    Shape(masked, Rect(0, 0, 32, 32, 0xFF0000FF));
    const std::vector<Rgba> px = Frame();
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            if (y == 16) continue; // the mask's edge
            EXPECT_EQ(At(px, x, y), y < 16 ? (Rgba{0, 0, 255, 255}) : (Rgba{0, 0, 0, 255})) << x << "," << y;
        }
    EXPECT_EQ(Hal->GetMaskDepth(), 0u);
    ExpectGolden("complex_mesh_mask", px);
}
