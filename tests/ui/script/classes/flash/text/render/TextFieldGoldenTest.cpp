// A text field of a movie the test writes, in an embedded DefineFont3 font whose glyphs are
// boxes, formatted from a script (a large bold red run, then a small green one) and drawn by the
// back end, plain and with a glow and a drop shadow set through DisplayObject.filters: compared
// with golden images and at pixels worked out by hand.
#include "tests/ui/player/FontTagWriter.h"
#include "tests/ui/player/MovieTestSupport.h"
#include "tests/ui/player/TextTagWriter.h"
#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include "ui/player/Loader.h"
#include "ui/player/Sprite.h"
#include "ui/player/TextField.h"
#include "ui/player/ZlibSupport.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/text/GlyphCache.h"
#include "ui/script/AS3Support.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/Array.h"

using namespace BackEndTest;
using namespace SwfTest;
namespace Wqo = Vantorium::Wqo;
using Vantorium::Ptr;

namespace {

struct Box {
    int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
    size_t Count = 0;
};

class TextFieldGolden : public BackEnd {
protected:
    static constexpr uint32_t W = Size, H = Size;

    void SetUp() override
    {
        GlyphFactory = &GlyphCache::Create;
        BackEnd::SetUp();
    }
    void TearDown() override
    {
        Script = Wqo::ScriptValue();
        movie = nullptr;
        def = nullptr;
        BackEnd::TearDown();
    }

    // The movie with its field at depth 1, whose script object holds a bold red 20-point "a" and a
    // green 10-point "b".
    void MakeField()
    {
        // Every glyph is a box 0.4 em wide and 0.7 em high on the base line, in DefineFont3's units
        // (20 to the point of a 1024-unit em).
        std::vector<FontGlyph> glyphs;
        for (char c : std::string("ab")) glyphs.push_back({uint16_t(c), GlyphOutlineBox(8000, -14000, -8000, 14000), 10000});
        Font2Options font;
        font.Code = 75;
        font.Ascent = 16000;
        font.Descent = 4000;
        font.Leading = 0;
        EditTextOptions edit;
        edit.Text = "ab";
        edit.FontId = 7;
        edit.FontHeight = 240;
        edit.UseOutlines = true;
        edit.XMax = int32_t(W) * 20;
        edit.YMax = int32_t(H) * 20;
        const Bytes tags = Concat({Tag(69, {8, 0, 0, 0}), SetBackgroundColor(0x000000), DefineFont2(7, "Sans", glyphs, {}, font),
                                   DefineEditText(5, edit), PlaceObject2(1, 5), ShowFrame(), End()});
        MovieOptions o;
        o.Width = int32_t(W) * 20;
        o.Height = int32_t(H) * 20;
        o.FrameRate = 10 << 8;
        auto opener = Ptr<MemoryFileOpener>::Adopt(new MemoryFileOpener());
        opener->Files["text.swf"] = Movie(tags, o);
        auto zlib = Ptr<Wqo::ZlibSupport>::Adopt(new Wqo::ZlibSupport());
        Wqo::Loader loader(opener.Get(), zlib.Get());
        auto support = Ptr<Wqo::AS3Support>::Adopt(new Wqo::AS3Support());
        loader.SetState(Wqo::StateBag::State_AS3Support, support.Get());
        def = Ptr<Wqo::MovieDefImpl>::Adopt(loader.CreateMovie("text.swf", 2));
        ASSERT_TRUE(def);
        movie = Ptr<Wqo::MovieImpl>::Adopt(def->CreateInstance());
        ASSERT_TRUE(movie);
        Wqo::MovieImpl::ViewportRecord vp;
        vp.BufferWidth = vp.Width = int32_t(W);
        vp.BufferHeight = vp.Height = int32_t(H);
        movie->SetViewport(vp);
        movie->Advance(0.0f, 0, true);

        field = static_cast<Wqo::TextField*>(movie->GetLevelMovie(0)->GetDisplayList().GetAtDepth(1));
        ASSERT_NE(field, nullptr);
        auto* peer = static_cast<Wqo::ScriptDisplayObject*>(field->GetScriptPeer());
        ASSERT_NE(peer, nullptr);
        ASSERT_TRUE(peer->CreateScriptObject(true));
        Script = Wqo::ScriptValue(peer->GetScriptObject());
        vm = static_cast<Wqo::ScriptMovieRoot*>(movie->GetScriptRoot())->GetVM();
        // setTextFormat(new TextFormat(font, size, color, bold), begin, end)
        const auto format = [&](double size, double color, bool bold, double begin, double end) {
            Wqo::ScriptValue args[4] = {Text("Sans"), Num(size), Num(color), Wqo::ScriptValue()};
            args[3].SetBool(bold);
            const Wqo::ScriptValue f = New("flash.text.TextFormat", args);
            ASSERT_TRUE(f.GetObject());
            Wqo::ScriptValue call[3] = {f, Num(begin), Num(end)}, ignored;
            static_cast<Wqo::ScriptObject*>(Script.GetObject())->CallProperty(Name("setTextFormat"), ignored, 3, call);
            ASSERT_FALSE(vm->IsExceptionPending());
        };
        format(20, 0xFF0000, true, 0, 1);
        format(10, 0x00FF00, false, 1, 2);
    }
    std::vector<Rgba> Draw()
    {
        movie->Advance(0.1f, 1, true);
        RTHandle handle(movie->GetRenderRoot());
        EXPECT_TRUE(Renderer->BeginFrame());
        if (handle.NextCapture(Renderer)) Renderer->Display(handle.GetRenderEntry());
        Renderer->EndFrame();
        return Read();
    }

    Wqo::ScriptValue Text(const char* text)
    {
        return Wqo::ScriptValue(Wqo::ASString(vm->GetStringManager().CreateConstStringNode(text)));
    }
    Wqo::Multiname Name(const char* text) { return Wqo::Multiname(vm->GetPublicNamespace(), Text(text)); }
    static Wqo::ScriptValue Num(double d)
    {
        Wqo::ScriptValue v;
        v.SetNumber(d);
        return v;
    }
    template <size_t N> Wqo::ScriptValue New(const char* className, Wqo::ScriptValue (&args)[N])
    {
        Wqo::ScriptValue made;
        vm->ConstructByName(className, nullptr, made, unsigned(N), args, false);
        EXPECT_FALSE(vm->IsExceptionPending()) << className;
        return made;
    }

    // The smallest box holding the pixels that pass.
    template <typename Pass> Box BoxOf(const std::vector<Rgba>& p, Pass pass) const
    {
        Box b;
        for (uint32_t y = 0; y < H; ++y)
            for (uint32_t x = 0; x < W; ++x)
                if (pass(At(p, x, y))) {
                    ++b.Count;
                    b.Left = std::min(b.Left, int(x)), b.Top = std::min(b.Top, int(y));
                    b.Right = std::max(b.Right, int(x)), b.Bottom = std::max(b.Bottom, int(y));
                }
        return b;
    }

    Ptr<Wqo::MovieDefImpl> def;
    Ptr<Wqo::MovieImpl> movie;
    Wqo::TextField* field = nullptr;
    Wqo::ScriptVM* vm = nullptr;
    Wqo::ScriptValue Script;
};

bool IsRed(const Rgba& c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool IsGreen(const Rgba& c) { return c.g > 200 && c.r < 60 && c.b < 60; }

} // namespace

TEST_F(TextFieldGolden, BoldColouredRunsAtTwoSizes)
{
    MakeField();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Rgba> p = Draw();
    ASSERT_EQ(p.size(), size_t(W) * H);

    // The large red box and the small green one stand on one base line.
    const Box red = BoxOf(p, IsRed), green = BoxOf(p, IsGreen);
    EXPECT_GT(red.Count, green.Count * 2) << "the bold 20-point box covers more than the 10-point one";
    EXPECT_GT(green.Count, 0u);
    EXPECT_LT(red.Top, green.Top);
    EXPECT_LE(std::abs(red.Bottom - green.Bottom), 1);
    ExpectGolden("textfield", p);
}

TEST_F(TextFieldGolden, AGlowThenADropShadowThroughTheFiltersPropertyLeaveTheShadow)
{
    MakeField();
    ASSERT_FALSE(HasFatalFailure());
    // filters = [new GlowFilter(0x0000FF, 1, 4, 4, 2), new DropShadowFilter(8, 90, 0xFFFFFF, 1, 0, 0, 1)]
    Wqo::ScriptValue glowArgs[5] = {Num(0x0000FF), Num(1), Num(4), Num(4), Num(2)};
    Wqo::ScriptValue shadowArgs[7] = {Num(8), Num(90), Num(0xFFFFFF), Num(1), Num(0), Num(0), Num(1)};
    Wqo::ScriptValue list;
    list.PickObject(vm->MakeArray());
    auto* array = static_cast<Wqo::instance::Array*>(list.GetObject());
    array->Set(0, New("flash.filters.GlowFilter", glowArgs));
    array->Set(1, New("flash.filters.DropShadowFilter", shadowArgs));
    ASSERT_TRUE(static_cast<Wqo::ScriptObject*>(Script.GetObject())->SetProperty(Name("filters"), list));
    ASSERT_FALSE(vm->IsExceptionPending());
    // A field's filters are its glyph filters: the list is kept, the node itself takes none.
    const Vantorium::Render::FilterSet* set = field->GetFilters();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetFilterCount(), 2u);
    EXPECT_EQ(field->Wqo::DisplayObjectBase::GetFilters(), nullptr);

    const std::vector<Rgba> p = Draw();
    ASSERT_EQ(p.size(), size_t(W) * H);
    const Box red = BoxOf(p, IsRed);
    ASSERT_GT(red.Count, 0u) << "the text itself stays";
    const int middle = (red.Top + red.Bottom) / 2;
    ASSERT_GE(red.Left, 2);
    const Rgba halo = At(p, uint32_t(red.Left - 2), uint32_t(middle));
    // Glyphs carry one shadow: the drop shadow given after the glow takes its place.
    EXPECT_LT(halo.b, 40) << "no blue glow left of the red box";
    EXPECT_LT(halo.r, 60);
    // The sharp white shadow lies 8 pixels below the box, past the reach of the glow.
    ASSERT_LT(red.Bottom + 7, int(H));
    const Rgba shadow = At(p, uint32_t((red.Left + red.Right) / 2), uint32_t(red.Bottom + 7));
    EXPECT_GT(shadow.r, 200) << "the shadow below the red box";
    EXPECT_GT(shadow.g, 200);
    const Rgba above = At(p, uint32_t((red.Left + red.Right) / 2), uint32_t(std::max(red.Top - 4, 0)));
    EXPECT_LT(above.r, 60) << "no shadow above the box";
    EXPECT_EQ(At(p, W - 1, 0), (Rgba{0, 0, 0, 255})) << "the background far from the text";
    ExpectGolden("textfield-filters", p);
}
