// Effects a movie asks for in its tags, drawn through the player, the tree cache and the back end
// and checked against colours worked out on the CPU: blend modes over a two-colour backdrop,
// filters of the timeline, the stage's quality, and clip layers inside sprites.
#include "tests/ui/player/render/FilterRecords.h"
#include "tests/ui/player/render/MovieDrawSupport.h"
#include "tests/ui/render/d3d1x/FilterModel.h"
#include "tests/ui/render/image/ImageTestSupport.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <tuple>

using namespace BackEndTest;
using namespace SwfTest;
namespace Wqo = Vantorium::Wqo;
using Vantorium::Ptr;

namespace {

struct FilterQualityCase;

class Effects : public MovieDraw {
protected:
    // Within a few steps in every colour channel.
    static bool Near(Rgba a, Rgba b, int tolerance = 3)
    {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
    static std::string Text(Rgba c)
    {
        return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
    }
    // Each probed pixel of a drawn frame near what it must be.
    void ExpectProbes(const std::vector<Rgba>& p,
                      const std::vector<std::tuple<uint32_t, uint32_t, Rgba, int>>& probes) const
    {
        ASSERT_EQ(p.size(), size_t(Size) * Size);
        for (const auto& [x, y, want, tolerance] : probes) {
            const Rgba got = At(p, x, y);
            EXPECT_TRUE(Near(got, want, tolerance))
                << x << "," << y << ": " << Text(got) << " wanted " << Text(want);
        }
    }
    // Draws a red shape from x = 12 rightwards, with each case's filters, and checks the row
    // through the middle from x = from up to to against the case's colours.
    void ExpectMiddleRows(const std::vector<FilterQualityCase>& cases, uint32_t from, uint32_t to);
};

// One channel of a blend mode's result, in 0..1, for an opaque source s over an opaque backdrop d.
// A source with alpha lays the result over the backdrop by its alpha; add and subtract take the
// source weighted by its alpha instead.
struct BlendCase {
    uint8_t Mode;
    const char* Name;
    std::function<double(double s, double d)> Formula;
    bool Weighted = false;
};

const BlendCase kBlendCases[] = {
    {1, "normal", [](double s, double) { return s; }},
    {2, "layer", [](double s, double) { return s; }},
    {3, "multiply", [](double s, double d) { return s * d; }},
    {4, "screen", [](double s, double d) { return s + d - s * d; }},
    {5, "lighten", [](double s, double d) { return std::max(s, d); }},
    {6, "darken", [](double s, double d) { return std::min(s, d); }},
    {7, "difference", [](double s, double d) { return std::fabs(s - d); }},
    {8, "add", [](double s, double d) { return std::min(1.0, s + d); }, true},
    {9, "subtract", [](double s, double d) { return std::max(0.0, d - s); }, true},
    {10, "invert", [](double, double d) { return 1 - d; }},
    {13, "overlay", [](double s, double d) { return d < 0.5 ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d); }},
    {14, "hardlight", [](double s, double d) { return s < 0.5 ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d); }},
};

// The mode's result for a source with alpha.
Rgba Expected(const BlendCase& c, uint32_t source, uint32_t backdrop)
{
    const double a = (source >> 24) / 255.0;
    auto channel = [&](int shift) {
        const double s = ((source >> shift) & 255) / 255.0, d = ((backdrop >> shift) & 255) / 255.0;
        const double v = c.Weighted ? c.Formula(a * s, d) : d + a * (std::clamp(c.Formula(s, d), 0.0, 1.0) - d);
        return uint8_t(std::lround(v * 255));
    };
    return Rgba{channel(16), channel(8), channel(0), 255};
}

class BlendModes : public Effects, public ::testing::WithParamInterface<size_t> {};

} // namespace

// The left half of the stage in one colour, the right in another, and across both a band in a
// third colour placed with the blend mode, opaque and half transparent: in the band each pixel is
// the mode's formula of the band's colour and the backdrop's, laid over the backdrop by the
// band's alpha.
TEST_P(BlendModes, MatchTheirFormulaOverATwoColourBackdrop)
{
    const BlendCase& c = kBlendCases[GetParam()];
    SCOPED_TRACE(c.Name);
    const uint32_t left = 0xFFC86432, right = 0xFF28A0DC;
    // The band as a shape, and as a sprite of two shapes (the authoring tools give blend modes
    // to sprites); the sprite's halves overlap, which the mode must not see.
    const Bytes sprite = Concat({PlaceObject2(1, 3), PlaceObject2(2, 4), ShowFrame(), End()});
    // The backdrop and the band inside one sprite, the band placed with the mode there. The band
    // with a filter too: an identity colour matrix, as authoring tools leave an untouched colour
    // adjustment, which draws nothing of its own; and one with a -0 term, drawn through the
    // filter's picture.
    const Bytes group = Concat({PlaceObject2(1, 1), PlaceObject2(2, 2), PlaceObject3(3, 5, c.Mode), ShowFrame(), End()});
    const float identity[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    const float drawnIdentity[20] = {1, -0.0f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    // The band filled with a bitmap of its colour (stored with the colour weighted by alpha), and
    // with a gradient whose stops both hold it.
    const auto filledBand = [](uint16_t id, const Bytes& fill) {
        ShapeRecords r(1, 0);
        r.Change(0, 8 * 20, -1, 1).Rect(32 * 20, 16 * 20);
        BitWriter styles;
        styles.U8(1);
        styles.Append(fill);
        styles.U8(0);
        return ShapeTag(32, id, 32 * 20, 32 * 20, styles.Data, r.End());
    };
    // The opaque band made half transparent by its placement's colour transform instead, as
    // tweens of alpha do, as a shape and as a sprite.
    const auto halfAlphaPlace = [&](uint16_t id) { return PlaceObject3Alpha(3, id, c.Mode, 128); };
    enum Placing { Shape, Sprite, InsideASprite, InsideALayer, IdentityFilter, Filtered, BitmapFilled, GradientFilled,
                   ShapeHalfAlpha, SpriteHalfAlpha, ClippedShape, ClippedSprite };
    const char* const names[] = {"a shape", "a sprite", "a shape inside the backdrop's sprite",
                                 "a shape inside the backdrop's sprite drawn as a layer",
                                 "a shape with a filter that changes nothing", "a filtered shape",
                                 "a bitmap-filled shape", "a gradient-filled shape",
                                 "a shape at half alpha", "a sprite at half alpha",
                                 "a shape under a clip layer over the left half", "a sprite under that clip layer"};
    for (const uint32_t band : {0xFF64C83Cu, 0x8064C83Cu})
        for (const Placing placing : {Shape, Sprite, InsideASprite, InsideALayer, IdentityFilter, Filtered, BitmapFilled,
                                      GradientFilled, ShapeHalfAlpha, SpriteHalfAlpha, ClippedShape, ClippedSprite}) {
            // The colour transform rows stand for the half transparent band.
            if ((placing == ShapeHalfAlpha || placing == SpriteHalfAlpha) && band >> 24 == 255) continue;
            SCOPED_TRACE(std::string(names[placing]) + (band >> 24 == 255 ? "" : ", half transparent"));
            Bytes frame;
            switch (placing) {
            case Shape: frame = Concat({PlaceObject2(1, 1), PlaceObject2(2, 2), PlaceObject3(3, 5, c.Mode)}); break;
            case Sprite: frame = Concat({PlaceObject2(1, 1), PlaceObject2(2, 2), PlaceObject3(3, 10, c.Mode)}); break;
            case InsideASprite: frame = PlaceObject2(1, 11); break;
            case InsideALayer: frame = PlaceObject3(1, 11, 2); break;
            case BitmapFilled: {
                const uint32_t a = band >> 24;
                const auto weighted = [&](int shift) { return uint8_t((((band >> shift) & 255) * a + 127) / 255); };
                Bytes pixels;
                for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {uint8_t(a), weighted(16), weighted(8), weighted(0)});
                BitWriter fill;
                fill.U8(0x42);
                fill.U16(7);
                fill.Matrix(20 * 65536, 20 * 65536, 0, 0, 0, 0);
                frame = Concat({Lossless2(7, 2, 2, pixels), filledBand(6, fill.Data), PlaceObject2(1, 1),
                                PlaceObject2(2, 2), PlaceObject3(3, 6, c.Mode)});
                break;
            }
            case ShapeHalfAlpha:
            case SpriteHalfAlpha: {
                const uint16_t id = placing == ShapeHalfAlpha ? 5 : 10;
                frame = Concat({PlaceObject2(1, 1), PlaceObject2(2, 2), halfAlphaPlace(id)});
                break;
            }
            case ClippedShape:
            case ClippedSprite:
                frame = Concat({SolidRect3(13, 0, 0, 16, 32, 0xFFFFFFFF), PlaceObject2(1, 1), PlaceObject2(2, 2),
                                PlaceClip(3, 13, 4), PlaceObject3(4, placing == ClippedShape ? 5 : 10, c.Mode)});
                break;
            case GradientFilled:
                frame = Concat({filledBand(6, GradientFill(0x10, true, {{0, band}, {255, band}}, 0, 1280, 1280, 320, 320)),
                                PlaceObject2(1, 1), PlaceObject2(2, 2), PlaceObject3(3, 6, c.Mode)});
                break;
            case IdentityFilter:
            case Filtered:
                frame = Concat({PlaceObject2(1, 1), PlaceObject2(2, 2),
                                PlaceObject3(3, 5, c.Mode,
                                             FilterList({ColorMatrix(placing == Filtered ? drawnIdentity : identity)}))});
                break;
            }
            const uint32_t drawn = placing == ShapeHalfAlpha || placing == SpriteHalfAlpha ? band | 0xFF000000u : band;
            const Bytes tags = Concat({SetBackgroundColor(0x000000), SolidRect3(1, 0, 0, 16, 32, left),
                                       SolidRect3(2, 16, 0, 16, 32, right), SolidRect3(3, 0, 8, 20, 16, drawn),
                                       SolidRect3(4, 12, 8, 20, 16, drawn), SolidRect3(5, 0, 8, 32, 16, drawn),
                                       DefineSprite(10, 1, sprite), DefineSprite(11, 1, group), frame, ShowFrame(),
                                       End()});
            const std::vector<Rgba> p = Play(tags);
            ASSERT_EQ(p.size(), size_t(Size) * Size);
            struct Probe {
                uint32_t X, Y;
                Rgba Want;
            } probes[] = {{8, 16, Expected(c, band, left)},
                          {24, 16, placing == ClippedShape || placing == ClippedSprite ? Expected(kBlendCases[0], right, 0)
                                                                                        : Expected(c, band, right)},
                          {8, 4, Expected(kBlendCases[0], left, 0)},
                          {24, 28, Expected(kBlendCases[0], right, 0)}};
            for (const Probe& q : probes) {
                const Rgba got = At(p, q.X, q.Y);
                EXPECT_TRUE(Near(got, q.Want)) << q.X << "," << q.Y << ": " << Text(got) << " wanted " << Text(q.Want);
            }
            // Where the sprite's halves overlap they are one picture.
            if (placing == Sprite && band >> 24 == 255) {
                EXPECT_TRUE(Near(At(p, 14, 16), Expected(c, band, left)));
            }
        }
}

// Inside a sprite drawn as a layer over the black stage, a band placed with the mode over a half
// transparent backdrop: the mode's result shows where the backdrop is, the band's own colour where
// it is not (result = (1 - ab) cs + ab B(cs, cb)), and the layer lays it over the stage. Multiply
// and invert are blend states that read the backdrop as it is held, weighted by its alpha, so
// they give B(cs, ab cb) on both sides (nothing of the band where no backdrop is, for multiply).
TEST_P(BlendModes, MixWithAHalfTransparentBackdropInsideALayer)
{
    const BlendCase& c = kBlendCases[GetParam()];
    // Add and subtract clamp the sums of colours weighted by alpha, which no plain formula gives.
    if (c.Weighted) GTEST_SKIP();
    SCOPED_TRACE(c.Name);
    const uint32_t backdrop = 0x80C86432, band = 0xFF64C83C;
    const Bytes group = Concat({PlaceObject2(1, 1), PlaceObject3(2, 2, c.Mode), ShowFrame(), End()});
    const Bytes tags = Concat({SetBackgroundColor(0x000000), SolidRect3(1, 0, 0, 16, 32, backdrop),
                               SolidRect3(2, 0, 8, 32, 16, band), DefineSprite(10, 1, group), PlaceObject3(1, 10, 2),
                               ShowFrame(), End()});
    const std::vector<Rgba> p = Play(tags);
    ASSERT_EQ(p.size(), size_t(Size) * Size);
    const bool held = c.Mode == 3 || c.Mode == 10;
    const auto mixed = [&](double ab) {
        const auto channel = [&](int shift) {
            const double s = ((band >> shift) & 255) / 255.0, d = ((backdrop >> shift) & 255) / 255.0;
            const double v = held ? c.Formula(s, ab * d) : (1 - ab) * s + ab * std::clamp(c.Formula(s, d), 0.0, 1.0);
            return uint8_t(std::lround(255 * std::clamp(v, 0.0, 1.0)));
        };
        return Rgba{channel(16), channel(8), channel(0), 255};
    };
    for (const auto& [x, want] : {std::pair{8u, mixed((backdrop >> 24) / 255.0)}, std::pair{24u, mixed(0)}}) {
        const Rgba got = At(p, x, 16);
        EXPECT_TRUE(Near(got, want)) << x << ",16: " << Text(got) << " wanted " << Text(want);
    }
}

// Blend groups one inside the other: a sprite placed with the mode holds a grey band and, over
// it, the band placed in the screen, difference or hardlight mode. The sprite's picture, the inner
// mode of the two, is mixed with the backdrop as one.
TEST_P(BlendModes, NestedGroupsMixAsOne)
{
    const BlendCase& c = kBlendCases[GetParam()];
    const uint32_t left = 0xFFC86432, right = 0xFF28A0DC, grey = 0xFF404040, band = 0xFF64C83C;
    for (const size_t innerCase : {size_t(3), size_t(6), size_t(11)}) {
        const BlendCase& inner = kBlendCases[innerCase];
        SCOPED_TRACE(std::string(c.Name) + " over " + inner.Name);
        const Bytes group = Concat({PlaceObject2(1, 3), PlaceObject3(2, 4, inner.Mode), ShowFrame(), End()});
        const Bytes tags = Concat({SetBackgroundColor(0x000000), SolidRect3(1, 0, 0, 16, 32, left),
                                   SolidRect3(2, 16, 0, 16, 32, right), SolidRect3(3, 0, 8, 32, 16, grey),
                                   SolidRect3(4, 0, 8, 32, 16, band), DefineSprite(10, 1, group), PlaceObject2(1, 1),
                                   PlaceObject2(2, 2), PlaceObject3(3, 10, c.Mode), ShowFrame(), End()});
        const std::vector<Rgba> p = Play(tags);
        ASSERT_EQ(p.size(), size_t(Size) * Size);
        const Rgba mixed = Expected(inner, band, grey);
        const uint32_t groupColour = 0xFF000000u | uint32_t(mixed.r) << 16 | uint32_t(mixed.g) << 8 | mixed.b;
        for (const auto& [x, backdrop] : {std::pair{8u, left}, std::pair{24u, right}}) {
            const Rgba got = At(p, x, 16), want = Expected(c, groupColour, backdrop);
            EXPECT_TRUE(Near(got, want)) << x << ",16: " << Text(got) << " wanted " << Text(want);
        }
    }
}

// A sprite in the layer mode holding a red square over the stage and, over its left half, a shape
// a quarter opaque in the alpha or the erase mode: the layer keeps a quarter of its red there, or
// three quarters, and shows it over the black stage. In a sprite of the normal mode there is no
// layer to act on and the shape draws as normal over the red.
TEST_F(Effects, AlphaAndEraseActOnTheirParentsLayer)
{
    for (const uint8_t mode : {11, 12})
        for (const bool layer : {true, false}) {
            SCOPED_TRACE(std::string(mode == 11 ? "alpha" : "erase") + (layer ? " in a layer" : " on the stage"));
            const Bytes sprite = Concat({PlaceObject2(1, 1), PlaceObject3(2, 2, mode), ShowFrame(), End()});
            const Bytes tags = Concat({SetBackgroundColor(0x000000), SolidRect3(1, 0, 0, 32, 32, 0xFFFF0000),
                                       SolidRect3(2, 0, 0, 16, 32, 0x400000FF), DefineSprite(10, 1, sprite),
                                       layer ? PlaceObject3(1, 10, 2) : PlaceObject2(1, 10), ShowFrame(), End()});
            const std::vector<Rgba> p = Play(tags);
            ASSERT_EQ(p.size(), size_t(Size) * Size);
            const Rgba kept = layer ? Rgba{uint8_t(mode == 11 ? 64 : 191), 0, 0, 255} : Rgba{191, 0, 64, 255};
            const Rgba red{255, 0, 0, 255};
            EXPECT_TRUE(Near(At(p, 8, 16), kept)) << Text(At(p, 8, 16)) << " wanted " << Text(kept);
            EXPECT_TRUE(Near(At(p, 24, 16), red)) << Text(At(p, 24, 16));
        }
}

// A sprite in the layer mode holding a red square and a sprite in the alpha or the erase mode of
// two shapes: an opaque one over x 0 to 16 and, over it, one a quarter opaque over x 8 to 24. The
// inner sprite's picture, at its placement's alpha, keeps (alpha) or drops (erase) the red by its
// alpha, once: where the shapes overlap by the opaque one's alpha, not the quarter's over it.
// Right of the picture the red stays.
TEST_F(Effects, AlphaAndEraseTakeTheirSpritesPictureAsOne)
{
    const Bytes inner = Concat({PlaceObject2(1, 3), PlaceObject2(2, 4), ShowFrame(), End()});
    // The union's alpha at x = 4, 12, 20 and 28.
    const double unionAlpha[4] = {1, 1, 0.25, 0};
    for (const uint8_t mode : {11, 12})
        for (const int32_t alpha256 : {256, 128}) {
            SCOPED_TRACE(std::string(mode == 11 ? "alpha" : "erase") + " at alpha " + std::to_string(alpha256) + "/256");
            const Bytes placed = Concat({PlaceObject2(1, 1), PlaceObject3Alpha(2, 11, mode, alpha256), ShowFrame(), End()});
            const Bytes tags = Concat({SetBackgroundColor(0x000000), SolidRect3(1, 0, 0, 32, 32, 0xFFFF0000),
                                       SolidRect3(3, 0, 0, 16, 32, 0xFF0000FF), SolidRect3(4, 8, 0, 16, 32, 0x400000FF),
                                       DefineSprite(11, 1, inner), DefineSprite(10, 1, placed),
                                       PlaceObject3(1, 10, 2), ShowFrame(), End()});
            const std::vector<Rgba> p = Play(tags);
            std::vector<std::tuple<uint32_t, uint32_t, Rgba, int>> probes;
            for (uint32_t k = 0; k < 4; ++k) {
                const double picture = unionAlpha[k] * alpha256 / 256.0;
                const double kept = k == 3 ? 1 : mode == 11 ? picture : 1 - picture;
                probes.emplace_back(4 + 8 * k, 16, Rgba{uint8_t(std::lround(255 * kept)), 0, 0, 255}, 3);
            }
            ExpectProbes(p, probes);
        }
}

INSTANTIATE_TEST_SUITE_P(Table, BlendModes, ::testing::Range(size_t(0), std::size(kBlendCases)),
                         [](const ::testing::TestParamInfo<size_t>& i) { return std::string(kBlendCases[i.param].Name); });

// A bitmap with an alpha plane, as DefineBitsJPEG3 and DefineBitsJPEG4 store it: a 4 x 4 JPEG of
// one colour weighted by the plane's alpha of one half, over a blue backdrop. The colour shows
// once weighted by the alpha, the blue through the rest.
TEST_F(Effects, JpegBitmapsWithAlphaShowTheirColourOnce)
{
    const uint32_t plain = 0xC86428, alpha = 128;
    const auto weighted = [&](int shift) { return (((plain >> shift) & 255) * alpha + 127) / 255; };
    const Bytes jpeg =
        MakeJpeg(4, 4, {false, false, 100, int32_t(weighted(16) << 16 | weighted(8) << 8 | weighted(0))});
    Bytes plane(16, uint8_t(alpha));
    uLongf packedSize = compressBound(uLong(plane.size()));
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, plane.data(), uLong(plane.size()), 6);
    packed.resize(packedSize);
    for (const uint16_t tag : {35, 90}) {
        SCOPED_TRACE(tag == 35 ? "DefineBitsJPEG3" : "DefineBitsJPEG4");
        BitWriter image;
        image.U16(7);
        image.U32(uint32_t(jpeg.size()));
        if (tag == 90) image.U16(0); // no deblocking
        image.Append(jpeg);
        image.Append(packed);
        ShapeRecords r(1, 0);
        r.Change(0, 0, -1, 1).Rect(32 * 20, 32 * 20);
        BitWriter styles;
        styles.U8(1);
        styles.U8(0x42); // a repeated bitmap, unsmoothed, one image pixel to a stage pixel
        styles.U16(7);
        styles.Matrix(20 * 65536, 20 * 65536, 0, 0, 0, 0);
        styles.U8(0);
        const Bytes tags = Concat({SetBackgroundColor(0x0000FF), Tag(tag, image.Data, true),
                                   ShapeTag(32, 6, 32 * 20, 32 * 20, styles.Data, r.End()), PlaceObject2(1, 6),
                                   ShowFrame(), End()});
        const std::vector<Rgba> p = Play(tags);
        ASSERT_EQ(p.size(), size_t(Size) * Size);
        const double a = alpha / 255.0;
        const auto over = [&](int shift, double backdrop) {
            return uint8_t(std::lround(((plain >> shift) & 255) * a + backdrop * (1 - a)));
        };
        const Rgba want{over(16, 0), over(8, 0), over(0, 255), 255};
        for (const auto& [x, y] : {std::pair{5u, 5u}, std::pair{20u, 27u}}) {
            const Rgba got = At(p, x, y);
            EXPECT_TRUE(Near(got, want, 4)) << x << "," << y << ": " << Text(got) << " wanted " << Text(want);
        }
    }
}

// JPEG bitmaps as older encoders wrote them, drawn: DefineBitsJPEG2 data behind an end-of-image
// marker, and a tables stream before the image stream in one tag, each decoded when its texture is
// filled and showing its colour.
TEST_F(Effects, JpegBitmapsFromOlderEncodersDraw)
{
    const uint32_t colour = 0xC86428;
    const Bytes jpeg = MakeJpeg(4, 4, {false, false, 100, int32_t(colour)});
    const Bytes marker{0xFF, 0xD9, 0xFF, 0xD8}, emptyTables{0xFF, 0xD8, 0xFF, 0xD9};
    for (const Bytes& data : {Concat({marker, jpeg}), Concat({emptyTables, jpeg})}) {
        BitWriter image;
        image.U16(7);
        image.Append(data);
        ShapeRecords r(1, 0);
        r.Change(0, 0, -1, 1).Rect(32 * 20, 32 * 20);
        BitWriter styles;
        styles.U8(1);
        styles.U8(0x42);
        styles.U16(7);
        styles.Matrix(20 * 65536, 20 * 65536, 0, 0, 0, 0);
        styles.U8(0);
        const Bytes tags = Concat({SetBackgroundColor(0x0000FF), Tag(21, image.Data, true),
                                   ShapeTag(32, 6, 32 * 20, 32 * 20, styles.Data, r.End()), PlaceObject2(1, 6),
                                   ShowFrame(), End()});
        const std::vector<Rgba> p = Play(tags);
        ASSERT_EQ(p.size(), size_t(Size) * Size);
        const Rgba want{0xC8, 0x64, 0x28, 255};
        for (const auto& [x, y] : {std::pair{5u, 5u}, std::pair{20u, 27u}}) {
            const Rgba got = At(p, x, y);
            EXPECT_TRUE(Near(got, want, 4)) << x << "," << y << ": " << Text(got) << " wanted " << Text(want);
        }
    }
}

namespace {

struct FilterCase {
    const char* Name;
    Bytes List;
    // Pixels of the drawn frame and what each must be near.
    std::vector<std::tuple<uint32_t, uint32_t, Rgba, int>> Probes;
};

// A red 8-pixel square at (8, 8) on black, its filters given by the case.
std::vector<FilterCase> FilterCases()
{
    const Rgba red{255, 0, 0, 255}, black{0, 0, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    const float swapRedBlue[20] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    return {
        {"drop shadow 6 pixels right", FilterList({DropShadow(0xFF0000FF, 0, 0, 6)}),
         {{12, 12, red, 3}, {18, 12, blue, 3}, {18, 4, black, 3}}},
        // At 45 degrees the shadow falls right and down (y grows downwards).
        {"drop shadow at 45 degrees", FilterList({DropShadow(0xFF0000FF, 0, 0.785398, 4)}),
         {{17, 17, blue, 6}, {17, 6, black, 3}, {6, 17, black, 3}, {12, 12, red, 3}}},
        {"drop shadow with its object hidden", FilterList({DropShadow(0xFF0000FF, 0, 0, 6, 0x01)}),
         {{10, 12, black, 3}, {18, 12, blue, 3}}},
        {"blur of 8 pixels", FilterList({Blur(8, 1)}), {{12, 12, Rgba{224, 0, 0, 255}, 24}, {7, 12, Rgba{96, 0, 0, 255}, 48}}},
        {"green glow", FilterList({Glow(0xFF00FF00, 6, 2)}), {{12, 12, red, 3}, {7, 12, Rgba{0, 200, 0, 255}, 60}}},
        {"colour matrix swapping red and blue", FilterList({ColorMatrix(swapRedBlue)}), {{12, 12, blue, 3}}},
        {"gradient glow in its outer colour", FilterList({GradientGlow({0x0000FF00, 0xFF00FF00}, 6, 2)}),
         {{12, 12, red, 3}, {7, 12, Rgba{0, 200, 0, 255}, 60}}},
        {"bevel lit from the top left", FilterList({Bevel(0xFF000000, 0xFFFFFFFF, 2, 0.785398, 2)}),
         {{8, 8, Rgba{255, 200, 200, 255}, 55}, {15, 15, Rgba{100, 0, 0, 255}, 100}, {12, 12, red, 3}}},
        // Unblurred bevels lit along x, distance 4, white highlight and blue shadow: next to the
        // left edge the highlight, next to the right one the shadow, inside the square for an
        // inner bevel and around it for an outer one.
        {"inner bevel lit along x", FilterList({Bevel(0xFF0000FF, 0xFFFFFFFF, 0, 0, 4)}),
         {{8, 12, white, 6}, {7, 12, black, 6}, {15, 12, blue, 6}, {16, 12, black, 6}, {12, 12, red, 3}}},
        {"outer bevel lit along x", FilterList({Bevel(0xFF0000FF, 0xFFFFFFFF, 0, 0, 4, 0x21)}),
         {{7, 12, white, 6}, {8, 12, red, 6}, {16, 12, blue, 6}, {15, 12, red, 6}, {12, 12, red, 3}, {3, 12, black, 3}}},
        // A full bevel (the bit above the passes) both inside and around it, over the square.
        {"full bevel lit along x", FilterList({Bevel(0xFF0000FF, 0xFFFFFFFF, 0, 0, 4, 0x31)}),
         {{7, 12, white, 6}, {8, 12, white, 6}, {16, 12, blue, 6}, {15, 12, blue, 6}, {12, 12, red, 3}, {5, 12, black, 3}}},
        {"an identity convolution, the shadow after it drawn",
         FilterList({Convolution(1, 1, {1}), DropShadow(0xFF0000FF, 0, 0, 6)}), {{12, 12, red, 3}, {18, 12, blue, 3}}},
        // Inside, the four neighbours cancel the centre; along the edges the pixels outside count
        // as transparent and the red stays.
        {"edge detection keeping alpha",
         FilterList({Convolution(3, 3, {0, -1, 0, -1, 4, -1, 0, -1, 0}, 1, 0, 0, 1)}),
         {{12, 12, black, 3}, {8, 12, red, 3}, {15, 12, red, 3}, {12, 8, red, 3}, {15, 15, red, 3}, {4, 12, black, 3}}},
        // A 3 x 3 box: an edge pixel keeps six ninths of its coverage, a corner four ninths.
        {"box blur of 3 x 3",
         FilterList({Convolution(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9)}),
         {{12, 12, red, 3}, {8, 12, Rgba{170, 0, 0, 255}, 6}, {8, 8, Rgba{113, 0, 0, 255}, 6}}},
        // The kernel reads 7 pixels to the left: past the image's left edge that is the opaque
        // blue given for pixels outside; half the weight on the pixel itself keeps half the red.
        {"pixels outside the image in the colour given",
         FilterList({Convolution(15, 1, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 2, 0, 0xFF0000FF)}),
         {{9, 12, Rgba{128, 0, 128, 255}, 6}, {15, 12, red, 3}}},
        // The same kernel clamped: past the edge it reads the image's edge pixel, red, and the
        // colour given plays no part.
        {"pixels outside the image clamped to its edge",
         FilterList({Convolution(15, 1, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 2, 0, 0xFF0000FF, 2)}),
         {{9, 12, red, 3}, {15, 12, red, 3}}},
        // A bias lifts every channel that the kernel leaves: here the colour channels of the kept
        // alpha, raising black to grey and leaving the red channel full.
        {"bias keeping alpha", FilterList({Convolution(1, 1, {1}, 1, 64, 0, 1)}), {{12, 12, Rgba{255, 64, 64, 255}, 3}}},
        // Kernels wider than the renderer draws are left out; the list goes on after them.
        {"an oversized kernel passed over, the shadow after it drawn",
         FilterList({Convolution(16, 1, std::vector<float>(16, 1.0f), 16), DropShadow(0xFF0000FF, 0, 0, 6)}),
         {{12, 12, red, 3}, {18, 12, blue, 3}}},
    };
}

class TimelineFilters : public Effects, public ::testing::WithParamInterface<size_t> {};

} // namespace

TEST_P(TimelineFilters, AreDrawn)
{
    const FilterCase c = FilterCases()[GetParam()];
    SCOPED_TRACE(c.Name);
    const Bytes tags = Concat({SetBackgroundColor(0x000000), SolidRect3(1, 8, 8, 8, 8, 0xFFFF0000),
                               PlaceObject3(1, 1, 0, c.List), ShowFrame(), End()});
    const std::vector<Rgba> p = Play(tags);
    ExpectProbes(p, c.Probes);
}

INSTANTIATE_TEST_SUITE_P(Table, TimelineFilters, ::testing::Range(size_t(0), FilterCases().size()));

// Long filter lists cost passes up to the set's budget on the first frame; the filters past it are
// left out. Blurs draw two passes per quality step, glows one more for their composite.
TEST_F(Effects, FilterListsDrawNoMorePassesThanTheirBudget)
{
    struct PassCase {
        const char* Name;
        Bytes Filter;
        size_t Count;
        int32_t Passes;
    };
    const PassCase cases[] = {
        {"a few authored glows, all drawn", Glow(0xFF00FF00, 6, 2, 0x23), 4, 4 * 7},
        {"eight blurs at the most passes, all drawn", Blur(2, 15), 8, 8 * 30},
        {"255 blurs at the most passes", Blur(2, 15), 255, 8 * 30},
        {"255 glows of one pass", Glow(0xFF00FF00, 2, 2), 255, 85 * 3},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const Bytes tags = Concat({SetBackgroundColor(0x000000), SolidRect3(1, 8, 8, 8, 8, 0xFFFF0000),
                                   PlaceObject3(1, 1, 0, FilterList(std::vector<Bytes>(c.Count, c.Filter))),
                                   ShowFrame(), End()});
        auto movie = Start(tags);
        ASSERT_TRUE(movie);
        movie->Advance(0.1f, 2, true);
        Vantorium::Render::HALStats stats;
        Hal->GetStats(&stats, true);
        Draw(movie.Get());
        Hal->GetStats(&stats, true);
        EXPECT_EQ(stats.FilterPasses, c.Passes);
    }
}

namespace {

// A PlaceObject3 with what authors set on an object: a scale, a colour transform (multipliers in
// 8.8, added terms, each ARGB), filters and a blend mode.
struct Placed {
    uint16_t Depth, Id;
    Bytes Filters;
    uint8_t Blend = 0;
    int32_t Scale = 65536;
    bool Transformed = false;
    std::array<int32_t, 4> Mul{256, 256, 256, 256}, Add{0, 0, 0, 0};
};
Bytes Place(const Placed& o)
{
    BitWriter b;
    b.U8(0x06 | (o.Transformed ? 0x08 : 0));
    b.U8((o.Blend ? 0x02 : 0) | (o.Filters.empty() ? 0 : 0x01));
    b.U16(o.Depth);
    b.U16(o.Id);
    b.Matrix(o.Scale, o.Scale, 0, 0, 0, 0);
    if (o.Transformed) {
        b.UB(1, 1);
        b.UB(1, 1);
        b.UB(10, 4);
        for (int32_t v : {o.Mul[1], o.Mul[2], o.Mul[3], o.Mul[0]}) b.SB(v, 10);
        for (int32_t v : {o.Add[1], o.Add[2], o.Add[3], o.Add[0]}) b.SB(v, 10);
        b.Align();
    }
    if (!o.Filters.empty()) b.Append(o.Filters);
    if (o.Blend) b.U8(o.Blend);
    return Tag(70, b.Data);
}

// What authors set on a red 8-pixel square at (8, 8) on black (shape 1), or on a red 4-pixel
// square at (4, 4) (shape 2) inside sprite 20 under a parent scaled twice.
std::vector<FilterCase> AuthoredFilterCases()
{
    const Rgba red{255, 0, 0, 255}, black{0, 0, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255},
        green{0, 255, 0, 255};
    const float swapRedBlue[20] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    // Half the red, green and blue lifted by 100 and 50 (offsets in 0..255), and alpha lowered by half.
    const float offsets[20] = {0.5f, 0, 0, 0, 0, 0, 1, 0, 0, 100, 0, 0, 1, 0, 50, 0, 0, 0, 1, 0};
    const float lessAlpha[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, -128};
    const Bytes shadow = DropShadow(0xFF0000FF, 0, 0, 6);
    const auto square = [](const Bytes& filters) { return Place({1, 1, filters}); };
    Placed halfAlpha{1, 1, FilterList({shadow})};
    halfAlpha.Transformed = true;
    halfAlpha.Mul = {128, 256, 256, 256};
    Placed tinted{1, 1, FilterList({shadow})};
    tinted.Transformed = true;
    tinted.Mul = {256, 0, 0, 0};
    tinted.Add = {0, 0, 255, 0};
    Placed scaled{1, 20, {}};
    scaled.Scale = 2 * 65536;
    return {
        // Knocked out, the shadow shows only where the square is not.
        {"knocked-out drop shadow", square(FilterList({DropShadow(0xFF0000FF, 0, 0, 6, 0x61)})),
         {{12, 12, black, 3}, {15, 12, black, 3}, {18, 12, blue, 3}}},
        // An inner shadow 4 pixels right falls on the square's left 4 columns.
        {"inner drop shadow", square(FilterList({DropShadow(0xFF0000FF, 0, 0, 4, 0xA1)})),
         {{9, 12, blue, 3}, {14, 12, red, 3}, {4, 12, black, 3}, {18, 12, black, 3}}},
        {"inner knocked-out drop shadow", square(FilterList({DropShadow(0xFF0000FF, 0, 0, 4, 0xE1)})),
         {{9, 12, blue, 3}, {14, 12, black, 3}, {18, 12, black, 3}}},
        // With its object hidden (the source not composited) an inner shadow is left alone too.
        {"inner drop shadow with its object hidden", square(FilterList({DropShadow(0xFF0000FF, 0, 0, 4, 0x81)})),
         {{9, 12, blue, 3}, {14, 12, black, 3}, {18, 12, black, 3}}},
        {"inner bevel with its object hidden", square(FilterList({Bevel(0xFF0000FF, 0xFFFFFFFF, 0, 0, 4, 0x81)})),
         {{8, 12, white, 6}, {15, 12, blue, 6}, {12, 12, black, 3}, {4, 12, black, 3}}},
        // Blur 4, 6 pixels right: at x = 22 the box [20.5, 24.5] covers 1.5 pixels of the shadow,
        // 0.375 of its alpha, doubled by the strength.
        {"drop shadow of strength 2", square(FilterList({DropShadow(0xFF0000FF, 4, 0, 6, 0x21, 2)})),
         {{22, 12, Rgba{0, 0, 191, 255}, 6}, {12, 12, red, 3}}},
        {"colour matrix with offsets", square(FilterList({ColorMatrix(offsets)})),
         {{12, 12, Rgba{128, 100, 50, 255}, 3}, {4, 4, black, 3}}},
        {"colour matrix lowering alpha", square(FilterList({ColorMatrix(lessAlpha)})),
         {{12, 12, Rgba{128, 0, 0, 255}, 3}}},
        // A divisor of 0 divides by 1.
        {"convolution with divisor 0", square(FilterList({Convolution(1, 1, {0.5f}, 0, 0, 0, 1)})),
         {{12, 12, Rgba{128, 0, 0, 255}, 3}}},
        {"convolution bias on colours and alpha", square(FilterList({Convolution(1, 1, {1}, 1, 64)})),
         {{12, 12, Rgba{255, 64, 64, 255}, 3}}},
        // In order: the shadow's blue turned red with the square's red turned blue, or the blue
        // square casting a blue shadow.
        {"shadow, then colour matrix", square(FilterList({shadow, ColorMatrix(swapRedBlue)})),
         {{12, 12, blue, 3}, {18, 12, red, 3}}},
        {"colour matrix, then shadow", square(FilterList({ColorMatrix(swapRedBlue), shadow})),
         {{12, 12, blue, 3}, {18, 12, blue, 3}}},
        {"inner bevel knocked out", square(FilterList({Bevel(0xFF0000FF, 0xFFFFFFFF, 0, 0, 4, 0xE1)})),
         {{8, 12, white, 6}, {15, 12, blue, 6}, {12, 12, black, 3}, {4, 12, black, 3}}},
        // The object's colour transform acts on the filtered picture: the shadow fades and takes
        // the tint with the square.
        {"drop shadow of a shape at half alpha", Place(halfAlpha),
         {{12, 12, Rgba{128, 0, 0, 255}, 3}, {18, 12, Rgba{0, 0, 128, 255}, 3}}},
        {"drop shadow of a shape tinted green", Place(tinted), {{12, 12, green, 3}, {18, 12, green, 3}}},
        // Sprite 20 holds shape 2 with the shadow, 3 pixels right; twice the size on the stage,
        // the square covers 8..16 and the shadow reaches past it, by 3 or by 6 pixels.
        {"drop shadow inside a scaled parent", Place(scaled),
         {{10, 12, red, 3}, {15, 12, red, 3}, {17, 12, blue, 3}, {24, 12, black, 3}, {12, 4, black, 3}}},
    };
}

class AuthoredFilters : public Effects, public ::testing::WithParamInterface<size_t> {};

} // namespace

TEST_P(AuthoredFilters, AreDrawnAsTheyAsk)
{
    const FilterCase c = AuthoredFilterCases()[GetParam()];
    SCOPED_TRACE(c.Name);
    const Bytes inner = Concat({Place({1, 2, FilterList({DropShadow(0xFF0000FF, 0, 0, 3)})}), ShowFrame(), End()});
    const Bytes tags = Concat({SetBackgroundColor(0x000000), SolidRect3(1, 8, 8, 8, 8, 0xFFFF0000),
                               SolidRect3(2, 4, 4, 4, 4, 0xFFFF0000), DefineSprite(20, 1, inner), c.List, ShowFrame(),
                               End()});
    const std::vector<Rgba> p = Play(tags);
    ExpectProbes(p, c.Probes);
}

INSTANTIATE_TEST_SUITE_P(Table, AuthoredFilters, ::testing::Range(size_t(0), AuthoredFilterCases().size()));

namespace {

// The alpha of a shape's left edge at x = 12 (full from there on) along a row, at pixel centres,
// after `passes` box blurs of `width` pixels each: a box of width w weighs the pixel at offset j
// by the part of [j - 1/2, j + 1/2] inside [-w/2, w/2], over w.
std::vector<double> BlurredEdge(double width, int passes)
{
    constexpr int kPad = 64, kCount = 32 + 2 * kPad;
    std::vector<double> a(kCount);
    for (int i = 0; i < kCount; ++i) a[size_t(i)] = i - kPad >= 12 ? 1 : 0;
    const double half = width / 2;
    const int reach = int(std::ceil(half - 0.5));
    for (int p = 0; p < passes && width > 1; ++p) {
        std::vector<double> next(kCount, 0.0);
        for (int i = 0; i < kCount; ++i)
            for (int j = -reach; j <= reach; ++j) {
                const double w = std::clamp(std::min(j + 0.5, half) - std::max(j - 0.5, -half), 0.0, 1.0);
                const int k = std::clamp(i + j, 0, kCount - 1);
                next[size_t(i)] += w * a[size_t(k)] / width;
            }
        a = next;
    }
    return std::vector<double>(a.begin() + kPad, a.begin() + kPad + 32);
}

struct FilterQualityCase {
    std::string Name;
    Bytes List;
    // The colour the row through the middle must have at x, from the blurred edge's alpha.
    std::function<Rgba(uint32_t x)> Want;
};

Rgba Scaled(uint32_t rgb, double a)
{
    const auto c = [&](int shift) { return uint8_t(std::lround(((rgb >> shift) & 255) * std::clamp(a, 0.0, 1.0))); };
    return Rgba{c(16), c(8), c(0), 255};
}

// A red shape from x = 12 to past the stage's right edge and from above the stage to below it,
// on black, with the filters at the settings authoring tools write most, at quality 1 to 3 and 15.
std::vector<FilterQualityCase> FilterQualityCases()
{
    std::vector<FilterQualityCase> out;
    for (const int q : {1, 2, 3, 15}) {
        const std::string at = " at quality " + std::to_string(q);
        for (const double size : {4.0, 5.0, 10.0}) {
            const std::vector<double> a = BlurredEdge(size, q);
            out.push_back({"blur of " + std::to_string(int(size)) + at,
                           FilterList({Blur(size, uint8_t(q))}), [a](uint32_t x) { return Scaled(0xFF0000, a[x]); }});
        }
        // A blue shadow 3 pixels to the left (angle 180 degrees), under the shape.
        {
            const std::vector<double> a = BlurredEdge(4, q);
            out.push_back({"drop shadow of 4" + at,
                           FilterList({DropShadow(0xFF0000FF, 4, 3.14159265358979, 3, uint8_t(0x20 | q))}),
                           [a](uint32_t x) { return x >= 12 ? Scaled(0xFF0000, 1) : Scaled(0x0000FF, a[x + 3]); }});
        }
        // A green glow of strength 2 around the shape, and the same glow half transparent.
        for (const uint32_t colour : {0xFF00FF00u, 0x8000FF00u}) {
            const std::vector<double> a = BlurredEdge(6, q);
            const double alpha = (colour >> 24) / 255.0;
            out.push_back({(colour >> 24 == 255 ? "glow of 6" : "half transparent glow of 6") + at,
                           FilterList({Glow(colour, 6, 2, uint8_t(0x20 | q))}), [a, alpha](uint32_t x) {
                               return x >= 12 ? Scaled(0xFF0000, 1) : Scaled(0x00FF00, alpha * std::min(1.0, 2 * a[x]));
                           }});
        }
    }
    // At quality 2: an inner glow tints the shape's rim by the blurred alpha missing there; a
    // knocked-out glow leaves only the glow outside; an inner shadow 3 pixels to the right falls
    // on the shape's left rim.
    const std::vector<double> a = BlurredEdge(6, 2);
    const auto mixed = [](double g) {
        return Rgba{uint8_t(std::lround(255 * (1 - g))), uint8_t(std::lround(255 * g)), 0, 255};
    };
    out.push_back({"inner glow of 6 at quality 2", FilterList({Glow(0xFF00FF00, 6, 2, 0xA2)}), [a, mixed](uint32_t x) {
                       return x < 12 ? Rgba{0, 0, 0, 255} : mixed(std::min(1.0, 2 * (1 - a[x])));
                   }});
    out.push_back({"knocked-out glow of 6 at quality 2", FilterList({Glow(0xFF00FF00, 6, 2, 0x62)}), [a](uint32_t x) {
                       return x < 12 ? Scaled(0x00FF00, std::min(1.0, 2 * a[x])) : Rgba{0, 0, 0, 255};
                   }});
    const std::vector<double> s = BlurredEdge(4, 2);
    out.push_back({"inner shadow of 4 at quality 2", FilterList({DropShadow(0xFF00FF00, 4, 0, 3, 0xA2)}),
                   [s, mixed](uint32_t x) { return x < 12 ? Rgba{0, 0, 0, 255} : mixed(1 - s[x - 3]); }});
    return out;
}

// A gradient filter's ramp entry i, weighted by its alpha, in 0..1: the plain colours of the stops
// around it mixed by where i lies between their ratios.
struct Weighted {
    double R, G, B, A;
};
Weighted RampEntry(const Stops& stops, double v)
{
    const int i = std::clamp(int(std::floor(v * 255 + 0.5)), 0, 255);
    size_t k = 0;
    while (k + 1 < stops.size() && stops[k + 1].first < i) ++k;
    const int r0 = stops[k].first, r1 = stops[std::min(k + 1, stops.size() - 1)].first;
    const auto c0 = stops[k].second, c1 = stops[std::min(k + 1, stops.size() - 1)].second;
    const double t = i <= r0 ? 0 : i >= r1 ? 1 : double(i - r0) / (r1 - r0);
    const auto channel = [&](int shift) { return (((c0 >> shift) & 255) * (1 - t) + ((c1 >> shift) & 255) * t) / 255; };
    const double a = channel(24);
    return {channel(16) * a, channel(8) * a, channel(0) * a, a};
}
// e over an opaque colour (ARGB) covering a fraction `under` of the pixel, on black.
Rgba Over(const Weighted& e, uint32_t rgb, double under)
{
    const auto c = [&](double top, int shift) {
        return uint8_t(std::lround(255 * std::clamp(top + ((rgb >> shift) & 255) / 255.0 * under * (1 - e.A), 0.0, 1.0)));
    };
    return Rgba{c(e.R, 16), c(e.G, 8), c(e.B, 0), 255};
}

} // namespace

void Effects::ExpectMiddleRows(const std::vector<FilterQualityCase>& cases, uint32_t from, uint32_t to)
{
    for (const FilterQualityCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const Bytes tags = Concat({SetBackgroundColor(0x000000), SolidRect3(1, 12, -24, 64, 80, 0xFFFF0000),
                                   PlaceObject3(1, 1, 0, c.List), ShowFrame(), End()});
        const std::vector<Rgba> p = Play(tags);
        ASSERT_EQ(p.size(), size_t(Size) * Size);
        int wrong = 0;
        for (uint32_t x = from; x < to; ++x) {
            const Rgba got = At(p, x, 16), want = c.Want(x);
            if (!Near(got, want, 6) && wrong++ < 3) {
                ADD_FAILURE() << x << ": " << Text(got) << " wanted " << Text(want);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Each pixel of the row through the middle against the filter's formula over the blurred edge.
TEST_F(Effects, FilterQualityBlursByPasses) { ExpectMiddleRows(FilterQualityCases(), 0, 24); }

// Gradient glows and bevels on the same red shape from x = 12: each pixel of the middle row in
// the ramp's colour at the glow's strength (the blurred alpha times the strength), or at the
// bevel's balance of the blurred alpha half the distance behind and before the pixel (entry 0 the
// highlight, 128 flat, 255 the shadow), laid inside, around or over the shape by its type.
TEST_F(Effects, GradientFiltersTakeTheirRampsColours)
{
    const Stops glow = {{0, 0x000000FF}, {128, 0xFF00FF00}, {255, 0xFFFFFF00}};
    const Stops bevel = {{0, 0xFFFFFFFF}, {128, 0x00000000}, {255, 0xFF0000FF}};
    const std::vector<double> a = BlurredEdge(6, 1), b = BlurredEdge(4, 1);
    const auto at = [](const std::vector<double>& e, int x) { return e[size_t(std::clamp(x, 0, 31))]; };
    const auto inside = [](uint32_t x) { return x >= 12 ? 1.0 : 0.0; };
    std::vector<FilterQualityCase> cases;
    // Glows of blur 6 and strength 2; the shifted one 3 pixels to the right.
    const auto addGlow = [&](const char* name, uint8_t flags, double distance, int type) {
        cases.push_back({name, FilterList({SwfTest::GradientFilter(4, glow, 6, 0, distance, 2, flags)}), [=](uint32_t x) {
                             const double v = at(a, int(x) - int(distance));
                             if (type == 0) { // outer: under the shape
                                 return x >= 12 ? Rgba{255, 0, 0, 255} : Over(RampEntry(glow, 2 * v), 0, 0);
                             }
                             if (type == 1) { // inner: on the shape, by the alpha missing there
                                 if (x < 12) return Rgba{0, 0, 0, 255};
                                 return Over(RampEntry(glow, 2 * (1 - v)), 0xFF0000, 1);
                             }
                             return Over(RampEntry(glow, 2 * v), 0xFF0000, inside(x)); // full: over it all
                         }});
    };
    addGlow("outer gradient glow", 0x21, 0, 0);
    addGlow("outer gradient glow moved 3 pixels right", 0x21, 3, 0);
    addGlow("inner gradient glow", 0xA1, 0, 1);
    addGlow("full gradient glow", 0x31, 0, 2);
    // Bevels of blur 4, distance 4: lit along x the shape's left edge takes the highlight, lit
    // against x the shadow.
    const auto addBevel = [&](const std::string& name, uint8_t flags, double angle, int type) {
        const int toward = angle == 0 ? 1 : -1;
        cases.push_back({name, FilterList({SwfTest::GradientFilter(7, bevel, 4, angle, 4, 1, flags)}), [=](uint32_t x) {
                             const double behind = at(b, int(x) + 2 * toward), before = at(b, int(x) - 2 * toward);
                             const Weighted e = RampEntry(bevel, 0.5 + 0.5 * std::clamp(before - behind, -1.0, 1.0));
                             if (type == 0) return x >= 12 ? Rgba{255, 0, 0, 255} : Over(e, 0, 0); // outer
                             if (type == 1) return x >= 12 ? Over(e, 0xFF0000, 1) : Rgba{0, 0, 0, 255}; // inner
                             return Over(e, 0xFF0000, inside(x)); // full
                         }});
    };
    for (const double angle : {0.0, 3.14159265358979}) {
        const std::string lit = angle == 0 ? " lit along x" : " lit against x";
        addBevel("outer gradient bevel" + lit, 0x21, angle, 0);
        addBevel("inner gradient bevel" + lit, 0xA1, angle, 1);
        addBevel("full gradient bevel" + lit, 0x31, angle, 2);
    }
    ExpectMiddleRows(cases, 2, 24);
}
// Filters draw in screen pixels, whatever scale or turn brings a node to the screen: a red square
// of 8 pixels at (8, 8) or (12, 12) placed at scale 1 is drawn again as a larger square scaled
// down or as a square turned about its corner, each with the same filters, and every pixel of the
// two pictures matches: the shadow's offset and the blur's reach are not cut short.
TEST_F(Effects, FiltersReachAsFarWhateverScalesOrTurnsTheirNode)
{
    // PlaceObject3 with a whole matrix (16.16 scales and skews, twips) and a filter list.
    const auto place = [](int32_t sx, int32_t sy, int32_t r0, int32_t r1, int32_t tx, int32_t ty, const Bytes& filters) {
        BitWriter b;
        b.U8(0x06);
        b.U8(0x01);
        b.U16(1);
        b.U16(1);
        b.Matrix(sx, sy, r0, r1, tx, ty);
        b.Append(filters);
        return Tag(70, b.Data);
    };
    const Bytes shadow = FilterList({DropShadow(0xFF0000FF, 0, 0, 6)});
    const Bytes softShadow = FilterList({DropShadow(0xFF0000FF, 4, 0.785398, 5)});
    const Bytes glow = FilterList({Glow(0xFF00FF00, 16, 2)});
    const struct {
        const char* Name;
        Bytes Filters;
        int32_t At;     // the square's top left corner on the stage (pixels)
        int32_t Pixels; // the drawn square's side (pixels) at the scale given
        int32_t Sx, Sy, R0, R1, Tx, Ty; // its placement (16.16; pixels)
    } cases[] = {
        {"a shadow at half scale", shadow, 8, 16, 32768, 32768, 0, 0, 8, 8},
        {"a shadow at a quarter scale", shadow, 8, 32, 16384, 16384, 0, 0, 8, 8},
        {"a shadow turned a quarter", shadow, 8, 8, 0, 0, 65536, -65536, 16, 8},
        {"a shadow turned a half", shadow, 8, 8, -65536, -65536, 0, 0, 16, 16},
        {"a blurred shadow at 45 degrees, half scale", softShadow, 8, 16, 32768, 32768, 0, 0, 8, 8},
        {"a wide glow at a quarter scale", glow, 12, 32, 16384, 16384, 0, 0, 12, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<Rgba> want = Play(Concat({SetBackgroundColor(0x000000), SolidRect3(1, 0, 0, 8, 8, 0xFFFF0000),
                                                    place(65536, 65536, 0, 0, c.At * 20, c.At * 20, c.Filters), ShowFrame(),
                                                    End()}));
        const std::vector<Rgba> got =
            Play(Concat({SetBackgroundColor(0x000000), SolidRect3(1, 0, 0, c.Pixels, c.Pixels, 0xFFFF0000),
                         place(c.Sx, c.Sy, c.R0, c.R1, c.Tx * 20, c.Ty * 20, c.Filters), ShowFrame(), End()}));
        ASSERT_EQ(want.size(), size_t(Size) * Size);
        ASSERT_EQ(got.size(), want.size());
        int wrong = 0;
        for (uint32_t y = 0; y < Size; ++y)
            for (uint32_t x = 0; x < Size; ++x)
                if (!Near(At(got, x, y), At(want, x, y), 4) && wrong++ < 4)
                    ADD_FAILURE() << x << "," << y << ": " << Text(At(got, x, y)) << " wanted " << Text(At(want, x, y));
        EXPECT_EQ(wrong, 0);
    }
}

// A white square turned by 30 degrees on black: at high quality its edges are smoothed, at low
// quality every pixel is either the square's or the background's.
TEST_F(Effects, LowQualityDrawsEdgesWithoutSmoothing)
{
    const double a = 30 * 3.14159265358979 / 180;
    BitWriter place;
    place.U8(0x06);
    place.U16(1);
    place.U16(1);
    place.Matrix(int32_t(std::cos(a) * 65536), int32_t(std::cos(a) * 65536), int32_t(std::sin(a) * 65536),
                 int32_t(-std::sin(a) * 65536), 16 * 20, 4 * 20);
    const Bytes tags = Concat({SetBackgroundColor(0x000000), SolidRect3(1, 0, 0, 16, 16, 0xFFFFFFFF),
                               Tag(26, place.Data), ShowFrame(), End()});
    for (const auto quality : {Wqo::MovieImpl::Quality_High, Wqo::MovieImpl::Quality_Low}) {
        auto movie = Start(tags);
        ASSERT_TRUE(movie);
        movie->SetQuality(quality);
        EXPECT_EQ(movie->GetQuality(), quality);
        movie->Advance(0.1f, 2, true);
        const std::vector<Rgba> p = Draw(movie.Get());
        ASSERT_EQ(p.size(), size_t(Size) * Size);
        size_t white = 0, between = 0;
        for (const Rgba& c : p) {
            if (c.r == 255) ++white;
            else if (c.r != 0) ++between;
        }
        EXPECT_GT(white, 150u) << "the square is drawn";
        if (quality == Wqo::MovieImpl::Quality_Low) EXPECT_EQ(between, 0u) << "no smoothed edge pixels";
        else EXPECT_GT(between, 20u) << "smoothed edges";
    }
}

// A white triangle on black whose long side runs at 45 degrees, x + y = 32.25 pixels. At high
// quality a pixel shows the part of it the triangle covers (a corner cut off: t * t / 2 of it for
// t = 32.25 - i - j below 1, 1 - (2 - t)^2 / 2 above), so a row sums to the covered length; at low
// quality a pixel is lit when its centre lies inside.
TEST_F(Effects, FortyFiveDegreeEdgesCoverTheirArea)
{
    ShapeRecords r(1, 0);
    r.Change(0, 0, -1, 1).Line(645, 0).Line(-645, 645).Line(0, -645);
    const Bytes tags = Concat({SetBackgroundColor(0x000000),
                               ShapeTag(32, 1, 645, 645, StyleArrays(32, {0xFFFFFFFF}), r.End()), PlaceObject2(1, 1),
                               ShowFrame(), End()});
    const double c = 32.25;
    const auto covered = [&](int i, int j) {
        const double t = std::clamp(c - i - j, 0.0, 2.0);
        return t <= 1 ? t * t / 2 : 1 - (2 - t) * (2 - t) / 2;
    };
    for (const auto quality : {Wqo::MovieImpl::Quality_High, Wqo::MovieImpl::Quality_Low}) {
        const bool high = quality == Wqo::MovieImpl::Quality_High;
        SCOPED_TRACE(high ? "high quality" : "low quality");
        auto movie = Start(tags);
        ASSERT_TRUE(movie);
        movie->SetQuality(quality);
        movie->Advance(0.1f, 2, true);
        const std::vector<Rgba> p = Draw(movie.Get());
        ASSERT_EQ(p.size(), size_t(Size) * Size);
        int wrong = 0;
        for (int j = 4; j < 28; ++j) {
            double sum = 0;
            for (int i = 0; i < int(Size); ++i) {
                const double got = At(p, uint32_t(i), uint32_t(j)).r / 255.0;
                const double want = high ? covered(i, j) : (i + 0.5 + j + 0.5 < c ? 1.0 : 0.0);
                sum += got;
                if (std::fabs(got - want) > (high ? 0.13 : 0.0) && wrong++ < 4)
                    ADD_FAILURE() << i << "," << j << ": " << got << " wanted " << want;
            }
            if (high) EXPECT_NEAR(sum, c - j - 0.5, 0.1) << "row " << j;
        }
        EXPECT_EQ(wrong, 0);
    }
}

namespace {

struct ClipCase {
    const char* Name;
    // The tags of the stage's first frame after the shapes: 1 the clip (left half, x 0..16),
    // 2 a red square over the whole stage, 3 a green band (y 20..28) across it, 4 a blue top half.
    Bytes Frame;
    std::vector<std::tuple<uint32_t, uint32_t, Rgba>> Probes;
};

std::vector<ClipCase> ClipCases()
{
    const Rgba red{255, 0, 0, 255}, black{0, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    // Sprite 10: the clip over depths 2 and 3, the red square and the green band under it.
    const Bytes clipped = Concat({PlaceClip(1, 1, 3), PlaceObject2(2, 2), PlaceObject2(3, 3), ShowFrame(), End()});
    // Sprite 11: the clip naming depth 2, which holds nothing; the red square at depth 3 and the
    // band at 4 lie beyond its range.
    const Bytes beyond = Concat({PlaceClip(1, 1, 2), PlaceObject2(3, 2), PlaceObject2(4, 3), ShowFrame(), End()});
    // Sprite 12: a sprite as the clip. Sprite 13: the clip and its content placed in the second
    // frame. Sprite 15: the left half clipping depths 2 to 10, the band clipping 3 to 5 inside it,
    // the red square at 4 under both and a blue square at 7 under the outer one only.
    const Bytes maskSprite = Concat({PlaceObject2(1, 1), ShowFrame(), End()});
    const Bytes later = Concat({ShowFrame(), PlaceClip(1, 1, 3), PlaceObject2(2, 2), PlaceObject2(3, 3), ShowFrame(), End()});
    const Bytes nested = Concat({PlaceClip(1, 1, 10), PlaceClip(3, 3, 5), PlaceObject2(4, 2), PlaceObject2(7, 4), ShowFrame(), End()});
    // Shape 5: green 4-pixel strokes, across at y 8 and 24 and down at x 8 and 24. Sprite 30: the
    // top half clipping them; sprite 31: the left half clipping sprite 30.
    ShapeRecords lines(0, 1);
    lines.Change(0, 160, -1, -1, 1).Line(640, 0);
    lines.Change(0, 480).Line(640, 0);
    lines.Change(160, 0).Line(0, 640);
    lines.Change(480, 0).Line(0, 640);
    const Bytes strokes = ShapeTag(32, 5, 640, 640, StyleArrays(32, {}, {{80, 0xFF00FF00}}), lines.End());
    const Bytes topStrokes = DefineSprite(30, 1, Concat({PlaceClip(1, 4, 2), PlaceObject2(2, 5), ShowFrame(), End()}));
    const Bytes leftTopStrokes = DefineSprite(31, 1, Concat({PlaceClip(1, 1, 2), PlaceObject2(2, 30), ShowFrame(), End()}));
    const std::vector<std::tuple<uint32_t, uint32_t, Rgba>> topLeftStrokes = {
        {4, 8, green}, {20, 8, black}, {4, 24, black}, {8, 4, green}, {8, 20, black}, {24, 4, black}};
    // Sprite 32, a group: a blue circle of radius 6 at (24, 8), a yellow triangle on (4..20, 20..28)
    // and a magenta dot at (2, 2); sprite 33 clips it to the left half.
    ShapeRecords round(1, 0);
    round.Change(600, 160, -1, 1).Curve(0, 120, -120, 0).Curve(-120, 0, 0, -120).Curve(0, -120, 120, 0).Curve(120, 0, 0, 120);
    ShapeRecords corner(1, 0);
    corner.Change(80, 560, -1, 1).Line(160, -160).Line(160, 160).Line(-320, 0);
    const Bytes group = Concat({ShapeTag(32, 6, 640, 640, StyleArrays(32, {0xFF0000FF}), round.End()),
                                ShapeTag(32, 7, 640, 640, StyleArrays(32, {0xFFFFFF00}), corner.End()),
                                SolidRect3(8, 2, 2, 2, 2, 0xFFFF00FF),
                                DefineSprite(32, 1, Concat({PlaceObject2(1, 6), PlaceObject2(2, 7), PlaceObject2(3, 8), ShowFrame(), End()})),
                                DefineSprite(33, 1, Concat({PlaceClip(1, 1, 5), PlaceObject2(2, 32), ShowFrame(), End()}))});
    const Rgba yellow{255, 255, 0, 255}, magenta{255, 0, 255, 255};
    return {
        {"strokes under a clip layer inside a clipped sprite",
         Concat({strokes, topStrokes, PlaceClip(1, 1, 2), PlaceObject2(2, 30)}), topLeftStrokes},
        {"strokes under clipped sprites, one inside the other", Concat({strokes, topStrokes, leftTopStrokes, PlaceObject2(1, 31)}),
         topLeftStrokes},
        {"a group under a clip layer inside a sprite", Concat({group, PlaceObject2(1, 33)}),
         {{3, 3, magenta}, {12, 25, yellow}, {24, 8, black}, {14, 8, black}, {2, 26, black}}},
        {"a sprite as the clip", Concat({DefineSprite(12, 1, maskSprite), PlaceClip(1, 12, 3), PlaceObject2(2, 2), PlaceObject2(3, 3)}),
         {{8, 8, red}, {24, 8, black}, {8, 24, green}, {24, 24, black}}},
        // The clip's shape only: its drop shadow, 8 pixels to the right, masks nothing.
        {"a sprite with a drop shadow as the clip",
         Concat({DefineSprite(16, 1, Concat({PlaceObject3(1, 1, 0, FilterList({DropShadow(0xFF000000u, 0, 0, 8)})), ShowFrame(), End()})),
                 PlaceClip(1, 16, 3), PlaceObject2(2, 2), PlaceObject2(3, 3)}),
         {{8, 8, red}, {20, 8, black}, {20, 24, black}, {8, 24, green}}},
        {"a clip layer in a sprite's second frame", Concat({DefineSprite(13, 2, later), PlaceObject2(1, 13)}),
         {{8, 8, red}, {24, 8, black}, {8, 24, green}, {24, 24, black}}},
        {"a clip layer inside another's range", Concat({DefineSprite(15, 1, nested), PlaceObject2(1, 15)}),
         {{8, 24, red}, {24, 24, black}, {8, 18, black}, {8, 8, blue}, {24, 8, black}}},
        {"a clip layer on the stage", Concat({PlaceClip(1, 1, 3), PlaceObject2(2, 2), PlaceObject2(3, 3)}),
         {{8, 8, red}, {24, 8, black}, {8, 24, green}, {24, 24, black}}},
        {"a clip layer inside a sprite", Concat({DefineSprite(10, 1, clipped), PlaceObject2(1, 10)}),
         {{8, 8, red}, {24, 8, black}, {8, 24, green}, {24, 24, black}}},
        {"a clip layer inside a sprite moved on the stage", Concat({DefineSprite(10, 1, clipped), PlaceObject2(1, 10, 80, 0)}),
         {{12, 8, red}, {2, 8, black}, {24, 8, black}, {12, 24, green}}},
        {"a clip depth naming no object", Concat({DefineSprite(11, 1, beyond), PlaceObject2(1, 11)}),
         {{8, 8, red}, {24, 8, red}, {24, 24, green}}},
    };
}

class ClipLayers : public Effects, public ::testing::WithParamInterface<size_t> {};

} // namespace

TEST_P(ClipLayers, ClipWhatTheyCover)
{
    const ClipCase c = ClipCases()[GetParam()];
    SCOPED_TRACE(c.Name);
    const Bytes tags = Concat({SetBackgroundColor(0x000000), SolidRect3(1, 0, 0, 16, 32, 0xFFFFFFFF),
                               SolidRect3(2, 0, 0, 32, 32, 0xFFFF0000), SolidRect3(3, 0, 20, 32, 8, 0xFF00FF00),
                               SolidRect3(4, 0, 0, 32, 16, 0xFF0000FF), c.Frame,
                               ShowFrame(), End()});
    auto movie = Start(tags);
    ASSERT_TRUE(movie);
    movie->Advance(0.1f, 2, true);
    const std::vector<Rgba> p = Draw(movie.Get());
    ASSERT_EQ(p.size(), size_t(Size) * Size);
    for (const auto& [x, y, want] : c.Probes) {
        const Rgba got = At(p, x, y);
        EXPECT_TRUE(Near(got, want)) << x << "," << y << ": " << Text(got) << " wanted " << Text(want);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ClipLayers, ::testing::Range(size_t(0), ClipCases().size()));

namespace {

// The PlaceObject3 record of a filter the back end's model works out: sizes, angle and distance in
// 16.16, strength in 8.8, a bevel's shadow colour before its highlight, a gradient's colours before
// their ratios, and the flag byte (0x80 inner, 0x40 knockout, 0x20 the object drawn, 0x10 the full
// type, then the passes).
Bytes TimelineRecord(const Effect& e)
{
    const uint8_t flags = uint8_t((e.Inner ? 0x80 : 0) | (e.Knockout ? 0x40 : 0) | (e.Hide ? 0 : 0x20) |
                                  (e.Full ? 0x10 : 0) | e.Quality);
    const double angle = e.Angle * M_PI / 180;
    BitWriter b;
    switch (e.Kind) {
    case FilterKind_Blur:
        b.U8(1);
        for (double v : {e.BlurX, e.BlurY}) b.Append(Fixed(v));
        b.U8(e.Quality << 3);
        return b.Data;
    case FilterKind_Shadow:
    case FilterKind_Glow:
        b.U8(e.Kind == FilterKind_Shadow ? 0 : 2);
        b.Rgba(e.Color);
        for (double v : {e.BlurX, e.BlurY}) b.Append(Fixed(v));
        if (e.Kind == FilterKind_Shadow)
            for (double v : {angle, e.Distance}) b.Append(Fixed(v));
        break;
    case FilterKind_Bevel:
        b.U8(3);
        b.Rgba(e.Color2);
        b.Rgba(e.Color);
        for (double v : {e.BlurX, e.BlurY, angle, e.Distance}) b.Append(Fixed(v));
        break;
    default: // the gradient kinds
        b.U8(e.Kind == FilterKind_GradientGlow ? 4 : 7);
        b.U8(uint32_t(e.Stops.size()));
        for (const auto& s : e.Stops) b.Rgba(s.second);
        for (const auto& s : e.Stops) b.U8(s.first);
        for (double v : {e.BlurX, e.BlurY, angle, e.Distance}) b.Append(Fixed(v));
        break;
    }
    b.U16(uint32_t(std::lround(e.Strength * 256)));
    b.U8(flags);
    return b.Data;
}

} // namespace

// A timeline's filters on an orange square at (11, 11), 10 pixels wide, checked at every pixel
// against the model of the back end's filter tests: the record's fixed-point sizes, angles and
// strengths and its flag bits reach the renderer as the filter's own settings.
TEST_F(Effects, TimelineFiltersDrawWhatTheModelWorksOut)
{
    const Effect blur{.Name = "blur", .Kind = FilterKind_Blur, .BlurX = 3.5, .BlurY = 2.5, .Quality = 2};
    const Effect shadow{.Name = "shadow", .Kind = FilterKind_Shadow, .BlurX = 2, .BlurY = 2, .Angle = 30,
                        .Distance = 4, .Color = 0xFF0000FF};
    const struct {
        const char* Name;
        std::vector<Effect> List;
    } cases[] = {
        {"blur", {blur}},
        {"blur y only", {{.Name = "", .Kind = FilterKind_Blur, .BlurY = 3, .Quality = 3}}},
        {"shadow", {shadow}},
        {"shadow up and left", {{.Name = "", .Kind = FilterKind_Shadow, .BlurX = 3, .BlurY = 3, .Angle = -135,
                                 .Distance = 3}}},
        {"shadow negative distance", {{.Name = "", .Kind = FilterKind_Shadow, .BlurX = 2, .BlurY = 4,
                                       .Distance = -4, .Color = 0x80FFFFFF}}},
        {"shadow strength 2.5", {{.Name = "", .Kind = FilterKind_Shadow, .BlurX = 6, .BlurY = 6, .Distance = 2,
                                  .Strength = 2.5}}},
        {"shadow inner knockout", {{.Name = "", .Kind = FilterKind_Shadow, .BlurX = 3, .BlurY = 3, .Angle = 45,
                                    .Distance = 3, .Color = 0xFF00FF00, .Inner = true, .Knockout = true}}},
        {"shadow hide object", {{.Name = "", .Kind = FilterKind_Shadow, .BlurX = 3, .BlurY = 3, .Distance = 3,
                                 .Color = 0xFFFFFFFF, .Hide = true}}},
        {"glow inner strength 3", {{.Name = "", .Kind = FilterKind_Glow, .BlurX = 4, .BlurY = 4, .Strength = 3,
                                    .Color = 0xFF00FF00, .Inner = true}}},
        {"glow knockout", {{.Name = "", .Kind = FilterKind_Glow, .BlurX = 5, .BlurY = 3, .Strength = 0.5,
                            .Color = 0x80FF00FF, .Knockout = true}}},
        {"bevel outer lit from below", {{.Name = "", .Kind = FilterKind_Bevel, .BlurX = 3, .BlurY = 3, .Angle = 225,
                                         .Distance = 3, .Strength = 1.5, .Color = 0x80FFFF00, .Color2 = 0xC00000FF}}},
        {"bevel inner at -45, quality 2", {{.Name = "", .Kind = FilterKind_Bevel, .BlurX = 2, .BlurY = 2,
                                            .Quality = 2, .Angle = -45, .Distance = 3, .Color = 0xFF00FFFF,
                                            .Color2 = 0xFFFF0000, .Inner = true}}},
        {"bevel full knockout", {{.Name = "", .Kind = FilterKind_Bevel, .BlurX = 2, .BlurY = 2, .Angle = 180,
                                  .Distance = 3, .Color = 0xFFFFFFFF, .Color2 = 0xFF000000, .Knockout = true,
                                  .Full = true}}},
        {"gradient glow", {{.Name = "", .Kind = FilterKind_GradientGlow, .BlurX = 5, .BlurY = 5, .Strength = 1.5,
                            .Stops = {{0, 0x00FFFFFF}, {128, 0xFF00FF00}, {255, 0xFFFF00FF}}}}},
        {"gradient bevel inner", {{.Name = "", .Kind = FilterKind_GradientBevel, .BlurX = 3, .BlurY = 3,
                                   .Angle = 45, .Distance = 3, .Inner = true,
                                   .Stops = {{0, 0xFFFFFFFF}, {128, 0x00FF0000}, {255, 0xFF000000}}}}},
        {"blur, then shadow", {blur, shadow}},
        {"shadow, then blur", {shadow, blur}},
    };
    for (const auto& c : cases) {
        std::vector<Bytes> records;
        Model want = Square(Size, Size, 11, 11, 21, 21, 0xFFFF8000);
        int tolerance = 0;
        for (const Effect& e : c.List) {
            records.push_back(TimelineRecord(e));
            want = Expected(e, want);
            tolerance = std::max(tolerance, e.Tolerance + 2 * (c.List.size() > 1));
        }
        const std::vector<Rgba> p =
            Play(Concat({SetBackgroundColor(0x204060), SolidRect3(1, 11, 11, 10, 10, 0xFFFF8000),
                         PlaceObject3(1, 1, 0, FilterList(records)), ShowFrame(), End()}));
        ExpectPicture(c.Name, p, Size, want, 0xFF204060, tolerance);
    }
}
