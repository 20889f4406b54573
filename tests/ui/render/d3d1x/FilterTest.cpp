#include "tests/ui/render/d3d1x/BackEndTestSupport.h"
#include "tests/ui/render/d3d1x/FilterModel.h"
#include "tests/ui/render/d3d1x/PixelModel.h"

#include "ui/render/core/RenderBufferManager.h"
#include "ui/render/image/BevelFilter.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/ColorMatrixFilter.h"
#include "ui/render/image/ConvolutionFilter.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/image/GlowFilter.h"
#include "ui/render/image/GradientFilter.h"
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

namespace {

class BackEndFilterModel : public BackEndFilters {
protected:
    // Every pixel against the model laid over the background; reports the worst one.
    void ExpectModel(const char* name, const std::vector<Rgba>& px, const Model& want, uint32_t background,
                     int tolerance)
    {
        ExpectPicture(name, px, Width, want, background, tolerance);
    }
    // Each case's filter on an orange square at (11, 11), 10 pixels wide, against the model.
    template <size_t N> void ExpectEach(const Effect (&cases)[N])
    {
        constexpr uint32_t kBackground = 0xFF204060;
        Root->SetBackgroundColor(kBackground);
        for (const Effect& e : cases) {
            TreeShape* s = Shape(Root, Rect(11, 11, 21, 21, e.Shape));
            SetFilter(s, MakeFilter(e));
            const std::vector<Rgba> px = Frame();
            const Model want = Expected(e, Square(Width, Height, 11, 11, 21, 21, e.Shape));
            ExpectModel(e.Name, px, want, kBackground, e.Tolerance);
            Root->Remove(0, 1);
        }
    }
};

} // namespace

TEST_F(BackEndFilterModel, EachSettingDrawsWhatTheModelWorksOut)
{
    const Effect cases[] = {
        {.Name = "blur", .Kind = FilterKind_Blur, .BlurX = 4, .BlurY = 4},
        {.Name = "blur x only, half alpha", .Kind = FilterKind_Blur, .BlurX = 6, .Shape = 0x80FF8000},
        {.Name = "blur quality 3", .Kind = FilterKind_Blur, .BlurX = 3, .BlurY = 2, .Quality = 3},
        {.Name = "blur fractional", .Kind = FilterKind_Blur, .BlurX = 3.5, .BlurY = 2.5, .Quality = 2},
        {.Name = "shadow", .Kind = FilterKind_Shadow, .BlurX = 2, .BlurY = 2, .Distance = 3},
        {.Name = "shadow of a negative blur", .Kind = FilterKind_Shadow, .BlurX = -3, .BlurY = -3, .Distance = 3},
        {.Name = "shadow down", .Kind = FilterKind_Shadow, .BlurX = 3, .BlurY = 3, .Angle = 90, .Distance = 4},
        {.Name = "shadow 45", .Kind = FilterKind_Shadow, .BlurX = 4, .BlurY = 4, .Angle = 45, .Distance = 4},
        {.Name = "shadow colour alpha", .Kind = FilterKind_Shadow, .BlurX = 4, .BlurY = 4, .Angle = 180,
         .Distance = 2, .Color = 0x80FFFFFF},
        {.Name = "shadow strength", .Kind = FilterKind_Shadow, .BlurX = 6, .BlurY = 6, .Distance = 2, .Strength = 2.5},
        {.Name = "shadow weak", .Kind = FilterKind_Shadow, .BlurX = 4, .BlurY = 4, .Distance = 2, .Strength = 0.4},
        {.Name = "shadow inner", .Kind = FilterKind_Shadow, .BlurX = 3, .BlurY = 3, .Angle = 45, .Distance = 3,
         .Inner = true},
        {.Name = "shadow knockout", .Kind = FilterKind_Shadow, .BlurX = 3, .BlurY = 3, .Distance = 3,
         .Color = 0xFFFFFFFF, .Knockout = true},
        {.Name = "shadow hide object", .Kind = FilterKind_Shadow, .BlurX = 3, .BlurY = 3, .Distance = 3,
         .Color = 0xFFFFFFFF, .Hide = true},
        {.Name = "shadow inner knockout", .Kind = FilterKind_Shadow, .BlurX = 3, .BlurY = 3, .Angle = 45,
         .Distance = 3, .Color = 0xFF00FF00, .Inner = true, .Knockout = true},
        {.Name = "glow", .Kind = FilterKind_Glow, .BlurX = 4, .BlurY = 4, .Strength = 2, .Color = 0xFF00FFFF},
        {.Name = "glow inner", .Kind = FilterKind_Glow, .BlurX = 4, .BlurY = 4, .Strength = 2, .Color = 0xFF00FFFF,
         .Inner = true},
        {.Name = "glow knockout", .Kind = FilterKind_Glow, .BlurX = 4, .BlurY = 4, .Color = 0xFF00FFFF,
         .Knockout = true},
        {.Name = "glow inner knockout", .Kind = FilterKind_Glow, .BlurX = 4, .BlurY = 4, .Color = 0xFF00FFFF,
         .Inner = true, .Knockout = true},
        {.Name = "bevel inner", .Kind = FilterKind_Bevel, .BlurX = 2, .BlurY = 2, .Angle = 45, .Distance = 2,
         .Color = 0xFFFFFFFF, .Color2 = 0xFF000000, .Inner = true},
        {.Name = "bevel outer", .Kind = FilterKind_Bevel, .BlurX = 3, .BlurY = 3, .Angle = 45, .Distance = 3,
         .Color = 0xFFFFFFFF, .Color2 = 0xFF000000},
        {.Name = "bevel full", .Kind = FilterKind_Bevel, .BlurX = 3, .BlurY = 3, .Angle = 0, .Distance = 2,
         .Color = 0xFFFFFFFF, .Color2 = 0xC0000000, .Full = true},
        {.Name = "bevel knockout", .Kind = FilterKind_Bevel, .BlurX = 3, .BlurY = 3, .Angle = 90, .Distance = 2,
         .Strength = 2, .Color = 0xFFFFFF00, .Color2 = 0xFF0000FF, .Inner = true, .Knockout = true},
        {.Name = "gradient glow", .Kind = FilterKind_GradientGlow, .BlurX = 5, .BlurY = 5, .Strength = 1.5,
         .Stops = {{0, 0x00FFFFFF}, {128, 0xFF00FF00}, {255, 0xFFFF00FF}}},
        {.Name = "gradient glow inner", .Kind = FilterKind_GradientGlow, .BlurX = 4, .BlurY = 4, .Inner = true,
         .Stops = {{0, 0x00000000}, {255, 0xFF0000FF}}},
        {.Name = "gradient bevel", .Kind = FilterKind_GradientBevel, .BlurX = 3, .BlurY = 3, .Angle = 45,
         .Distance = 3, .Inner = true, .Stops = {{0, 0xFFFFFFFF}, {128, 0x00FF0000}, {255, 0xFF000000}}},
        {.Name = "gradient bevel outer", .Kind = FilterKind_GradientBevel, .BlurX = 3, .BlurY = 3, .Angle = 135,
         .Distance = 3, .Stops = {{0, 0xFFFFFF00}, {128, 0x00FF0000}, {255, 0xFF0000FF}}},
    };
    ExpectEach(cases);
}

TEST_F(BackEndFilterModel, BlurSizesShadowSignsAndBevelColoursDrawWhatTheModelWorksOut)
{
    const Effect cases[] = {
        // Odd and even sizes on the two axes, one axis left alone, a blur under two pixels and a
        // wide one at quality 3 whose reach (three half boxes) nearly fills the frame.
        {.Name = "blur odd sizes quality 2", .Kind = FilterKind_Blur, .BlurX = 5, .BlurY = 3, .Quality = 2},
        {.Name = "blur y only quality 3", .Kind = FilterKind_Blur, .BlurY = 3, .Quality = 3},
        {.Name = "blur of a pixel and a half", .Kind = FilterKind_Blur, .BlurX = 1.5, .BlurY = 1.5},
        {.Name = "blur wide quality 3", .Kind = FilterKind_Blur, .BlurX = 7, .BlurY = 6, .Quality = 3},
        {.Name = "blur even quality 2, half alpha", .Kind = FilterKind_Blur, .BlurX = 2, .BlurY = 4, .Quality = 2,
         .Shape = 0x6000FF80},
        {.Name = "shadow negative distance", .Kind = FilterKind_Shadow, .BlurX = 2, .BlurY = 2, .Distance = -4},
        {.Name = "shadow up and left", .Kind = FilterKind_Shadow, .BlurX = 3, .BlurY = 3, .Angle = -135,
         .Distance = 3},
        {.Name = "shadow negative angle and distance", .Kind = FilterKind_Shadow, .BlurX = 2, .BlurY = 4,
         .Angle = -60, .Distance = -3, .Color = 0xC00000FF},
        {.Name = "shadow strength 10", .Kind = FilterKind_Shadow, .BlurX = 4, .BlurY = 4, .Distance = 2,
         .Strength = 10},
        {.Name = "shadow inner strength 3 quality 2", .Kind = FilterKind_Shadow, .BlurX = 3, .BlurY = 3,
         .Quality = 2, .Angle = 225, .Distance = 2, .Strength = 3, .Color = 0xFF0000FF, .Inner = true},
        {.Name = "glow half colour alpha, weak", .Kind = FilterKind_Glow, .BlurX = 5, .BlurY = 3, .Strength = 0.5,
         .Color = 0x80FF00FF},
        {.Name = "glow inner strength 3", .Kind = FilterKind_Glow, .BlurX = 4, .BlurY = 4, .Strength = 3,
         .Color = 0xFF00FF00, .Inner = true},
        {.Name = "bevel outer lit from below, colours with alpha", .Kind = FilterKind_Bevel, .BlurX = 3,
         .BlurY = 3, .Angle = 225, .Distance = 3, .Strength = 1.5, .Color = 0x80FFFF00, .Color2 = 0xC00000FF},
        {.Name = "bevel full knockout", .Kind = FilterKind_Bevel, .BlurX = 2, .BlurY = 2, .Angle = 180,
         .Distance = 3, .Color = 0xFFFFFFFF, .Color2 = 0xFF000000, .Knockout = true, .Full = true},
        {.Name = "bevel inner quality 2 at -45", .Kind = FilterKind_Bevel, .BlurX = 2, .BlurY = 2, .Quality = 2,
         .Angle = -45, .Distance = 3, .Color = 0xFF00FFFF, .Color2 = 0xFFFF0000, .Inner = true},
    };
    ExpectEach(cases);
}

namespace {

// Two overlapping squares, the upper one half transparent, as drawn one over the other.
Model TwoSquares(uint32_t w, uint32_t h)
{
    Model m = Square(w, h, 8, 8, 16, 16, 0xFFFF8000);
    const Model top = Square(w, h, 12, 12, 22, 22, 0x8000FF80);
    for (size_t i = 0; i < m.P.size(); ++i) m.P[i] = Add(top.P[i], Scale(m.P[i], 1 - top.P[i].a));
    return m;
}

Px Plain(const Px& p) { return p.a > 0 ? Px{p.r / p.a, p.g / p.a, p.b / p.a, p.a} : Px{}; }
Px Clamped(const Px& p)
{
    return {std::clamp(p.r, 0.0, 1.0), std::clamp(p.g, 0.0, 1.0), std::clamp(p.b, 0.0, 1.0), std::clamp(p.a, 0.0, 1.0)};
}

// A colour matrix as a script writes it: four rows of five, the fifth an offset from 0 to 255.
struct MatrixCase {
    const char* Name;
    float Rows[20];
};

// A convolution as a script writes it: the bias from 0 to 255.
struct KernelCase {
    const char* Name;
    uint32_t X, Y;
    std::vector<float> Kernel;
    float Divisor, Bias;
    bool PreserveAlpha, Clamp;
    uint32_t Color;
};

} // namespace

TEST_F(BackEndFilterModel, ColourMatrixWorksOnPlainColoursWithOffsetsInBytes)
{
    constexpr uint32_t kBackground = 0xFF204060;
    const MatrixCase cases[] = {
        {"swap red and blue", {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"offsets", {0.5f, 0.5f, 0, 0, 40, 0, 1, 0, 0, -30, 0, 0, 0.5f, 0, 100, 0, 0, 0, 1, 0}},
        {"alpha from red, raised", {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 0, 0, 64}},
        {"alpha halved", {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5f, 0}},
        // Past 255 and below 0 each channel is clamped; alpha doubled is full on the half square.
        {"clamped at both ends", {2, 0, 0, 0, 100, 0, 1, 0, 0, -300, 0, 0, 3, 0, 0, 0, 0, 0, 2, 0}},
        {"colours from alpha, alpha cut", {0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 1, 1, 1, 0, -255, 0, 0, 0, 1, -100}},
    };
    Root->SetBackgroundColor(kBackground);
    for (const MatrixCase& c : cases) {
        TreeContainer* box = Keep(TreeContainer::Create(Context));
        Root->Add(box);
        Shape(box, Rect(8, 8, 16, 16, 0xFFFF8000));
        Shape(box, Rect(12, 12, 22, 22, 0x8000FF80));
        auto* f = new ColorMatrixFilter();
        for (int i = 0; i < 20; ++i) // as the timeline's and the script's filters keep them
            f->Matrix[i % 5 < 4 ? 4 * (i / 5) + i % 5 : 16 + i / 5] = i % 5 < 4 ? c.Rows[i] : c.Rows[i] / 255;
        SetFilter(box, f);
        const std::vector<Rgba> px = Frame();
        const Model src = TwoSquares(Width, Height);
        Model want = src;
        for (int y = 8; y < 22; ++y) // over the object's bounds
            for (int x = 8; x < 22; ++x) {
                const Px p = Plain(src.Get(x, y));
                const double in[4] = {p.r * 255, p.g * 255, p.b * 255, p.a * 255};
                double out[4];
                for (int r = 0; r < 4; ++r) {
                    out[r] = c.Rows[r * 5 + 4];
                    for (int k = 0; k < 4; ++k) out[r] += c.Rows[r * 5 + k] * in[k];
                }
                const Px q = Clamped({out[0] / 255, out[1] / 255, out[2] / 255, out[3] / 255});
                want.At(x, y) = {q.r * q.a, q.g * q.a, q.b * q.a, q.a};
            }
        ExpectModel(c.Name, px, want, kBackground, 4);
        Root->Remove(0, 1);
    }
}

TEST_F(BackEndFilterModel, ConvolutionDividesBiasesAndTreatsEdgesAsAsked)
{
    constexpr uint32_t kBackground = 0xFF204060;
    const KernelCase cases[] = {
        {"sharpen, alpha kept", 3, 3, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1, 0, true, true, 0},
        {"box, alpha convolved", 3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0, false, true, 0},
        {"edges in a colour", 3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0, false, false, 0x80FF0000},
        {"divisor 0 and a bias", 3, 1, {0.5f, 0, 0.5f}, 0, 40, false, true, 0},
        {"bias, alpha kept, edge colour", 1, 3, {1, 1, 1}, 3, -20, true, false, 0xFF0000FF},
        {"wide", 5, 3, {1, 0, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0, 0, 1}, 6, 0, false, true, 0},
    };
    Root->SetBackgroundColor(kBackground);
    for (const KernelCase& c : cases) {
        TreeContainer* box = Keep(TreeContainer::Create(Context));
        Root->Add(box);
        Shape(box, Rect(8, 8, 16, 16, 0xFFFF8000));
        Shape(box, Rect(12, 12, 22, 22, 0x8000FF80));
        auto* f = new ConvolutionFilter();
        ASSERT_TRUE(f->SetMatrix(c.X, c.Y, c.Kernel.data()));
        f->Divisor = c.Divisor;
        f->Bias = c.Bias / 255; // as the timeline's filters keep it
        f->PreserveAlpha = c.PreserveAlpha;
        f->Clamp = c.Clamp;
        f->Color = c.Color;
        SetFilter(box, f);
        const std::vector<Rgba> px = Frame();
        const Model src = TwoSquares(Width, Height);
        Model want = src;
        const int x0 = 8, y0 = 8, x1 = 22, y1 = 22; // the object's bounds: the image convolved
        const double divisor = c.Divisor != 0 ? c.Divisor : 1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Px sum;
                for (uint32_t row = 0; row < c.Y; ++row)
                    for (uint32_t col = 0; col < c.X; ++col) {
                        int sx = x + int(col) - int(c.X / 2), sy = y + int(row) - int(c.Y / 2);
                        Px p;
                        if (sx >= x0 && sx < x1 && sy >= y0 && sy < y1) {
                            p = src.Get(sx, sy);
                        } else if (c.Clamp) {
                            p = src.Get(std::clamp(sx, x0, x1 - 1), std::clamp(sy, y0, y1 - 1));
                        } else {
                            p = Weigh(c.Color);
                        }
                        sum = Add(sum, Scale(c.PreserveAlpha ? Plain(p) : p, c.Kernel[row * c.X + col]));
                    }
                const double bias = c.Bias / 255;
                Px r = Clamped({sum.r / divisor + bias, sum.g / divisor + bias, sum.b / divisor + bias,
                                sum.a / divisor + bias});
                if (c.PreserveAlpha) {
                    const double a = src.Get(x, y).a;
                    r = {r.r * a, r.g * a, r.b * a, a};
                } else {
                    r = {std::min(r.r, r.a), std::min(r.g, r.a), std::min(r.b, r.a), r.a};
                }
                want.At(x, y) = r;
            }
        ExpectModel(c.Name, px, want, kBackground, 4);
        Root->Remove(0, 1);
    }
}

// A list of filters acts in its order, each on the picture the one before it left; filters of a
// square drawn at twice its size act in screen pixels, on the square as it lands on the screen. A
// square off the frame's edge still casts its shadow and spreads its blur onto the frame: the
// model works on a picture wider than the frame.
TEST_F(BackEndFilterModel, FilterListsScaledAndCutObjectsDrawWhatTheModelWorksOut)
{
    constexpr uint32_t kBackground = 0xFF204060;
    constexpr int kPad = 16;
    const Effect blur{.Name = "blur", .Kind = FilterKind_Blur, .BlurX = 3, .BlurY = 2};
    const Effect wide{.Name = "wide blur", .Kind = FilterKind_Blur, .BlurX = 8, .BlurY = 5, .Quality = 2};
    const Effect shadow{.Name = "shadow", .Kind = FilterKind_Shadow, .BlurX = 2, .BlurY = 2, .Angle = 30,
                        .Distance = 4, .Color = 0xFF0000FF};
    const Effect farShadow{.Name = "far shadow", .Kind = FilterKind_Shadow, .BlurX = 2, .BlurY = 2, .Distance = 8,
                           .Color = 0xFF0000FF};
    const Effect glow{.Name = "glow", .Kind = FilterKind_Glow, .BlurX = 4, .BlurY = 4, .Strength = 2,
                      .Color = 0xFF00FF00};
    const Effect inner{.Name = "inner shadow", .Kind = FilterKind_Shadow, .BlurX = 2, .BlurY = 2, .Angle = 45,
                       .Distance = 2, .Color = 0xFFFFFFFF, .Inner = true};
    const Effect bevel{.Name = "bevel", .Kind = FilterKind_Bevel, .BlurX = 2, .BlurY = 2, .Angle = 45, .Distance = 2,
                       .Color = 0xFFFFFFFF, .Color2 = 0xFF000000, .Inner = true};
    const Effect outerBevel{.Name = "outer bevel", .Kind = FilterKind_Bevel, .BlurX = 2, .BlurY = 2, .Angle = 0,
                            .Distance = 6, .Color = 0xFFFFFFFF, .Color2 = 0xFF000000};
    const Effect knockout{.Name = "knocked-out glow", .Kind = FilterKind_Glow, .BlurX = 3, .BlurY = 3,
                          .Color = 0xFFFFFF00, .Knockout = true};
    struct Case {
        const char* Name;
        std::vector<Effect> List;
        float Scale = 1;
        int X0 = 11, Y0 = 11; // the square's corner on the screen; it is 10 pixels wide
        bool InParent = false; // the scale is the parent's, the filter the square's own
    };
    const Case cases[] = {
        {"blur, then shadow", {blur, shadow}},
        {"shadow, then blur", {shadow, blur}},
        {"glow, then inner shadow", {glow, inner}},
        {"inner shadow, then glow", {inner, glow}},
        {"knocked-out glow, then shadow", {knockout, shadow}},
        {"shadow of a square scaled by 2", {shadow}, 2},
        {"blur of a square scaled by 2", {blur}, 2},
        {"bevel, then glow of a square scaled by 2", {bevel, glow}, 2},
        {"shadow of a square left of the frame", {farShadow}, 1, -9},
        {"blur of a square above the frame", {wide}, 1, 11, -11},
        {"outer bevel of a square past the frame's right edge", {outerBevel}, 1, 33},
        {"glow of a square scaled by 2 across the top left corner", {glow}, 2, -4, -6},
        {"shadow of a square in a parent scaled by 2", {shadow}, 2, 11, 11, true},
        {"bevel, then glow of a square in a parent scaled by 2", {bevel, glow}, 2, 11, 11, true},
    };
    Root->SetBackgroundColor(kBackground);
    for (const Case& c : cases) {
        const float side = 10 / c.Scale, x = float(c.X0) / c.Scale, y = float(c.Y0) / c.Scale;
        TreeContainer* parent = Root;
        if (c.InParent) {
            parent = Keep(TreeContainer::Create(Context));
            parent->SetMatrix(Matrix2x4::Scaling(c.Scale, c.Scale));
            Root->Add(parent);
        }
        TreeShape* s = Shape(parent, Rect(x, y, x + side, y + side, 0xFFFF8000),
                             c.InParent ? Matrix2x4() : Matrix2x4::Scaling(c.Scale, c.Scale));
        auto* set = new FilterSet();
        for (const Effect& e : c.List) {
            Filter* f = MakeFilter(e);
            set->AddFilter(f);
            f->Release();
        }
        s->SetFilters(set);
        set->Release();
        const std::vector<Rgba> px = Frame();
        Model wider = Square(Width + 2 * kPad, Height + 2 * kPad, c.X0 + kPad, c.Y0 + kPad, c.X0 + kPad + 10,
                             c.Y0 + kPad + 10, 0xFFFF8000);
        int tolerance = 2; // each filter's result is held in bytes before the next reads it
        for (const Effect& e : c.List) {
            wider = Expected(e, wider);
            tolerance = std::max(tolerance, e.Tolerance + 2);
        }
        Model want{Width, Height, std::vector<Px>(size_t(Width) * Height)};
        for (int iy = 0; iy < int(Height); ++iy)
            for (int ix = 0; ix < int(Width); ++ix) want.At(ix, iy) = wider.Get(ix + kPad, iy + kPad);
        ExpectModel(c.Name, px, want, kBackground, tolerance);
        Root->Remove(0, 1);
    }
}
