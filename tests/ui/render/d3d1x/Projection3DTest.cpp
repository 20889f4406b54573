#include "tests/ui/render/d3d1x/BackEndTestSupport.h"
#include "tests/ui/render/d3d1x/QuadProvider.h"

#include "ui/render/image/ColorMatrixFilter.h"
#include "ui/render/image/FilterSet.h"

#include <cstdlib>

using namespace BackEndTest;

// A quad turned about the vertical axis under a perspective camera: every pixel well inside the
// quad, as the CPU projects it, carries the vertex colour interpolated at the quad point it shows
// (perspective-correct: black on the left edge to white on the right), every pixel well outside
// keeps the background.
TEST_F(BackEnd, TurnedQuadIsDrawnWithItsPerspective)
{
    Root->SetBackgroundColor(0xFF0000FF);
    const Perspective camera;
    TreeContainer* scene = Keep(TreeContainer::Create(Context));
    scene->SetViewMatrix3D(Matrix3x4());
    scene->SetProjectionMatrix3D(camera.ViewProjection());
    Root->Add(scene);
    FillData fill = FillData::OfKind(FillData::Kind_VertexColor);
    fill.FillType = 3;
    constexpr float x0 = 6, y0 = 6, x1 = 26, y1 = 26;
    auto* quad = new QuadProvider(x0, y0, x1, y1, fill);
    quad->SetSides(0xFF000000, 255, 255, 0xFFFFFFFF, 255, 255);
    Providers.push_back(quad);
    TreeShape* s = Shape(scene, quad);
    for (float degrees : {0.0f, 50.0f, -35.0f}) {
        const float angle = degrees * float(M_PI) / 180;
        s->SetMatrix3D(camera.Turn(angle));
        const std::vector<Rgba> px = Frame();
        int inside = 0;
        for (uint32_t y = 0; y < Height; ++y)
            for (uint32_t x = 0; x < Width; ++x) {
                double lx, ly;
                camera.Unproject(angle, x + 0.5, y + 0.5, &lx, &ly);
                // A pixel's footprint on the quad, with room for the edge's coverage.
                const double m = 1.5;
                const Rgba got = At(px, x, y);
                if (lx > x0 + m && lx < x1 - m && ly > y0 + m && ly < y1 - m) {
                    ++inside;
                    const double v = 255 * (lx - x0) / (x1 - x0);
                    EXPECT_NEAR(got.r, v, 3) << degrees << " at " << x << "," << y;
                    EXPECT_NEAR(got.b, v, 3) << degrees << " at " << x << "," << y;
                } else if (lx < x0 - m || lx > x1 + m || ly < y0 - m || ly > y1 + m) {
                    EXPECT_EQ(got, (Rgba{0, 0, 255, 255})) << degrees << " at " << x << "," << y;
                }
            }
        EXPECT_GT(inside, 150) << degrees;
        if (degrees == 50.0f) ExpectGolden("projected_quad", px);
    }
}

// 3D content under a filter goes through the filter's render target, which covers only the
// filtered block: it must land there as it would on the screen. An identity colour matrix and
// the cache-as-bitmap flag draw through a target and change nothing, wherever the block sits.
TEST_F(BackEnd, TurnedQuadDrawnThroughAFilterTargetKeepsItsPlace)
{
    Root->SetBackgroundColor(0xFF0000FF);
    const Perspective camera;
    TreeContainer* scene = Keep(TreeContainer::Create(Context));
    scene->SetViewMatrix3D(Matrix3x4());
    scene->SetProjectionMatrix3D(camera.ViewProjection());
    Root->Add(scene);
    TreeContainer* filtered = Keep(TreeContainer::Create(Context));
    scene->Add(filtered);
    FillData fill = FillData::OfKind(FillData::Kind_VertexColor);
    fill.FillType = 3;
    auto* quad = new QuadProvider(9, 5, 23, 27, fill);
    quad->SetSides(0xFF000000, 255, 255, 0xFFFFFFFF, 255, 255);
    Providers.push_back(quad);
    TreeShape* s = Shape(filtered, quad);
    struct Case {
        float Degrees;
        float ShiftX, ShiftY; // pixels
    } cases[] = {{0, 0, 0}, {50, 0, 0}, {-35, -3, 2}, {30, 4, -1}};
    for (const Case& c : cases) {
        Matrix3x4 m = camera.Turn(c.Degrees * float(M_PI) / 180);
        m.M[0][3] += c.ShiftX * 20;
        m.M[1][3] += c.ShiftY * 20;
        s->SetMatrix3D(m);
        filtered->SetFilters(nullptr);
        const std::vector<Rgba> plain = Frame();
        auto* set = new FilterSet();
        set->SetCacheAsBitmap(true);
        Filter* identity = new ColorMatrixFilter();
        set->AddFilter(identity);
        identity->Release();
        filtered->SetFilters(set);
        set->Release();
        const std::vector<Rgba> through = Frame();
        int changed = 0, drawn = 0;
        for (uint32_t y = 0; y < Height; ++y)
            for (uint32_t x = 0; x < Width; ++x) {
                const Rgba a = At(plain, x, y), b = At(through, x, y);
                if (!(a == Rgba{0, 0, 255, 255})) ++drawn;
                if (std::abs(a.r - b.r) > 3 || std::abs(a.g - b.g) > 3 || std::abs(a.b - b.b) > 3) ++changed;
            }
        EXPECT_GT(drawn, 100) << c.Degrees;
        EXPECT_EQ(changed, 0) << c.Degrees << " " << c.ShiftX << "," << c.ShiftY;
        if (c.Degrees == 30.0f) ExpectGolden("projected_quad_filtered", through);
    }
}
