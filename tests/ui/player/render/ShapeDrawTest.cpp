// Shapes of movies the test writes as tags, played and drawn by the back end and checked at
// pixels worked out by hand: the fill winding rule of DefineShape4, paths after a new-styles
// record, non-scaling strokes, morph shapes at their placement's ratio, bitmap fills (their
// bitmaps defined later or imported too, each binding of a movie with the images it found, smoothed
// ones mixing their pixels by alpha), focal gradients, radial ones against their circle and every
// kind of gradient against its stops.
#include "tests/ui/player/MovieTestSupport.h"
#include "tests/ui/player/render/GradientModel.h"
#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include "ui/player/Loader.h"
#include "ui/player/MorphShapeObject.h"
#include "ui/player/Sprite.h"
#include "ui/player/ZlibSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

using namespace BackEndTest;
using namespace GradientModel;
using namespace SwfTest;
namespace Wqo = Vantorium::Wqo;
using Vantorium::Ptr;

namespace {

constexpr int32_t kPx = 20; // twips a pixel

// A DefineMorphShape (46) or DefineMorphShape2 (84) from its fill style array as written (pairs)
// and an optional line style pair (widths in twips, the end's as the start's unless given); the
// start and end records hold the edges.
Bytes MorphTag(uint32_t kind, uint16_t id, int32_t w, int32_t h, const Bytes& fills, const Bytes& startEdges,
               const Bytes& endEdges, uint16_t lineWidth = 0, std::pair<uint32_t, uint32_t> lineColor = {},
               uint16_t endLineWidth = 0)
{
    BitWriter styles;
    styles.Append(fills);
    styles.U8(lineWidth ? 1 : 0);
    if (lineWidth) {
        styles.U16(lineWidth);
        styles.U16(endLineWidth ? endLineWidth : lineWidth);
        if (kind == 84) styles.U16(0); // round caps and joins, no fill
        styles.Rgba(lineColor.first);
        styles.Rgba(lineColor.second);
    }
    BitWriter b;
    b.U16(id);
    b.Rect(0, w, 0, h);
    b.Rect(0, w, 0, h);
    if (kind == 84) {
        b.Rect(0, w, 0, h);
        b.Rect(0, w, 0, h);
        b.U8(0);
    }
    b.U32(uint32_t(styles.Data.size() + startEdges.size()));
    b.Append(styles.Data);
    b.Append(startEdges);
    b.Append(endEdges);
    return Tag(kind, b.Data, true);
}

// The same with one solid fill pair.
Bytes MorphShapeTag(uint32_t kind, uint16_t id, int32_t w, int32_t h, std::pair<uint32_t, uint32_t> fill,
                    const Bytes& startEdges, const Bytes& endEdges, uint16_t lineWidth = 0,
                    std::pair<uint32_t, uint32_t> lineColor = {})
{
    BitWriter fills;
    fills.U8(1);
    fills.U8(0x00);
    fills.Rgba(fill.first);
    fills.Rgba(fill.second);
    return MorphTag(kind, id, w, h, fills.Data, startEdges, endEdges, lineWidth, lineColor);
}

class ShapeDraw : public BackEnd {
protected:
    void TearDown() override
    {
        PlayingMovie = nullptr;
        Def = nullptr;
        BackEnd::TearDown();
    }

    // Loads the movie made of the tags (stage of Size x Size pixels, black; the tags end the
    // last of its frames), beside the other files given, plays to its second frame (or stays on
    // its only one) and draws it; the movie stays for the test to look at.
    std::vector<Rgba> Draw(const Bytes& tags, uint16_t frames = 1, const std::map<std::string, Bytes>& others = {})
    {
        MovieOptions o;
        o.Width = o.Height = int32_t(Size) * kPx;
        o.FrameRate = 10 << 8;
        o.FrameCount = frames;
        auto opener = Ptr<MemoryFileOpener>::Adopt(new MemoryFileOpener());
        for (const auto& [name, bytes] : others) opener->Files[name] = bytes;
        opener->Files["shapes.swf"] = Movie(Concat({SetBackgroundColor(0x000000), tags, ShowFrame(), End()}), o);
        auto zlib = Ptr<Wqo::ZlibSupport>::Adopt(new Wqo::ZlibSupport());
        Wqo::Loader loader(opener.Get(), zlib.Get());
        Def = Ptr<Wqo::MovieDefImpl>::Adopt(loader.CreateMovie("shapes.swf", 2));
        if (!Def) return {};
        PlayingMovie = Ptr<Wqo::MovieImpl>::Adopt(Def->CreateInstance());
        if (!PlayingMovie) return {};
        Wqo::MovieImpl::ViewportRecord vp;
        vp.BufferWidth = vp.Width = int32_t(Size);
        vp.BufferHeight = vp.Height = int32_t(Size);
        PlayingMovie->SetViewport(vp);
        PlayingMovie->Advance(0.1f, 2, true);
        return Show(PlayingMovie.Get());
    }

    // Draws the movie's present frame.
    std::vector<Rgba> Show(Wqo::MovieImpl* movie)
    {
        RTHandle handle(movie->GetRenderRoot());
        EXPECT_TRUE(Renderer->BeginFrame());
        if (handle.NextCapture(Renderer)) Renderer->Display(handle.GetRenderEntry());
        Renderer->EndFrame();
        return Read();
    }

    Ptr<Wqo::MovieDefImpl> Def;
    Ptr<Wqo::MovieImpl> PlayingMovie;
};

const Rgba kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

} // namespace

// Two overlapping squares of one fill, both wound the same way: the non-zero rule fills their
// overlap, the even-odd rule leaves it empty.
TEST_F(ShapeDraw, DefineShape4FillsByItsWindingRule)
{
    ShapeRecords r(1, 0);
    r.Change(4 * kPx, 4 * kPx, -1, 1).Rect(16 * kPx, 16 * kPx);
    r.Change(12 * kPx, 12 * kPx).Rect(16 * kPx, 16 * kPx);
    const Bytes records = r.End();
    const struct {
        uint8_t Flags;
        Rgba Overlap;
    } cases[] = {{0x04, kRed}, {0x00, kBlack}};
    for (const auto& c : cases) {
        const std::vector<Rgba> p =
            Draw(Concat({ShapeTag(83, 1, 28 * kPx, 28 * kPx, StyleArrays(83, {0xFFFF0000}), records, c.Flags),
                         PlaceObject2(1, 1)}));
        ASSERT_EQ(p.size(), size_t(Size) * Size);
        EXPECT_EQ(At(p, 16, 16), c.Overlap) << "flags " << int(c.Flags);
        EXPECT_EQ(At(p, 6, 6), kRed) << "flags " << int(c.Flags);
        EXPECT_EQ(At(p, 25, 25), kRed) << "flags " << int(c.Flags);
        EXPECT_EQ(At(p, 25, 6), kBlack) << "flags " << int(c.Flags);
    }
}

// A DefineShape2 whose records switch to new style arrays: the square after the switch draws
// with its own fill, next to the one before.
TEST_F(ShapeDraw, PathsAfterNewStylesDraw)
{
    const Bytes second = StyleArrays(22, {0x0000FF, 0x00FF00});
    // The new-styles record's own indices take the bit counts before it.
    ShapeRecords r(2, 0);
    r.Change(2 * kPx, 2 * kPx, -1, 1).Rect(10 * kPx, 10 * kPx);
    r.Change(16 * kPx, 16 * kPx, -1, 2, -1, &second, 2, 0).Rect(12 * kPx, 12 * kPx);
    r.Change(2 * kPx, 20 * kPx, -1, 1).Rect(8 * kPx, 8 * kPx);
    const std::vector<Rgba> p =
        Draw(Concat({ShapeTag(22, 1, 30 * kPx, 30 * kPx, StyleArrays(22, {0xFF0000}), r.End()), PlaceObject2(1, 1)}));
    ASSERT_EQ(p.size(), size_t(Size) * Size);
    EXPECT_EQ(At(p, 6, 6), kRed) << "before the new styles";
    EXPECT_EQ(At(p, 22, 22), kGreen) << "after them, second fill";
    EXPECT_EQ(At(p, 6, 24), kBlue) << "after them, first fill";
    EXPECT_EQ(At(p, 22, 6), kBlack);
}

// A 1-pixel line that no scale widens, placed at scale 1 and 4: it stays about a pixel wide,
// as a scaling 1-pixel line at scale 1 is.
TEST_F(ShapeDraw, NonScalingStrokesKeepTheirWidth)
{
    ShapeRecords r(0, 1);
    r.Change(kPx, 2 * kPx, -1, -1, 1).Line(6 * kPx, 0);
    const Bytes records = r.End();
    const struct {
        uint16_t LineFlags; // kind 83's two flag bytes, the first low: 0x06 no horizontal and no vertical scale
        int32_t Scale;      // 16.16
    } cases[] = {{0x0006, 65536}, {0x0006, 4 * 65536}, {0x0000, 65536}};
    for (const auto& c : cases) {
        const Bytes styles = StyleArrays(83, {}, {{uint16_t(kPx), 0xFFFFFFFF}}, c.LineFlags);
        const std::vector<Rgba> p =
            Draw(Concat({ShapeTag(83, 1, 8 * kPx, 4 * kPx, styles, records), PlaceObject2At(1, 1, 0, 0, c.Scale, c.Scale)}));
        ASSERT_EQ(p.size(), size_t(Size) * Size);
        // The column through the line's middle: lit rows.
        const uint32_t x = uint32_t(4 * c.Scale / 65536);
        uint32_t lit = 0;
        for (uint32_t y = 0; y < Size; ++y) lit += At(p, x, y).r > 16 ? 1 : 0;
        EXPECT_GE(lit, 1u) << "flags " << c.LineFlags << " scale " << c.Scale / 65536;
        EXPECT_LE(lit, 2u) << "flags " << c.LineFlags << " scale " << c.Scale / 65536;
    }
}

// A white horizontal DefineShape4 stroke inside a sprite placed at a scale of 3 along one axis:
// the light summed down a column across it is its width on the stage, the style's width times the
// scale its mode takes: normal the length of the matrix applied to the unit diagonal (the root
// of the mean of the squared scales), no vertical scale the x scale, no horizontal scale the y
// scale, neither 1. Hairlines (0 and 1 twip) draw about a pixel wide at any scale.
TEST_F(ShapeDraw, StrokesScaleByTheirModeUnderAScaledSprite)
{
    const struct {
        const char* Name;
        uint16_t Width;     // twips
        uint16_t LineFlags; // kind 83's flag bytes, the first low: 0x02 no vertical scale, 0x04 no horizontal
        double Scale(double sx, double sy) const
        {
            switch (LineFlags) {
            case 0x02: return sx;
            case 0x04: return sy;
            case 0x06: return 1;
            default: return std::sqrt((sx * sx + sy * sy) / 2);
            }
        }
    } cases[] = {{"normal", 40, 0x00}, {"no vertical scale", 40, 0x02}, {"no horizontal scale", 40, 0x04},
                 {"no scale", 40, 0x06}, {"hairline of 0 twips", 0, 0x00}, {"hairline of 1 twip", 1, 0x00}};
    ShapeRecords r(0, 1);
    r.Change(2 * kPx, 8 * kPx, -1, -1, 1).Line(12 * kPx, 0);
    const Bytes records = r.End();
    for (const auto& c : cases)
        for (const auto& [sx, sy] : {std::pair{3, 1}, std::pair{1, 3}}) {
            SCOPED_TRACE(std::string(c.Name) + " at scale " + std::to_string(sx) + " x " + std::to_string(sy));
            const Bytes styles = StyleArrays(83, {}, {{c.Width, 0xFFFFFFFF}}, c.LineFlags);
            const Bytes sprite = Concat({PlaceObject2(1, 1), ShowFrame(), End()});
            const std::vector<Rgba> p = Draw(Concat({ShapeTag(83, 1, 16 * kPx, 16 * kPx, styles, records),
                                                     DefineSprite(10, 1, sprite),
                                                     PlaceObject2At(1, 10, 0, 0, sx * 65536, sy * 65536)}));
            ASSERT_EQ(p.size(), size_t(Size) * Size);
            const uint32_t x = uint32_t(8 * sx);
            double width = 0;
            for (uint32_t y = 0; y < Size; ++y) width += At(p, x, y).r / 255.0;
            const double want = c.Width < 20 ? 1.0 : c.Width / 20.0 * c.Scale(sx, sy);
            EXPECT_NEAR(width, want, c.Width < 20 ? 0.5 : 0.6);
        }
}

// A white DefineShape4 stroke 16 pixels wide: a line from (16, 16) to (24, 16) for the caps, or
// a corner up from below the stage to (16, 16) and right past it for the joins. Each probe is a
// pixel centre at least 0.7 pixels from every edge the style may give: lit inside, black outside.
TEST_F(ShapeDraw, StrokesEndAndTurnByTheirStyle)
{
    enum : uint8_t { Round = 0, None = 1, Square = 2, Bevel = 1, Miter = 2 };
    struct Probe {
        uint32_t X, Y;
        bool Lit;
    };
    const struct {
        const char* Name;
        bool Corner;
        uint8_t StartCap, Join, EndCap;
        std::vector<Probe> Probes;
    } cases[] = {
        // (12, 16): 3.5 before the line's start; (9, 9) in the square cap's corner, 1.2 past a
        // round cap; (27, 16) and (30, 22) likewise past the end.
        {"no caps", false, None, Round, None, {{12, 16, false}, {9, 9, false}, {27, 16, false}, {30, 22, false}, {20, 16, true}}},
        {"round caps", false, Round, Round, Round, {{12, 16, true}, {9, 9, false}, {27, 16, true}, {30, 22, false}}},
        {"square caps", false, Square, Round, Square, {{12, 16, true}, {9, 9, true}, {27, 16, true}, {30, 22, true}}},
        {"no start cap, a square end", false, None, Round, Square, {{12, 16, false}, {27, 16, true}, {30, 22, true}}},
        {"a square start, a round end", false, Square, Round, Round, {{9, 9, true}, {27, 16, true}, {30, 22, false}}},
        // (9, 9) inside the mitre's square only; (11, 11) inside the round join too, 0.7 past the
        // bevel's cut.
        {"mitre join", true, Round, Miter, Round, {{9, 9, true}, {11, 11, true}, {28, 28, false}}},
        {"round join", true, Round, Round, Round, {{9, 9, false}, {11, 11, true}, {28, 28, false}}},
        {"bevel join", true, Round, Bevel, Round, {{9, 9, false}, {11, 11, false}, {12, 12, true}, {28, 28, false}}},
    };
    for (const auto& c : cases) {
        BitWriter styles;
        styles.U8(0);
        styles.U8(1);
        styles.U16(16 * kPx);
        styles.U8(uint32_t(c.StartCap) << 6 | uint32_t(c.Join) << 4);
        styles.U8(c.EndCap);
        if (c.Join == Miter) styles.U16(3 * 256);
        styles.Rgba(0xFFFFFFFF);
        ShapeRecords r(0, 1);
        if (c.Corner) r.Change(16 * kPx, 48 * kPx, -1, -1, 1).Line(0, -32 * kPx).Line(32 * kPx, 0);
        else r.Change(16 * kPx, 16 * kPx, -1, -1, 1).Line(8 * kPx, 0);
        const std::vector<Rgba> p =
            Draw(Concat({ShapeTag(83, 1, 48 * kPx, 48 * kPx, styles.Data, r.End()), PlaceObject2(1, 1)}));
        ASSERT_EQ(p.size(), size_t(Size) * Size) << c.Name;
        for (const Probe& q : c.Probes) {
            const int red = At(p, q.X, q.Y).r;
            if (q.Lit) {
                EXPECT_GT(red, 200) << c.Name << " at " << q.X << ", " << q.Y;
            } else {
                EXPECT_LT(red, 60) << c.Name << " at " << q.X << ", " << q.Y;
            }
        }
    }
}

// A square that moves right and turns from red to blue, placed at ratios 0, one half and 1, in
// both morph tags: each copy stands where the ratio puts it, in the colour between.
TEST_F(ShapeDraw, MorphShapesDrawAtTheirRatio)
{
    ShapeRecords start(1, 0);
    start.Change(0, 0, -1, 1).Rect(6 * kPx, 6 * kPx);
    ShapeRecords end(0, 0);
    end.Change(20 * kPx, 0).Rect(6 * kPx, 6 * kPx);
    const Bytes startEdges = start.End(), endEdges = end.End();
    for (uint32_t kind : {46u, 84u}) {
        const Bytes morph = MorphShapeTag(kind, 1, 26 * kPx, 6 * kPx, {0xFFFF0000, 0xFF0000FF}, startEdges, endEdges);
        const std::vector<Rgba> p = Draw(Concat({morph, PlaceObject2At(1, 1, 0, kPx, 65536, 65536, 0),
                                                 PlaceObject2At(2, 1, 0, 12 * kPx, 65536, 65536, 32768),
                                                 PlaceObject2At(3, 1, 0, 23 * kPx, 65536, 65536, 65535)}));
        ASSERT_EQ(p.size(), size_t(Size) * Size) << kind;
        EXPECT_EQ(At(p, 3, 4), kRed) << kind;
        EXPECT_EQ(At(p, 23, 4), kBlack) << kind;
        const Rgba middle = At(p, 13, 15);
        EXPECT_NEAR(middle.r, 127, 2) << kind;
        EXPECT_NEAR(middle.b, 128, 2) << kind;
        EXPECT_EQ(At(p, 3, 15), kBlack) << kind;
        EXPECT_EQ(At(p, 23, 26), kBlue) << kind;
        EXPECT_EQ(At(p, 3, 26), kBlack) << kind;
        // The object keeps its placement's ratio.
        auto* object = PlayingMovie->GetStage()->GetDisplayList().GetAtDepth(2);
        ASSERT_NE(object, nullptr) << kind;
        EXPECT_EQ(object->GetObjectType(), Wqo::DisplayObjectBase::Type_MorphShape) << kind;
        EXPECT_NEAR(static_cast<Wqo::MorphShapeObject*>(object)->GetMorphRatio(), 0.5f, 1e-4f) << kind;
    }
}

// A morph's stroke widens from 2 to 10 pixels as the ratio goes, and a morph square as a clip
// layer shows what it covers at its ratio and nothing beside it.
TEST_F(ShapeDraw, MorphStrokesAndMasksFollowTheirRatio)
{
    // A level stroke along y 16 from x 4 to 28, red to blue.
    ShapeRecords line(0, 1);
    line.Change(4 * kPx, 16 * kPx, -1, -1, 1).Line(24 * kPx, 0);
    ShapeRecords lineEnd(0, 0);
    lineEnd.Change(4 * kPx, 16 * kPx).Line(24 * kPx, 0);
    const Bytes noFills{0};
    for (uint32_t kind : {46u, 84u}) {
        const Bytes morph = MorphTag(kind, 1, 32 * kPx, 32 * kPx, noFills, line.End(), lineEnd.End(), 2 * kPx,
                                     {0xFFFF0000, 0xFF0000FF}, 10 * kPx);
        for (const auto& [ratio, half] : {std::pair{0, 1}, {32768, 3}, {65535, 5}}) {
            const std::vector<Rgba> p = Draw(Concat({morph, PlaceObject2At(1, 1, 0, 0, 65536, 65536, ratio)}));
            ASSERT_EQ(p.size(), size_t(Size) * Size) << kind;
            const int top = 16 - half, bottom = 16 + half - 1;
            EXPECT_GT(At(p, 16, uint32_t(top)).r + At(p, 16, uint32_t(top)).b, 160) << kind << " ratio " << ratio;
            EXPECT_GT(At(p, 16, uint32_t(bottom)).r + At(p, 16, uint32_t(bottom)).b, 160) << kind << " ratio " << ratio;
            EXPECT_EQ(At(p, 16, uint32_t(top - 2)), kBlack) << kind << " ratio " << ratio;
            EXPECT_EQ(At(p, 16, uint32_t(bottom + 2)), kBlack) << kind << " ratio " << ratio;
        }
    }
    // An 8-pixel square moving from x 0 to x 20, at ratio one half (x 10 to 18), masking a red
    // stage.
    ShapeRecords square(1, 0);
    square.Change(0, 8 * kPx, -1, 1).Rect(8 * kPx, 8 * kPx);
    ShapeRecords squareEnd(0, 0);
    squareEnd.Change(20 * kPx, 8 * kPx).Rect(8 * kPx, 8 * kPx);
    ShapeRecords stage(1, 0);
    stage.Change(0, 0, -1, 1).Rect(32 * kPx, 32 * kPx);
    const auto placeClip = [](uint16_t depth, uint16_t id, uint16_t clipDepth, uint16_t ratio) {
        BitWriter b;
        b.U8(0x02 | 0x04 | 0x10 | 0x40);
        b.U16(depth);
        b.U16(id);
        b.Matrix();
        b.U16(ratio);
        b.U16(clipDepth);
        return Tag(26, b.Data);
    };
    for (uint32_t kind : {46u, 84u}) {
        const Bytes morph = MorphShapeTag(kind, 1, 28 * kPx, 16 * kPx, {0xFF00FF00, 0xFF00FF00}, square.End(),
                                          squareEnd.End());
        const std::vector<Rgba> p = Draw(Concat({morph, ShapeTag(32, 2, 32 * kPx, 32 * kPx, StyleArrays(32, {0xFFFF0000u}), stage.End()),
                                                 placeClip(1, 1, 2, 32768), PlaceObject2(2, 2)}));
        ASSERT_EQ(p.size(), size_t(Size) * Size) << kind;
        EXPECT_EQ(At(p, 14, 12), kRed) << kind;
        EXPECT_EQ(At(p, 4, 12), kBlack) << kind;
        EXPECT_EQ(At(p, 24, 12), kBlack) << kind;
        EXPECT_EQ(At(p, 14, 4), kBlack) << kind;
    }
}

// Black-to-white gradients over a 32 x 8 pixel strip, 8 pixels from the first stop to the last: a
// linear one from the left edge, a radial one from the middle of that edge. Pad keeps white past
// the last stop (a radial one all around its circle), repeat starts again and reflect runs back.
TEST_F(ShapeDraw, GradientsSpreadByTheirMode)
{
    ShapeRecords r(1, 0);
    r.Change(0, 0, -1, 1).Rect(32 * kPx, 8 * kPx);
    const Bytes records = r.End();
    const struct {
        const char* Name;
        uint8_t Type, Head;
        int Far; // grey at pixel 13: 5.5 of the 8 pixels into the second band
    } cases[] = {{"linear pad", 0x10, 0x00, 255}, {"linear reflect", 0x10, 0x40, 80}, {"linear repeat", 0x10, 0x80, 175},
                 {"radial pad", 0x12, 0x00, 255}, {"radial reflect", 0x12, 0x40, 80}, {"radial repeat", 0x12, 0x80, 175}};
    for (const auto& c : cases) {
        BitWriter styles;
        styles.U8(1);
        // The gradient square (32768 twips): linear, scaled to 8 pixels and centred 4 pixels in;
        // radial, scaled to 16 pixels (a radius of 8) and centred on the left edge's middle.
        if (c.Type == 0x10)
            styles.Append(GradientFill(c.Type, true, {{0, 0xFF000000}, {255, 0xFFFFFFFF}}, c.Head, 320, 320, 4 * kPx, 0));
        else
            styles.Append(GradientFill(c.Type, true, {{0, 0xFF000000}, {255, 0xFFFFFFFF}}, c.Head, 640, 640, 0, 4 * kPx));
        styles.U8(0);
        const std::vector<Rgba> p =
            Draw(Concat({ShapeTag(32, 1, 32 * kPx, 8 * kPx, styles.Data, records), PlaceObject2(1, 1)}));
        ASSERT_EQ(p.size(), size_t(Size) * Size) << c.Name;
        EXPECT_NEAR(At(p, 5, 4).r, 176, 12) << c.Name << ": inside the ramp";
        EXPECT_NEAR(At(p, 13, 4).r, c.Far, 12) << c.Name;
        if (c.Type == 0x12 && c.Head == 0) {
            EXPECT_NEAR(At(p, 10, 7).r, 255, 2) << "past the circle, off its axis";
            EXPECT_NEAR(At(p, 30, 0).r, 255, 2) << "in the corner";
        }
    }
}

namespace {

// A bitmap fill style (type 0x40 to 0x43) of the bitmap with the character id, its matrix as
// 16.16 scales (20 for one stage pixel a bitmap pixel) and twips.
Bytes BitmapFill(uint8_t type, uint16_t id, int32_t sx, int32_t sy, int32_t tx = 0, int32_t ty = 0)
{
    BitWriter b;
    b.U8(type);
    b.U16(id);
    b.Matrix(sx, sy, 0, 0, tx, ty);
    return b.Data;
}

// A DefineShape3 filling the whole 32 x 32 stage with the one fill style given.
Bytes StageFilledWith(uint16_t id, const Bytes& fill)
{
    ShapeRecords r(1, 0);
    r.Change(0, 0, -1, 1).Rect(32 * kPx, 32 * kPx);
    BitWriter styles;
    styles.U8(1);
    styles.Append(fill);
    styles.U8(0);
    return ShapeTag(32, id, 32 * kPx, 32 * kPx, styles.Data, r.End());
}

// A 2 x 2 bitmap: red, green on top, blue, white below.
const Rgba kQuad[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

Bytes QuadBitmap(uint16_t id)
{
    Bytes argb;
    for (const Rgba& c : kQuad) argb.insert(argb.end(), {255, c.r, c.g, c.b});
    return Lossless2(id, 2, 2, argb);
}

} // namespace

// A 2 x 2 bitmap filling the stage, scaled by its fill's matrix to 4 or 8 pixels a bitmap pixel:
// at the middle of every bitmap pixel's place a repeating fill shows the bitmap again and again,
// a clipped one its edge pixels past its edges; smoothed or not. A bitmap written after its shape
// in the same frame is found too.
TEST_F(ShapeDraw, BitmapFillsDrawTheirBitmap)
{
    const struct {
        const char* Name;
        uint8_t Type;
        int32_t Scale; // stage pixels a bitmap pixel
        bool Repeat;
        bool BitmapLast;
        int Tolerance; // smoothing mixes in up to 1/8 of the neighbours half a pixel off the middle
    } cases[] = {{"repeating, unsmoothed", 0x42, 4, true, false, 2}, {"clipped, unsmoothed", 0x43, 4, false, false, 2},
                 {"repeating, smoothed", 0x40, 8, true, false, 40}, {"clipped, smoothed", 0x41, 8, false, false, 40},
                 {"bitmap after its shape", 0x43, 8, false, true, 2}};
    for (const auto& c : cases) {
        const Bytes shape = StageFilledWith(2, BitmapFill(c.Type, 1, c.Scale * kPx * 65536, c.Scale * kPx * 65536));
        const std::vector<Rgba> p = Draw(c.BitmapLast ? Concat({shape, QuadBitmap(1), PlaceObject2(1, 2)})
                                                      : Concat({QuadBitmap(1), shape, PlaceObject2(1, 2)}));
        ASSERT_EQ(p.size(), size_t(Size) * Size) << c.Name;
        // The middle of bitmap pixel place k along an axis, less half a stage pixel.
        for (int32_t ky = 0; ky * c.Scale < int32_t(Size); ++ky)
            for (int32_t kx = 0; kx * c.Scale < int32_t(Size); ++kx) {
                const auto texel = [&](int32_t k) { return c.Repeat ? k % 2 : std::min(k, 1); };
                const Rgba want = kQuad[texel(ky) * 2 + texel(kx)];
                const uint32_t x = uint32_t(kx * c.Scale + c.Scale / 2 - 1), y = uint32_t(ky * c.Scale + c.Scale / 2 - 1);
                const Rgba got = At(p, x, y);
                EXPECT_NEAR(got.r, want.r, c.Tolerance) << c.Name << " at " << x << ", " << y;
                EXPECT_NEAR(got.g, want.g, c.Tolerance) << c.Name << " at " << x << ", " << y;
                EXPECT_NEAR(got.b, want.b, c.Tolerance) << c.Name << " at " << x << ", " << y;
            }
    }
}

// A bitmap fill whose pixels fall on whole stage pixels (1 or 2 stage pixels a bitmap pixel, moved
// by whole pixels): every stage pixel shows its bitmap pixel exactly, none a blend of two, smoothed
// or not.
TEST_F(ShapeDraw, BitmapFillsOnWholePixelsShowEachPixelExactly)
{
    constexpr uint32_t kSide = 8;
    const auto colour = [](uint32_t x, uint32_t y) {
        return Rgba{uint8_t(x * 32), uint8_t(y * 32), uint8_t(255 - 16 * (x + y)), 255};
    };
    Bytes argb;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const Rgba c = colour(x, y);
            argb.insert(argb.end(), {255, c.r, c.g, c.b});
        }
    const struct {
        uint8_t Type;
        int32_t Scale;
        int32_t Dx, Dy; // pixels
    } cases[] = {{0x43, 1, 0, 0}, {0x43, 1, 3, 5}, {0x42, 1, 2, 1}, {0x43, 2, 0, 0},
                 {0x42, 2, 7, 3}, {0x41, 1, 3, 5}, {0x40, 1, 2, 1}};
    for (const auto& c : cases) {
        const Bytes shape =
            StageFilledWith(2, BitmapFill(c.Type, 1, c.Scale * kPx * 65536, c.Scale * kPx * 65536, c.Dx * kPx, c.Dy * kPx));
        const std::vector<Rgba> p = Draw(Concat({Lossless2(1, kSide, kSide, argb), shape, PlaceObject2(1, 2)}));
        ASSERT_EQ(p.size(), size_t(Size) * Size);
        int wrong = 0;
        for (int32_t y = c.Dy; y < c.Dy + int32_t(kSide) * c.Scale && y < int32_t(Size); ++y)
            for (int32_t x = c.Dx; x < c.Dx + int32_t(kSide) * c.Scale && x < int32_t(Size); ++x) {
                const Rgba want = colour(uint32_t(x - c.Dx) / c.Scale, uint32_t(y - c.Dy) / c.Scale);
                const Rgba got = At(p, uint32_t(x), uint32_t(y));
                if (got == want) continue;
                if (++wrong <= 4)
                    ADD_FAILURE() << "type " << int(c.Type) << " scale " << c.Scale << " at " << c.Dx << ", " << c.Dy << ": pixel "
                                  << x << ", " << y << " is " << int(got.r) << " " << int(got.g) << " " << int(got.b) << ", not "
                                  << int(want.r) << " " << int(want.g) << " " << int(want.b);
            }
        EXPECT_EQ(wrong, 0) << "type " << int(c.Type) << " scale " << c.Scale << " at " << c.Dx << ", " << c.Dy;
    }
}

// Bitmaps with alpha as DefineBitsLossless2 stores them (colours weighted by alpha), direct and
// through a palette, drawn over the black stage: each pixel shows its colour in the share of its
// alpha, weighted once.
TEST_F(ShapeDraw, BitmapsWithAlphaBlendByTheirAlpha)
{
    // 2 x 1: red at alpha 128 and white at alpha 64, weighted.
    const Bytes argb{128, 128, 0, 0, 64, 64, 64, 64};
    BitWriter palette;
    palette.U16(1);
    palette.U8(3);
    palette.U16(2);
    palette.U16(1);
    palette.U8(1); // 2 colours
    Bytes table{128, 0, 0, 128, 64, 64, 64, 64, 0, 1, 0, 0};
    {
        uLongf n = compressBound(uLong(table.size()));
        Bytes packed(n);
        compress2(packed.data(), &n, table.data(), uLong(table.size()), 6);
        packed.resize(n);
        palette.Append(packed);
    }
    const struct {
        const char* Name;
        Bytes Bitmap;
    } cases[] = {{"direct", Lossless2(1, 2, 1, argb)}, {"palette", Tag(36, palette.Data, true)}};
    for (const auto& c : cases) {
        const Bytes shape = StageFilledWith(2, BitmapFill(0x43, 1, 16 * kPx * 65536, 32 * kPx * 65536));
        const std::vector<Rgba> p = Draw(Concat({c.Bitmap, shape, PlaceObject2(1, 2)}));
        ASSERT_EQ(p.size(), size_t(Size) * Size) << c.Name;
        const Rgba left = At(p, 8, 16), right = At(p, 24, 16);
        EXPECT_NEAR(left.r, 128, 2) << c.Name;
        EXPECT_NEAR(left.g, 0, 2) << c.Name;
        EXPECT_NEAR(right.r, 64, 2) << c.Name;
        EXPECT_NEAR(right.g, 64, 2) << c.Name;
    }
}

// A 4 x 4 bitmap filling the stage under fill matrices that turn, mirror and skew it (3 stage
// pixels a bitmap pixel), repeating or clipped, unsmoothed: every stage pixel that lies wholly in
// one bitmap pixel's place shows that pixel, found by mapping its centre back through the matrix.
TEST_F(ShapeDraw, BitmapFillsFollowTheirMatrix)
{
    const auto colour = [](int x, int y) { return Rgba{uint8_t(40 + x * 60), uint8_t(40 + y * 60), uint8_t(200 - 20 * (x + y)), 255}; };
    Bytes argb;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const Rgba c = colour(x, y);
            argb.insert(argb.end(), {255, c.r, c.g, c.b});
        }
    const double c30 = std::cos(3.14159265358979 / 6), s30 = std::sin(3.14159265358979 / 6);
    constexpr double P = 3 * kPx; // twips a bitmap pixel
    const struct {
        const char* Name;
        uint8_t Type;
        double A, B, C, D, Tx, Ty; // bitmap pixels to shape twips: x' = A x + C y + Tx, y' = B x + D y + Ty
    } cases[] = {
        {"turned 30 degrees, repeating", 0x42, P * c30, P * s30, -P * s30, P * c30, 320, 100},
        {"turned 30 degrees, clipped", 0x43, P * c30, P * s30, -P * s30, P * c30, 320, 100},
        {"turned a quarter, clipped", 0x43, 0, P, -P, 0, 400, 100},
        {"mirrored, repeating", 0x42, -P, 0, 0, P, 300, 0},
        {"mirrored, clipped", 0x43, -P, 0, 0, P, 500, 60},
        {"upside down, clipped", 0x43, P, 0, 0, -P, 60, 500},
        {"skewed, repeating", 0x42, P, 0, P / 2, P, 0, 0},
        {"skewed the other way, clipped", 0x43, P, P / 3, 0, P, 100, 100},
    };
    for (const auto& c : cases) {
        // The matrix as the file holds it (16.16), and as the fill reads it.
        const auto fixed = [](double v) { return int32_t(std::lround(v * 65536)); };
        BitWriter fill;
        fill.U8(c.Type);
        fill.U16(1);
        fill.Matrix(fixed(c.A), fixed(c.D), fixed(c.B), fixed(c.C), int32_t(c.Tx), int32_t(c.Ty));
        const double a = fixed(c.A) / 65536.0, b = fixed(c.B) / 65536.0, cc = fixed(c.C) / 65536.0, d = fixed(c.D) / 65536.0;
        const std::vector<Rgba> p = Draw(Concat({Lossless2(1, 4, 4, argb), StageFilledWith(2, fill.Data), PlaceObject2(1, 2)}));
        ASSERT_EQ(p.size(), size_t(Size) * Size) << c.Name;
        const bool repeat = c.Type == 0x42;
        const auto texel = [&](double px, double py) {
            const double x = px * kPx - c.Tx, y = py * kPx - c.Ty, det = a * d - b * cc;
            const int u = int(std::floor((d * x - cc * y) / det)), v = int(std::floor((-b * x + a * y) / det));
            return repeat ? colour((u % 4 + 4) % 4, (v % 4 + 4) % 4) : colour(std::clamp(u, 0, 3), std::clamp(v, 0, 3));
        };
        int wrong = 0, seen = 0;
        for (uint32_t y = 0; y < Size; ++y)
            for (uint32_t x = 0; x < Size; ++x) {
                const Rgba want = texel(x + 0.5, y + 0.5);
                if (!(texel(x, y) == want && texel(x + 1, y) == want && texel(x, y + 1) == want && texel(x + 1, y + 1) == want))
                    continue;
                ++seen;
                const Rgba got = At(p, x, y);
                if (std::abs(got.r - want.r) > 2 || std::abs(got.g - want.g) > 2 || std::abs(got.b - want.b) > 2) {
                    if (wrong++ < 4)
                        ADD_FAILURE() << c.Name << " at " << x << ", " << y << ": " << int(got.r) << " " << int(got.g) << " "
                                      << int(got.b) << ", not " << int(want.r) << " " << int(want.g) << " " << int(want.b);
                }
            }
        EXPECT_EQ(wrong, 0) << c.Name;
        EXPECT_GT(seen, 200) << c.Name;
    }
}

// A 4 x 4 opaque bitmap on part of the stage (1 or 4 stage pixels a bitmap pixel, the 1 being a
// matrix scale of 20, moved by whole or half pixels), clipped or repeating, smoothed or not: every
// stage pixel, inside the bitmap and past its edges, shows the texels around its centre mixed by
// their distance (smoothed) or the texel under it, a clipped fill keeping its edge texels outside.
TEST_F(ShapeDraw, BitmapFillsSampleTheirTexelsEverywhere)
{
    const auto colour = [](int x, int y) { return Rgba{uint8_t(30 + x * 70), uint8_t(250 - y * 70), uint8_t(60 + 40 * ((x + y) % 3)), 255}; };
    Bytes argb;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const Rgba c = colour(x, y);
            argb.insert(argb.end(), {255, c.r, c.g, c.b});
        }
    const struct {
        uint8_t Type;
        int32_t Scale;  // stage pixels a bitmap pixel
        int32_t Dx, Dy; // twips
    } cases[] = {{0x41, 4, 8 * kPx, 6 * kPx}, {0x43, 4, 8 * kPx, 6 * kPx}, {0x40, 4, 8 * kPx, 6 * kPx},
                 {0x42, 4, 8 * kPx, 6 * kPx}, {0x41, 1, 12 * kPx, 14 * kPx}, {0x43, 1, 12 * kPx, 14 * kPx},
                 {0x41, 1, 12 * kPx + 10, 14 * kPx + 10}, {0x40, 1, 12 * kPx + 10, 14 * kPx}};
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.Type) + ", scale " + std::to_string(c.Scale) + " at " +
                     std::to_string(c.Dx) + ", " + std::to_string(c.Dy) + " twips");
        const bool smooth = !(c.Type & 2), clipped = c.Type & 1;
        const Bytes shape = StageFilledWith(2, BitmapFill(c.Type, 1, c.Scale * kPx * 65536, c.Scale * kPx * 65536, c.Dx, c.Dy));
        const std::vector<Rgba> p = Draw(Concat({Lossless2(1, 4, 4, argb), shape, PlaceObject2(1, 2)}));
        ASSERT_EQ(p.size(), size_t(Size) * Size);
        const auto texel = [&](int k) { return clipped ? std::clamp(k, 0, 3) : ((k % 4) + 4) % 4; };
        int wrong = 0;
        for (uint32_t y = 0; y < Size; ++y)
            for (uint32_t x = 0; x < Size; ++x) {
                // The pixel's centre in bitmap pixels.
                const double u = ((x + 0.5) * kPx - c.Dx) / (c.Scale * kPx), v = ((y + 0.5) * kPx - c.Dy) / (c.Scale * kPx);
                double want[3];
                if (smooth) {
                    const double pu = u - 0.5, pv = v - 0.5, iu = std::floor(pu), iv = std::floor(pv), fu = pu - iu, fv = pv - iv;
                    const Rgba t00 = colour(texel(int(iu)), texel(int(iv))), t10 = colour(texel(int(iu) + 1), texel(int(iv)));
                    const Rgba t01 = colour(texel(int(iu)), texel(int(iv) + 1)), t11 = colour(texel(int(iu) + 1), texel(int(iv) + 1));
                    const auto mix = [&](uint8_t Rgba::*ch) {
                        return (t00.*ch * (1 - fu) + t10.*ch * fu) * (1 - fv) + (t01.*ch * (1 - fu) + t11.*ch * fu) * fv;
                    };
                    want[0] = mix(&Rgba::r), want[1] = mix(&Rgba::g), want[2] = mix(&Rgba::b);
                } else {
                    const Rgba t = colour(texel(int(std::floor(u))), texel(int(std::floor(v))));
                    want[0] = t.r, want[1] = t.g, want[2] = t.b;
                }
                const Rgba got = At(p, x, y);
                if (std::fabs(got.r - want[0]) > 2 || std::fabs(got.g - want[1]) > 2 || std::fabs(got.b - want[2]) > 2) {
                    if (wrong++ < 4)
                        ADD_FAILURE() << "at " << x << ", " << y << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b)
                                      << ", not " << want[0] << " " << want[1] << " " << want[2];
                }
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A smoothed bitmap fill of an opaque white pixel beside a clear one (stored as DefineBitsLossless2
// does, clear as zero), 16 stage pixels a bitmap pixel, over a white or a black shape below: its
// texels mix weighted by their alpha, so over white it stays white and over black it fades
// evenly, the clear texel's colour adding nothing.
TEST_F(ShapeDraw, SmoothedBitmapsMixTheirPixelsByAlpha)
{
    const Bytes argb{255, 255, 255, 255, 0, 0, 0, 0};
    const struct {
        const char* Name;
        uint8_t Type;
        uint32_t Below; // the colour of the shape under the bitmap
    } cases[] = {{"clipped over black", 0x41, 0xFF000000},
                 {"clipped over white", 0x41, 0xFFFFFFFF},
                 {"repeating over black", 0x40, 0xFF000000},
                 {"repeating over white", 0x40, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        const Bytes below = ShapeTag(32, 3, 32 * kPx, 32 * kPx, StyleArrays(32, {c.Below}),
                                     ShapeRecords(1, 0).Change(0, 0, -1, 1).Rect(32 * kPx, 32 * kPx).End());
        const Bytes shape = StageFilledWith(2, BitmapFill(c.Type, 1, 16 * kPx * 65536, 32 * kPx * 65536));
        const std::vector<Rgba> p =
            Draw(Concat({Lossless2(1, 2, 1, argb), below, PlaceObject2(1, 3), shape, PlaceObject2(2, 2)}));
        ASSERT_EQ(p.size(), size_t(Size) * Size) << c.Name;
        const double under = c.Below & 0xFF;
        for (uint32_t x = 0; x < Size; ++x) {
            // The share of the white texel where the pixel's centre lies between the texels'
            // centres (half a texel in from each edge); a clipped fill keeps its edge texels.
            const double s = (x + 0.5) / 16 - 0.5;
            double white = 1 - (s - std::floor(s));
            if (int(std::floor(s)) % 2 != 0) white = 1 - white;
            if (c.Type == 0x41) white = std::clamp(1 - s, 0.0, 1.0);
            const double want = 255 * white + under * (1 - white);
            EXPECT_NEAR(At(p, x, 16).r, want, 3) << c.Name << " at " << x;
            EXPECT_NEAR(At(p, x, 16).g, want, 3) << c.Name << " at " << x;
        }
    }
}

// A morph shape whose bitmap fill grows from 4 to 8 pixels a bitmap pixel: its ends show the
// bitmap at their own scale.
TEST_F(ShapeDraw, MorphShapeBitmapFillsDrawTheirBitmap)
{
    ShapeRecords start(1, 0);
    start.Change(0, 0, -1, 1).Rect(32 * kPx, 32 * kPx);
    ShapeRecords end(0, 0);
    end.Change(0, 0).Rect(32 * kPx, 32 * kPx);
    const Bytes startEdges = start.End(), endEdges = end.End();
    BitWriter fills;
    fills.U8(1);
    fills.U8(0x43); // clipped, unsmoothed
    fills.U16(1);
    fills.Matrix(4 * kPx * 65536, 4 * kPx * 65536, 0, 0, 0, 0);
    fills.Matrix(8 * kPx * 65536, 8 * kPx * 65536, 0, 0, 0, 0);
    // Half way a texel is 6 pixels: the pixel centres at 5.5 and 6.5 fall on either side of it.
    const struct {
        int Ratio;
        Rgba At5x1, At5x5, At6x1, At6x6;
    } cases[] = {{0, kQuad[1], kQuad[3], kQuad[1], kQuad[3]},
                 {32768, kQuad[0], kQuad[0], kQuad[1], kQuad[3]},
                 {65535, kQuad[0], kQuad[0], kQuad[0], kQuad[0]}};
    for (uint32_t kind : {46u, 84u})
        for (const auto& c : cases) {
            const Bytes morph = MorphTag(kind, 2, 32 * kPx, 32 * kPx, fills.Data, startEdges, endEdges);
            const std::vector<Rgba> p =
                Draw(Concat({QuadBitmap(1), morph, PlaceObject2At(1, 2, 0, 0, 65536, 65536, c.Ratio)}));
            ASSERT_EQ(p.size(), size_t(Size) * Size) << kind;
            EXPECT_EQ(At(p, 1, 1), kQuad[0]) << kind << " ratio " << c.Ratio;
            EXPECT_EQ(At(p, 5, 1), c.At5x1) << kind << " ratio " << c.Ratio;
            EXPECT_EQ(At(p, 5, 5), c.At5x5) << kind << " ratio " << c.Ratio;
            EXPECT_EQ(At(p, 6, 1), c.At6x1) << kind << " ratio " << c.Ratio;
            EXPECT_EQ(At(p, 6, 6), c.At6x6) << kind << " ratio " << c.Ratio;
        }
}

// A bitmap fill whose bitmap the file defines in a later frame than the shape, or imports from
// another movie (before or after the shape): the fill finds it once it is there.
TEST_F(ShapeDraw, BitmapFillsFindLaterAndImportedBitmaps)
{
    const Bytes shape = StageFilledWith(2, BitmapFill(0x43, 1, 8 * kPx * 65536, 8 * kPx * 65536));
    MovieOptions lo;
    lo.Width = lo.Height = 32 * kPx;
    const Bytes library = Movie(Concat({QuadBitmap(4), ExportAssets({{4, "quad"}}), ShowFrame(), End()}), lo);
    const Bytes import = ImportAssets2("library.swf", {{1, "quad"}});
    const struct {
        const char* Name;
        Bytes Tags;
        uint16_t Frames;
    } cases[] = {
        {"bitmap in the next frame", Concat({shape, PlaceObject2(1, 2), ShowFrame(), QuadBitmap(1)}), 2},
        {"bitmap two frames on, placed there", Concat({shape, ShowFrame(), QuadBitmap(1), PlaceObject2(1, 2)}), 2},
        {"imported before the shape", Concat({import, shape, PlaceObject2(1, 2)}), 1},
        {"imported after the shape", Concat({shape, import, PlaceObject2(1, 2)}), 1},
    };
    for (const auto& c : cases) {
        const std::vector<Rgba> p = Draw(c.Tags, c.Frames, {{"library.swf", library}});
        ASSERT_EQ(p.size(), size_t(Size) * Size) << c.Name;
        EXPECT_EQ(At(p, 3, 3), kQuad[0]) << c.Name;
        EXPECT_EQ(At(p, 11, 3), kQuad[1]) << c.Name;
        EXPECT_EQ(At(p, 3, 11), kQuad[2]) << c.Name;
        EXPECT_EQ(At(p, 20, 20), kQuad[3]) << c.Name;
    }
}

// A movie whose bitmap fills (of a shape, and of a morph shape) name an import, bound twice from
// one loader while its first binding lives: the first time the library is missing, the second
// time it is there. The second binding draws the bitmap; the first one's movie keeps drawing the
// missing-image red, its fills unchanged by the later binding.
TEST_F(ShapeDraw, ImportedBitmapFillsFollowEachBinding)
{
    MovieOptions lo;
    lo.Width = lo.Height = 32 * kPx;
    const Bytes library = Movie(Concat({QuadBitmap(4), ExportAssets({{4, "quad"}}), ShowFrame(), End()}), lo);
    const Bytes import = ImportAssets2("library.swf", {{1, "quad"}});
    ShapeRecords start(1, 0);
    start.Change(0, 0, -1, 1).Rect(32 * kPx, 32 * kPx);
    ShapeRecords end(0, 0);
    end.Change(0, 0).Rect(32 * kPx, 32 * kPx);
    BitWriter morphFills;
    morphFills.U8(1);
    morphFills.U8(0x43);
    morphFills.U16(1);
    morphFills.Matrix(8 * kPx * 65536, 8 * kPx * 65536, 0, 0, 0, 0);
    morphFills.Matrix(8 * kPx * 65536, 8 * kPx * 65536, 0, 0, 0, 0);
    const struct {
        const char* Name;
        Bytes Tags;
    } cases[] = {
        {"shape", Concat({import, StageFilledWith(2, BitmapFill(0x43, 1, 8 * kPx * 65536, 8 * kPx * 65536)),
                          PlaceObject2(1, 2)})},
        {"morph shape", Concat({import, MorphTag(84, 2, 32 * kPx, 32 * kPx, morphFills.Data, start.End(), end.End()),
                                PlaceObject2At(1, 2, 0, 0, 65536, 65536, 0)})},
    };
    for (const auto& c : cases) {
        MovieOptions o;
        o.Width = o.Height = int32_t(Size) * kPx;
        o.FrameRate = 10 << 8;
        auto opener = Ptr<MemoryFileOpener>::Adopt(new MemoryFileOpener());
        opener->Files["shapes.swf"] = Movie(Concat({SetBackgroundColor(0x000000), c.Tags, ShowFrame(), End()}), o);
        auto zlib = Ptr<Wqo::ZlibSupport>::Adopt(new Wqo::ZlibSupport());
        Wqo::Loader loader(opener.Get(), zlib.Get());
        const auto play = [&](Ptr<Wqo::MovieDefImpl>* def) {
            *def = Ptr<Wqo::MovieDefImpl>::Adopt(loader.CreateMovie("shapes.swf", 2));
            EXPECT_TRUE(*def) << c.Name;
            auto movie = *def ? Ptr<Wqo::MovieImpl>::Adopt((*def)->CreateInstance()) : Ptr<Wqo::MovieImpl>();
            if (!movie) return movie;
            Wqo::MovieImpl::ViewportRecord vp;
            vp.BufferWidth = vp.Width = int32_t(Size);
            vp.BufferHeight = vp.Height = int32_t(Size);
            movie->SetViewport(vp);
            movie->Advance(0.1f, 2, true);
            return movie;
        };
        Ptr<Wqo::MovieDefImpl> firstDef, secondDef;
        const Ptr<Wqo::MovieImpl> first = play(&firstDef);
        ASSERT_TRUE(first) << c.Name;
        std::vector<Rgba> p = Show(first.Get());
        ASSERT_EQ(p.size(), size_t(Size) * Size) << c.Name;
        EXPECT_EQ(At(p, 3, 3), kRed) << c.Name << ": the library is missing";
        EXPECT_EQ(At(p, 20, 20), kRed) << c.Name << ": the library is missing";

        opener->Files["library.swf"] = library;
        const Ptr<Wqo::MovieImpl> second = play(&secondDef);
        ASSERT_TRUE(second) << c.Name;
        ASSERT_EQ(firstDef->GetDataDef(), secondDef->GetDataDef()) << c.Name << ": one movie data, bound twice";
        p = Show(second.Get());
        ASSERT_EQ(p.size(), size_t(Size) * Size) << c.Name;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(At(p, uint32_t(3 + 8 * (k % 2)), uint32_t(3 + 8 * (k / 2))), kQuad[k])
                << c.Name << " texel " << k;
        EXPECT_EQ(At(p, 20, 20), kQuad[3]) << c.Name;

        p = Show(first.Get());
        ASSERT_EQ(p.size(), size_t(Size) * Size) << c.Name;
        EXPECT_EQ(At(p, 3, 3), kRed) << c.Name << ": the first binding's movie again";
        EXPECT_EQ(At(p, 20, 20), kRed) << c.Name << ": the first binding's movie again";
    }
}

// Fills naming no bitmap (0xFFFF, as authoring tools write for none), a character that is no
// bitmap, or nothing defined: the movie plays and draws them as the missing-image red.
TEST_F(ShapeDraw, BitmapFillsWithoutABitmapDrawTheMissingImageColour)
{
    for (uint16_t id : {uint16_t(0xFFFF), uint16_t(3), uint16_t(40)}) {
        const Bytes shape = StageFilledWith(2, BitmapFill(0x41, id, 20 * 65536, 20 * 65536));
        const Bytes other = ShapeTag(32, 3, 4 * kPx, 4 * kPx, StyleArrays(32, {0xFF00FF00}), ShapeRecords(1, 0).End());
        const std::vector<Rgba> p = Draw(Concat({other, shape, PlaceObject2(1, 2)}));
        ASSERT_EQ(p.size(), size_t(Size) * Size) << id;
        EXPECT_EQ(At(p, 16, 16), kRed) << id;
    }
}

// A focal gradient (DefineShape4, focal point 0.75 of the radius right of the middle) from black
// to white filling a 32 x 32 square whose circle touches its sides: a point reads the ramp at the
// scale about the focal point of the circle through it, so the ramp is short on the focal side
// and long on the other; past the circle pad keeps white, repeat starts again, reflect runs back.
TEST_F(ShapeDraw, FocalGradientsStartAtTheirFocalPoint)
{
    ShapeRecords r(1, 0);
    r.Change(0, 0, -1, 1).Rect(32 * kPx, 32 * kPx);
    const Bytes records = r.End();
    constexpr double kFocal = 0.75;
    // Where a stage pixel's centre reads the ramp (0 at the focal point, 1 on the circle).
    const auto position = [&](uint32_t x, uint32_t y) {
        const double px = (x + 0.5) / 16.0 - 1, py = (y + 0.5) / 16.0 - 1;
        const double dx = px - kFocal, dy = py;
        // F + s d meets the unit circle: s^2 |d|^2 + 2 s (F.d) + |F|^2 - 1 = 0, the root above 0.
        const double dd = dx * dx + dy * dy, fd = kFocal * dx;
        const double s = (-fd + std::sqrt(fd * fd - dd * (kFocal * kFocal - 1))) / dd;
        return 1 / s;
    };
    const struct {
        const char* Name;
        uint8_t Head;
    } cases[] = {{"pad", 0x00}, {"reflect", 0x40}, {"repeat", 0x80}};
    for (const auto& c : cases) {
        BitWriter styles;
        styles.U8(1);
        // The gradient square (32768 twips) scaled to 32 pixels and centred on the stage.
        styles.Append(GradientFill(0x13, true, {{0, 0xFF000000}, {255, 0xFFFFFFFF}}, c.Head, 1280, 1280, 16 * kPx,
                                   16 * kPx, int16_t(kFocal * 256)));
        styles.U8(0);
        const std::vector<Rgba> p =
            Draw(Concat({ShapeTag(83, 1, 32 * kPx, 32 * kPx, styles.Data, records), PlaceObject2(1, 1)}));
        ASSERT_EQ(p.size(), size_t(Size) * Size) << c.Name;
        const auto expected = [&](uint32_t x, uint32_t y) {
            double t = position(x, y);
            if (c.Head == 0x40) t = std::fabs(t - 2 * std::floor(t / 2 + 0.5));
            else if (c.Head == 0x80) t -= std::floor(t);
            return 255 * std::min(t, 1.0);
        };
        // Points mirrored about the middle differ: between the middle and the focal point little
        // of the ramp is read, on the other side much more.
        EXPECT_NEAR(At(p, 24, 16).r, expected(24, 16), 8) << c.Name;
        EXPECT_NEAR(At(p, 7, 16).r, expected(7, 16), 8) << c.Name;
        EXPECT_LT(At(p, 24, 16).r + 80, At(p, 7, 16).r) << c.Name;
        // Past the circle: the corners and the focal side's rim.
        for (const auto& [x, y] : {std::pair{0u, 0u}, {31u, 31u}, {2u, 16u}, {4u, 3u}, {30u, 2u}})
            EXPECT_NEAR(At(p, x, y).r, expected(x, y), 10) << c.Name << " at " << x << ", " << y;
    }
}

namespace {

// Shape twips for a circle of the given radius in pixels: the matrix scale.
constexpr double RadiusScale(double pixels) { return 2 * pixels * kPx / 32768.0; }

// The stage filled by one shape with the fill style, placed at the origin.
Bytes StageShapeWith(const Bytes& fillStyle)
{
    BitWriter styles;
    styles.U8(1);
    styles.Append(fillStyle);
    styles.U8(0);
    ShapeRecords r(1, 0);
    r.Change(0, 0, -1, 1).Rect(32 * kPx, 32 * kPx);
    return Concat({ShapeTag(83, 1, 32 * kPx, 32 * kPx, styles.Data, r.End()), PlaceObject2(1, 1)});
}

// A 16-pixel stroke with round caps across the middle of the stage, filled with the fill style.
Bytes StageStrokeWith(const Bytes& fillStyle)
{
    BitWriter styles;
    styles.U8(0);
    styles.U8(1);
    styles.U16(16 * kPx);
    styles.U16(0x0008); // round caps, a fill
    styles.Append(fillStyle);
    ShapeRecords r(0, 1);
    r.Change(-10 * kPx, 16 * kPx, -1, -1, 1).Line(52 * kPx, 0);
    return Concat({ShapeTag(83, 1, 32 * kPx, 32 * kPx, styles.Data, r.End()), PlaceObject2(1, 1)});
}

} // namespace

// Radial and focal gradients against their geometry at every pixel of the stage: past the circle
// the last stop's colour, whatever the fill matrix (rotated, skewed, a circle of a few pixels, one
// far off the stage), on a shape reaching thousands of pixels past the stage, on a stroke, on a
// morph shape between its ends; stops sharing a ratio keep a hard ring in linear light too, and a
// stop whose ratio lies behind the one before adds no colour.
TEST_F(ShapeDraw, RadialGradientsFollowTheirCircle)
{
    const std::vector<std::pair<uint8_t, uint32_t>> rgb = {{0, 0xFFFF0000}, {128, 0xFF00FF00}, {255, 0xFF0000FF}};
    const std::vector<std::pair<uint8_t, uint32_t>> ring = {
        {0, 0xFFFF0000}, {128, 0xFFFF0000}, {128, 0xFF0000FF}, {255, 0xFF0000FF}};
    const double c30 = std::cos(3.14159265358979 / 6), s30 = std::sin(3.14159265358979 / 6);
    const GradientStyle tiny{0x12, 0, rgb, RadiusScale(3), 0, 0, RadiusScale(3), 320, 320};
    const GradientStyle rotated{0x12, 0, rgb, RadiusScale(12) * c30, RadiusScale(12) * s30, -RadiusScale(5) * s30,
                             RadiusScale(5) * c30, 320, 320};
    const GradientStyle skewed{0x12, 0, rgb, RadiusScale(8), 0, RadiusScale(4), RadiusScale(6), 300, 330};
    const GradientStyle focal{0x13, 0, rgb, RadiusScale(10) * c30, RadiusScale(10) * s30, -RadiusScale(7) * s30,
                           RadiusScale(7) * c30, 320, 320, 0.6};
    const GradientStyle offStage{0x12, 0, rgb, RadiusScale(8), 0, 0, RadiusScale(8), -4000, -4000};
    const GradientStyle linearRing{0x12, 0x10, ring, RadiusScale(14), 0, 0, RadiusScale(14), 320, 320};
    const GradientStyle outOfOrder{0x12, 0, {{0, 0xFF000000}, {200, 0xFFFFFFFF}, {100, 0xFFFF0000}, {255, 0xFF000000}},
                                RadiusScale(20), 0, 0, RadiusScale(20), 320, 320};

    // A shape 20,000 pixels wide around the stage, its circle of 4 pixels in the stage's middle.
    const GradientStyle wide{0x12, 0, rgb, RadiusScale(4), 0, 0, RadiusScale(4), 200000 + 320, 200000 + 320};
    Bytes wideTags;
    {
        BitWriter styles;
        styles.U8(1);
        styles.Append(wide.Style());
        styles.U8(0);
        ShapeRecords r(1, 0);
        r.Change(0, 0, -1, 1);
        for (const auto& [dx, dy] : {std::pair{50000, 0}, {0, 50000}, {-50000, 0}, {0, -50000}})
            for (int i = 0; i < 8; ++i) r.Line(dx, dy);
        wideTags = Concat({ShapeTag(83, 1, 400000, 400000, styles.Data, r.End()), PlaceObject2At(1, 1, -200000, -200000)});
    }
    // A 16-pixel stroke across the middle, filled with the gradient.
    const GradientStyle strokeFill{0x12, 0, rgb, RadiusScale(4), 0, 0, RadiusScale(4), 320, 320};
    const Bytes strokeTags = StageStrokeWith(strokeFill.Style());
    // A morph shape whose circle grows from 2 to 6 pixels and moves, at its middle: the file's
    // matrices blend, and so do the stops' ratios and colours and the focal point.
    const std::vector<std::pair<uint8_t, uint32_t>> morphStart = {{0, 0xFFFF0000}, {100, 0xFF00FF00}, {255, 0xFF0000FF}};
    const std::vector<std::pair<uint8_t, uint32_t>> morphEnd = {{0, 0xFFFFFFFF}, {200, 0xFFFF0000}, {255, 0xFF000000}};
    const auto morphTags = [&](uint8_t type) {
        ShapeRecords start(1, 0);
        start.Change(0, 0, -1, 1).Rect(32 * kPx, 32 * kPx);
        ShapeRecords end(0, 0);
        end.Change(0, 0).Rect(32 * kPx, 32 * kPx);
        BitWriter fills;
        fills.U8(1);
        fills.U8(type);
        fills.Matrix(int32_t(RadiusScale(2) * 65536), int32_t(RadiusScale(2) * 65536), 0, 0, 200, 300);
        fills.Matrix(int32_t(RadiusScale(6) * 65536), int32_t(RadiusScale(6) * 65536), 0, 0, 400, 340);
        fills.U8(uint32_t(morphStart.size()));
        for (size_t k = 0; k < morphStart.size(); ++k) {
            fills.U8(morphStart[k].first);
            fills.Rgba(morphStart[k].second);
            fills.U8(morphEnd[k].first);
            fills.Rgba(morphEnd[k].second);
        }
        if (type == 0x13) {
            fills.U16(uint16_t(int16_t(-128)));
            fills.U16(0);
        }
        return Concat({MorphTag(84, 2, 32 * kPx, 32 * kPx, fills.Data, start.End(), end.End()),
                       PlaceObject2At(1, 2, 0, 0, 65536, 65536, 32768)});
    };
    const double u = 32768 / 65535.0, morphScale = (1 - u) * int32_t(RadiusScale(2) * 65536) / 65536.0 +
                                                    u * int32_t(RadiusScale(6) * 65536) / 65536.0;
    std::vector<std::pair<uint8_t, uint32_t>> morphMiddle;
    for (size_t k = 0; k < morphStart.size(); ++k) {
        uint32_t color = 0xFF000000;
        for (int shift : {0, 8, 16}) {
            const double a = (morphStart[k].second >> shift) & 0xFF, b = (morphEnd[k].second >> shift) & 0xFF;
            color |= uint32_t(std::lround(a + (b - a) * u)) << shift;
        }
        morphMiddle.push_back({uint8_t(std::lround(morphStart[k].first + (morphEnd[k].first - morphStart[k].first) * u)), color});
    }
    const GradientStyle morphRadial{0x12, 0, morphMiddle, morphScale, 0, 0, morphScale, (1 - u) * 200 + u * 400,
                                 (1 - u) * 300 + u * 340};
    GradientStyle morphFocal = morphRadial;
    morphFocal.Type = 0x13;
    morphFocal.Focal = -0.25;

    const struct {
        const char* Name;
        const GradientStyle& Fill;
        Bytes Tags;
        double Dx, Dy;      // the shape's origin on the stage (twips)
        uint32_t Y0, Y1;    // the rows looked at
    } cases[] = {
        {"a circle of 3 pixels", tiny, StageShapeWith(tiny.Style()), 0, 0, 0, 32},
        {"rotated", rotated, StageShapeWith(rotated.Style()), 0, 0, 0, 32},
        {"skewed", skewed, StageShapeWith(skewed.Style()), 0, 0, 0, 32},
        {"focal, rotated", focal, StageShapeWith(focal.Style()), 0, 0, 0, 32},
        {"circle off the stage", offStage, StageShapeWith(offStage.Style()), 0, 0, 0, 32},
        {"hard ring in linear light", linearRing, StageShapeWith(linearRing.Style()), 0, 0, 0, 32},
        {"ratios out of order", outOfOrder, StageShapeWith(outOfOrder.Style()), 0, 0, 0, 32},
        {"a shape far past the stage", wide, wideTags, -200000, -200000, 0, 32},
        {"a stroke", strokeFill, strokeTags, 0, 0, 9, 23},
        {"a morph shape", morphRadial, morphTags(0x12), 0, 0, 0, 32},
        {"a focal morph shape", morphFocal, morphTags(0x13), 0, 0, 0, 32},
    };
    for (const auto& c : cases) {
        const std::vector<Rgba> p = Draw(c.Tags);
        ASSERT_EQ(p.size(), size_t(Size) * Size) << c.Name;
        int wrong = 0;
        for (uint32_t y = c.Y0; y < c.Y1; ++y)
            for (uint32_t x = 0; x < Size; ++x) {
                const double t = c.Fill.Position((x + 0.5) * kPx - c.Dx, (y + 0.5) * kPx - c.Dy);
                const Rgba got = At(p, x, y);
                const int channels[3] = {got.r, got.g, got.b};
                bool near = true;
                for (int ch = 0; ch < 3; ++ch) near = near && std::fabs(channels[ch] - c.Fill.Channel(t, ch)) <= 12;
                if (!near && wrong++ < 4)
                    ADD_FAILURE() << c.Name << " at " << x << ", " << y << " (ramp " << t << "): " << int(got.r) << " "
                                  << int(got.g) << " " << int(got.b);
            }
        EXPECT_EQ(wrong, 0) << c.Name;
    }
}

namespace {

// PlaceObject2 of a character at the origin with a colour transform (multipliers as fractions,
// additions as bytes; red, green, blue, alpha).
Bytes PlaceTinted(uint16_t depth, uint16_t id, const std::array<double, 4>& mul, const std::array<double, 4>& add)
{
    BitWriter b;
    b.U8(0x0E); // has colour transform, matrix and character
    b.U16(depth);
    b.U16(id);
    b.Matrix();
    b.UB(1, 1);
    b.UB(1, 1);
    b.UB(12, 4);
    for (double m : mul) b.SB(int32_t(std::lround(m * 256)), 12);
    for (double a : add) b.SB(int32_t(std::lround(a)), 12);
    b.Align();
    return Tag(26, b.Data);
}

} // namespace

// Gradients filling the stage, checked at every pixel against their stops: linear ones under
// each spread and in linear light, one stop, two stops at one ratio, fifteen stops, stops with
// alpha (over the black stage, each colour in the share of its alpha), fill matrices rotated,
// mirrored, skewed, huge and without an inverse, focal points on the rim, and colour transforms.
// A pixel may take any colour the gradient gives within it.
TEST_F(ShapeDraw, GradientFillsGiveTheirStopsColours)
{
    const double half = 32.0 * kPx / 32768.0; // a square as wide as the stage
    const double c30 = std::cos(3.14159265358979 / 6), s30 = std::sin(3.14159265358979 / 6);
    const std::vector<std::pair<uint8_t, uint32_t>> bw = {{0, 0xFF000000}, {255, 0xFFFFFFFF}};
    const std::vector<std::pair<uint8_t, uint32_t>> rgb = {{0, 0xFFFF0000}, {128, 0xFF00FF00}, {255, 0xFF0000FF}};
    std::vector<std::pair<uint8_t, uint32_t>> fifteen;
    for (uint32_t k = 0; k < 15; ++k) fifteen.push_back({uint8_t(k * 255 / 14), 0xFF000000u | (k * 17) << 16 | (238 - k * 17)});
    const std::array<double, 4> same{1, 1, 1, 1}, none{0, 0, 0, 0};
    const struct {
        const char* Name;
        GradientStyle Fill;
        std::array<double, 4> Mul = {1, 1, 1, 1}, Add = {0, 0, 0, 0};
    } cases[] = {
        {"pad", {0x10, 0x00, bw, half / 2, 0, 0, half / 2, 320, 320}},
        {"reflect", {0x10, 0x40, bw, half / 4, 0, 0, half / 4, 320, 320}},
        {"repeat", {0x10, 0x80, bw, half / 4, 0, 0, half / 4, 320, 320}},
        {"linear light", {0x10, 0x10, rgb, half, 0, 0, half, 320, 320}},
        {"linear light, reflect", {0x10, 0x50, rgb, half / 4, 0, 0, half / 4, 320, 320}},
        {"radial in linear light, repeat", {0x12, 0x90, rgb, half / 2, 0, 0, half / 2, 320, 320}},
        {"one stop", {0x10, 0x00, {{100, 0xFF3366CC}}, half, 0, 0, half, 320, 320}},
        {"one stop, radial", {0x12, 0x40, {{100, 0xFF3366CC}}, half / 4, 0, 0, half / 4, 320, 320}},
        {"two stops at one ratio", {0x10, 0x00, {{128, 0xFFFF0000}, {128, 0xFF0000FF}}, half, 0, 0, half, 320, 320}},
        {"fifteen stops", {0x10, 0x00, fifteen, half, 0, 0, half, 320, 320}},
        {"alpha stops", {0x10, 0x00, {{0, 0x00FF0000}, {255, 0xFF0000FF}}, half, 0, 0, half, 320, 320}},
        {"half alpha", {0x12, 0x00, {{0, 0x80FFFFFF}, {255, 0x40FF8000}}, half / 2, 0, 0, half / 2, 320, 320}},
        // Four pixels a ramp entry: the pixels beside the edge mix the entries on either side,
        // the clear one's blue adding nothing.
        {"a clear stop at an opaque one's ratio",
         {0x10, 0x00, {{128, 0xFFFF0000}, {128, 0x000000FF}}, half * 32, 0, 0, half * 32, 320, 320}},
        {"turned a quarter", {0x10, 0x00, rgb, 0, half, -half, 0, 320, 320}},
        {"turned 30 degrees", {0x10, 0x40, rgb, half / 2 * c30, half / 2 * s30, -half / 2 * s30, half / 2 * c30, 320, 320}},
        {"mirrored", {0x10, 0x80, rgb, -half / 2, 0, 0, half / 2, 320, 320}},
        {"skewed", {0x10, 0x00, rgb, half, 0, half / 2, half, 320, 320}},
        {"huge", {0x12, 0x00, rgb, 1000, 0, 0, 1000, 320, 320}},
        {"no inverse", {0x10, 0x00, rgb, 0, 0, 0, 0, 320, 320}},
        {"no inverse, radial", {0x12, 0x40, rgb, half, 0, half, 0, 320, 320}},
        {"focal point on the right rim", {0x13, 0x00, rgb, half, 0, 0, half, 320, 320, 1.0}},
        {"focal point on the left rim", {0x13, 0x00, rgb, half, 0, 0, half, 320, 320, -1.0}},
        {"colour transform", {0x10, 0x00, rgb, half, 0, 0, half, 320, 320}, {0.5, 1, 1, 0.5}, {0, 40, 100, 0}},
        {"colour transform adding alpha",
         {0x12, 0x00, {{0, 0x00FF0000}, {255, 0x800000FF}}, half, 0, 0, half, 320, 320},
         {1, 2, 1, 1},
         {0, 50, 0, 64}},
    };
    ShapeRecords r(1, 0);
    r.Change(0, 0, -1, 1).Rect(32 * kPx, 32 * kPx);
    const Bytes records = r.End();
    for (const auto& c : cases) {
        BitWriter styles;
        styles.U8(1);
        styles.Append(c.Fill.Style());
        styles.U8(0);
        const bool tinted = c.Mul != same || c.Add != none;
        const std::vector<Rgba> p = Draw(Concat({ShapeTag(83, 1, 32 * kPx, 32 * kPx, styles.Data, records),
                                                 tinted ? PlaceTinted(1, 1, c.Mul, c.Add) : PlaceObject2(1, 1)}));
        ASSERT_EQ(p.size(), size_t(Size) * Size) << c.Name;
        // The colour drawn over black at a point of the stage (pixels), read a little along the
        // ramp (its 256 entries each lead to the next stop by one step).
        const auto drawn = [&](double x, double y, int channel, double along = 0) {
            const double t = c.Fill.Position(x * kPx, y * kPx) + along;
            const auto tinted = [&](int ch) { return std::clamp(c.Fill.Channel(t, ch) * c.Mul[ch] + c.Add[ch], 0.0, 255.0); };
            return tinted(channel) * tinted(3) / 255;
        };
        int wrong = 0;
        for (uint32_t y = 1; y + 1 < Size; ++y)
            for (uint32_t x = 1; x + 1 < Size; ++x) {
                const Rgba got = At(p, x, y);
                const int channels[3] = {got.r, got.g, got.b};
                bool near = true;
                for (int ch = 0; ch < 3; ++ch) {
                    double lo = 255, hi = 0;
                    for (const auto& [dx, dy] : {std::pair{0.5, 0.5}, {0.1, 0.5}, {0.9, 0.5}, {0.5, 0.1}, {0.5, 0.9}})
                        for (double along : {-1.5 / 255, 0.0, 1.5 / 255}) {
                            const double v = drawn(x + dx, y + dy, ch, along);
                            lo = std::min(lo, v), hi = std::max(hi, v);
                        }
                    near = near && channels[ch] >= lo - 10 && channels[ch] <= hi + 10;
                }
                if (!near && wrong++ < 4)
                    ADD_FAILURE() << c.Name << " at " << x << ", " << y << ": " << int(got.r) << " " << int(got.g) << " "
                                  << int(got.b) << ", not " << drawn(x + 0.5, y + 0.5, 0) << " " << drawn(x + 0.5, y + 0.5, 1)
                                  << " " << drawn(x + 0.5, y + 0.5, 2);
            }
        EXPECT_EQ(wrong, 0) << c.Name;
    }
}


// Gradient forms drawn from movies of other authoring tools, each checked at every pixel within
// a few levels of its colour table as the sampler reads it: focal points from -1 to 1 (near the
// rim too) under each spread, one stop, two at one ratio, fifteen, end stops only under turned
// and skewed matrices, a matrix without scale on one axis and a huge one, stops with alpha (in
// linear light on a focal gradient too), a gradient stroke, and morph shapes at ratios 0, one half
// and 1. A pixel may take any colour the ramp gives within it.
TEST_F(ShapeDraw, GradientFormsDrawTheirColourTable)
{
    const double half = 32.0 * kPx / 32768.0; // a square as wide as the stage
    const double c30 = std::cos(3.14159265358979 / 6), s30 = std::sin(3.14159265358979 / 6);
    const std::vector<std::pair<uint8_t, uint32_t>> bw = {{0, 0xFF000000}, {255, 0xFFFFFFFF}};
    const std::vector<std::pair<uint8_t, uint32_t>> rgb = {{0, 0xFFFF0000}, {128, 0xFF00FF00}, {255, 0xFF0000FF}};
    const std::vector<std::pair<uint8_t, uint32_t>> ends = {{0, 0xFF20E040}, {255, 0xFFE02080}};
    std::vector<std::pair<uint8_t, uint32_t>> fifteen;
    for (uint32_t k = 0; k < 15; ++k)
        fifteen.push_back({uint8_t(k * 255 / 14), 0xFF000000u | (k * 17) << 16 | (k % 2 ? 0xC000u : 0x4000u) | (238 - k * 17)});
    const std::vector<std::pair<uint8_t, uint32_t>> clear = {{0, 0x00FF0000}, {128, 0x8000FF00}, {255, 0xFF0000FF}};
    const double r8 = RadiusScale(8), r12 = RadiusScale(12);
    const auto focal = [&](uint8_t head, double f, const std::vector<std::pair<uint8_t, uint32_t>>& stops) {
        return GradientStyle{0x13, head, stops, r8, 0, 0, r8, 320, 320, f};
    };
    // The style, the tags that draw it (the stage filled by it unless given) and the rows looked at.
    struct Case {
        const char* Name;
        GradientStyle Fill;
        Bytes Tags = {};
        uint32_t Y0 = 1, Y1 = 31;
    };
    std::vector<Case> cases = {
        {"focal 0.5, pad", focal(0x00, 0.5, bw)},
        {"focal 0.5, reflect", focal(0x40, 0.5, bw)},
        {"focal 0.5, repeat", focal(0x80, 0.5, bw)},
        {"focal -0.5, reflect", focal(0x40, -0.5, rgb)},
        {"focal 0.98, pad", focal(0x00, 251 / 256.0, rgb)},
        {"focal 0.98, reflect", focal(0x40, 251 / 256.0, bw)},
        {"focal -0.98, repeat", focal(0x80, -251 / 256.0, bw)},
        {"focal -1, reflect", focal(0x40, -1.0, rgb)},
        {"focal 0.3 with clear stops", focal(0x00, 0.3, clear)},
        {"focal -0.4 in linear light with clear stops", focal(0x10, -0.4, clear)},
        {"one stop, focal", focal(0x80, 0.6, {{200, 0xFF3366CC}})},
        {"two stops at one ratio, radial", {0x12, 0x00, {{100, 0xFFFF0000}, {100, 0xFF0000FF}}, r12, 0, 0, r12, 320, 320}},
        {"fifteen stops, radial", {0x12, 0x00, fifteen, RadiusScale(15), 0, 0, RadiusScale(15), 320, 320}},
        {"fifteen stops, linear", {0x10, 0x00, fifteen, half, 0, 0, half, 320, 320}},
        {"end stops, turned 30 degrees", {0x10, 0x00, ends, half * c30, half * s30, -half * s30, half * c30, 320, 320}},
        {"end stops, skewed", {0x10, 0x40, ends, half / 2, 0, half / 4, half / 2, 320, 320}},
        {"end stops, radial skewed", {0x12, 0x00, ends, r12, r12 / 3, 0, r12, 330, 300}},
        {"no vertical scale", {0x10, 0x00, rgb, half, 0, 0, 0, 320, 320}},
        {"no horizontal scale", {0x10, 0x00, rgb, 0, 0, 0, half, 320, 320}},
        {"huge, linear", {0x10, 0x00, rgb, 2000, 0, 0, 2000, 320, 320}},
        {"huge, focal", {0x13, 0x80, rgb, 2000, 0, 0, 2000, 320, 320, 0.5}},
        {"alpha stops, linear", {0x10, 0x00, clear, half, 0, 0, half, 320, 320}},
        {"alpha stops, radial in linear light", {0x12, 0x10, clear, r12, 0, 0, r12, 320, 320}},
    };
    // A 16-pixel stroke across the middle, filled with a focal gradient with alpha.
    {
        const GradientStyle fill = focal(0x40, 0.4, clear);
        cases.push_back({"a stroke", fill, StageStrokeWith(fill.Style()), 9, 23});
    }
    // A morph shape whose focal gradient grows, moves, and changes its stops and focal point.
    {
        const GradientStyle from{0x13, 0x40, {{0, 0xFFFF0000}, {90, 0x80FFFF00}, {255, 0xFF0000FF}}, RadiusScale(5), 0, 0,
                                 RadiusScale(5), 200, 260, -0.5};
        const GradientStyle to{0x13, 0x40, {{30, 0xFF00FF00}, {200, 0xFF000000}, {240, 0x40FFFFFF}}, RadiusScale(11), 0, 0,
                               RadiusScale(11), 420, 360, 0.75};
        ShapeRecords start(1, 0);
        start.Change(0, 0, -1, 1).Rect(32 * kPx, 32 * kPx);
        ShapeRecords end(0, 0);
        end.Change(0, 0).Rect(32 * kPx, 32 * kPx);
        BitWriter fills;
        fills.U8(1);
        fills.U8(0x13);
        fills.Matrix(int32_t(std::lround(from.A * 65536)), int32_t(std::lround(from.D * 65536)), 0, 0, int32_t(from.Tx),
                     int32_t(from.Ty));
        fills.Matrix(int32_t(std::lround(to.A * 65536)), int32_t(std::lround(to.D * 65536)), 0, 0, int32_t(to.Tx),
                     int32_t(to.Ty));
        fills.U8(0x40 | uint32_t(from.Stops.size()));
        for (size_t k = 0; k < from.Stops.size(); ++k) {
            fills.U8(from.Stops[k].first);
            fills.Rgba(from.Stops[k].second);
            fills.U8(to.Stops[k].first);
            fills.Rgba(to.Stops[k].second);
        }
        fills.U16(uint16_t(int16_t(std::lround(from.Focal * 256))));
        fills.U16(uint16_t(int16_t(std::lround(to.Focal * 256))));
        const Bytes morph = MorphTag(84, 2, 32 * kPx, 32 * kPx, fills.Data, start.End(), end.End());
        for (const auto& [name, ratio] : {std::pair{"morph at 0", 0}, {"morph at one half", 32768}, {"morph at 1", 65535}})
            cases.push_back({name, MorphAt(from, to, ratio / 65535.0),
                             Concat({morph, PlaceObject2At(1, 2, 0, 0, 65536, 65536, uint16_t(ratio))})});
    }
    for (const Case& c : cases) {
        const Bytes tags = c.Tags.empty() ? StageShapeWith(c.Fill.Style()) : c.Tags;
        const std::vector<Rgba> p = Draw(tags);
        ASSERT_EQ(p.size(), size_t(Size) * Size) << c.Name;
        const DrawnRamp ramp(c.Fill);
        int wrong = 0, looked = 0;
        for (uint32_t y = c.Y0; y < c.Y1; ++y)
            for (uint32_t x = 1; x + 1 < Size; ++x) {
                const Rgba got = At(p, x, y);
                const int channels[3] = {got.r, got.g, got.b};
                bool seen = false;
                const bool near = DrawnWithin(c.Fill, ramp, x, y, kPx, channels, 2, &seen);
                looked += seen;
                if (!near && wrong++ < 4) {
                    const double t = c.Fill.Position((x + 0.5) * kPx, (y + 0.5) * kPx);
                    ADD_FAILURE() << c.Name << " at " << x << ", " << y << " (ramp " << t << "): " << int(got.r) << " "
                                  << int(got.g) << " " << int(got.b) << ", not " << ramp.Drawn(t, 0) << " "
                                  << ramp.Drawn(t, 1) << " " << ramp.Drawn(t, 2);
                }
            }
        EXPECT_EQ(wrong, 0) << c.Name;
        EXPECT_GT(looked, int(c.Y1 - c.Y0) * 15) << c.Name << ": pixels looked at";
    }
}
