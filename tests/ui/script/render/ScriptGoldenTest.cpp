// What scripts draw, played in a script movie and drawn by the back end: a sprite drawn through
// Graphics with solid, gradient and bitmap fills and lines, a sprite masked by another, and a
// Bitmap whose BitmapData was filled and drawn into, each compared with a golden image and at a
// few pixels worked out by hand; radial fills with a focal point at every pixel.
#include "tests/ui/player/render/GradientModel.h"
#include "tests/ui/render/d3d1x/BackEndTestSupport.h"
#include "tests/ui/render/image/DrawableTestSupport.h"
#include "tests/ui/script/MovieRootTestSupport.h"

#include "ui/player/BitmapObject.h"
#include "ui/player/DrawingContext.h"
#include "ui/player/Loader.h"
#include "ui/player/Sprite.h"
#include "ui/player/ZlibSupport.h"
#include "ui/render/core/Renderer2D.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/flash/display/Bitmap.h"
#include "ui/script/classes/flash/display/Graphics.h"

#include <cmath>
#include <cstring>

using namespace BackEndTest;
namespace Wqo = Vantorium::Wqo;
using Vantorium::Ptr;
using Wqo::ScriptObject;
using Wqo::ScriptValue;

namespace {

class ScriptGolden : public BackEnd {
protected:
    void SetUp() override
    {
        BackEnd::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SwfTest::MovieOptions o;
        o.Width = o.Height = int32_t(Size) * 20;
        o.FrameRate = 10 << 8;
        Opener = Ptr<MemoryFileOpener>::Adopt(new MemoryFileOpener());
        Opener->Files["script.swf"] = SwfTest::Movie(
            SwfTest::Concat({MovieRootTest::FileAttributes(), SwfTest::SetBackgroundColor(0x000000),
                             MovieRootTest::DoAbc("a", MovieRootTest::EmptyAbc()), SwfTest::ShowFrame(), SwfTest::End()}),
            o);
        Zlib = Ptr<Wqo::ZlibSupport>::Adopt(new Wqo::ZlibSupport());
        Support = Ptr<Wqo::AS3Support>::Adopt(new Wqo::AS3Support());
        TheLoader = std::make_unique<Wqo::Loader>(Opener.Get(), Zlib.Get());
        TheLoader->SetState(Wqo::StateBag::State_AS3Support, Support.Get());
        Def = Ptr<Wqo::MovieDefImpl>::Adopt(TheLoader->CreateMovie("script.swf", 2));
        ASSERT_TRUE(Def);
        Front = new Renderer2D(Hal);
        Queue.Interfaces = RenderInterfaces{Hal->GetTextureManager(), Hal, Front, 0};
        Movie = Ptr<Wqo::MovieImpl>::Adopt(Def->CreateInstance());
        ASSERT_TRUE(Movie);
        Movie->SetRenderQueue(&Queue);
        Wqo::MovieImpl::ViewportRecord vp;
        vp.BufferWidth = vp.Width = int32_t(Size);
        vp.BufferHeight = vp.Height = int32_t(Size);
        Movie->SetViewport(vp);
        auto* root = static_cast<Wqo::ScriptMovieRoot*>(Movie->GetScriptRoot());
        ASSERT_NE(root, nullptr);
        VM = root->GetVM();
        ASSERT_NE(VM, nullptr);
    }
    void TearDown() override
    {
        Held.clear();
        Sprites.clear();
        if (VM) VM->ClearExceptionPending();
        Movie = nullptr;
        Def = nullptr;
        TheLoader.reset();
        Support = nullptr;
        Zlib = nullptr;
        Opener = nullptr;
        if (Front) Front->Release();
        BackEnd::TearDown();
    }
    ScriptValue Text(const char* s)
    {
        Wqo::ASString text(VM->GetStringManager());
        text = s;
        return ScriptValue(text);
    }
    static ScriptValue Bool(bool b)
    {
        ScriptValue v;
        v.SetBool(b);
        return v;
    }
    static ScriptValue Num(double d)
    {
        ScriptValue v;
        v.SetNumber(d);
        return v;
    }
    ScriptObject* New(const char* name, std::vector<ScriptValue> args = {})
    {
        Wqo::ScriptClass* c = VM->GetClassByName(name, std::strlen(name), nullptr);
        EXPECT_NE(c, nullptr) << name;
        if (!c) return nullptr;
        ScriptValue made;
        c->Construct(made, unsigned(args.size()), args.data(), true);
        EXPECT_FALSE(VM->IsExceptionPending()) << name;
        if (VM->IsExceptionPending() || !made.IsObjectKind()) return nullptr;
        Held.push_back(made);
        return static_cast<ScriptObject*>(made.GetObject());
    }
    void Call(ScriptObject* o, const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue f, result;
        o->GetProperty(Wqo::Multiname(VM->GetPublicNamespace(), Text(name)), f);
        VM->Execute(f, ScriptValue(o), result, unsigned(args.size()), args.data());
        EXPECT_FALSE(VM->IsExceptionPending()) << name;
    }
    ScriptValue ArrayOf(std::vector<double> numbers)
    {
        ScriptObject* a = New("Array");
        for (double n : numbers) static_cast<Wqo::instance::Array*>(a)->Append(Num(n));
        return ScriptValue(a);
    }
    // A Graphics drawing into the display object's drawing.
    ScriptObject* GraphicsOf(Wqo::DisplayObjContainer* owner)
    {
        ScriptObject* g = New("flash.display.Graphics");
        EXPECT_TRUE(static_cast<Wqo::instance::Graphics*>(g)->Bind(owner, owner->GetDrawingContext()));
        return g;
    }
    // A sprite of the movie placed on the stage at the given depth.
    Wqo::Sprite* PlaceSprite()
    {
        Wqo::Sprite* stage = Movie->GetStage();
        auto sprite = Ptr<Wqo::Sprite>::Adopt(new Wqo::Sprite(Movie.Get(), Def.Get(), stage, 0, Def->GetTimeline()));
        EXPECT_TRUE(stage->AddChildAt(sprite.Get(), stage->GetDisplayList().GetCount()));
        Sprites.push_back(sprite);
        return sprite.Get();
    }
    std::vector<Rgba> Frame()
    {
        Movie->Advance(0.1f, 2, true);
        RTHandle handle(Movie->GetRenderRoot());
        EXPECT_TRUE(Renderer->BeginFrame());
        if (handle.NextCapture(Renderer)) Renderer->Display(handle.GetRenderEntry());
        Renderer->EndFrame();
        return Read();
    }

    Ptr<MemoryFileOpener> Opener;
    Ptr<Wqo::ZlibSupport> Zlib;
    Ptr<Wqo::AS3Support> Support;
    std::unique_ptr<Wqo::Loader> TheLoader;
    Ptr<Wqo::MovieDefImpl> Def;
    Renderer2D* Front = nullptr;
    TestRenderQueue Queue{TestRenderQueue::Immediate};
    Ptr<Wqo::MovieImpl> Movie;
    Wqo::ScriptVM* VM = nullptr;
    std::vector<ScriptValue> Held;
    std::vector<Ptr<Wqo::Sprite>> Sprites;
};

const Rgba Black{0, 0, 0, 255}, Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255},
    White{255, 255, 255, 255};

} // namespace

TEST_F(ScriptGolden, SolidGradientAndBitmapFillsWithLines)
{
    ScriptObject* g = GraphicsOf(PlaceSprite());
    // A green square outlined in white.
    Call(g, "lineStyle", {Num(2), Num(0xFFFFFF)});
    Call(g, "beginFill", {Num(0x00FF00)});
    Call(g, "drawRect", {Num(2), Num(2), Num(10), Num(10)});
    Call(g, "endFill", {});
    // Red to blue from left to right across x = 16 .. 30, no line.
    Call(g, "lineStyle", {});
    Call(g, "lineStyle", {Num(1), Num(0), Num(0)});
    ScriptObject* box = New("flash.geom.Matrix");
    Call(box, "createGradientBox", {Num(14), Num(10), Num(0), Num(16), Num(2)});
    Call(g, "beginGradientFill",
         {Text("linear"), ArrayOf({0xFF0000, 0x0000FF}), ArrayOf({1, 1}), ArrayOf({0, 255}), ScriptValue(box)});
    Call(g, "drawRect", {Num(16), Num(2), Num(14), Num(10)});
    Call(g, "endFill", {});
    // A 2 x 2 checker of red and blue pixels, repeated 4 times over an 8-pixel square.
    ScriptObject* checker = New("flash.display.BitmapData", {Num(2), Num(2), Bool(false), Num(0xFF0000FF)});
    Call(checker, "setPixel32", {Num(0), Num(0), Num(0xFFFF0000)});
    Call(checker, "setPixel32", {Num(1), Num(1), Num(0xFFFF0000)});
    ScriptObject* scale = New("flash.geom.Matrix", {Num(1), Num(0), Num(0), Num(1), Num(4), Num(18)});
    Call(g, "beginBitmapFill", {ScriptValue(checker), ScriptValue(scale), Bool(true), Bool(false)});
    Call(g, "drawRect", {Num(4), Num(18), Num(8), Num(8)});
    Call(g, "endFill", {});
    // A white curve under the gradient.
    Call(g, "lineStyle", {Num(1), Num(0xFFFFFF)});
    Call(g, "moveTo", {Num(16), Num(20)});
    Call(g, "curveTo", {Num(23), Num(30), Num(30), Num(20)});

    const std::vector<Rgba> p = Frame();
    ASSERT_EQ(p.size(), size_t(Size) * Size);
    EXPECT_EQ(At(p, 7, 7), Green);
    EXPECT_EQ(At(p, 2, 7), White) << "the outline";
    EXPECT_EQ(At(p, 4, 18), Red) << "the checker's first pixel";
    EXPECT_EQ(At(p, 5, 18), Blue);
    EXPECT_EQ(At(p, 6, 18), Red) << "repeated";
    const Rgba left = At(p, 16, 7), right = At(p, 29, 7);
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.b, 55);
    EXPECT_GT(right.b, 200);
    EXPECT_LT(right.r, 55);
    EXPECT_EQ(At(p, 23, 14), Black);
    ExpectGolden("script-drawing", p);
}

// Radial gradients a script fills with, their focal point from -1 to 1 (and 5, kept to the rim)
// given as beginGradientFill's last argument, under each spread method, in linear light too, with
// stops of alpha: every pixel within two levels of the colour table as the sampler reads it.
TEST_F(ScriptGolden, FocalGradientFillsFollowTheirFocalPointRatio)
{
    using GradientModel::GradientStyle;
    const double c30 = std::cos(3.14159265358979 / 6), s30 = std::sin(3.14159265358979 / 6);
    const double r8 = 16 / 1638.4, r12 = 24 / 1638.4; // a circle of 8 or 12 pixels' radius
    const std::vector<std::pair<uint8_t, uint32_t>> rgb = {{0, 0xFFFF0000}, {128, 0xFF00FF00}, {255, 0xFF0000FF}};
    const std::vector<std::pair<uint8_t, uint32_t>> faded = {{0, 0xFFFFFFFF}, {64, 0x99FF8000}, {255, 0x000000FF}};
    const struct {
        const char* Spread;
        const char* Interpolation;
        double Focal;
        std::vector<std::pair<uint8_t, uint32_t>> Stops;
        double A, B, C, D; // the matrix's scale and turn (its middle at (16, 16))
    } cases[] = {
        {"pad", "rgb", 0.5, rgb, r8, 0, 0, r8},
        {"reflect", "rgb", 0.5, rgb, r8, 0, 0, r8},
        {"repeat", "rgb", -0.75, rgb, r8, 0, 0, r8},
        {"repeat", "linearRGB", -0.75, faded, r8, 0, 0, r8},
        {"reflect", "rgb", 0.3, faded, r12 * c30, r12 * s30, -r8 * s30, r8 * c30},
        {"pad", "rgb", 1, rgb, r12, 0, 0, r12},
        {"repeat", "rgb", 5, rgb, r8, 0, 0, r8},
        {"reflect", "linearRGB", -1, faded, r12, 0, 0, r8},
    };
    ScriptObject* g = GraphicsOf(PlaceSprite());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Spread) + " " + c.Interpolation + ", focal point " + std::to_string(c.Focal));
        std::vector<double> colors, alphas, ratios;
        for (const auto& [ratio, argb] : c.Stops) {
            colors.push_back(argb & 0xFFFFFF);
            alphas.push_back((argb >> 24) / 255.0);
            ratios.push_back(ratio);
        }
        ScriptObject* matrix = New("flash.geom.Matrix", {Num(c.A), Num(c.B), Num(c.C), Num(c.D), Num(16), Num(16)});
        Call(g, "clear", {});
        Call(g, "beginGradientFill", {Text("radial"), ArrayOf(colors), ArrayOf(alphas), ArrayOf(ratios), ScriptValue(matrix),
                                      Text(c.Spread), Text(c.Interpolation), Num(c.Focal)});
        Call(g, "drawRect", {Num(0), Num(0), Num(32), Num(32)});
        Call(g, "endFill", {});
        const std::vector<Rgba> p = Frame();
        ASSERT_EQ(p.size(), size_t(Size) * Size);
        // The same gradient as a movie's fill style: spread and interpolation in the head's bits,
        // the matrix in twips.
        const uint8_t spread = std::string(c.Spread) == "reflect" ? 1 : std::string(c.Spread) == "repeat" ? 2 : 0;
        const uint8_t head = uint8_t(spread << 6 | (std::string(c.Interpolation) == "linearRGB" ? 0x10 : 0));
        const GradientStyle fill{0x13, head, c.Stops, c.A, c.B, c.C, c.D, 320, 320, std::clamp(c.Focal, -1.0, 1.0)};
        const GradientModel::DrawnRamp ramp(fill);
        int wrong = 0, looked = 0;
        for (uint32_t y = 1; y + 1 < Size; ++y)
            for (uint32_t x = 1; x + 1 < Size; ++x) {
                const Rgba got = At(p, x, y);
                const int channels[3] = {got.r, got.g, got.b};
                bool seen = false;
                const bool near = GradientModel::DrawnWithin(fill, ramp, x, y, 20, channels, 2, &seen);
                looked += seen;
                if (!near && wrong++ < 4) {
                    const double t = fill.Position((x + 0.5) * 20, (y + 0.5) * 20);
                    ADD_FAILURE() << "at " << x << ", " << y << " (ramp " << t << "): " << int(got.r) << " " << int(got.g)
                                  << " " << int(got.b) << ", not " << ramp.Drawn(t, 0) << " " << ramp.Drawn(t, 1) << " "
                                  << ramp.Drawn(t, 2);
                }
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(looked, 450) << "pixels looked at";
    }
}

TEST_F(ScriptGolden, ASpriteMaskedByAnother)
{
    Wqo::Sprite* content = PlaceSprite();
    Wqo::Sprite* mask = PlaceSprite();
    ScriptObject* g = GraphicsOf(content);
    Call(g, "beginFill", {Num(0xFF0000)});
    Call(g, "drawRect", {Num(0), Num(0), Num(32), Num(16)});
    Call(g, "beginFill", {Num(0x0000FF)});
    Call(g, "drawRect", {Num(0), Num(16), Num(32), Num(16)});
    Call(g, "endFill", {});
    ScriptObject* m = GraphicsOf(mask);
    Call(m, "beginFill", {Num(0xFFFFFF)});
    Call(m, "drawCircle", {Num(16), Num(16), Num(10)});
    Call(m, "endFill", {});
    content->SetMask(mask);

    const std::vector<Rgba> p = Frame();
    ASSERT_EQ(p.size(), size_t(Size) * Size);
    EXPECT_EQ(At(p, 16, 10), Red);
    EXPECT_EQ(At(p, 16, 22), Blue);
    EXPECT_EQ(At(p, 1, 1), Black) << "outside the mask";
    EXPECT_EQ(At(p, 30, 30), Black);
    EXPECT_EQ(At(p, 16, 4), Black) << "just outside the circle";
    ExpectGolden("script-mask", p);
}

// A scroll rectangle without area is kept, and it shows nothing of the content.
TEST_F(ScriptGolden, ScrollRectanglesWithoutAreaShowNothing)
{
    const Vantorium::Render::RectF rects[] = {{0, 0, 0, 0}, {0, 0, 0, 400}, {0, 0, 400, 0}, {400, 0, 0, 400}};
    for (const Vantorium::Render::RectF& r : rects) {
        Wqo::Sprite* content = PlaceSprite();
        ScriptObject* g = GraphicsOf(content);
        Call(g, "beginFill", {Num(0xFF0000)});
        Call(g, "drawRect", {Num(0), Num(0), Num(32), Num(32)});
        Call(g, "endFill", {});
        ASSERT_TRUE(content->SetScrollRect(&r));
        ASSERT_NE(content->GetScrollRect(), nullptr);
    }
    const std::vector<Rgba> p = Frame();
    ASSERT_EQ(p.size(), size_t(Size) * Size);
    for (int y = 0; y < int(Size); ++y)
        for (int x = 0; x < int(Size); ++x) ASSERT_EQ(At(p, x, y), Black) << x << "," << y;
}

TEST_F(ScriptGolden, ABitmapAfterFillRectAndDraw)
{
    ScriptObject* data = New("flash.display.BitmapData", {Num(24), Num(24), Bool(false), Num(0xFF000080)});
    ScriptObject* stamp = New("flash.display.BitmapData", {Num(6), Num(6), Bool(true), Num(0xFFFFFF00)});
    Call(data, "fillRect", {ScriptValue(New("flash.geom.Rectangle", {Num(2), Num(2), Num(8), Num(8)})), Num(0xFF00FF00)});
    ScriptObject* offset = New("flash.geom.Matrix", {Num(1), Num(0), Num(0), Num(1), Num(14), Num(14)});
    Call(data, "draw", {ScriptValue(stamp), ScriptValue(offset)});
    ScriptObject* bitmap = New("flash.display.Bitmap", {ScriptValue(data)});
    ASSERT_NE(bitmap, nullptr);
    auto* shown = static_cast<Wqo::instance::Bitmap*>(bitmap)->GetDisplayObject();
    ASSERT_NE(shown, nullptr);
    Wqo::Sprite* stage = Movie->GetStage();
    ASSERT_TRUE(stage->AddChildAt(static_cast<Wqo::BitmapObject*>(shown), stage->GetDisplayList().GetCount()));
    shown->SetX(4);
    shown->SetY(4);

    const std::vector<Rgba> p = Frame();
    ASSERT_EQ(p.size(), size_t(Size) * Size);
    EXPECT_EQ(At(p, 2, 2), Black) << "outside the bitmap";
    EXPECT_EQ(At(p, 5, 5), (Rgba{0, 0, 128, 255})) << "the fill colour";
    EXPECT_EQ(At(p, 9, 9), Green) << "fillRect";
    EXPECT_EQ(At(p, 21, 21), (Rgba{255, 255, 0, 255})) << "the image drawn at (14, 14)";
    EXPECT_EQ(At(p, 27, 27), (Rgba{0, 0, 128, 255}));
    ExpectGolden("script-bitmap", p);
}
