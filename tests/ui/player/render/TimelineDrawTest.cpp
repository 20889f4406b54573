// Timelines whose frames place and change objects, drawn by the back end frame after frame as they
// loop: each pass through the loop shows the same pictures.
#include "tests/ui/player/render/MovieDrawSupport.h"

using namespace BackEndTest;
using namespace SwfTest;

namespace {

constexpr int32_t kPixelTwips = 20;

// PlaceObject2 of a character with nothing else: no matrix, no colour transform, no ratio.
Bytes PlaceBare(uint16_t depth, uint16_t id)
{
    BitWriter b;
    b.U8(0x02);
    b.U16(depth);
    b.U16(id);
    return Tag(26, b.Data);
}

// PlaceObject2 changing the object at a depth: a move by tx twips and colour multipliers in 8.8
// (red, green, blue, alpha).
Bytes MoveTween(uint16_t depth, int32_t tx, const int (&mul)[4])
{
    BitWriter b;
    b.U8(0x01 | 0x04 | 0x08);
    b.U16(depth);
    b.Matrix(65536, 65536, 0, 0, tx, 0);
    b.UB(0, 1); // no additive terms
    b.UB(1, 1);
    b.UB(12, 4);
    for (int v : mul) b.SB(v, 12);
    b.Align();
    return Tag(26, b.Data);
}

// PlaceObject2 changing only the ratio of the object at a depth.
Bytes MoveRatio(uint16_t depth, uint16_t ratio)
{
    BitWriter b;
    b.U8(0x01 | 0x10);
    b.U16(depth);
    b.U16(ratio);
    return Tag(26, b.Data);
}

// A DefineMorphShape of a 6-pixel square going from red at x 0 to blue at x 20.
Bytes MovingSquare(uint16_t id)
{
    ShapeRecords start(1, 0);
    start.Change(0, 0, -1, 1).Rect(6 * kPixelTwips, 6 * kPixelTwips);
    ShapeRecords end(0, 0);
    end.Change(20 * kPixelTwips, 0).Rect(6 * kPixelTwips, 6 * kPixelTwips);
    const Bytes startEdges = start.End(), endEdges = end.End();
    BitWriter styles;
    styles.U8(1);
    styles.U8(0x00);
    styles.Rgba(0xFFFF0000);
    styles.Rgba(0xFF0000FF);
    styles.U8(0);
    BitWriter b;
    b.U16(id);
    b.Rect(0, 26 * kPixelTwips, 0, 6 * kPixelTwips);
    b.Rect(0, 26 * kPixelTwips, 0, 6 * kPixelTwips);
    b.U32(uint32_t(styles.Data.size() + startEdges.size()));
    b.Append(styles.Data);
    b.Append(startEdges);
    b.Append(endEdges);
    return Tag(46, b.Data, true);
}

// PlaceObject2 with the change flag and a character, at (tx, ty) twips.
Bytes ChangeTo(uint16_t depth, uint16_t id, int32_t tx, int32_t ty)
{
    BitWriter b;
    b.U8(0x01 | 0x02 | 0x04);
    b.U16(depth);
    b.U16(id);
    b.Matrix(65536, 65536, 0, 0, tx, ty);
    return Tag(26, b.Data);
}

// A two-frame timeline as the stage's, and the same inside a sprite on a one-frame stage.
struct LoopCase {
    const char* Name;
    Bytes Tags;
    uint16_t Frames;
};
std::vector<LoopCase> StageAndSprite(const Bytes& definitions, const Bytes& timeline)
{
    return {
        {"on the stage", Concat({SetBackgroundColor(0x000000), definitions, timeline, End()}), 2},
        {"inside a sprite",
         Concat({SetBackgroundColor(0x000000), definitions, DefineSprite(30, 2, Concat({timeline, End()})),
                 PlaceObject2(1, 30), ShowFrame(), End()}),
         1},
    };
}

class TimelineDraw : public MovieDraw {
protected:
    // Five frames in a row, drawn: the loop's two frames in turn.
    std::vector<std::vector<Rgba>> FiveFrames(const LoopCase& c)
    {
        std::vector<std::vector<Rgba>> frames;
        auto movie = Start(c.Tags, c.Frames);
        EXPECT_TRUE(movie);
        if (!movie) return frames;
        for (int k = 0; k < 5; ++k) {
            movie->Advance(0.1f, 2, true);
            frames.push_back(Draw(movie.Get()));
            if (frames.back().size() != size_t(Size) * Size) return {};
        }
        EXPECT_TRUE(frames[1] == frames[3]);
        EXPECT_TRUE(frames[0] == frames[2] && frames[2] == frames[4]);
        return frames;
    }
};

} // namespace

// Two frames: the first places a grey square and a morph shape bare (no matrix, colour transform
// or ratio), the second moves the square 16 pixels right and takes its red away, and takes the
// morph to its end. Played on the stage and inside a sprite, the loop's first frame shows again
// what it showed the first time: the placements' defaults, not what the second frame left.
TEST_F(TimelineDraw, ALoopStartsAgainFromItsFirstFramesState)
{
    const Bytes timeline = Concat({PlaceBare(1, 1), PlaceObject2At(2, 2, 0, 12 * kPixelTwips), ShowFrame(),
                                   MoveTween(1, 16 * kPixelTwips, {0, 256, 256, 256}), MoveRatio(2, 65535), ShowFrame()});
    const Rgba grey{128, 128, 128, 255}, teal{0, 128, 128, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255},
        black{0, 0, 0, 255};
    for (const LoopCase& c : StageAndSprite(Concat({SolidRect3(1, 0, 0, 8, 8, 0xFF808080), MovingSquare(2)}), timeline)) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::vector<Rgba>> frames = FiveFrames(c);
        ASSERT_EQ(frames.size(), 5u);
        const bool firstIsSecond = At(frames[0], 20, 4) == teal;
        for (size_t k = 0; k < frames.size(); ++k) {
            const bool second = (k % 2 == 0) == firstIsSecond;
            SCOPED_TRACE(std::string("drawn frame ") + std::to_string(k) + (second ? ", the loop's second" : ", its first"));
            const std::vector<Rgba>& p = frames[k];
            EXPECT_EQ(At(p, 4, 4), second ? black : grey);
            EXPECT_EQ(At(p, 20, 4), second ? teal : black);
            EXPECT_EQ(At(p, 3, 15), second ? black : red);
            EXPECT_EQ(At(p, 23, 15), second ? blue : black);
        }
    }
}

// A change of a depth that holds nothing, naming a character, places it: the first frame places a
// red square so, the second takes it away and places a green one so at another depth; both show
// in their frames, on every pass.
TEST_F(TimelineDraw, AChangeNamingACharacterAtAnEmptyDepthPlacesIt)
{
    const Bytes timeline = Concat({ChangeTo(1, 1, 4 * kPixelTwips, 4 * kPixelTwips), ShowFrame(), RemoveObject2(1),
                                   ChangeTo(2, 2, 20 * kPixelTwips, 4 * kPixelTwips), ShowFrame()});
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};
    const Bytes squares = Concat({SolidRect3(1, 0, 0, 8, 8, 0xFFFF0000), SolidRect3(2, 0, 0, 8, 8, 0xFF00FF00)});
    for (const LoopCase& c : StageAndSprite(squares, timeline)) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::vector<Rgba>> frames = FiveFrames(c);
        ASSERT_EQ(frames.size(), 5u);
        const bool firstIsSecond = At(frames[0], 24, 8) == green;
        for (size_t k = 0; k < frames.size(); ++k) {
            const bool second = (k % 2 == 0) == firstIsSecond;
            SCOPED_TRACE(std::string("drawn frame ") + std::to_string(k));
            EXPECT_EQ(At(frames[k], 8, 8), second ? black : red);
            EXPECT_EQ(At(frames[k], 24, 8), second ? green : black);
        }
    }
}
