#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include "ui/render/core/RenderBufferManager.h"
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
    bevel.Mode = 0x20; // inner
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

// A filtered block inside another, away from the outer target's corner: what the outer block
// draws after the inner one's result keeps its place too.
TEST_F(BackEndFilters, NestedBlocksAwayFromTheCornerKeepTheirPlaces)
{
    Root->SetBackgroundColor(0xFF000000);
    TreeContainer* outer = Keep(TreeContainer::Create(Context));
    Root->Add(outer);
    Shape(outer, Rect(5, 5, 12, 12, 0xFF00FF00));
    TreeContainer* inner = Keep(TreeContainer::Create(Context));
    outer->Add(inner);
    Shape(inner, Rect(14, 7, 20, 13, 0xFFFF0000));
    Shape(outer, Rect(9, 18, 27, 26, 0xFF0000FF));
    const std::vector<Rgba> plain = Frame();
    SetFilter(outer, nullptr, true);
    SetFilter(inner, nullptr, true);
    const std::vector<Rgba> nested = Frame();
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x) EXPECT_EQ(At(nested, x, y), At(plain, x, y)) << x << "," << y;
}

namespace {

// A white bar from x0 to x1 (pixels, full height) blurred across by a box of width pixels, as the
// CPU works it out: the share of the box over the bar at the pixel's centre.
double BoxCover(uint32_t x, double x0, double x1, double width)
{
    const double lo = x + 0.5 - width / 2, hi = x + 0.5 + width / 2;
    return std::max(0.0, std::min(hi, x1) - std::max(lo, x0)) / width;
}

class BackEndFilterCache : public BackEndFilters {
protected:
    // A bar in a container whose filter is a horizontal box blur.
    void SetUp() override
    {
        BackEndFilters::SetUp();
        if (IsSkipped()) return;
        Root->SetBackgroundColor(0xFF000000);
        Build();
    }
    // The scene afresh, in place of what the root held.
    void Build()
    {
        if (Box) Root->Remove(0, 1);
        Box = Keep(TreeContainer::Create(Context));
        Root->Add(Box);
        Bar = Shape(Box, Rect(10, 0, 20, 32, 0xFFFFFFFF));
        SetFilter(Box, Blur(5));
    }
    static Filter* Blur(float pixels)
    {
        BlurFilterParams p;
        p.BlurX = pixels * 20;
        return new BlurFilter(p);
    }
    // One frame and the filter passes it drew.
    std::vector<Rgba> Frame(int32_t* passes)
    {
        Hal->GetStats(&Stats, true);
        std::vector<Rgba> px = BackEnd::Frame();
        Hal->GetStats(&Stats, true);
        *passes = Stats.FilterPasses;
        return px;
    }
    // Row 16 against the blurred bar, each channel scaled by its weight.
    void ExpectBar(const std::vector<Rgba>& px, double x0, double x1, double width, const char* what,
                   double r = 1, double g = 1, double b = 1)
    {
        for (uint32_t x = 0; x < Width; ++x) {
            const double c = 255 * BoxCover(x, x0, x1, width);
            EXPECT_NEAR(At(px, x, 16).r, c * r, 2) << what << " at " << x;
            EXPECT_NEAR(At(px, x, 16).g, c * g, 2) << what << " at " << x;
            EXPECT_NEAR(At(px, x, 16).b, c * b, 2) << what << " at " << x;
        }
    }

    TreeContainer* Box = nullptr;
    TreeShape* Bar = nullptr;
    HALStats Stats;
};

} // namespace

TEST_F(BackEndFilterCache, UnchangedBlockIsDrawnFromItsKeptResult)
{
    int32_t passes = 0;
    const std::vector<Rgba> fresh = Frame(&passes);
    EXPECT_GT(passes, 0);
    ExpectBar(fresh, 10, 20, 5, "fresh");
    const std::vector<Rgba> kept = Frame(&passes);
    EXPECT_EQ(passes, 0) << "an unchanged block filtered again";
    EXPECT_EQ(kept, fresh);

    // A move by whole pixels keeps the result and draws it at the new place.
    Box->SetMatrix(Matrix2x4::Translation(3 * 20, 0));
    const std::vector<Rgba> moved = Frame(&passes);
    EXPECT_EQ(passes, 0) << "a blur filtered again after a move";
    ExpectBar(moved, 13, 23, 5, "moved");
    ExpectGolden("filter_cache_moved", moved);

    // The colour transform tints the kept result without filtering again.
    Cxform half;
    half.Mul[0] = 0.5f;
    half.Mul[2] = 0;
    Box->SetCxform(half);
    const std::vector<Rgba> tinted = Frame(&passes);
    EXPECT_EQ(passes, 0);
    ExpectBar(tinted, 13, 23, 5, "tinted", 0.5, 1, 0);
}

TEST_F(BackEndFilterCache, ChangesThatMakeTheResultStaleFilterAgain)
{
    enum Change { Content, NewFilter, Scale, ChildMoved };
    struct Case {
        const char* Name;
        Change What;
        double X0, X1, Width, R, G, B; // what the fresh pass then shows
    };
    const Case cases[] = {
        {"content", Content, 10, 20, 5, 1, 0, 1},
        {"filter", NewFilter, 10, 20, 9, 1, 1, 1},
        {"scale", Scale, 15, 30, 5, 1, 1, 1},
        {"child moved", ChildMoved, 6, 16, 5, 1, 1, 1},
    };
    for (const Case& c : cases) {
        Build();
        int32_t passes = 0;
        Frame(&passes);
        Frame(&passes);
        ASSERT_EQ(passes, 0) << c.Name;
        switch (c.What) {
        case Content: Bar->SetMeshProvider(Rect(10, 0, 20, 32, 0xFFFF00FF)); break;
        case NewFilter: SetFilter(Box, Blur(9)); break;
        case Scale: Box->SetMatrix(Matrix2x4::Scaling(1.5f, 1)); break;
        case ChildMoved: Bar->SetMatrix(Matrix2x4::Translation(-4 * 20, 0)); break;
        }
        const std::vector<Rgba> px = Frame(&passes);
        EXPECT_GT(passes, 0) << c.Name << ": the stale result was drawn";
        ExpectBar(px, c.X0, c.X1, c.Width, c.Name, c.R, c.G, c.B);
        // Once redrawn, the new result is kept in turn.
        EXPECT_EQ(Frame(&passes), px) << c.Name;
        EXPECT_EQ(passes, 0) << c.Name;
    }
}

TEST_F(BackEndFilterCache, PoolTakingTheResultBackFiltersAgain)
{
    // The pool needs its memory (every target it keeps for reuse goes), or the targets are
    // released around a resize: the kept result goes with them.
    for (bool resize : {false, true}) {
        int32_t passes = 0;
        const std::vector<Rgba> fresh = Frame(&passes);
        if (resize) {
            Hal->ReleaseRenderTargets(nullptr);
            DeviceContext->OMSetRenderTargets(1, &TargetView, DepthView); // the same size again
            ASSERT_TRUE(Hal->ReacquireRenderTargets(nullptr));
        } else {
            Hal->GetRenderBufferManager()->ReleaseAll();
        }
        const std::vector<Rgba> again = Frame(&passes);
        EXPECT_GT(passes, 0) << resize;
        EXPECT_EQ(again, fresh) << resize;
    }
}
