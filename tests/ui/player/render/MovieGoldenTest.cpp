// A movie the test writes, played and drawn by the back end: a shape, a two-frame sprite after
// one frame, a button in each of its drawn states and a drawing with a bitmap fill, compared with
// a golden image and at a few pixels worked out by hand.
#include "tests/ui/player/MovieTestSupport.h"
#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include "ui/player/Button.h"
#include "ui/player/DrawingContext.h"
#include "ui/player/ImageResource.h"
#include "ui/player/Loader.h"
#include "ui/player/Sprite.h"
#include "ui/player/ZlibSupport.h"

using namespace BackEndTest;
using namespace SwfTest;
namespace Wqo = Vantorium::Wqo;
using Vantorium::Ptr;

namespace {

// A solid rectangle of w x h pixels without an outline.
Bytes SolidRect(uint16_t id, int32_t w, int32_t h, uint32_t color)
{
    BitWriter b;
    b.U16(id);
    b.Rect(0, w * 20, 0, h * 20);
    b.U8(1);    // one fill style
    b.U8(0);    // solid
    b.Rgb(color);
    b.U8(0);    // no line styles
    b.UB(1, 4); // fill bits
    b.UB(0, 4); // line bits
    // Style change: move to the origin, fill 1.
    b.UB(0, 1);
    b.UB(0b00011, 5);
    b.UB(1, 5);
    b.SB(0, 1);
    b.SB(0, 1);
    b.UB(1, 1);
    auto edge = [&](int32_t dx, int32_t dy) {
        b.UB(1, 1); // edge
        b.UB(1, 1); // straight
        b.UB(13, 4); // 15 bits
        if (dx && dy) {
            b.UB(1, 1);
            b.SB(dx, 15);
            b.SB(dy, 15);
        } else {
            b.UB(0, 1);
            b.UB(dx ? 0 : 1, 1);
            b.SB(dx ? dx : dy, 15);
        }
    };
    edge(w * 20, 0);
    edge(0, h * 20);
    edge(-w * 20, 0);
    edge(0, -h * 20);
    b.UB(0, 6);
    b.Align();
    return Tag(2, b.Data, true);
}

class MovieGolden : public BackEnd {};

} // namespace

TEST_F(MovieGolden, AMovieOfShapesSpritesButtonsAndADrawing)
{
    const Bytes sprite = Concat({PlaceObject2(1, 2), ShowFrame(), MoveObject2(1, 80, 0), ShowFrame(), End()});
    const Bytes tags = Concat({SetBackgroundColor(0x000000), SolidRect(1, 8, 8, 0xFF0000), SolidRect(2, 4, 4, 0x00FF00),
                               SolidRect(3, 6, 6, 0x0000FF), SolidRect(4, 6, 6, 0xFFFF00), SolidRect(5, 6, 6, 0xFFFFFF),
                               DefineSprite(10, 2, sprite), DefineButton2(11, {{1, 3, 1}, {2, 4, 1}, {4, 5, 1}, {8, 3, 1}}),
                               PlaceObject2(1, 1), PlaceObject2(2, 10, 0, 200), PlaceObject2(3, 11, 320, 0),
                               PlaceObject2(4, 11, 320, 160), PlaceObject2(5, 11, 320, 320), ShowFrame(), End()});
    MovieOptions o;
    o.Width = o.Height = int32_t(Size) * 20;
    o.FrameRate = 10 << 8;
    auto opener = Ptr<MemoryFileOpener>::Adopt(new MemoryFileOpener());
    opener->Files["golden.swf"] = Movie(tags, o);
    auto zlib = Ptr<Wqo::ZlibSupport>::Adopt(new Wqo::ZlibSupport());
    Wqo::Loader loader(opener.Get(), zlib.Get());
    auto def = Ptr<Wqo::MovieDefImpl>::Adopt(loader.CreateMovie("golden.swf", 2));
    ASSERT_TRUE(def);
    auto movie = Ptr<Wqo::MovieImpl>::Adopt(def->CreateInstance());
    ASSERT_TRUE(movie);
    Wqo::MovieImpl::ViewportRecord vp;
    vp.BufferWidth = vp.Width = int32_t(Size);
    vp.BufferHeight = vp.Height = int32_t(Size);
    movie->SetViewport(vp);

    Wqo::Sprite* stage = movie->GetStage();
    const int codes[] = {0, 2, 1}; // up, over, down
    for (int32_t depth = 3; depth <= 5; ++depth) {
        auto* button = static_cast<Wqo::Button*>(stage->GetDisplayList().GetAtDepth(depth));
        ASSERT_NE(button, nullptr);
        button->SetStateByCode(codes[depth - 3]);
    }

    // A 2 x 2 checkerboard of 2-pixel squares, repeated over an 8-pixel square.
    auto image = Ptr<RawImage>::Adopt(RawImage::Create(Image_R8G8B8A8, 1, {4, 4}, 0));
    ASSERT_TRUE(image);
    const ImagePlane& plane = image->GetData().Planes[0];
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            uint8_t* px = plane.Data + y * plane.Pitch + x * 4;
            const bool light = ((x / 2) + (y / 2)) % 2 == 0;
            px[0] = light ? 255 : 0, px[1] = light ? 128 : 0, px[2] = light ? 0 : 255, px[3] = 255;
        }
    auto resource = Ptr<Wqo::ImageResource>::Adopt(new Wqo::ImageResource(image.Get(), Wqo::ImageResource::Use_Bitmap));
    Wqo::DrawingContext* d = stage->GetDrawingContext();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->BeginBitmapFill(0x42, resource.Get(), Vantorium::Render::Matrix2x4::Translation(20, 20)));
    d->MoveTo(400, 400);
    d->LineTo(560, 400), d->LineTo(560, 560), d->LineTo(400, 560);
    d->EndFill();

    movie->Advance(0.1f, 2, true);
    EXPECT_EQ(static_cast<Wqo::Sprite*>(stage->GetDisplayList().GetAtDepth(2))->GetCurrentFrame(), 1u);
    RTHandle handle(movie->GetRenderRoot());
    ASSERT_TRUE(Renderer->BeginFrame());
    if (handle.NextCapture(Renderer)) Renderer->Display(handle.GetRenderEntry());
    Renderer->EndFrame();
    const std::vector<Rgba> p = Read();
    ASSERT_EQ(p.size(), size_t(Size) * Size);

    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, yellow{255, 255, 0, 255}, white{255, 255, 255, 255};
    EXPECT_EQ(At(p, 3, 3), red);
    EXPECT_EQ(At(p, 5, 11), green) << "the sprite's second frame moved its square 4 pixels right";
    EXPECT_NE(At(p, 1, 11), green);
    EXPECT_EQ(At(p, 19, 3), blue) << "up";
    EXPECT_EQ(At(p, 19, 11), yellow) << "over";
    EXPECT_EQ(At(p, 19, 19), white) << "down";
    EXPECT_EQ(At(p, 25, 25), (Rgba{255, 128, 0, 255})) << "the bitmap's first square";
    EXPECT_EQ(At(p, 27, 25), (Rgba{0, 0, 255, 255})) << "its second";
    ExpectGolden("movie", p);
}

// A sprite given a 3D matrix twice the focal length away from the eye: the stage's perspective
// halves it towards the projection centre, the middle of the stage. Its 16-pixel square from
// (8, 8) shows on pixels 12 to 20.
TEST_F(MovieGolden, ASpriteInPerspective)
{
    const Bytes inner = Concat({PlaceObject2(1, 1), ShowFrame(), End()});
    const Bytes tags = Concat({SetBackgroundColor(0x000000), SolidRect(1, 16, 16, 0xFF0000), DefineSprite(2, 1, inner),
                               PlaceObject2(1, 2, 160, 160), ShowFrame(), End()});
    MovieOptions o;
    o.Width = o.Height = int32_t(Size) * 20;
    o.FrameRate = 10 << 8;
    auto opener = Ptr<MemoryFileOpener>::Adopt(new MemoryFileOpener());
    opener->Files["perspective.swf"] = Movie(tags, o);
    auto zlib = Ptr<Wqo::ZlibSupport>::Adopt(new Wqo::ZlibSupport());
    Wqo::Loader loader(opener.Get(), zlib.Get());
    auto def = Ptr<Wqo::MovieDefImpl>::Adopt(loader.CreateMovie("perspective.swf", 2));
    ASSERT_TRUE(def);
    auto movie = Ptr<Wqo::MovieImpl>::Adopt(def->CreateInstance());
    ASSERT_TRUE(movie);
    Wqo::MovieImpl::ViewportRecord vp;
    vp.BufferWidth = vp.Width = int32_t(Size);
    vp.BufferHeight = vp.Height = int32_t(Size);
    movie->SetViewport(vp);
    Wqo::Sprite* stage = movie->GetStage();
    stage->SetFocalLength(640);
    auto* sprite = stage->GetDisplayList().GetAtDepth(1);
    ASSERT_NE(sprite, nullptr);
    Vantorium::Render::Matrix3x4 m;
    m.M[0][3] = 160, m.M[1][3] = 160, m.M[2][3] = 640;
    sprite->SetMatrix3D(m);

    movie->Advance(0.1f, 2, true);
    RTHandle handle(movie->GetRenderRoot());
    ASSERT_TRUE(Renderer->BeginFrame());
    if (handle.NextCapture(Renderer)) Renderer->Display(handle.GetRenderEntry());
    Renderer->EndFrame();
    const std::vector<Rgba> p = Read();
    ASSERT_EQ(p.size(), size_t(Size) * Size);
    const Rgba red{255, 0, 0, 255}, black{0, 0, 0, 255};
    struct Probe {
        uint32_t X, Y;
        bool Red;
    } probes[] = {{12, 12, true}, {19, 19, true}, {16, 16, true}, {11, 16, false}, {20, 16, false},
                  {16, 11, false}, {16, 20, false}, {8, 8, false}};
    for (const Probe& q : probes) EXPECT_EQ(At(p, q.X, q.Y), q.Red ? red : black) << q.X << "," << q.Y;
    ExpectGolden("movie_perspective", p);
}
