#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/image/BevelFilter.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/GlowFilter.h"
#include "ui/render/image/ShadowFilter.h"
#include "ui/render/image/CacheAsBitmapFilter.h"
#include "ui/render/image/ColorMatrixFilter.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/FilterSet.h"

#include <cmath>

using namespace Vantorium;
using namespace Vantorium::Render;

using RenderFilters = KernelTest;

namespace {

BlurFilterParams Params(float blurX, float blurY, uint32_t color = 0xFF000000, uint32_t passes = 1)
{
    BlurFilterParams p;
    p.BlurX = blurX;
    p.BlurY = blurY;
    p.Color = color;
    p.Passes = passes;
    return p;
}

} // namespace

TEST_F(RenderFilters, VisibleEffectRules)
{
    struct Case {
        Filter* F;
        bool Visible;
    } cases[] = {
        {new BlurFilter(Params(20, 20)), false},
        {new BlurFilter(Params(21, 20)), true},
        {new BlurFilter(Params(40, 40, 0, 0)), false},
        {new GlowFilter(Params(0, 0, 0x00FF0000)), false},
        {new GlowFilter(Params(0, 0, 0x01FF0000)), true},
        {new ShadowFilter(Params(0, 0, 0x80000000, 0), 0, 4), false},
        {new BevelFilter(Params(0, 0, 0, 1), 0, 4), false},
        {new BevelFilter([] { auto p = Params(0, 0, 0); p.Color2 = 0xFF000000; return p; }(), 0, 4), true},
        {new ColorMatrixFilter(), false},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.F, nullptr);
        EXPECT_EQ(c.F->HasVisibleEffect(), c.Visible) << "kind " << c.F->Kind;
        c.F->Release();
    }
    auto* cm = new ColorMatrixFilter();
    cm->Matrix[19] = -0.0f; // differs byte for byte from the default
    EXPECT_TRUE(cm->HasVisibleEffect());
    cm->Release();
}

TEST_F(RenderFilters, ShadowOffsetsComeFromAngleAndDistance)
{
    auto* shadow = new ShadowFilter(Params(0, 0), 0, 4);
    EXPECT_FLOAT_EQ(shadow->Params.OffsetX, 80);
    EXPECT_FLOAT_EQ(shadow->Params.OffsetY, 0);
    EXPECT_FLOAT_EQ(shadow->Distance, 80);
    auto* copy = static_cast<ShadowFilter*>(shadow->Clone(nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Kind, FilterKind_Shadow);
    EXPECT_FLOAT_EQ(copy->Params.OffsetX, 80);
    EXPECT_FLOAT_EQ(copy->Distance, 80);
    auto* bevel = new BevelFilter(Params(0, 0), float(M_PI / 2), 2);
    EXPECT_NEAR(bevel->Params.OffsetY, 40, 1e-4);
    copy->Release();
    shadow->Release();
    bevel->Release();
}

TEST_F(RenderFilters, CacheAsBitmapFlagAndLoneMarker)
{
    auto* set = new FilterSet();
    set->SetCacheAsBitmap(true);
    ASSERT_EQ(set->GetFilterCount(), 1u);
    EXPECT_EQ(set->GetFilter(0)->Kind, FilterKind_CacheAsBitmap);
    EXPECT_TRUE(set->HasVisibleEffect());
    auto* blur = new BlurFilter(Params(40, 40));
    set->AddFilter(blur);
    ASSERT_EQ(set->GetFilterCount(), 1u);
    EXPECT_EQ(set->GetFilter(0), blur);
    EXPECT_TRUE(set->GetCacheAsBitmap());

    auto* glow = new GlowFilter(Params(0, 0));
    set->AddFilter(glow);
    set->SetCacheAsBitmap(false);
    EXPECT_EQ(set->GetFilterCount(), 2u) << "clearing the flag keeps real filters";
    EXPECT_FALSE(set->GetCacheAsBitmap());
    set->RemoveFilter(0);
    EXPECT_EQ(set->GetFilter(0), glow);
    blur->Release();
    glow->Release();
    set->Release();
}

TEST_F(RenderFilters, TransformChangesAndClones)
{
    auto* blur = new BlurFilter(Params(40, 40));
    auto* shadow = new ShadowFilter(Params(0, 0), 1, 2);
    auto* blurOnly = new FilterSet(blur);
    auto* withShadow = new FilterSet(blur);
    withShadow->AddFilter(shadow);
    EXPECT_TRUE(withShadow->SurvivesTransformChange(true, false, false));
    EXPECT_FALSE(withShadow->SurvivesTransformChange(false, true, false));
    EXPECT_TRUE(blurOnly->SurvivesTransformChange(false, true, false));
    EXPECT_FALSE(blurOnly->SurvivesTransformChange(false, false, true));
    EXPECT_TRUE((FilterSet().SurvivesTransformChange(true, true, true)));

    const int32_t before = blur->GetRefCount();
    FilterSet* shallow = withShadow->Clone(false);
    ASSERT_NE(shallow, nullptr);
    EXPECT_EQ(shallow->GetFilter(0), blur);
    EXPECT_EQ(blur->GetRefCount(), before + 1);
    FilterSet* deep = withShadow->Clone(true);
    ASSERT_NE(deep, nullptr);
    EXPECT_NE(deep->GetFilter(0), blur);
    EXPECT_EQ(blur->GetRefCount(), before + 1);
    EXPECT_EQ(static_cast<ShadowFilter*>(deep->GetFilter(1))->Params.OffsetX, shadow->Params.OffsetX);
    deep->Release();
    shallow->Release();
    EXPECT_EQ(blur->GetRefCount(), before);
    withShadow->Release();
    blurOnly->Release();
    shadow->Release();
    blur->Release();
}

TEST_F(RenderFilters, ArrayGrowsAndShrinksWithReleases)
{
    auto* set = new FilterSet();
    auto* blur = new BlurFilter(Params(40, 40));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(set->AddFilter(blur));
    EXPECT_EQ(blur->GetRefCount(), 21);
    for (int i = 0; i < 19; ++i) set->RemoveFilter(0);
    EXPECT_EQ(set->GetFilterCount(), 1u);
    EXPECT_EQ(blur->GetRefCount(), 2);
    set->Release();
    EXPECT_EQ(blur->GetRefCount(), 1);
    blur->Release();
}

TEST_F(RenderFilters, EachKindSurvivesTheTransformChangesItAllows)
{
    CacheAsBitmapFilter* marker = CacheAsBitmapFilter::GetShared();
    struct Case {
        Filter* F;
        bool RotationBreaks; // shadows and bevels are offset along an angle in the object's space
    } cases[] = {
        {new BlurFilter(Params(40, 40)), false},
        {new GlowFilter(Params(40, 40)), false},
        {new ShadowFilter(Params(40, 40), 1, 4), true},
        {new BevelFilter(Params(40, 40), 1, 4), true},
        {new ColorMatrixFilter(), false},
        {marker, false},
    };
    for (const Case& c : cases) {
        for (int bits = 0; bits < 8; ++bits) {
            const bool t = bits & 1, r = bits & 2, s = bits & 4;
            EXPECT_EQ(c.F->SurvivesTransformChange(t, r, s), !s && !(r && c.RotationBreaks))
                << "kind " << c.F->Kind << " changes " << bits;
        }
        Filter* copy = c.F->Clone(nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Kind, c.F->Kind);
        EXPECT_EQ(copy->HasVisibleEffect(), c.F->HasVisibleEffect());
        EXPECT_EQ(copy == c.F, c.F->Kind == FilterKind_CacheAsBitmap) << "only the marker is shared";
        copy->Release();
        c.F->Release();
    }
}

TEST_F(RenderFilters, FilterRectCoversEachKindsOutput)
{
    // The pixel rectangle 0, 0, 5, 5 is 0, 0, 100, 100 in twips.
    struct Case {
        Filter* F;
        RectF Expected;
    };
    const Case cases[] = {
        {nullptr, {0, 0, 100, 100}},
        {new ColorMatrixFilter(), {0, 0, 100, 100}},
        // Blur 40 x 0: 60 x 20 twips each side, then half a pixel out.
        {new BlurFilter(Params(40, 0)), {-70, -30, 170, 130}},
        {new BlurFilter(Params(40, 0, 0xFF000000, 2)), {-130, -50, 230, 150}},
        // A bevel counts twice; its offset (20, 0) widens the right side only.
        {new BevelFilter(Params(0, 0), 0, 1), {-50, -50, 190, 150}},
        {new ShadowFilter(Params(0, 0), 0, 1), {-30, -30, 150, 130}},
        // Sizes as drawn: a negative blur or no number is none, a huge one 255 pixels, passes 15.
        {new ShadowFilter(Params(-200, NAN), 0, 1), {-30, -30, 150, 130}},
        {new BlurFilter(Params(INFINITY, 1e9f, 0xFF000000, 100)), {-76810, -76810, 76910, 76910}},
    };
    for (const Case& c : cases) {
        RectF r{1, 1, 1, 1};
        ComputeFilterRect(&r, DIRect{0, 0, 5, 5}, c.F, 20.0f);
        EXPECT_EQ(r, c.Expected) << "kind " << (c.F ? int(c.F->Kind) : -1);
        ComputeFilterRect(nullptr, DIRect{0, 0, 5, 5}, c.F, 20.0f); // no out rectangle: nothing written
        if (c.F) c.F->Release();
    }
}
