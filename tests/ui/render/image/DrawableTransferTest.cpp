#include "tests/ui/render/image/DrawableFixture.h"

#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/DICommandQueue.h"

#include <cmath>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

std::vector<uint32_t> Ramp(size_t n, uint32_t base)
{
    std::vector<uint32_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = base + uint32_t(i);
    return v;
}

} // namespace

TEST_F(DrawableTest, CopyPixelsPlacesTheSourceRectangleAndClipsItToBothImages)
{
    struct Case {
        DIRect Rect;
        DIPoint Point;
        std::vector<int> Expected; // source column written to each destination column, -1 untouched
    };
    const Case cases[] = {
        {{0, 0, 10, 1}, {0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{0, 0, 10, 10}, {-5, 0}, {5, 6, 7, 8, 9, -1, -1, -1, -1, -1}},
        {{2, 0, 4, 1}, {7, 0}, {-1, -1, -1, -1, -1, -1, -1, 2, 3, -1}},
        {{-3, 0, 2, 1}, {0, 0}, {-1, -1, -1, 0, 1, -1, -1, -1, -1, -1}}, // source column -3 lands at 0
        {{-3, -3, 2, 2}, {0, 0}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}}, // source row 0 lands at row 3
        {{-10, 0, -1, 1}, {0, 0}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}}, // wholly left of the source
        {{0, 0, 10, 1}, {11, 0}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},  // beyond the right edge
        {{INT32_MIN, 0, INT32_MAX, 1}, {INT32_MAX, 0}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {{8, 0, INT32_MAX, 1}, {INT32_MIN, 0}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    DrawableImage* source = MakeWith(10, 1, Ramp(10, 0x80000000));
    for (const Case& c : cases) {
        DrawableImage* dest = Make(10, 1);
        dest->SubmitCopyPixels(source, c.Rect, c.Point, nullptr, nullptr, false);
        std::vector<uint32_t> expected;
        for (int s : c.Expected) expected.push_back(s < 0 ? 0 : 0x80000000u + uint32_t(s));
        EXPECT_EQ(All(dest), expected) << c.Rect.x1 << " " << c.Point.x;
        dest->Release();
    }
    source->Release();
}

TEST_F(DrawableTest, CopyPixelsBlendsWithTheAlphaImageAndMergesAlpha)
{
    struct Case {
        uint32_t Source, Dest;
        int AlphaImageAlpha; // -1: none
        bool Merge, DestTransparent;
        uint32_t Expected;
    };
    const Case cases[] = {
        {0x80112233, 0x40AABBCC, -1, false, true, 0x80112233},   // copied unchanged, alpha included
        {0x00112233, 0x40AABBCC, -1, true, true, 0x40AABBCC},    // nothing over the destination
        {0xFF112233, 0x40AABBCC, 0, false, true, 0x00000000},    // the alpha image masks all
        {0xFF102030, 0xFF000000, 127, false, true, 0x7F102030},  // alpha (255 x 128) >> 8, colour kept
        {0x80FF0000, 0xFF0000FF, -1, true, true, 0xFF80007F},    // merged alpha 255: blended by 128/255
        {0x80FF0000, 0x120000FF, -1, false, false, 0xFF80007F},  // opaque destination: v = 255
    };
    for (const Case& c : cases) {
        DrawableImage* source = MakeWith(1, 1, {c.Source});
        DrawableImage* dest = MakeWith(1, 1, {c.Dest}, c.DestTransparent);
        DrawableImage* alpha = c.AlphaImageAlpha >= 0 ? MakeWith(1, 1, {uint32_t(c.AlphaImageAlpha) << 24}) : nullptr;
        const DIPoint at{0, 0};
        dest->SubmitCopyPixels(source, {0, 0, 1, 1}, {0, 0}, alpha, alpha ? &at : nullptr, c.Merge);
        EXPECT_EQ(At(dest, 0, 0), c.Expected) << std::hex << c.Source << " over " << c.Dest;
        source->Release();
        dest->Release();
        if (alpha) alpha->Release();
    }
}

TEST_F(DrawableTest, CopyPixelsTakesOnlyPixelsTheAlphaImageCovers)
{
    DrawableImage* source = MakeWith(4, 1, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
    DrawableImage* alpha = MakeWith(2, 1, {0xFF000000, 0xFF000000});
    DrawableImage* dest = Make(4, 1);
    const DIPoint alphaPoint{-1, 0}; // the alpha image starts under source column 1
    dest->SubmitCopyPixels(source, {0, 0, 4, 1}, {0, 0}, alpha, &alphaPoint, false);
    EXPECT_EQ(All(dest), (std::vector<uint32_t>{0, 0xFF000002, 0xFF000003, 0}));
    source->Release();
    alpha->Release();
    dest->Release();
}

TEST_F(DrawableTest, CopyChannelMovesOneChannelAndIgnoresChannelsThatNameNone)
{
    struct Case {
        uint32_t SourceChannel, DestChannel;
        bool SourceOpaque;
        uint32_t Expected;
    };
    const Case cases[] = {
        {DIChannel_Red, DIChannel_Blue, false, 0x40506011},
        {DIChannel_Alpha, DIChannel_Green, true, 0x4050FF70}, // an opaque source's alpha reads 255
        {DIChannel_Alpha, DIChannel_Alpha, false, 0x20506070},
        {3, DIChannel_Red, false, 0x40506070}, // two bits: no channel, nothing done
        {DIChannel_Red, 0, false, 0x40506070},
    };
    for (const Case& c : cases) {
        DrawableImage* source = MakeWith(1, 1, {0x20112233}, !c.SourceOpaque);
        DrawableImage* dest = MakeWith(1, 1, {0x40506070});
        dest->SubmitCopyChannel(source, {0, 0, 1, 1}, {0, 0}, c.SourceChannel, c.DestChannel);
        EXPECT_EQ(At(dest, 0, 0), c.Expected) << c.SourceChannel << "->" << c.DestChannel;
        source->Release();
        dest->Release();
    }
}

TEST_F(DrawableTest, ColorTransformTruncatesScaledComponentsAndFoldsAlphaInOpaqueImages)
{
    DrawableImage* d = MakeWith(3, 1, {0xFFFFFFFF, 0x80808080, 0xFEFEFEFE});
    d->SubmitColorTransform({0, 0, 3, 1}, Cxform());
    EXPECT_EQ(All(d), (std::vector<uint32_t>{0xFFFFFFFF, 0x80808080, 0xFEFEFEFE}));
    Cxform half;
    half.Mul[3] = 0.5f;
    DrawableImage* o = MakeWith(2, 1, {0xFFFF8000, 0xFF204060}, false);
    o->SubmitColorTransform({1, 0, 5, 5}, half); // the rectangle is clipped: only pixel 1
    EXPECT_EQ(All(o), (std::vector<uint32_t>{0xFFFF8000, 0xFF102030}));
    Cxform wild;
    wild.Add[0] = 1e30f, wild.Add[1] = -1e30f, wild.Mul[2] = std::nanf("");
    DrawableImage* w = MakeWith(1, 1, {0x80808080});
    w->SubmitColorTransform({0, 0, 1, 1}, wild);
    EXPECT_EQ(At(w, 0, 0), 0x80FF00FFu);
    d->Release();
    o->Release();
    w->Release();
}

TEST_F(DrawableTest, MergeWeighsSourceAgainstDestinationPerChannel)
{
    struct Case {
        uint32_t M;
        bool DestTransparent;
        uint32_t Expected;
    };
    const Case cases[] = {
        {256, true, 0x80FF4000}, {300, true, 0x80FF4000}, {0, true, 0x2000C0FF}, {128, true, 0x507F807F},
        {128, false, 0xFF7F807F},
    };
    for (const Case& c : cases) {
        DrawableImage* source = MakeWith(1, 1, {0x80FF4000});
        DrawableImage* dest = MakeWith(1, 1, {0x2000C0FF}, c.DestTransparent);
        dest->SubmitMerge(source, {0, 0, 1, 1}, {0, 0}, c.M, c.M, c.M, c.M);
        EXPECT_EQ(At(dest, 0, 0), c.Expected) << c.M;
        source->Release();
        dest->Release();
    }
}

TEST_F(DrawableTest, PaletteMapReplacesTheChannelsGivenAndSumsWithTheOthersKept)
{
    std::vector<uint32_t> red(256), alpha(256);
    for (uint32_t i = 0; i < 256; ++i) red[i] = (255 - i) << 16 | 0x000100; // each entry also adds green 1
    for (uint32_t i = 0; i < 256; ++i) alpha[i] = 0x10000000;
    DrawableImage* source = MakeWith(2, 1, {0x80102030, 0xFFFFFFFF});
    DrawableImage* dest = Make(2, 1);
    const uint32_t* tables[4] = {red.data(), nullptr, nullptr, nullptr};
    dest->SubmitPaletteMap(source, {0, 0, 2, 1}, {0, 0}, tables);
    EXPECT_EQ(All(dest), (std::vector<uint32_t>{0x80EF2130, 0xFF000000 | 0x000000FF | 0x10000}));
    const uint32_t* both[4] = {red.data(), nullptr, nullptr, alpha.data()};
    dest->SubmitPaletteMap(source, {0, 0, 1, 1}, {1, 0}, both);
    EXPECT_EQ(At(dest, 1, 0), 0x10EF2130u);
    source->Release();
    dest->Release();
}

TEST_F(DrawableTest, CommandsReadingTheImageTheyWriteSeeItsPixelsAsBefore)
{
    // Each copies pixels 0..2 one to the right within the same row; reading in place would smear
    // the first pixel over the row.
    const std::vector<uint32_t> row{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    std::vector<uint32_t> plus(256);
    for (uint32_t i = 0; i < 256; ++i) plus[i] = (i + 16) & 0xFF;
    const uint32_t* tables[4] = {nullptr, nullptr, plus.data(), nullptr};
    using Op = void (*)(DrawableImage*, const uint32_t* const*);
    struct Case {
        const char* Name;
        Op Run;
        std::vector<uint32_t> Expected;
    };
    const Case cases[] = {
        {"copy pixels",
         [](DrawableImage* d, const uint32_t* const*) {
             d->SubmitCopyPixels(d, {0, 0, 3, 1}, {1, 0}, nullptr, nullptr, false);
         },
         {0xFF000001, 0xFF000001, 0xFF000002, 0xFF000003}},
        {"palette map",
         [](DrawableImage* d, const uint32_t* const* t) { d->SubmitPaletteMap(d, {0, 0, 3, 1}, {1, 0}, t); },
         {0xFF000001, 0xFF000011, 0xFF000012, 0xFF000013}},
        {"copy channel",
         [](DrawableImage* d, const uint32_t* const*) {
             d->SubmitCopyChannel(d, {0, 0, 3, 1}, {1, 0}, DIChannel_Blue, DIChannel_Blue);
         },
         {0xFF000001, 0xFF000001, 0xFF000002, 0xFF000003}},
    };
    for (const Case& c : cases) {
        DrawableImage* d = MakeWith(4, 1, row);
        c.Run(d, tables);
        EXPECT_EQ(All(d), c.Expected) << c.Name;
        d->Release();
    }
}

TEST_F(DrawableTest, ScrollMovesPixelsInPlaceAndLeavesUncoveredOnes)
{
    struct Case {
        int32_t Dx, Dy;
        std::vector<uint32_t> Expected;
    };
    // 4 x 2 image holding 0..7 in row order.
    const Case cases[] = {
        {-2, 0, {2, 3, 2, 3, 6, 7, 6, 7}},
        {1, 0, {0, 0, 1, 2, 4, 4, 5, 6}},
        {1, 1, {0, 1, 2, 3, 4, 0, 1, 2}},
        {0, -1, {4, 5, 6, 7, 4, 5, 6, 7}},
        {9, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {INT32_MIN, INT32_MAX, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        DrawableImage* d = MakeWith(4, 2, Ramp(8, 0));
        d->SubmitScroll(c.Dx, c.Dy);
        EXPECT_EQ(All(d), c.Expected) << c.Dx << "," << c.Dy;
        d->Release();
    }
    DrawableImage* wide = MakeWith(10, 1, Ramp(10, 0x11000000), false);
    wide->SubmitScroll(-5, 0);
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 10; ++i) expected.push_back(i < 5 ? 0xFF000000u + i + 5 : 0x11000000u + i);
    EXPECT_EQ(All(wide), expected); // opaque: alpha 255 on what moved, the rest as it was
    wide->Release();
}

TEST_F(DrawableTest, ThresholdReplacesPassingPixelsAndCopiesFailingOnesOnlyWhenAsked)
{
    struct Case {
        uint32_t Operation;
        bool CopySource;
        std::vector<uint32_t> Expected;
        uint32_t Passed;
    };
    const uint32_t k = 0xDEADBEEF, d = 0x55555555;
    // Source pixels 0x00000001, 0x80000002, 0xFF000003, tested by alpha against 0x80.
    const Case cases[] = {
        {0, true, {k, 0x80000002, 0xFF000003}, 1},
        {1, true, {k, k, 0xFF000003}, 2},
        {2, false, {d, d, k}, 1},
        {3, false, {d, k, k}, 2},
        {4, true, {0x00000001, k, 0xFF000003}, 1},
        {5, false, {k, d, k}, 2},
        {6, true, {0x00000001, 0x80000002, 0xFF000003}, 0}, // no code: all fail
        {6, false, {d, d, d}, 0},
    };
    DrawableImage* source = MakeWith(3, 1, {0x00000001, 0x80000002, 0xFF000003});
    for (const Case& c : cases) {
        DrawableImage* dest = MakeWith(3, 1, {d, d, d});
        EXPECT_EQ(dest->SubmitThreshold(source, {0, 0, 3, 1}, {0, 0}, c.Operation, 0x80000000, k, 0xFF000000, c.CopySource),
                  c.Passed)
            << c.Operation << " " << c.CopySource;
        EXPECT_EQ(All(dest), c.Expected) << c.Operation << " " << c.CopySource;
        dest->Release();
    }
    // Every fully transparent pixel becomes the colour.
    DrawableImage* self = MakeWith(2, 1, {0x00123456, 0x01000000});
    EXPECT_EQ(self->SubmitThreshold(self, {0, 0, 2, 1}, {0, 0}, 4, 0, 0xFF00FF00, 0xFF000000, false), 1u);
    EXPECT_EQ(All(self), (std::vector<uint32_t>{0xFF00FF00, 0x01000000}));
    source->Release();
    self->Release();
}

TEST_F(DrawableTest, CompareWritesColourDifferencesOrTheAlphaDifference)
{
    DrawableImage* a = MakeWith(3, 1, {0xFF102030, 0xC8112233, 0xFF102030});
    DrawableImage* b = MakeWith(2, 1, {0xFF102030, 0x64112233});
    DrawableImage* out = MakeWith(3, 1, {7, 7, 7});
    out->SubmitCompare(a, b);
    // Identical: 0xFF000000; alpha only (200 vs 100): white with alpha 100; column 2 is outside b.
    EXPECT_EQ(All(out), (std::vector<uint32_t>{0xFF000000, 0x64FFFFFF, 7}));
    DrawableImage* c = MakeWith(1, 1, {0xFF010203});
    DrawableImage* e = MakeWith(1, 1, {0xFF030201});
    c->SubmitCompare(c, e); // the result may be one of the compared images
    EXPECT_EQ(At(c, 0, 0), 0xFFFE0002u);
    for (DrawableImage* i : {a, b, out, c, e}) i->Release();
}

TEST_F(DrawableTest, ASourceJoinsTheDestinationsQueueSoLaterCommandsOnItWaitTheirTurn)
{
    DrawableImage* a = Make(1, 1);
    DrawableImage* b = Make(1, 1, true, 0xFF0000FF);
    Flush(a);
    Flush(b);
    EXPECT_NE(a->GetQueue(), b->GetQueue());
    b->SubmitFillRect({0, 0, 1, 1}, 0xFF00FF00); // pending on b's queue, run before b moves
    a->SubmitCopyPixels(b, {0, 0, 1, 1}, {0, 0}, nullptr, nullptr, false);
    EXPECT_EQ(a->GetQueue(), b->GetQueue());
    b->SubmitFillRect({0, 0, 1, 1}, 0xFFFF0000); // after the copy
    Flush(a);
    EXPECT_EQ(At(a, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(At(b, 0, 0), 0xFFFF0000u);

    // An image of another movie is never read.
    auto* other = new DrawableImageContext(nullptr, &Queue);
    uint32_t fill = 0xFFFFFFFF;
    auto* foreign = new DrawableImage(Image_R8G8B8A8, {1, 1}, true, &fill, other);
    a->SubmitCopyPixels(foreign, {0, 0, 1, 1}, {0, 0}, nullptr, nullptr, false);
    EXPECT_EQ(At(a, 0, 0), 0xFF00FF00u);
    EXPECT_NE(foreign->GetQueue(), a->GetQueue());
    foreign->Release();
    other->OnShutdown(true);
    other->Release();
    a->Release();
    b->Release();
}

namespace {

class DrawableTransferGpuTest : public DrawableTest {
protected:
    void SetUp() override
    {
        DrawableTest::SetUp();
        Hal = new DrawableHAL();
        ASSERT_TRUE(Hal->Initialize(HALInitParams{}));
        Gpu.Interfaces = RenderInterfaces{Hal->Memory, Hal, nullptr, 0};
        GpuContext = new DrawableImageContext(nullptr, &Gpu);
    }
    void TearDown() override
    {
        GpuContext->OnShutdown(true);
        GpuContext->Release();
        Hal->Release();
        DrawableTest::TearDown();
    }
    DrawableImage* MakeGpu(const char* name, uint32_t w, uint32_t h, bool transparent = true)
    {
        uint32_t fill = 0;
        auto* d = new DrawableImage(Image_R8G8B8A8, {w, h}, transparent, &fill, GpuContext);
        Hal->SetName(d->GetTexture(nullptr), name);
        d->GetQueue()->ExecuteAndWait();
        Hal->Log.clear();
        return d;
    }
    std::string Passes()
    {
        std::string out;
        for (const std::string& line : Hal->Log)
            if (line == "blend(0,0,0)") continue; // the target binding's own reset
            else if (line.rfind("Drawable", 0) == 0 || line.rfind("CreateTemp", 0) == 0 || line.rfind("blend(", 0) == 0 ||
                line.rfind("PushFilters", 0) == 0 || line.rfind("PushRenderTarget(temp", 0) == 0)
                out += (out.empty() ? "" : "\n") + line;
        Hal->Log.clear();
        return out;
    }

    DrawableHAL* Hal = nullptr;
    TestRenderQueue Gpu{TestRenderQueue::Immediate};
    DrawableImageContext* GpuContext = nullptr;
};

bool Near(const Matrix2x4& m, std::initializer_list<float> rows)
{
    const float* r = rows.begin();
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(m.M[i][j] - r[i * 4 + j]) > 1e-6f) return false;
    return true;
}

} // namespace

TEST_F(DrawableTransferGpuTest, CopyPixelsDrawsIntoATemporaryTargetMatchedToTheRegionAndCopiesItBack)
{
    DrawableImage* dest = MakeGpu("D", 8, 4);
    DrawableImage* source = MakeGpu("S", 16, 16);
    dest->SubmitCopyPixels(source, {2, 3, 12, 13}, {-1, 1}, nullptr, nullptr, true);
    dest->GetQueue()->ExecuteAndWait();
    EXPECT_EQ(Passes(), "CreateTempRenderTarget(8,3)\n"
                        "PushRenderTarget(temp,8x3,2)\n"
                        "blend(16,1,1)\n"
                        "DrawableCopyPixels(D,S,null merge=1 transparent=1)\n"
                        "DrawableCopyback(temp)");
    // Region (0,1)-(8,4): the destination's texture from (0, 1), the source's from (3, 3).
    ASSERT_EQ(Hal->LastMatrices.size(), 3u);
    EXPECT_TRUE(Near(Hal->LastMatrices[0], {1, 0, 0, 0, 0, 3 / 4.f, 0, 1 / 4.f}));
    EXPECT_TRUE(Near(Hal->LastMatrices[1], {8 / 16.f, 0, 0, 3 / 16.f, 0, 3 / 16.f, 0, 3 / 16.f}));
    // The copy back covers the region of the destination, y pointing down.
    EXPECT_TRUE(Near(Hal->LastClip, {2, 0, 0, -1, 0, -1.5f, 0, 0.5f}));
    dest->Release();
    source->Release();
}

TEST_F(DrawableTransferGpuTest, ChannelColourAndMergePassesGetTheirMatricesAndNoChannelDrawsNothing)
{
    DrawableImage* dest = MakeGpu("D", 4, 4, false);
    DrawableImage* source = MakeGpu("S", 4, 4);
    dest->SubmitCopyChannel(source, {0, 0, 4, 4}, {0, 0}, DIChannel_Alpha, DIChannel_Green);
    dest->GetQueue()->ExecuteAndWait();
    EXPECT_EQ(Passes(), "CreateTempRenderTarget(4,4)\nPushRenderTarget(temp,4x4,2)\nblend(15,1,1)\n"
                        "DrawableChannelCopy\nDrawableMerge(D,S,null)\nDrawableCopyback(temp)");
    EXPECT_EQ(Hal->LastColorMatrices[0].M[1][1], 0.0f);
    EXPECT_EQ(Hal->LastColorMatrices[0].M[0][0], 1.0f);
    EXPECT_EQ(Hal->LastColorMatrices[1].M[1][3], 1.0f);
    EXPECT_EQ(Hal->LastColorMatrices[1].M[0][0], 0.0f);

    dest->SubmitCopyChannel(source, {0, 0, 4, 4}, {0, 0}, 5, DIChannel_Green);
    dest->GetQueue()->ExecuteAndWait();
    EXPECT_EQ(Passes().find("Channel"), std::string::npos);

    Cxform cx;
    cx.Mul[3] = 0.5f;
    dest->SubmitColorTransform({0, 0, 2, 2}, cx);
    dest->GetQueue()->ExecuteAndWait();
    EXPECT_NE(Passes().find("DrawableCxform(D)"), std::string::npos);
    EXPECT_EQ(Hal->LastCxform.Mul[0], 0.5f); // folded into colour for an opaque image
    EXPECT_EQ(Hal->LastCxform.Mul[3], 1.0f);

    dest->SubmitMerge(source, {0, 0, 4, 4}, {0, 0}, 64, 128, 256, 512);
    dest->GetQueue()->ExecuteAndWait();
    EXPECT_NE(Passes().find("DrawableMerge(D,S,null)"), std::string::npos);
    EXPECT_EQ(Hal->LastColorMatrices[1].M[0][0], 0.25f);
    EXPECT_EQ(Hal->LastColorMatrices[0].M[2][2], 0.0f);
    EXPECT_EQ(Hal->LastColorMatrices[1].M[3][3], 1.0f);
    dest->Release();
    source->Release();
}

TEST_F(DrawableTransferGpuTest, ScrollPaletteMapAndFilterPasses)
{
    DrawableImage* d = MakeGpu("D", 4, 4);
    DrawableImage* s = MakeGpu("S", 4, 4);
    d->SubmitScroll(1, 0);
    d->GetQueue()->ExecuteAndWait();
    // Each pass sets the blend it needs: a mode left by earlier work must not blend into it.
    EXPECT_EQ(Passes(), "CreateTempRenderTarget(3,4)\nPushRenderTarget(temp,3x4,2)\nblend(16,1,1)\n"
                        "DrawableCopyback(D)\nblend(16,1,1)\nDrawableCopyback(temp)");

    std::vector<uint32_t> table(256, 0);
    const uint32_t* tables[4] = {nullptr, table.data(), nullptr, nullptr};
    d->SubmitPaletteMap(s, {0, 0, 2, 2}, {2, 2}, tables);
    d->GetQueue()->ExecuteAndWait();
    EXPECT_EQ(Passes(), "blend(16,1,1)\nDrawablePaletteMap(S,null,null channels=2)");
    EXPECT_TRUE(Near(Hal->LastClip, {1, 0, 0, 0, 0, -1, 0, 0})); // the lower right quarter

    BlurFilterParams p;
    auto* blur = new BlurFilter(p);
    Hal->SetName(s->GetTexture(nullptr), "S");
    d->SubmitApplyFilter(s, {0, 0, 4, 4}, {0, 0}, blur);
    d->GetQueue()->ExecuteAndWait();
    const std::string calls = Passes();
    // Colours are weighed by alpha before the bracket where the back end can (this one cannot, so
    // the plain source is drawn); the source is drawn inside the bracket.
    const size_t push = calls.find("PushFilters");
    ASSERT_NE(push, std::string::npos) << calls;
    EXPECT_NE(calls.find("DrawableCopyback(S)", push), std::string::npos) << calls;
    blur->Release();
    d->Release();
    s->Release();
}

TEST_F(DrawableTransferGpuTest, TemporaryTargetsArePowersOfTwoWhereTheManagerAsksAndOnlyTheRegionIsCopiedBack)
{
    Hal->Memory->AnySize = false;
    DrawableImage* d = MakeGpu("D", 5, 5);
    DrawableImage* s = MakeGpu("S", 5, 5);
    d->SubmitMerge(s, {0, 0, 3, 5}, {0, 0}, 128, 128, 128, 128);
    d->GetQueue()->ExecuteAndWait();
    EXPECT_EQ(Passes(), "CreateTempRenderTarget(4,8)\nPushRenderTarget(temp,3x5,2)\nblend(16,1,1)\n"
                        "DrawableMerge(D,S,null)\nDrawableCopyback(temp)");
    EXPECT_TRUE(Near(Hal->LastTexMatrix, {3 / 4.f, 0, 0, 0, 0, 5 / 8.f, 0, 0}));
    d->Release();
    s->Release();
}

TEST_F(DrawableTransferGpuTest, CompareDrawsBothImagesAndThresholdRunsOnTheCpuBesideGpuWork)
{
    DrawableImage* out = MakeGpu("O", 4, 4);
    DrawableImage* a = MakeGpu("A", 4, 4);
    DrawableImage* b = MakeGpu("B", 4, 4);
    out->SubmitCompare(a, b);
    out->GetQueue()->ExecuteAndWait();
    EXPECT_EQ(Passes(), "blend(16,1,1)\nDrawableCompare(A,B,null)");
    a->SubmitCompare(a, b); // the result is one of the images: drawn apart, then copied back
    a->GetQueue()->ExecuteAndWait();
    EXPECT_EQ(Passes(), "CreateTempRenderTarget(4,4)\nPushRenderTarget(temp,4x4,2)\nblend(16,1,1)\n"
                        "DrawableCompare(A,B,null)\nDrawableCopyback(temp)");

    out->SubmitFillRect({0, 0, 4, 4}, 0xFF000000); // GPU: the recording HAL leaves texels as they are
    out->SubmitThreshold(out, {0, 0, 2, 1}, {0, 0}, 4, 0, 0xFF123456, 0xFFFFFFFF, false);
    out->GetQueue()->ExecuteAndWait();
    EXPECT_EQ(Passes().find("Drawable"), std::string::npos);
    EXPECT_EQ(At(out, 0, 0), 0xFF123456u); // the texels were 0: they pass and take the colour
    EXPECT_EQ(At(out, 2, 0), 0u);
    for (DrawableImage* i : {out, a, b}) i->Release();
}
