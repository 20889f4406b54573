// Drawable-image commands on this back end: each command with a GPU path is run once on images
// of a CPU-only context and once on images whose pixels live in textures of the HAL, and the
// pixels read back (through a staging copy) must agree within a small tolerance.
#include "tests/ui/render/d3d1x/BackEndTestSupport.h"
#include "tests/ui/render/d3d1x/BlendModel.h"
#include "tests/ui/render/d3d1x/FilterModel.h"
#include "tests/ui/render/image/DrawableTestSupport.h"

#include "tests/ui/render/d3d1x/QuadProvider.h"

#include "ui/render/core/Renderer2D.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/ColorMatrixFilter.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/DrawableImageContext.h"
#include "ui/render/image/GlowFilter.h"
#include "ui/render/image/ShadowFilter.h"

#include <algorithm>
#include <functional>
#include <string>

using namespace BackEndTest;

namespace {

constexpr uint32_t Side = 8;

// A pattern with every channel varied and a few clear and opaque pixels.
uint32_t Pattern(uint32_t x, uint32_t y, uint32_t salt)
{
    uint32_t v = (x * 73u + y * 151u + salt * 29u) * 2654435761u;
    v ^= v >> 13;
    const uint32_t a = (x + y + salt) % 5 == 0 ? 0xFFu : (x * 3 + salt) % 7 == 0 ? 0u : (v >> 24);
    return a << 24 | (v & 0x00FFFFFFu);
}

int MaxDifference(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

// One side of the comparison: a context and the images made in it.
struct Side_ {
    TestRenderQueue Queue{TestRenderQueue::Immediate};
    DrawableImageContext* Context = nullptr;

    // Opaque images get opaque pixels unless stray alphas are asked for (SetPixel32 stores the
    // alpha it is given even there; readers of such an image take its alpha as 255).
    DrawableImage* Make(uint32_t salt, bool transparent, bool strayAlpha = false)
    {
        uint32_t fill = 0;
        const uint32_t w = Side, h = Side;
        auto* d = new DrawableImage(Image_R8G8B8A8, {w, h}, transparent, &fill, Context);
        const uint32_t forced = transparent || strayAlpha ? 0 : 0xFF000000u;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) d->SubmitSetPixel32(int32_t(x), int32_t(y), Pattern(x, y, salt) | forced);
        return d;
    }
    std::vector<uint32_t> Pixels(DrawableImage* d)
    {
        d->GetQueue()->ExecuteAndWait();
        std::vector<uint32_t> out;
        for (uint32_t y = 0; y < d->Height; ++y)
            for (uint32_t x = 0; x < d->Width; ++x) out.push_back(d->SubmitGetPixel32(int32_t(x), int32_t(y)));
        return out;
    }
};

class DrawableBackEnd : public BackEnd {
protected:
    void SetUp() override
    {
        BackEnd::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Memory = new MemoryTextureManager();
        Cpu.Queue.Interfaces.pTextureManager = Memory;
        Cpu.Context = new DrawableImageContext(nullptr, &Cpu.Queue);
        Front = new Renderer2D(Hal);
        Gpu.Queue.Interfaces = RenderInterfaces{Hal->GetTextureManager(), Hal, Front, 0};
        Gpu.Context = new DrawableImageContext(nullptr, &Gpu.Queue);
    }
    void TearDown() override
    {
        for (Side_* s : {&Cpu, &Gpu})
            if (s->Context) {
                s->Context->OnShutdown(true);
                s->Context->Release();
            }
        if (Front) Front->Release();
        if (Memory) Memory->Release();
        BackEnd::TearDown();
    }

    MemoryTextureManager* Memory = nullptr;
    Renderer2D* Front = nullptr;
    Side_ Cpu, Gpu;
};

} // namespace

TEST_F(DrawableBackEnd, EachCommandWithAGpuPathGivesThePixelsOfItsCpuPath)
{
    static uint32_t tables[4][256];
    for (uint32_t i = 0; i < 256; ++i) {
        tables[0][i] = 0x01000000u * (255 - i) | 0x00010000u * ((i * 7) & 255);
        tables[1][i] = 0x00000100u * (255 - i) | 0x00000001u * (i / 2);
        tables[2][i] = 0x00010000u * (i ^ 0x5A);
        tables[3][i] = 0x01000000u * (i / 3) | 0x00000101u * i;
    }
    const uint32_t* const allTables[4] = {tables[0], tables[1], tables[2], tables[3]};
    const uint32_t* const someTables[4] = {nullptr, tables[1], nullptr, tables[3]};
    using Op = std::function<void(DrawableImage* dest, DrawableImage* source, DrawableImage* alpha)>;
    struct Case {
        const char* Name;
        bool DestTransparent;
        Op Run;
        bool SourceTransparent = true;
    };
    const DIRect part{1, 2, 7, 6}, whole{0, 0, int32_t(Side), int32_t(Side)};
    const Case cases[] = {
        {"colour transform", true,
         [&](DrawableImage* d, DrawableImage*, DrawableImage*) {
             Cxform cx;
             cx.Mul[0] = 0.5f, cx.Mul[1] = 1.25f, cx.Mul[2] = 0, cx.Mul[3] = 0.75f;
             cx.Add[0] = 0.1f, cx.Add[1] = -0.2f, cx.Add[2] = 0.3f, cx.Add[3] = 0.05f;
             d->SubmitColorTransform(part, cx);
         }},
        {"colour transform, opaque", false,
         [&](DrawableImage* d, DrawableImage*, DrawableImage*) {
             Cxform cx;
             cx.Mul[0] = 2.0f, cx.Add[2] = 0.5f, cx.Mul[3] = 0.5f;
             d->SubmitColorTransform(whole, cx);
         }},
        {"compare", true, [&](DrawableImage* d, DrawableImage* s, DrawableImage* a) { d->SubmitCompare(s, a); }},
        {"copy channel", true,
         [&](DrawableImage* d, DrawableImage* s, DrawableImage*) {
             d->SubmitCopyChannel(s, part, {2, 1}, DIChannel_Alpha, DIChannel_Red);
         }},
        {"copy channel, opaque", false,
         [&](DrawableImage* d, DrawableImage* s, DrawableImage*) {
             d->SubmitCopyChannel(s, whole, {0, 0}, DIChannel_Green, DIChannel_Blue);
         }},
        {"merge", true,
         [&](DrawableImage* d, DrawableImage* s, DrawableImage*) { d->SubmitMerge(s, part, {0, 1}, 0, 64, 200, 256); }},
        {"copy pixels", true,
         [&](DrawableImage* d, DrawableImage* s, DrawableImage*) {
             d->SubmitCopyPixels(s, part, {2, 2}, nullptr, nullptr, false);
         }},
        {"copy pixels, merged alpha", true,
         [&](DrawableImage* d, DrawableImage* s, DrawableImage*) {
             d->SubmitCopyPixels(s, whole, {0, 0}, nullptr, nullptr, true);
         }},
        {"copy pixels, alpha image", true,
         [&](DrawableImage* d, DrawableImage* s, DrawableImage* a) {
             const DIPoint at{1, 0};
             d->SubmitCopyPixels(s, part, {1, 1}, a, &at, true);
         }},
        {"copy pixels, opaque", false,
         [&](DrawableImage* d, DrawableImage* s, DrawableImage*) {
             d->SubmitCopyPixels(s, whole, {-1, 2}, nullptr, nullptr, false);
         }},
        {"palette map", true,
         [&](DrawableImage* d, DrawableImage* s, DrawableImage*) { d->SubmitPaletteMap(s, part, {1, 0}, allTables); }},
        {"palette map, some channels", true,
         [&](DrawableImage* d, DrawableImage* s, DrawableImage*) {
             d->SubmitPaletteMap(s, whole, {0, 0}, someTables);
         }},
        {"palette map, opaque", false,
         [&](DrawableImage* d, DrawableImage* s, DrawableImage*) { d->SubmitPaletteMap(s, part, {0, 0}, allTables); }},
        {"merge, opaque", false,
         [&](DrawableImage* d, DrawableImage* s, DrawableImage*) { d->SubmitMerge(s, whole, {1, 1}, 30, 90, 256, 128); }},
        {"copy pixels onto itself", true,
         [&](DrawableImage* d, DrawableImage*, DrawableImage*) {
             d->SubmitCopyPixels(d, part, {2, 1}, nullptr, nullptr, false);
         }},
        {"palette map onto itself", true,
         [&](DrawableImage* d, DrawableImage*, DrawableImage*) { d->SubmitPaletteMap(d, part, {2, 2}, allTables); }},
        {"scroll", true, [&](DrawableImage* d, DrawableImage*, DrawableImage*) { d->SubmitScroll(3, -2); }},
        {"compare with opaque images", true,
         [&](DrawableImage* d, DrawableImage* s, DrawableImage* a) { d->SubmitCompare(s, a); }, false},
        {"merge from an opaque source", true,
         [&](DrawableImage* d, DrawableImage* s, DrawableImage*) { d->SubmitMerge(s, part, {1, 1}, 100, 0, 256, 200); },
         false},
        {"copy pixels from an opaque source", true,
         [&](DrawableImage* d, DrawableImage* s, DrawableImage*) {
             d->SubmitCopyPixels(s, whole, {0, 0}, nullptr, nullptr, true);
         },
         false},
        {"palette map from an opaque source", true,
         [&](DrawableImage* d, DrawableImage* s, DrawableImage*) { d->SubmitPaletteMap(s, part, {1, 2}, allTables); },
         false},
        {"fill rectangle", true,
         [&](DrawableImage* d, DrawableImage*, DrawableImage*) { d->SubmitFillRect(part, 0x80336699u); }},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> results[2];
        int i = 0;
        for (Side_* side : {&Cpu, &Gpu}) {
            DrawableImage* dest = side->Make(1, c.DestTransparent);
            DrawableImage* source = side->Make(2, c.SourceTransparent, true);
            DrawableImage* alpha = side->Make(3, c.SourceTransparent, true);
            // The GPU side's pixels must be in its textures before the command runs.
            side->Pixels(dest), side->Pixels(source), side->Pixels(alpha);
            HALStats before, after;
            Hal->GetStats(&before, false);
            c.Run(dest, source, alpha);
            results[i++] = side->Pixels(dest);
            Hal->GetStats(&after, false);
            if (side == &Gpu) EXPECT_GT(after.DrawCalls, before.DrawCalls) << c.Name << " drew on the GPU";
            alpha->Release();
            source->Release();
            dest->Release();
        }
        ASSERT_EQ(results[0].size(), results[1].size()) << c.Name;
        int worst = 0;
        size_t at = 0;
        for (size_t k = 0; k < results[0].size(); ++k) {
            const int d = MaxDifference(results[0][k], results[1][k]);
            if (d > worst) worst = d, at = k;
        }
        EXPECT_LE(worst, 2) << c.Name << ": pixel " << at % Side << "," << at / Side << " CPU " << std::hex
                            << results[0][at] << " GPU " << results[1][at];
    }
}

TEST_F(DrawableBackEnd, DrawingWithAClipRectangleChangesNothingOutsideIt)
{
    RawImage* red = RawImage::Create(Image_R8G8B8A8, 1, {Side, Side}, 0);
    ASSERT_NE(red, nullptr);
    const ImagePlane& p = red->GetData().Planes[0];
    for (uint32_t y = 0; y < Side; ++y)
        for (uint32_t x = 0; x < Side; ++x) {
            uint8_t* texel = p.Data + y * p.Pitch + x * 4;
            texel[0] = 255, texel[1] = 0, texel[2] = 0, texel[3] = 255;
        }
    DrawableImage* d = Gpu.Make(4, true);
    const std::vector<uint32_t> before = Gpu.Pixels(d);
    const DIRect clip{2, 3, 6, 5};
    // Shape units are twips: 20 to the image's pixel.
    d->SubmitDrawImage(red, Matrix2x4::Scaling(20, 20), Cxform(), 0, &clip);
    const std::vector<uint32_t> after = Gpu.Pixels(d);
    int inside = 0;
    for (uint32_t y = 0; y < Side; ++y)
        for (uint32_t x = 0; x < Side; ++x) {
            const size_t k = size_t(y) * Side + x;
            const bool in =
                int32_t(x) >= clip.x1 && int32_t(x) < clip.x2 && int32_t(y) >= clip.y1 && int32_t(y) < clip.y2;
            if (in) inside += after[k] == 0xFFFF0000u;
            else EXPECT_EQ(after[k], before[k]) << x << "," << y;
        }
    EXPECT_EQ(inside, (clip.x2 - clip.x1) * (clip.y2 - clip.y1)) << "the image lands inside the clip";
    d->Release();
    red->Release();
}

// An image drawn four times wider is sampled as asked: nearest keeps each texel's colour across its
// four pixels, smooth blends the two texels where they meet.
TEST_F(DrawableBackEnd, DrawingAnImageSamplesItSmoothlyOnlyWhenAsked)
{
    RawImage* pair = RawImage::Create(Image_R8G8B8A8, 1, {2, 1}, 0);
    ASSERT_NE(pair, nullptr);
    const uint8_t rgba[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    std::copy(rgba, rgba + 8, pair->GetData().Planes[0].Data);
    uint32_t clear = 0;
    DrawableImage* drawn[2];
    for (const bool smooth : {false, true}) {
        drawn[smooth] = new DrawableImage(Image_R8G8B8A8, {Side, 1}, true, &clear, Gpu.Context);
        drawn[smooth]->SubmitDrawImage(pair, Matrix2x4::Scaling(80, 20), Cxform(), 0, nullptr, smooth);
    }
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smooth" : "nearest");
        const std::vector<uint32_t> row = Gpu.Pixels(drawn[smooth]);
        int blended = 0;
        for (uint32_t x = 0; x < Side; ++x) blended += row[x] != 0xFFFF0000u && row[x] != 0xFF0000FFu;
        EXPECT_EQ(row[0], 0xFFFF0000u);
        EXPECT_EQ(row[Side - 1], 0xFF0000FFu);
        EXPECT_EQ(blended > 0, smooth) << std::hex << row[2] << " " << row[3] << " " << row[4] << " " << row[5];
        drawn[smooth]->Release();
    }
    pair->Release();
}

// A drawable image shown under a filter whose result is kept: once its pixels change the kept
// result shows old pixels, so the next frame draws the block afresh.
TEST_F(DrawableBackEnd, ChangedPixelsUnderACachedFilterAreShown)
{
    Root->SetBackgroundColor(0xFF0000FF);
    DrawableImage* d = Gpu.Make(1, false);
    const DIRect all{0, 0, int32_t(Side), int32_t(Side)};
    d->SubmitFillRect(all, 0xFFFF0000u);
    Gpu.Pixels(d);
    TreeContainer* block = Keep(TreeContainer::Create(Context));
    Root->Add(block);
    auto* quad = new QuadProvider(4, 4, 20, 20, FillData::ImageFill(d, 1));
    // Twips to texture coordinates: (x / 20 - 4) / 16.
    quad->FillMatrix = Matrix2x4{{{1.0f / 320, 0, 0, -0.25f}, {0, 1.0f / 320, 0, -0.25f}}};
    Providers.push_back(quad);
    Shape(block, quad);
    auto* set = new FilterSet();
    set->SetCacheAsBitmap(true);
    Filter* identity = new ColorMatrixFilter();
    set->AddFilter(identity);
    identity->Release();
    block->SetFilters(set);
    set->Release();

    struct Step {
        uint32_t Fill; // 0: none
        Rgba Shown;
    } steps[] = {
        {0, {255, 0, 0, 255}},
        {0, {255, 0, 0, 255}}, // from the kept result
        {0xFF00FF00u, {0, 255, 0, 255}},
        {0, {0, 255, 0, 255}},
        {0xFFFFFFFFu, {255, 255, 255, 255}},
    };
    int step = 0;
    for (const Step& s : steps) {
        if (s.Fill) {
            d->SubmitFillRect(all, s.Fill);
            Gpu.Pixels(d);
        }
        const std::vector<Rgba> px = Frame();
        EXPECT_EQ(At(px, 12, 12), s.Shown) << "step " << step;
        EXPECT_EQ(At(px, 1, 1), (Rgba{0, 0, 255, 255})) << "step " << step;
        ++step;
    }
    d->Release();
}

// Images drawn one after another into one drawable image, each read back and its source dropped
// before the next is drawn: every drawing shows its own image's pixels.
TEST_F(DrawableBackEnd, EachImageDrawnAfterAReadBackShows)
{
    const uint8_t colours[][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}};
    uint32_t clear = 0;
    DrawableImage* d = new DrawableImage(Image_R8G8B8A8, {Side, Side}, true, &clear, Gpu.Context);
    for (const auto& rgba : colours) {
        const uint32_t expected = 0xFF000000u | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
        SCOPED_TRACE(expected);
        RawImage* source = RawImage::Create(Image_R8G8B8A8, 1, {Side, Side}, 0);
        ASSERT_NE(source, nullptr);
        const ImagePlane& p = source->GetData().Planes[0];
        for (uint32_t y = 0; y < Side; ++y)
            for (uint32_t x = 0; x < Side; ++x) std::copy(rgba, rgba + 4, p.Data + y * p.Pitch + x * 4);
        d->SubmitDrawImage(source, Matrix2x4::Scaling(20, 20), Cxform(), 0, nullptr);
        const std::vector<uint32_t> px = Gpu.Pixels(d);
        source->Release();
        EXPECT_EQ(std::count(px.begin(), px.end(), expected), std::ptrdiff_t(px.size()))
            << std::hex << px[0] << " " << px[px.size() / 2];
    }
    d->Release();
}

// applyFilter writes the filtered source into the destination where the filter puts it: a shadow
// at 90 degrees falls down the bitmap, a blur spreads the square's coverage as a box does.
TEST_F(DrawableBackEnd, AppliedFilterLandsWhereItsSettingsPutIt)
{
    struct Case {
        const char* Name;
        bool Shadow;
        double Angle, Distance, Blur; // degrees, pixels
        DIPoint From = {}, To = {};   // the source rectangle's corner and where it goes
    };
    const Case cases[] = {
        {"shadow down", true, 90, 3, 0},
        {"shadow right", true, 0, 2, 0},
        {"shadow up-left", true, 225, 2.8284271, 0},
        {"blur", false, 0, 0, 3},
        {"shadow moved", true, 0, 2, 0, {2, 1}, {1, 2}},
        {"blur moved", false, 0, 0, 3, {1, 0}, {0, 1}},
    };
    for (const Case& c : cases) {
        DrawableImage* source = Gpu.Make(1, true);
        source->SubmitFillRect({0, 0, int32_t(Side), int32_t(Side)}, 0);
        source->SubmitFillRect({3, 3, 5, 5}, 0xFFFF0000u);
        uint32_t clear = 0;
        auto* dest = new DrawableImage(Image_R8G8B8A8, {Side, Side}, true, &clear, Gpu.Context);
        BlurFilterParams p;
        p.Color = 0xFF0000FF;
        p.BlurX = p.BlurY = float(c.Blur * 20);
        Filter* f = c.Shadow ? static_cast<Filter*>(new ShadowFilter(p, float(c.Angle * M_PI / 180), float(c.Distance)))
                             : new BlurFilter(p);
        dest->SubmitApplyFilter(source, {c.From.x, c.From.y, int32_t(Side), int32_t(Side)}, c.To, f);
        const std::vector<uint32_t> px = Gpu.Pixels(dest);
        const int dx = int(std::lround(c.Distance * std::cos(c.Angle * M_PI / 180)));
        const int dy = int(std::lround(c.Distance * std::sin(c.Angle * M_PI / 180)));
        for (int y = 0; y < int(Side); ++y)
            for (int x = 0; x < int(Side); ++x) {
                const uint32_t got = px[size_t(y) * Side + x];
                // Where the source's square lands: its corner at 3, 3 moved with the rectangle.
                const int sx = x - c.To.x + c.From.x, sy = y - c.To.y + c.From.y;
                const bool square = sx >= 3 && sx < 5 && sy >= 3 && sy < 5;
                if (c.Shadow) {
                    const bool shadow = sx - dx >= 3 && sx - dx < 5 && sy - dy >= 3 && sy - dy < 5;
                    const uint32_t want = square ? 0xFFFF0000u : shadow ? 0xFF0000FFu : 0u;
                    EXPECT_LE(MaxDifference(got, want), 2) << c.Name << " at " << x << "," << y << std::hex
                                                           << " got " << got;
                } else {
                    // A box three pixels wide over a square two wide: the share covered, each way.
                    const auto share = [](int v) {
                        return std::max(0.0, std::min(v + 2.0, 5.0) - std::max(v - 1.0, 3.0)) / 3;
                    };
                    EXPECT_NEAR(int(got >> 24), 255 * share(sx) * share(sy), 2) << c.Name << " at " << x << "," << y;
                }
            }
        f->Release();
        dest->Release();
        source->Release();
    }
}

// applyFilter of a transparent bitmap holding an orange square draws, at every pixel, what the
// back end's filter model works out for the same filter on the stage: blurs of each size and
// quality, shadows and glows of each kind and bevels, cut at the bitmap's edges, the bitmaps
// holding plain colours and the filter working on colours weighted by alpha.
TEST_F(DrawableBackEnd, AppliedFiltersDrawWhatTheModelWorksOut)
{
    constexpr uint32_t kSide = 24;
    const Effect cases[] = {
        {.Name = "blur", .Kind = FilterKind_Blur, .BlurX = 3, .BlurY = 5},
        {.Name = "blur quality 2, fractional", .Kind = FilterKind_Blur, .BlurX = 2.5, .Quality = 2},
        {.Name = "shadow", .Kind = FilterKind_Shadow, .BlurX = 2, .BlurY = 2, .Angle = 60, .Distance = 3,
         .Color = 0xC00000FF},
        {.Name = "shadow past the edge", .Kind = FilterKind_Shadow, .BlurX = 3, .BlurY = 3, .Distance = -10},
        {.Name = "inner shadow knocked out", .Kind = FilterKind_Shadow, .BlurX = 2, .BlurY = 2, .Angle = 45,
         .Distance = 2, .Color = 0xFF00FF00, .Inner = true, .Knockout = true},
        {.Name = "glow of strength 2", .Kind = FilterKind_Glow, .BlurX = 4, .BlurY = 4, .Strength = 2,
         .Color = 0xFF00FFFF},
        {.Name = "glow knocked out", .Kind = FilterKind_Glow, .BlurX = 3, .BlurY = 3, .Color = 0xFFFFFF00,
         .Knockout = true},
        {.Name = "bevel inner", .Kind = FilterKind_Bevel, .BlurX = 2, .BlurY = 2, .Angle = 45, .Distance = 2,
         .Color = 0xFFFFFFFF, .Color2 = 0xFF000000, .Inner = true},
        // The bitmap keeps the square's plain colour; the filter takes it weighted by its alpha.
        {.Name = "blur of a half transparent square", .Kind = FilterKind_Blur, .BlurX = 4, .BlurY = 4,
         .Shape = 0x80FF8000},
        {.Name = "glow of a half transparent square", .Kind = FilterKind_Glow, .BlurX = 3, .BlurY = 3,
         .Color = 0xFF00FFFF, .Shape = 0x80FF8000},
    };
    for (const Effect& e : cases) {
        uint32_t clear = 0;
        auto* source = new DrawableImage(Image_R8G8B8A8, {kSide, kSide}, true, &clear, Gpu.Context);
        source->SubmitFillRect({8, 8, 16, 16}, e.Shape);
        auto* dest = new DrawableImage(Image_R8G8B8A8, {kSide, kSide}, true, &clear, Gpu.Context);
        Filter* f = MakeFilter(e);
        dest->SubmitApplyFilter(source, {0, 0, int32_t(kSide), int32_t(kSide)}, {0, 0}, f);
        const std::vector<uint32_t> px = Gpu.Pixels(dest);
        const Model want = Expected(e, Square(kSide, kSide, 8, 8, 16, 16, e.Shape));
        // Colours weighted by alpha: a bitmap reads back plain colours, loose where alpha is low.
        int worst = 0;
        std::string where;
        for (uint32_t y = 0; y < kSide; ++y)
            for (uint32_t x = 0; x < kSide; ++x) {
                const uint32_t got = px[size_t(y) * kSide + x];
                const Px m = want.P[size_t(y) * kSide + x];
                const double a = (got >> 24) / 255.0;
                const double channels[4][2] = {{((got >> 16) & 255) * a, m.r * 255},
                                               {((got >> 8) & 255) * a, m.g * 255},
                                               {(got & 255) * a, m.b * 255},
                                               {a * 255, m.a * 255}};
                for (const auto& c : channels) {
                    const int d = int(std::lround(std::abs(c[0] - std::clamp(c[1], 0.0, 255.0))));
                    if (d > worst) {
                        worst = d;
                        where = std::to_string(x) + "," + std::to_string(y);
                    }
                }
            }
        EXPECT_LE(worst, e.Tolerance) << e.Name << ": at " << where;
        f->Release();
        dest->Release();
        source->Release();
    }
}

// draw() with a blend mode mixes the source, under its colour transform, with the pixels of an
// opaque image by the mode's formula, as the stage does. Such an image has no alpha for alpha and
// erase to change, and readers take what alpha it holds as 255: only the colours are compared.
TEST_F(DrawableBackEnd, DrawingWithEachBlendModeMixesWithTheImage)
{
    // Four opaque quarters.
    const uint32_t quarters[4] = {0xFFE0C040, 0xFF40C8A0, 0xFF2020F0, 0xFFFFFFFF};
    RawImage* source = RawImage::Create(Image_R8G8B8A8, 1, {Side, Side}, 0);
    ASSERT_NE(source, nullptr);
    const ImagePlane& plane = source->GetData().Planes[0];
    const auto colour = [&](uint32_t x, uint32_t y) { return quarters[(x * 2 / Side) + 2 * (y * 2 / Side)]; };
    for (uint32_t y = 0; y < Side; ++y)
        for (uint32_t x = 0; x < Side; ++x) {
            const uint32_t c = colour(x, y);
            uint8_t* texel = plane.Data + y * plane.Pitch + x * 4;
            texel[0] = uint8_t(c >> 16), texel[1] = uint8_t(c >> 8), texel[2] = uint8_t(c), texel[3] = uint8_t(c >> 24);
        }
    Cxform cx;
    cx.Mul[0] = 0.9f, cx.Mul[1] = 0.8f, cx.Mul[3] = 0.6f;
    cx.Add[2] = 0.1f;
    for (const ModeCase& m : kModes) {
        if (m.Mode == 11 || m.Mode == 12) continue;
        SCOPED_TRACE(m.Name);
        DrawableImage* d = Gpu.Make(7, false);
        const std::vector<uint32_t> before = Gpu.Pixels(d);
        d->SubmitDrawImage(source, Matrix2x4::Scaling(20, 20), cx, m.Mode, nullptr);
        const std::vector<uint32_t> after = Gpu.Pixels(d);
        int worst = 0;
        uint32_t at = 0;
        for (uint32_t k = 0; k < Side * Side; ++k) {
            const Px want = Blend(m, Transform(Weigh(colour(k % Side, k / Side)), cx), Weigh(before[k]));
            const Px got = Weigh(after[k] | 0xFF000000u);
            const int diff = int(std::lround(
                255 * std::max({std::fabs(want.r - got.r), std::fabs(want.g - got.g), std::fabs(want.b - got.b)})));
            if (diff > worst) worst = diff, at = k;
        }
        EXPECT_LE(worst, 4) << "at " << at % Side << "," << at / Side << " from " << std::hex << before[at] << " drew "
                            << after[at];
        d->Release();
    }
    source->Release();
}

// A transparent image keeps plain colours, so what is drawn into it is laid over each pixel as
// over a plain colour: a clear pixel takes the drawn colour whatever colour it held, a half-clear
// one mixes by the share each contributes, whether the alpha is the drawing's or the drawn image's
// own. copyPixels with merged alpha mixes the same way. An opaque image mixes as the stage does.
// draw() without a blend mode (0) draws as normal (1).
TEST_F(DrawableBackEnd, DrawingIntoATransparentImageMixesPlainColours)
{
    // The source's alpha is that of the drawing (a solid image drawn at it), or that of a
    // transparent image drawn or copied as it is.
    enum How { AtAlpha, Image, CopyPixels };
    struct Case {
        const char* Name;
        bool Transparent;
        How Way;
        uint32_t Dest, Source;
        uint32_t Want;
        bool Clipped = false; // drawn through clip below; pixels outside it keep Dest
    };
    const DIRect clip{2, 3, 6, 7};
    const Case cases[] = {
        {"onto clear", true, AtAlpha, 0x00000000u, 0x99FF0000u, 0x99FF0000u},
        {"onto clear with a colour", true, AtAlpha, 0x00FED0B0u, 0x99C99A5Au, 0x99C99A5Au},
        {"onto half clear", true, AtAlpha, 0x8000FF00u, 0x99FF0000u, 0xCCBF4000u},
        {"clipped, onto half clear", true, AtAlpha, 0x8000FF00u, 0x99FF0000u, 0xCCBF4000u, true},
        {"onto solid", true, AtAlpha, 0xFF0000FFu, 0x9900FF00u, 0xFF009966u},
        {"solid onto half clear", true, AtAlpha, 0x80123456u, 0xFF204060u, 0xFF204060u},
        {"into an opaque image", false, AtAlpha, 0xFF102030u, 0x80FF0000u, 0xFF881018u},
        {"a half-clear image onto half clear", true, Image, 0x8000FF00u, 0x99FF0000u, 0xCCBF4000u},
        {"a half-clear image into an opaque image", false, Image, 0xFF102030u, 0x80FF0000u, 0xFF881018u},
        {"copy pixels onto half clear", true, CopyPixels, 0x8000FF00u, 0x99FF0000u, 0xCCBF4000u},
        {"copy pixels onto clear with a colour", true, CopyPixels, 0x00FED0B0u, 0x99C99A5Au, 0x99C99A5Au},
    };
    const DIRect whole{0, 0, int32_t(Side), int32_t(Side)};
    for (const Case& c : cases)
        for (const uint32_t mode : {0u, 1u}) {
            if (c.Way == CopyPixels && mode) continue;
            SCOPED_TRACE(testing::Message() << c.Name << ", blend mode " << mode);
            uint32_t clear = 0;
            auto* d = new DrawableImage(Image_R8G8B8A8, {Side, Side}, c.Transparent, &clear, Gpu.Context);
            d->SubmitFillRect(whole, c.Dest);
            Gpu.Pixels(d);
            if (c.Way != AtAlpha) {
                auto* s = new DrawableImage(Image_R8G8B8A8, {Side, Side}, true, &clear, Gpu.Context);
                s->SubmitFillRect(whole, c.Source);
                Gpu.Pixels(s);
                if (c.Way == CopyPixels) d->SubmitCopyPixels(s, whole, {0, 0}, nullptr, nullptr, true);
                else d->SubmitDrawImage(s, Matrix2x4::Scaling(20, 20), Cxform(), mode, nullptr);
                s->Release();
            } else {
                // A solid image of the source's colour drawn at the source's alpha.
                RawImage* solid = RawImage::Create(Image_R8G8B8A8, 1, {Side, Side}, 0);
                ASSERT_NE(solid, nullptr);
                const ImagePlane& p = solid->GetData().Planes[0];
                for (uint32_t y = 0; y < Side; ++y)
                    for (uint32_t x = 0; x < Side; ++x) {
                        uint8_t* texel = p.Data + y * p.Pitch + x * 4;
                        texel[0] = uint8_t(c.Source >> 16), texel[1] = uint8_t(c.Source >> 8);
                        texel[2] = uint8_t(c.Source), texel[3] = 255;
                    }
                Cxform cx;
                cx.Mul[3] = float(c.Source >> 24) / 255.0f;
                d->SubmitDrawImage(solid, Matrix2x4::Scaling(20, 20), cx, mode, c.Clipped ? &clip : nullptr);
                solid->Release();
            }
            const std::vector<uint32_t> px = Gpu.Pixels(d);
            int worst = 0;
            size_t at = 0;
            for (size_t k = 0; k < px.size(); ++k) {
                const int32_t x = int32_t(k % Side), y = int32_t(k / Side);
                const bool in = !c.Clipped || (x >= clip.x1 && x < clip.x2 && y >= clip.y1 && y < clip.y2);
                const uint32_t want = in ? c.Want : c.Dest;
                if (MaxDifference(px[k], want) > worst) worst = MaxDifference(px[k], want), at = k;
            }
            EXPECT_LE(worst, 2) << std::hex << "got " << px[at] << " at " << std::dec << at % Side << "," << at / Side;
            d->Release();
        }
}

// A small shape drawn into a large transparent image weighs and unweighs only the pixels it can
// change. That round trip may move a half-clear colour by a step and drops the colour of a clear
// pixel, so every other pixel must keep its exact bytes; where the shape lands the image mixes
// as the model lays the shape (as drawn onto a clear image) over what was there.
TEST_F(DrawableBackEnd, DrawingIntoATransparentImageLeavesPixelsAwayFromTheShapeExact)
{
    constexpr int32_t Big = 64;
    const DIRect whole{0, 0, Big, Big};
    const float turn = float(M_PI / 6), c30 = std::cos(turn) * 1.5f, s30 = std::sin(turn) * 1.5f;
    enum Fx { None, Blur, Glow };
    struct Case {
        const char* Name;
        Matrix2x4 M; // twips of the shape to twips of the image
        Fx Filter;
        float Blur;      // pixels
        bool Clip;
        DIRect Outer; // the shape's bounds in pixels, filters and clip included, worked out by hand
    };
    const DIRect clip{12, 10, 15, 30};
    const Case cases[] = {
        {"at an offset", Matrix2x4::Translation(200, 240), None, 0, false, {10, 12, 14, 16}},
        // Six pixels square turned by 30 degrees about 30, 20.
        {"rotated and scaled", Matrix2x4{{{c30, -s30, 0, 600}, {s30, c30, 0, 400}}}, None, 0, false, {27, 20, 36, 29}},
        // The blur's reach and a pixel more, then out to half a pixel: 5.5 pixels each way.
        {"blurred", Matrix2x4::Translation(400, 400), Blur, 4, false, {14, 14, 30, 30}},
        // The glow's 4.5 pixels each way belong to the shape's own space: scaled and turned with it.
        {"glowing, rotated", Matrix2x4{{{c30, -s30, 0, 600}, {s30, c30, 0, 400}}}, Glow, 3, false,
         {17, 10, 45, 38}},
        {"clipped", Matrix2x4{{{4, 0, 0, 200}, {0, 4, 0, 200}}}, None, 0, true, {12, 10, 15, 26}},
    };
    uint32_t clear = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TreeContainer* block = Keep(TreeContainer::Create(Context));
        Shape(block, Rect(0, 0, 4, 4, 0xE0FF4020u));
        if (c.Filter != None) {
            BlurFilterParams p;
            p.BlurX = p.BlurY = c.Blur * 20;
            p.Color = 0xFF00FF00u;
            auto* set = new FilterSet();
            Filter* f = c.Filter == Glow ? static_cast<Filter*>(new GlowFilter(p)) : new BlurFilter(p);
            set->AddFilter(f);
            f->Release();
            block->SetFilters(set);
            set->Release();
        }
        // What the drawing alone gives: the shape's own colour and coverage.
        auto* alone = new DrawableImage(Image_R8G8B8A8, {Big, Big}, true, &clear, Gpu.Context);
        alone->SubmitDrawTree(block, c.M, Cxform(), 0, c.Clip ? &clip : nullptr);
        const std::vector<uint32_t> drawn = Gpu.Pixels(alone);
        alone->Release();

        // Half-clear colours everywhere, and clear pixels that keep a colour.
        auto* d = new DrawableImage(Image_R8G8B8A8, {Big, Big}, true, &clear, Gpu.Context);
        d->SubmitFillRect(whole, 0x3FC97A15u);
        for (int32_t k = 0; k < Big; k += 8) {
            d->SubmitFillRect({k, 0, k + 3, Big}, 0x00FED0B0u);
            d->SubmitFillRect({0, k, Big, k + 2}, 0x81123457u);
        }
        const std::vector<uint32_t> before = Gpu.Pixels(d);
        d->SubmitDrawTree(block, c.M, Cxform(), 0, c.Clip ? &clip : nullptr);
        const std::vector<uint32_t> after = Gpu.Pixels(d);
        const RectI weighed = Hal->GetLastWeighedRect();
        const auto inRect = [](const auto& r, int32_t x, int32_t y) {
            return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2;
        };
        // The anti-aliased edge may reach a pixel past the bounds.
        const DIRect reach{c.Outer.x1 - 1, c.Outer.y1 - 1, c.Outer.x2 + 1, c.Outer.y2 + 1};
        // Counts of each fault, with the first pixel that shows it.
        int covered = 0, outside = 0, unweighed = 0, moved = 0, worst = 0;
        std::string first;
        const auto fault = [&](int& count, const char* what, int32_t x, int32_t y) {
            if (!count++ && first.empty()) first = std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y);
        };
        for (int32_t y = 0; y < Big; ++y)
            for (int32_t x = 0; x < Big; ++x) {
                const size_t k = size_t(y) * Big + x;
                if (drawn[k] >> 24) {
                    ++covered;
                    if (!inRect(c.Outer, x, y)) fault(outside, "drawn outside the bounds", x, y);
                    if (!inRect(weighed, x, y)) fault(unweighed, "drawn but not weighed", x, y);
                }
                if (!inRect(reach, x, y) && after[k] != before[k]) fault(moved, "changed far from the shape", x, y);
                const Px want = Over(Weigh(drawn[k]), Weigh(before[k])), got = Weigh(after[k]);
                const double diff = std::max({std::fabs(want.r - got.r), std::fabs(want.g - got.g),
                                              std::fabs(want.b - got.b), std::fabs(want.a - got.a)});
                worst = std::max(worst, int(std::lround(255 * diff)));
            }
        EXPECT_GT(covered, 0);
        EXPECT_EQ(outside, 0) << first;
        EXPECT_EQ(unweighed, 0) << first;
        EXPECT_EQ(moved, 0) << first;
        EXPECT_LE(worst, 3);
        // The passes cover the shape's pixels and their fringe, not the image.
        EXPECT_GE(weighed.x1, reach.x1);
        EXPECT_GE(weighed.y1, reach.y1);
        EXPECT_LE(weighed.x2, reach.x2);
        EXPECT_LE(weighed.y2, reach.y2);
        d->Release();
    }
}

// draw() of an object of two shapes in the alpha or the erase mode into a transparent red image:
// an opaque shape over x 0 to 4 and, over it, one a quarter opaque over x 2 to 6. The object's
// picture, at the drawing's alpha, keeps (alpha) or drops (erase) the image's alpha by its own,
// once: where the shapes overlap by the opaque one's. Right of the picture the image stays.
TEST_F(DrawableBackEnd, DrawingInTheAlphaOrEraseModeTakesThePictureAsOne)
{
    TreeContainer* object = Keep(TreeContainer::Create(Context));
    Shape(object, Rect(0, 0, 4, Side, 0xFF0000FFu));
    Shape(object, Rect(2, 0, 6, Side, 0x400000FFu));
    // The union's alpha at each pair of columns.
    const double unionAlpha[4] = {1, 1, 0.25, 0};
    const DIRect whole{0, 0, int32_t(Side), int32_t(Side)};
    for (const uint32_t mode : {11u, 12u})
        for (const float alpha : {1.0f, 0.5f}) {
            SCOPED_TRACE(testing::Message() << (mode == 11 ? "alpha" : "erase") << " at alpha " << alpha);
            uint32_t clear = 0;
            auto* d = new DrawableImage(Image_R8G8B8A8, {Side, Side}, true, &clear, Gpu.Context);
            d->SubmitFillRect(whole, 0xFFFF0000u);
            Gpu.Pixels(d);
            Cxform cx;
            cx.Mul[3] = alpha;
            d->SubmitDrawTree(object, Matrix2x4(), cx, mode, nullptr);
            const std::vector<uint32_t> px = Gpu.Pixels(d);
            for (uint32_t x = 0; x < Side; ++x) {
                const double picture = unionAlpha[x / 2] * alpha;
                const double kept = x >= 6 ? 1 : mode == 11 ? picture : 1 - picture;
                const int want = int(std::lround(255 * kept)), got = int(px[Side * 4 + x] >> 24);
                EXPECT_NEAR(got, want, 2) << "at x " << x;
            }
            d->Release();
        }
}
