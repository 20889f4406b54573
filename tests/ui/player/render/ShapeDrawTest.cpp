// Shapes of movies the test writes as tags, played and drawn by the back end and checked at
// pixels worked out by hand: gradient spreads.
#include "tests/ui/player/MovieTestSupport.h"
#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include "ui/player/Loader.h"
#include "ui/player/Sprite.h"
#include "ui/player/ZlibSupport.h"

using namespace BackEndTest;
using namespace SwfTest;
namespace Wqo = Vantorium::Wqo;
using Vantorium::Ptr;

namespace {

constexpr int32_t kPx = 20; // twips a pixel

class ShapeDraw : public BackEnd {
protected:
    void TearDown() override
    {
        PlayingMovie = nullptr;
        Def = nullptr;
        BackEnd::TearDown();
    }

    // Loads the movie made of the tags (stage of Size x Size pixels, black), plays its first
    // frame and draws it; the movie stays for the test to look at.
    std::vector<Rgba> Draw(const Bytes& tags)
    {
        MovieOptions o;
        o.Width = o.Height = int32_t(Size) * kPx;
        o.FrameRate = 10 << 8;
        auto opener = Ptr<MemoryFileOpener>::Adopt(new MemoryFileOpener());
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
        RTHandle handle(PlayingMovie->GetRenderRoot());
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
