// A movie's text field in the DejaVu Sans font as the movieparts tool splices it into the viewer's
// movies (DefineFont3 from the TrueType outlines), drawn by the back end: placed or made by a script,
// and centred on a control's face by the size it reads right after its text is set, the glyph must
// leave pixels where it stands.
#include "tests/ui/player/MovieTestSupport.h"
#include "tests/ui/player/TextTagWriter.h"
#include "tests/ui/render/d3d1x/BackEndTestSupport.h"
#include "tools/movieparts/MovieParts.h"

#include "ui/player/Loader.h"
#include "ui/player/Sprite.h"
#include "ui/player/TextField.h"
#include "ui/player/ZlibSupport.h"
#include "ui/render/text/GlyphCache.h"
#include "ui/script/AS3Support.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptDisplayObject.h"
#include "ui/script/ScriptMovieRoot.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptVM.h"

#include <cmath>
#include <fstream>

using namespace BackEndTest;
using namespace SwfTest;
namespace Wqo = Vantorium::Wqo;
using Vantorium::Ptr;

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class SplicedFontText : public BackEnd {
protected:
    void SetUp() override
    {
        GlyphFactory = &GlyphCache::Create;
        BackEnd::SetUp();
    }
    void TearDown() override
    {
        movie = nullptr;
        def = nullptr;
        BackEnd::TearDown();
    }

    // Draws text in white, 20 px, with the spliced font, in a field of the movie or, byScript, in
    // one a script makes and names the font of (as the viewer's controls do); the pixels read back.
    std::vector<Rgba> DrawText(const std::string& text, bool byScript, bool inSprite = false)
    {
        std::string error;
        const Bytes font = MovieParts::Font3(7, "DejaVu Sans", kDejaVu, error);
        EXPECT_FALSE(font.empty()) << error;
        EditTextOptions edit;
        edit.Text = text;
        edit.FontId = 7;
        edit.FontHeight = 400;
        edit.Color = 0xFFFFFFFF;
        edit.UseOutlines = true;
        edit.XMax = int32_t(Size) * 20;
        edit.YMax = int32_t(Size) * 20;
        const Bytes tags = byScript ? Concat({Tag(69, {8, 0, 0, 0}), SetBackgroundColor(0x000000), font, ShowFrame(), End()})
                                    : Concat({Tag(69, {8, 0, 0, 0}), SetBackgroundColor(0x000000), font,
                                              DefineEditText(5, edit), PlaceObject2(1, 5), ShowFrame(), End()});
        MovieOptions o;
        o.Width = int32_t(Size) * 20;
        o.Height = int32_t(Size) * 20;
        o.FrameRate = 10 << 8;
        auto opener = Ptr<MemoryFileOpener>::Adopt(new MemoryFileOpener());
        opener->Files["font.swf"] = Movie(tags, o);
        auto zlib = Ptr<Wqo::ZlibSupport>::Adopt(new Wqo::ZlibSupport());
        Wqo::Loader loader(opener.Get(), zlib.Get());
        auto support = Ptr<Wqo::AS3Support>::Adopt(new Wqo::AS3Support());
        loader.SetState(Wqo::StateBag::State_AS3Support, support.Get());
        def = Ptr<Wqo::MovieDefImpl>::Adopt(loader.CreateMovie("font.swf", 2));
        if (!def) return {};
        movie = Ptr<Wqo::MovieImpl>::Adopt(def->CreateInstance());
        if (!movie) return {};
        Wqo::MovieImpl::ViewportRecord vp;
        vp.BufferWidth = vp.Width = int32_t(Size);
        vp.BufferHeight = vp.Height = int32_t(Size);
        movie->SetViewport(vp);
        movie->Advance(0.0f, 0, true);
        if (byScript) AddScriptField(text, inSprite);
        movie->Advance(0.1f, 1, true);
        RTHandle handle(movie->GetRenderRoot());
        EXPECT_TRUE(Renderer->BeginFrame());
        if (handle.NextCapture(Renderer)) Renderer->Display(handle.GetRenderEntry());
        Renderer->EndFrame();
        return Read();
    }

    // new TextField with embedFonts, defaultTextFormat = new TextFormat("DejaVu Sans", 20, 0xFFFFFF),
    // autoSize "left" and the text, added to the stage's root.
    void AddScriptField(const std::string& text, bool inSprite)
    {
        auto* rootPeer = Wqo::ScriptDisplayObject::Of(movie->GetLevelMovie(0));
        ASSERT_NE(rootPeer, nullptr);
        ASSERT_TRUE(rootPeer->CreateScriptObject(true));
        auto* root = static_cast<Wqo::ScriptObject*>(rootPeer->GetScriptObject());
        vm = static_cast<Wqo::ScriptMovieRoot*>(movie->GetScriptRoot())->GetVM();
        Wqo::ScriptValue field, format, ignored;
        vm->ConstructByName("flash.text.TextField", nullptr, field, 0, nullptr, false);
        Wqo::ScriptValue formatArgs[3] = {Str("DejaVu Sans"), Num(20), Num(0xFFFFFF)};
        vm->ConstructByName("flash.text.TextFormat", nullptr, format, 3, formatArgs, false);
        ASSERT_FALSE(vm->IsExceptionPending());
        ASSERT_TRUE(field.GetObject() && format.GetObject());
        auto* f = static_cast<Wqo::ScriptObject*>(field.GetObject());
        Wqo::ScriptValue on;
        on.SetBool(true);
        ASSERT_TRUE(f->SetProperty(Name("embedFonts"), on));
        ASSERT_TRUE(f->SetProperty(Name("defaultTextFormat"), format));
        ASSERT_TRUE(f->SetProperty(Name("autoSize"), Str("left")));
        ASSERT_TRUE(f->SetProperty(Name("text"), Str(text.c_str())));
        if (inSprite) {
            // As a button does: the field joins a sprite, whose face is drawn afterwards, and is
            // centred on the face by the size it reads right after its text was set.
            Wqo::ScriptValue w, h;
            ASSERT_TRUE(f->GetProperty(Name("width"), w));
            ASSERT_TRUE(f->GetProperty(Name("height"), h));
            ReadWidth = w.GetNumber(), ReadHeight = h.GetNumber();
            ASSERT_TRUE(f->SetProperty(Name("x"), Num(std::round((Size - ReadWidth) / 2))));
            ASSERT_TRUE(f->SetProperty(Name("y"), Num(std::round((Size - ReadHeight) / 2))));
            Wqo::ScriptValue sprite, graphics;
            vm->ConstructByName("flash.display.Sprite", nullptr, sprite, 0, nullptr, false);
            auto* s = static_cast<Wqo::ScriptObject*>(sprite.GetObject());
            ASSERT_NE(s, nullptr);
            s->CallProperty(Name("addChild"), ignored, 1, &field);
            ASSERT_TRUE(s->GetProperty(Name("graphics"), graphics));
            auto* g = static_cast<Wqo::ScriptObject*>(graphics.GetObject());
            ASSERT_NE(g, nullptr);
            Wqo::ScriptValue fill[1] = {Num(0x3A4048)}, rect[4] = {Num(0), Num(0), Num(Size), Num(Size)};
            Wqo::ScriptValue line[2] = {Num(1), Num(0x6A737E)}, round[6] = {Num(0), Num(0), Num(Size), Num(Size), Num(6), Num(6)};
            g->CallProperty(Name("clear"), ignored, 0, nullptr);
            g->CallProperty(Name("lineStyle"), ignored, 2, line);
            g->CallProperty(Name("beginFill"), ignored, 1, fill);
            g->CallProperty(Name("drawRoundRect"), ignored, 6, round);
            g->CallProperty(Name("endFill"), ignored, 0, nullptr);
            root->CallProperty(Name("addChild"), ignored, 1, &sprite);
        } else {
            root->CallProperty(Name("addChild"), ignored, 1, &field);
        }
        ASSERT_FALSE(vm->IsExceptionPending());
    }
    Wqo::ScriptValue Str(const char* text)
    {
        return Wqo::ScriptValue(Wqo::ASString(vm->GetStringManager().CreateStringNode(text)));
    }
    Wqo::Multiname Name(const char* text) { return Wqo::Multiname(vm->GetPublicNamespace(), Str(text)); }
    static Wqo::ScriptValue Num(double d)
    {
        Wqo::ScriptValue v;
        v.SetNumber(d);
        return v;
    }

    Wqo::ScriptVM* vm = nullptr;
    double ReadWidth = 0, ReadHeight = 0;
    Ptr<Wqo::MovieDefImpl> def;
    Ptr<Wqo::MovieImpl> movie;
};

size_t Lit(const std::vector<Rgba>& p)
{
    size_t n = 0;
    for (const Rgba& c : p) n += c.r > 128 && c.g > 128 && c.b > 128;
    return n;
}

} // namespace

// Straight ("L") and curved ("o") outlines, in a field of the movie and in one a script makes.
TEST_F(SplicedFontText, GlyphsOfTheSplicedFontLeavePixels)
{
    if (!std::ifstream(kDejaVu)) GTEST_SKIP() << kDejaVu << " is missing";
    for (const char* text : {"L", "o"})
        for (bool byScript : {true, false}) {
            SCOPED_TRACE(std::string(text) + (byScript ? " by script" : " placed"));
            const std::vector<Rgba> p = DrawText(text, byScript);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_EQ(p.size(), size_t(Size) * Size);
            // A glyph 20 px high with strokes about 2 px wide lights some 40 pixels or more.
            EXPECT_GT(Lit(p), 30u);
            movie = nullptr;
            def = nullptr;
        }
}

// The size an auto-sized field reports as soon as its text is set is the laid-out one, so a control
// that centres its label by it keeps the glyphs on its face.
TEST_F(SplicedFontText, AFieldCentredByItsSizeRightAfterItsTextIsSetShowsItsGlyphs)
{
    if (!std::ifstream(kDejaVu)) GTEST_SKIP() << kDejaVu << " is missing";
    const std::vector<Rgba> p = DrawText("L", true, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(p.size(), size_t(Size) * Size);
    // "L" at 20 px is some 11 px wide; the line's height is about 23 px; both with the 2-px gutters.
    EXPECT_GT(ReadWidth, 8);
    EXPECT_LT(ReadWidth, 20);
    EXPECT_GT(ReadHeight, 18);
    EXPECT_LT(ReadHeight, 30);
    EXPECT_GT(Lit(p), 30u) << "the glyph on the face";
}
