// A text field of a movie the test writes, in an embedded DefineFont3 font whose glyphs are
// boxes, formatted from a script (a large bold red run, then a small green one) and drawn by the
// back end: compared with a golden image and at pixels worked out by hand.
#include "tests/ui/player/FontTagWriter.h"
#include "tests/ui/player/MovieTestSupport.h"
#include "tests/ui/player/TextTagWriter.h"
#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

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

using namespace BackEndTest;
using namespace SwfTest;
namespace Wqo = Vantorium::Wqo;
using Vantorium::Ptr;

namespace {

class TextFieldGolden : public BackEnd {
protected:
    void SetUp() override
    {
        GlyphFactory = &GlyphCache::Create;
        BackEnd::SetUp();
    }
};

} // namespace

TEST_F(TextFieldGolden, BoldColouredRunsAtTwoSizes)
{
    constexpr uint32_t W = Size, H = Size;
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
    auto def = Ptr<Wqo::MovieDefImpl>::Adopt(loader.CreateMovie("text.swf", 2));
    ASSERT_TRUE(def);
    auto movie = Ptr<Wqo::MovieImpl>::Adopt(def->CreateInstance());
    ASSERT_TRUE(movie);
    Wqo::MovieImpl::ViewportRecord vp;
    vp.BufferWidth = vp.Width = int32_t(W);
    vp.BufferHeight = vp.Height = int32_t(H);
    movie->SetViewport(vp);
    movie->Advance(0.0f, 0, true);

    auto* field = static_cast<Wqo::TextField*>(movie->GetLevelMovie(0)->GetDisplayList().GetAtDepth(1));
    ASSERT_NE(field, nullptr);
    auto* peer = static_cast<Wqo::ScriptDisplayObject*>(field->GetScriptPeer());
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(peer->CreateScriptObject(true));
    Wqo::ScriptValue script(peer->GetScriptObject());
    Wqo::ScriptVM* vm = static_cast<Wqo::ScriptMovieRoot*>(movie->GetScriptRoot())->GetVM();
    const auto name = [&](const char* text) {
        return Wqo::Multiname(vm->GetPublicNamespace(),
                              Wqo::ScriptValue(Wqo::ASString(vm->GetStringManager().CreateConstStringNode(text))));
    };
    const auto number = [](double d) {
        Wqo::ScriptValue v;
        v.SetNumber(d);
        return v;
    };
    // setTextFormat(new TextFormat(font, size, color, bold), begin, end)
    const auto format = [&](double size, double color, bool bold, double begin, double end) {
        Wqo::ScriptValue f;
        Wqo::ScriptValue args[4] = {Wqo::ScriptValue(Wqo::ASString(vm->GetStringManager().CreateConstStringNode("Sans"))),
                                    number(size), number(color), Wqo::ScriptValue()};
        args[3].SetBool(bold);
        vm->ConstructByName("flash.text.TextFormat", nullptr, f, 4, args, false);
        ASSERT_TRUE(f.GetObject());
        Wqo::ScriptValue call[3] = {f, number(begin), number(end)}, ignored;
        static_cast<Wqo::ScriptObject*>(script.GetObject())->CallProperty(name("setTextFormat"), ignored, 3, call);
        ASSERT_FALSE(vm->IsExceptionPending());
    };
    format(20, 0xFF0000, true, 0, 1);
    format(10, 0x00FF00, false, 1, 2);

    movie->Advance(0.1f, 1, true);
    RTHandle handle(movie->GetRenderRoot());
    ASSERT_TRUE(Renderer->BeginFrame());
    if (handle.NextCapture(Renderer)) Renderer->Display(handle.GetRenderEntry());
    Renderer->EndFrame();
    const std::vector<Rgba> p = Read();
    ASSERT_EQ(p.size(), size_t(W) * H);

    // The large red box and the small green one stand on one base line.
    size_t red = 0, green = 0;
    int redTop = int(H), greenTop = int(H), redBottom = -1, greenBottom = -1;
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            const Rgba c = At(p, x, y);
            if (c.r > 200 && c.g < 60 && c.b < 60) ++red, redTop = std::min(redTop, int(y)), redBottom = int(y);
            if (c.g > 200 && c.r < 60 && c.b < 60) ++green, greenTop = std::min(greenTop, int(y)), greenBottom = int(y);
        }
    EXPECT_GT(red, green * 2) << "the bold 20-point box covers more than the 10-point one";
    EXPECT_GT(green, 0u);
    EXPECT_LT(redTop, greenTop);
    EXPECT_LE(std::abs(redBottom - greenBottom), 1);
    script = Wqo::ScriptValue();
    ExpectGolden("textfield", p);
}
