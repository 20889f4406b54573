#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include "ui/render/image/BevelFilter.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/ColorMatrixFilter.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/image/GlowFilter.h"
#include "ui/render/image/ShadowFilter.h"

#include <cmath>

using namespace BackEndTest;

namespace {

class BackEndFilters : public BackEnd {
protected:
    // Gives a node one filter (null: none) and, when cached, the cache-as-bitmap flag that makes
    // the block go through a render target even when the filter changes nothing.
    void SetFilter(TreeNode* node, Filter* filter, bool cached = false)
    {
        auto* set = new FilterSet();
        if (cached) set->SetCacheAsBitmap(true);
        if (filter) {
            set->AddFilter(filter);
            filter->Release();
        }
        node->SetFilters(set);
        set->Release();
    }
    // The same little scene each time: a half-transparent and an opaque square over blue.
    TreeShape* Scene()
    {
        Root->SetBackgroundColor(0xFF0000FF);
        TreeContainer* box = Keep(TreeContainer::Create(Context));
        Root->Add(box);
        Shape(box, Rect(6, 6, 14, 14, 0xFFFF0000));
        Shape(box, Rect(10, 10, 20, 20, 0x8000FF00));
        return reinterpret_cast<TreeShape*>(box);
    }
};

} // namespace

TEST_F(BackEndFilters, FiltersThatChangeNothingLeaveThePixelsAlone)
{
    TreeNode* box = Scene();
    const std::vector<Rgba> plain = Frame();
    struct Case {
        const char* Name;
        Filter* (*Make)();
    };
    const Case cases[] = {
        {"cache as bitmap", [] { return static_cast<Filter*>(nullptr); }},
        {"one-pixel blur",
         [] {
             BlurFilterParams p;
             p.BlurX = p.BlurY = 20;
             return static_cast<Filter*>(new BlurFilter(p));
         }},
        {"identity colour matrix", [] { return static_cast<Filter*>(new ColorMatrixFilter()); }},
    };
    for (const Case& c : cases) {
        SetFilter(box, c.Make(), true);
        const std::vector<Rgba> filtered = Frame();
        ASSERT_EQ(filtered.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            EXPECT_NEAR(filtered[i].r, plain[i].r, 1) << c.Name << " at " << i;
            EXPECT_NEAR(filtered[i].g, plain[i].g, 1) << c.Name << " at " << i;
            EXPECT_NEAR(filtered[i].b, plain[i].b, 1) << c.Name << " at " << i;
        }
    }
    HALStats stats;
    Hal->GetStats(&stats, true);
    EXPECT_GT(stats.RenderTargetChanges, 0); // the blocks did go through targets
}

TEST_F(BackEndFilters, ShadowLandsAtItsAngleAndDistance)
{
    struct Case {
        float Angle, Distance; // radians, pixels
        int Dx, Dy;
    };
    const Case cases[] = {{0, 6, 6, 0}, {float(M_PI / 2), 5, 0, 5}, {float(M_PI), 4, -4, 0}};
    for (const Case& c : cases) {
        Root->SetBackgroundColor(0xFFFFFFFF);
        TreeShape* s = Shape(Root, Rect(10, 10, 18, 18, 0xFFFF0000));
        BlurFilterParams p;
        p.Color = 0xFF000000;
        SetFilter(s, new ShadowFilter(p, c.Angle, c.Distance));
        const std::vector<Rgba> px = Frame();
        for (uint32_t y = 2; y < 30; ++y)
            for (uint32_t x = 2; x < 30; ++x) {
                const bool shape = x >= 10 && x < 18 && y >= 10 && y < 18;
                const int sx = int(x) - c.Dx, sy = int(y) - c.Dy;
                const bool shadow = sx >= 10 && sx < 18 && sy >= 10 && sy < 18;
                const Rgba want = shape ? Rgba{255, 0, 0, 255} : shadow ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
                EXPECT_EQ(At(px, x, y), want) << c.Angle << " at " << x << "," << y;
            }
        Root->Remove(0, 1);
    }
}

TEST_F(BackEndFilters, BlurSpreadsLikeABox)
{
    Root->SetBackgroundColor(0xFF000000);
    TreeShape* s = Shape(Root, Rect(10, 0, 20, 32, 0xFFFFFFFF));
    BlurFilterParams p;
    p.BlurX = 5 * 20; // a five-pixel box across
    SetFilter(s, new BlurFilter(p));
    const std::vector<Rgba> px = Frame();
    for (uint32_t x = 0; x < 32; ++x) {
        const double lo = x + 0.5 - 2.5, hi = x + 0.5 + 2.5;
        const double covered = std::max(0.0, std::min(hi, 20.0) - std::max(lo, 10.0)) / 5;
        EXPECT_NEAR(At(px, x, 16).r, 255 * covered, 2) << x;
    }
}

TEST_F(BackEndFilters, ColourMatrixGlowAndBevelGolden)
{
    Root->SetBackgroundColor(0xFF202020);
    auto place = [&](float x, float y, Filter* f) {
        TreeShape* s = Shape(Root, Rect(x, y, x + 8, y + 8, 0xFFFF8000));
        SetFilter(s, f);
    };
    auto* swap = new ColorMatrixFilter(); // red and blue exchanged
    const float m[20] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    std::memcpy(swap->Matrix, m, sizeof m);
    place(3, 3, swap);
    BlurFilterParams glow;
    glow.BlurX = glow.BlurY = 60;
    glow.Color = 0xFF00FFFF;
    glow.Strength = 2;
    place(19, 3, new GlowFilter(glow));
    BlurFilterParams bevel;
    bevel.BlurX = bevel.BlurY = 40;
    bevel.Color = 0xFFFFFFFF;
    bevel.Color2 = 0xFF000000;
    place(11, 19, new BevelFilter(bevel, float(M_PI / 4), 2));
    const std::vector<Rgba> px = Frame();
    EXPECT_EQ(At(px, 7, 7), (Rgba{0, 128, 255, 255})); // the matrix swapped red and blue
    // The glow lies outside its shape, in its colour, fading outwards; the shape keeps its own.
    EXPECT_EQ(At(px, 23, 7), (Rgba{255, 128, 0, 255}));
    EXPECT_GT(At(px, 18, 7).g, At(px, 17, 7).g);
    EXPECT_GT(At(px, 18, 7).b, 0x20);
    // The bevel lights the top-left edge and darkens the bottom-right one, inside the shape only.
    const Rgba lit = At(px, 12, 20), dark = At(px, 17, 25), outside = At(px, 9, 19);
    EXPECT_GT(lit.b, 0);
    EXPECT_LT(dark.r, 255);
    EXPECT_EQ(outside, (Rgba{0x20, 0x20, 0x20, 255}));
    ExpectGolden("filters", px);
}

TEST_F(BackEndFilters, FilteredContentInsideAMaskDrawsWithinIt)
{
    // The filter's own target starts with no mask; its result is then clipped by the mask around.
    Root->SetBackgroundColor(0xFF000000);
    TreeContainer* masked = Keep(TreeContainer::Create(Context));
    Root->Add(masked);
    TreeShape* m = Keep(TreeShape::Create(Context));
    m->SetMeshProvider(Rect(0, 0, 16, 32, 0xFFFFFFFF));
    masked->SetMaskNode(m);
    TreeShape* s = Shape(masked, Rect(4, 4, 28, 28, 0xFFFF0000));
    SetFilter(s, nullptr, true);
    const std::vector<Rgba> p = Frame();
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const bool red = x >= 4 && x < 16 && y >= 4 && y < 28;
            EXPECT_EQ(At(p, x, y), red ? (Rgba{255, 0, 0, 255}) : (Rgba{0, 0, 0, 255})) << x << "," << y;
        }
}
