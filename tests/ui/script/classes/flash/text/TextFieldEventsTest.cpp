// The events a placed text field raises as the movie's mouse and keys reach it: link hovers (with
// the extensions switch on), link clicks of "event:" URLs, typed text and changes, driven through
// the movie's own input so the player's hit tests and the peer meet as they do in a running movie.
#include "tests/ui/player/FontTagWriter.h"
#include "tests/ui/player/TextTagWriter.h"
#include "tests/ui/script/MovieRootTestSupport.h"

#include "ui/player/TextField.h"
#include "ui/render/text/DocView.h"
#include "ui/script/classes/Array.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/classes/flash/events/EventDispatcher.h"
#include "ui/script/classes/flash/events/TextEvent.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace SwfTest;
namespace Wqo = Vantorium::Wqo;
using Wqo::ScriptValue;

namespace {

// Each event heard as "<type> <text> <class>[ <controllerIdx> <buttonIdx>]".
std::vector<std::string> gFieldEvents;

void HeardFieldEvent(const Wqo::MethodThunkEntry&, Wqo::ScriptVM& vm, const ScriptValue&, ScriptValue&, unsigned argc,
                     const ScriptValue* argv)
{
    auto* e = argc && argv[0].IsObjectKind()
                  ? dynamic_cast<Wqo::instance::Event*>(static_cast<Wqo::ScriptObject*>(argv[0].GetObject()))
                  : nullptr;
    if (!e) return;
    std::string line = e->Type.ToCStr();
    if (auto* t = dynamic_cast<Wqo::instance::TextEvent*>(e)) line += std::string(" ") + t->Text.ToCStr();
    Wqo::ASString name(vm.GetStringManager());
    e->GetTraits()->GetName(name);
    line += std::string(" ") + name.ToCStr();
    for (const char* field : {"controllerIdx", "buttonIdx"}) {
        ScriptValue v;
        if (e->GetProperty(Wqo::Multiname(vm, field), v) && !v.IsUndefined()) {
            uint32_t n = 0;
            v.ToUInt32(n);
            line += " " + std::to_string(n);
        }
        vm.ClearExceptionPending();
    }
    gFieldEvents.push_back(line);
}
const Wqo::MethodThunkEntry RowHeardFieldEvent{HeardFieldEvent, nullptr, "heard", nullptr,
                                               Wqo::MethodThunkEntry::Pack(0, 0, 0, Wqo::MethodThunkEntry::AnyArgumentCount)};

class TextFieldEventsTest : public ScriptMovieTest {
protected:
    // An input field (0,0 to 200 x 100 pixels) in a box font, with two links and plain text.
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        gFieldEvents.clear();
        std::vector<FontGlyph> glyphs;
        for (char c : std::string("abcdef"))
            glyphs.push_back({uint16_t(c), GlyphOutlineBox(0, -14000, 8000, 14000), 10000});
        Font2Options font;
        font.Code = 75;
        font.Ascent = 16000;
        font.Descent = 4000;
        EditTextOptions edit;
        edit.Html = true;
        edit.Text = "<a href=\"event:one\">ab</a><a href=\"http://two\">cd</a>ef";
        edit.FontId = 7;
        edit.FontHeight = 240;
        edit.UseOutlines = true;
        edit.XMax = 4000;
        edit.YMax = 2000;
        ASSERT_TRUE(Start(Concat({DefineFont2(7, "Boxes", glyphs, {}, font), DefineEditText(5, edit),
                                  PlaceObject2(1, 5, 0, 0), ShowFrame(), End()})));
        Movie->Advance(0.0f, 0, true);
        VM = Root()->GetVM();
        ASSERT_NE(VM, nullptr);
        Wqo::MovieImpl::ViewportRecord vp;
        vp.BufferWidth = vp.Width = 550;
        vp.BufferHeight = vp.Height = 400;
        Movie->SetViewport(vp);
        Field = static_cast<Wqo::TextField*>(Stage()->GetDisplayList().GetAtDepth(1));
        ASSERT_NE(Field, nullptr);
        auto* peer = static_cast<Wqo::ScriptDisplayObject*>(Field->GetScriptPeer());
        ASSERT_NE(peer, nullptr);
        peer->CreateScriptObject(true);
        Dispatcher = dynamic_cast<Wqo::instance::EventDispatcher*>(peer->GetScriptObject());
        ASSERT_NE(Dispatcher, nullptr);
        // The middle of each link run and of the plain text after them, found through the
        // field's own link test along the line.
        const Vantorium::Render::RectF view = Field->GetDocView()->Lines.ViewRect;
        Y = view.y1 + 120;
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1, -1, -1};
        for (float x = view.x1 + 5; x < view.x2; x += 10) {
            uint64_t start = 99;
            const bool link = Field->IsUrlAtPoint(x, Y, &start);
            const int k = link ? (start == 0 ? 0 : 1) : (hi[1] >= 0 ? 2 : -1);
            if (k < 0) continue;
            lo[k] = std::min(lo[k], x);
            hi[k] = std::max(hi[k], x);
        }
        for (int k = 0; k < 3; ++k)
            if (hi[k] >= 0) Inside.push_back((lo[k] + hi[k]) / 2);
        ASSERT_GE(Inside.size(), 3u) << "a point on each link and after them";
    }
    void TearDown() override
    {
        Dispatcher = nullptr;
        ScriptMovieTest::TearDown();
    }
    void Listen(const char* type)
    {
        Wqo::ASString t(VM->GetStringManager());
        t = type;
        Dispatcher->AddEventListener(t, MovieRootTest::Native(RowHeardFieldEvent), false, 0, false);
    }
    // Stage twips to the movie (window pixels, one to one).
    void Send(int32_t type, float x, float y, uint32_t code = 0)
    {
        Wqo::MovieImpl::Event e;
        e.Type = type;
        e.X = x / 20;
        e.Y = y / 20;
        e.KeyCode = code;
        e.WideChar = code;
        Movie->HandleEvent(e);
    }
    void MoveTo(float x, float y) { Send(Wqo::MovieImpl::Event_MouseMove, x, y); }
    void Click(float x, float y)
    {
        Send(Wqo::MovieImpl::Event_MouseDown, x, y);
        Send(Wqo::MovieImpl::Event_MouseUp, x, y);
    }

    Wqo::ScriptVM* VM = nullptr;
    Wqo::TextField* Field = nullptr;
    Wqo::instance::EventDispatcher* Dispatcher = nullptr;
    std::vector<float> Inside; // x of the first link, the second link, the plain text
    float Y = 0;
};

} // namespace

TEST_F(TextFieldEventsTest, LinkHoversNeedTheSwitchAndNameEachRunLeftAndEntered)
{
    Listen("linkMouseOver");
    Listen("linkMouseOut");
    const float first = Inside[0], second = Inside[1], plain = Inside[2];
    struct Step {
        float X, Y;
        std::vector<std::string> Want;
        uint32_t WantCursor;
    };
    const Step steps[] = {
        {first, Y, {"linkMouseOver event:one TextEventEx 0 0"}, Wqo::MovieImpl::Cursor_Hand},
        {first + 20, Y, {}, Wqo::MovieImpl::Cursor_Hand}, // within the same run
        {second, Y, {"linkMouseOut event:one TextEventEx 0 0", "linkMouseOver http://two TextEventEx 0 0"},
         Wqo::MovieImpl::Cursor_Hand},
        {plain, Y, {"linkMouseOut http://two TextEventEx 0 0"}, Wqo::MovieImpl::Cursor_IBeam},
        {second, Y, {"linkMouseOver http://two TextEventEx 0 0"}, Wqo::MovieImpl::Cursor_Hand},
        {6000, 6000, {"linkMouseOut http://two TextEventEx 0 0"}, Wqo::MovieImpl::Cursor_Arrow}, // off the field
    };
    MoveTo(first, Y);
    EXPECT_TRUE(gFieldEvents.empty()) << "no hover events while the extensions switch is off";
    EXPECT_EQ(Movie->GetMouseState(0).CursorType, uint32_t(Wqo::MovieImpl::Cursor_Hand)) << "the hand all the same";
    MoveTo(6000, 6000);

    VM->SetExtendedEvents(true);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.X);
        gFieldEvents.clear();
        MoveTo(s.X, s.Y);
        EXPECT_EQ(gFieldEvents, s.Want);
        EXPECT_EQ(Movie->GetMouseState(0).CursorType, s.WantCursor);
    }
}

TEST_F(TextFieldEventsTest, ClicksOnEventLinksGiveLinkEvents)
{
    Listen("link");
    struct Case {
        bool Extended;
        float X;
        std::vector<std::string> Want;
    };
    const Case cases[] = {
        {false, Inside[0], {"link one TextEvent"}},
        // A little apart from the first click, or the field takes a double click and selects a word.
        {true, Inside[0] + 10, {"link one TextEventEx 0 0"}},
        {true, Inside[1], {}}, // a web address is the host's to open, never a script event
        {true, Inside[2], {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.X);
        VM->SetExtendedEvents(c.Extended);
        gFieldEvents.clear();
        Click(c.X, Y);
        EXPECT_EQ(gFieldEvents, c.Want);
    }
    gFieldEvents.clear();
    Send(Wqo::MovieImpl::Event_MouseDown, Inside[0], Y);
    Send(Wqo::MovieImpl::Event_MouseUp, 6000, 6000);
    EXPECT_TRUE(gFieldEvents.empty()) << "a release away from the field is no click";
}

TEST_F(TextFieldEventsTest, TypedTextAndChangesReachListeners)
{
    Listen("textInput");
    Listen("change");
    Click(Inside[2], Y); // the focus and a caret in the plain text
    gFieldEvents.clear();
    Send(7 /* Event_Char */, 0, 0, 'e');
    const std::vector<std::string> want = {"textInput e TextEvent", "change Event"};
    EXPECT_EQ(gFieldEvents, want);
}

TEST_F(TextFieldEventsTest, ScriptFiltersBecomeTheGlyphFiltersOfTheField)
{
    ScriptValue glow, blur;
    ScriptValue blurArgs[2];
    blurArgs[0].SetNumber(4);
    blurArgs[1].SetNumber(6);
    VM->ConstructByName("flash.filters.GlowFilter", nullptr, glow, 0, nullptr, false);
    VM->ConstructByName("flash.filters.BlurFilter", nullptr, blur, 2, blurArgs, false);
    ASSERT_TRUE(glow.IsObjectKind() && blur.IsObjectKind());
    auto* script = static_cast<Wqo::ScriptObject*>(Dispatcher);
    const Wqo::Multiname filters(VM->GetPublicNamespace(),
                                 ScriptValue(Wqo::ASString(VM->GetStringManager().CreateConstStringNode("filters"))));
    struct Case {
        std::vector<ScriptValue> List;
        float WantBlurX, WantBlurY, WantGlowBlur;
        size_t WantRead;
    };
    const Case cases[] = {
        {{blur}, 80, 120, 0, 1}, // pixels to twips
        {{glow}, 0, 0, 120, 1},  // a glow is the glyphs' shadow pass
        {{blur, glow}, 80, 120, 120, 2},
        {{}, 0, 0, 0, 0}, // an empty list takes them off again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.WantRead);
        ScriptValue list;
        list.PickObject(VM->MakeArray());
        auto* array = static_cast<Wqo::instance::Array*>(static_cast<Wqo::ScriptObject*>(list.GetObject()));
        for (size_t i = 0; i < c.List.size(); ++i) ASSERT_TRUE(array->Set(i, c.List[i]));
        ASSERT_TRUE(script->SetProperty(filters, list));
        ASSERT_FALSE(VM->IsExceptionPending());
        const Vantorium::Render::Text::TextFilter& glyphs = Field->GetDocView()->Filter;
        EXPECT_EQ(glyphs.BlurX, c.WantBlurX);
        EXPECT_EQ(glyphs.BlurY, c.WantBlurY);
        EXPECT_EQ(glyphs.ShadowBlurX, c.WantGlowBlur);
        EXPECT_EQ(Stage()->GetDisplayList().GetAtDepth(1)->GetFilters(), nullptr) << "no second pass over the node";
        ScriptValue read;
        ASSERT_TRUE(script->GetProperty(filters, read));
        auto* back = static_cast<Wqo::instance::Array*>(static_cast<Wqo::ScriptObject*>(read.GetObject()));
        EXPECT_EQ(back->GetLength(), uint32_t(c.WantRead));
    }
}
