// Text fields taking input: which fields get an editor kit, keys, characters and focus through
// the field with a recording script peer, text set from outside, the script services (selection,
// caret, restrict, colours, border and background), geometry setters and wheel scrolling.
#include "FontTagWriter.h"
#include "MovieTestSupport.h"
#include "TextTagWriter.h"

#include "ui/player/EditorKit.h"
#include "ui/player/FontManager.h"
#include "ui/player/MovieImpl.h"
#include "ui/player/Sprite.h"
#include "ui/player/TextClipboard.h"
#include "ui/player/TextField.h"
#include "ui/player/DisplayObjectPeer.h"
#include "ui/player/TextFieldPeer.h"
#include "ui/player/TextInputHandler.h"
#include "ui/player/TextKeyMap.h"
#include "ui/player/Translator.h"
#include "ui/render/text/LineBreakQuery.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/HTMLImageTagInfo.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/image/GlowFilter.h"
#include "ui/render/image/ShadowFilter.h"
#include "ui/render/text/TextFilter.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;
using namespace SwfTest;

namespace {

enum : int32_t { kBack = 8, kLeft = 37, kInsert = 45, kV = 86 };

struct RecordingPeer : TextFieldPeer {
    void OnKeyEvent(bool down, int32_t key, uint8_t) override
    {
        Calls.push_back(std::string(down ? "key down " : "key up ") + std::to_string(key));
    }
    bool AcceptsFocusFrom(uint32_t) override { return false; }
    bool IsTabEnabled() override { return Tab; }
    bool HasStyleSheet() override { return StyleSheet; }
    void DispatchChange() override { Calls.push_back("change"); }
    void DispatchLinkEvent(uint32_t kind, uint64_t position, unsigned controller) override
    {
        Calls.push_back("link " + std::to_string(kind) + " " + std::to_string(position) + " " + std::to_string(controller));
    }
    void DispatchScroll() override { Calls.push_back("scroll"); }
    bool DispatchTextInput(uint64_t position, uint64_t length, const char16_t* text, unsigned controller) override
    {
        std::string s;
        for (uint64_t i = 0; i < length; ++i) s += char(text[i]);
        Calls.push_back("textInput " + std::to_string(position) + " " + s);
        InputControllers.push_back(controller);
        return !Cancel;
    }
    bool OnFrame() override
    {
        Calls.push_back("frame");
        return false;
    }
    bool OnTextFieldClick(uint32_t event, unsigned controller) override
    {
        Calls.push_back("click " + std::to_string(event) + " " + std::to_string(controller));
        return false;
    }
    void NotifyTextSet() override { Calls.push_back("textSet"); }

    std::vector<std::string> Calls;
    std::vector<unsigned> InputControllers;
    bool Cancel = false, StyleSheet = false, Tab = true;
};

// The script object of a sprite, as far as the mouse is concerned.
struct MousePeer : DisplayObjectPeer {
    explicit MousePeer(bool target) : Target(target) {}
    bool IsMouseTarget() const override { return Target; }
    bool Target;
};

struct RecordingTranslator : Translator {
    using Translator::Translator;
    void Translate(const Request& request, Result* result) override
    {
        std::string text;
        for (size_t i = 0; i < request.Length; ++i) text += char(request.Text[i]);
        Calls.push_back(std::string(request.Key.ToCStr()) + "|" + text + "|" + std::to_string(request.Flags));
        std::u16string answer(Answer.begin(), Answer.end());
        if (AnswerFlags) result->SetText(answer.data(), answer.size());
        result->Flags = AnswerFlags;
    }
    bool OnWordWrapping(Render::Text::LineBreakQuery* query) override
    {
        Widths.push_back(query->AvailableWidth);
        query->ProposedBreak = 2;
        return true;
    }
    std::vector<std::string> Calls;
    std::vector<float> Widths;
    std::string Answer;
    uint32_t AnswerFlags = 0;
};

struct RecordingInputHandler : TextInputHandler {
    void OnFocusGained(bool multiline, const Render::RectF& b) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "gained %d %g,%g,%g,%g", int(multiline), b.x1, b.y1, b.x2, b.y2);
        Calls.push_back(text);
    }
    void OnFocusLost() override { Calls.push_back("lost"); }
    std::vector<std::string> Calls;
};

// Lower-case letters, 512 units wide: at 240 twips (12 pixels) a letter is 120 twips.
Bytes LetterFont()
{
    std::vector<FontGlyph> glyphs;
    for (char c = 'a'; c <= 'z'; ++c) glyphs.push_back({uint16_t(c), GlyphOutlineBox(0, -500, 400, 500), 512});
    return DefineFont2(7, "Letters", glyphs);
}

} // namespace

class TextFieldInputTest : public MovieTest {
protected:
    TextField* Place(const EditTextOptions& options, const Bytes& extra = {})
    {
        EditTextOptions o = options;
        o.FontId = 7;
        o.FontHeight = 240;
        o.UseOutlines = true;
        // A file name per field: the loader keeps definitions by name.
        SwfTest::MovieOptions mo;
        mo.FrameRate = 10 << 8;
        DefPtr def = Load("field" + std::to_string(++Placed) + ".swf",
                          SwfTest::Movie(Concat({LetterFont(), extra, DefineEditText(5, o), PlaceObject2(1, 5), ShowFrame(), End()}), mo));
        if (!def) return nullptr;
        Movies.push_back(MoviePtr::Adopt(def->CreateInstance()));
        const MoviePtr& Movie = Movies.back();
        if (!Movie) return nullptr;
        DisplayObject* object = Movie->GetStage()->GetDisplayList().GetAtDepth(1);
        return object ? static_cast<TextField*>(object) : nullptr;
    }
    void TearDown() override
    {
        Movies.clear();
        MovieTest::TearDown();
    }
    static std::string TextOf(TextField* f) { return f->GetText().ToCStr(); }

    std::vector<MoviePtr> Movies;
    int Placed = 0;
    RecordingPeer Peer;
};

TEST_F(TextFieldInputTest, OnlyEditableOrSelectableFieldsTakeInput)
{
    struct Case {
        const char* Name;
        bool ReadOnly, NoSelect;
        bool WantKit;
        const char* WantAfterTyping;
        int WantCursorType;
    };
    const Case cases[] = {
        {"input field", false, false, true, "abx", 2},
        {"input field without selection", false, true, true, "abx", 0},
        {"selectable dynamic field", true, false, true, "ab", 2},
        {"plain dynamic field", true, true, false, "ab", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditTextOptions o;
        o.Text = "ab";
        o.ReadOnly = c.ReadOnly;
        o.NoSelect = c.NoSelect;
        TextField* f = Place(o);
        ASSERT_NE(f, nullptr) << Log->All();
        EXPECT_EQ(f->GetEditorKit() != nullptr, c.WantKit);
        EXPECT_EQ(f->IsReadOnly(), c.ReadOnly);
        EXPECT_EQ(f->IsSelectable(), !c.NoSelect);
        if (f->GetEditorKit()) {
            EXPECT_NE(f->GetEditorKit()->GetClipboard(), nullptr) << "the loader's clipboard";
            EXPECT_NE(f->GetEditorKit()->GetKeyMap(), nullptr) << "the loader's key map";
        }
        f->OnFocus(true, 0, TextField::FocusCause_Script);
        f->SetSelection(2, 2);
        f->OnCharEvent('x', 0);
        f->OnKeyEvent(true, kLeft, 0);
        EXPECT_EQ(TextOf(f), c.WantAfterTyping);
        EXPECT_EQ(f->GetCursorType(), c.WantCursorType);
        EXPECT_EQ(f->GetCaretIndex() < 0, c.ReadOnly && c.NoSelect) << "no caret where there is nothing to select";
    }
}

TEST_F(TextFieldInputTest, EditsReachTheScriptPeerInOrder)
{
    EditTextOptions o;
    o.Text = "ab";
    TextField* f = Place(o);
    ASSERT_NE(f, nullptr) << Log->All();
    f->SetPeer(&Peer);

    // The keyboard focus selects the whole text; typing replaces it.
    f->OnFocus(true, 0, TextField::FocusCause_Keyboard);
    EXPECT_EQ(f->GetSelectionBeginIndex(), 0u);
    EXPECT_EQ(f->GetSelectionEndIndex(), 2u);
    EXPECT_EQ(f->GetFocusController(), 0);
    f->OnCharEvent('x', 0);
    EXPECT_EQ(TextOf(f), "x");
    EXPECT_EQ(std::string(f->GetStoredText().ToCStr()), "x") << "the stored text follows the document";
    EXPECT_EQ(Peer.Calls, (std::vector<std::string>{"textInput 0 x", "textSet", "change"}));

    // A cancelled text input leaves the text alone; characters for another controller are not ours.
    Peer.Calls.clear();
    Peer.Cancel = true;
    f->OnCharEvent('y', 0);
    Peer.Cancel = false;
    f->OnCharEvent('z', 1);
    EXPECT_EQ(TextOf(f), "x");
    EXPECT_EQ(Peer.Calls, (std::vector<std::string>{"textInput 1 y"}));

    // Keys reach the peer first, then the editor.
    Peer.Calls.clear();
    f->OnKeyEvent(true, kBack, 0);
    f->OnKeyEvent(false, kBack, 0);
    EXPECT_EQ(TextOf(f), "");
    EXPECT_EQ(Peer.Calls, (std::vector<std::string>{"key down 8", "textSet", "change", "key up 8"}));

    // Paste asks once for the whole text.
    Peer.Calls.clear();
    f->GetEditorKit()->GetClipboard()->SetText(u"cd", 2);
    f->OnKeyEvent(true, kV, TextKeyMap::Mod_Ctrl);
    EXPECT_EQ(TextOf(f), "cd");
    EXPECT_EQ(Peer.Calls, (std::vector<std::string>{"key down 86", "textInput 0 cd", "textSet", "change"}));

    // Insert toggles overwrite each time it goes down.
    f->OnKeyEvent(true, kInsert, 0);
    EXPECT_TRUE(f->GetEditorKit()->IsFlag(Text::EditorKit::Overwrite));
    f->OnKeyEvent(true, kInsert, 0);
    EXPECT_FALSE(f->GetEditorKit()->IsFlag(Text::EditorKit::Overwrite));

    // Losing the focus collapses the selection unless the field keeps it shown.
    f->SetSelection(0, 2);
    f->OnFocus(false, 0, TextField::FocusCause_Mouse);
    EXPECT_EQ(f->GetFocusController(), -1);
    EXPECT_EQ(f->GetSelectionEndIndex(), 0u);
    f->SetFieldFlag(TextField::Flag_AlwaysShowSelection, true);
    f->OnFocus(true, 0, TextField::FocusCause_Mouse);
    EXPECT_EQ(f->GetSelectionEndIndex(), 0u) << "a mouse focus does not select";
    f->SetSelection(0, 2);
    f->OnFocus(false, 0, TextField::FocusCause_Mouse);
    EXPECT_EQ(f->GetSelectionEndIndex(), 2u);
}

TEST_F(TextFieldInputTest, TextSetFromOutsideIsParsedStoredAndAnnounced)
{
    EditTextOptions o;
    o.Text = "hello";
    TextField* f = Place(o);
    ASSERT_NE(f, nullptr) << Log->All();
    f->SetPeer(&Peer);
    f->SetSelection(5, 5);

    struct Case {
        const char* Text;
        bool Html, Notify;
        bool WantChanged;
        const char* WantPlain;
        std::vector<std::string> WantCalls;
    };
    const Case cases[] = {
        {"hello", false, true, false, "hello", {}},
        {"<b>hi</b>", true, true, true, "hi", {"textSet"}},
        {"<b>hi</b>", true, true, false, "hi", {}},
        {"a&amp;b", false, false, true, "a&amp;b", {}},
        {"a&amp;b", true, false, true, "a&b", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Peer.Calls.clear();
        EXPECT_EQ(f->SetTextValue(c.Text, c.Html, c.Notify), c.WantChanged);
        EXPECT_EQ(TextOf(f), c.WantPlain);
        EXPECT_EQ(std::string(f->GetStoredText().ToCStr()), c.Text);
        EXPECT_EQ((f->GetFieldFlags() & TextField::Flag_StoredHtml) != 0, c.Html);
        EXPECT_LE(uint64_t(f->GetCaretIndex()), f->GetDocView()->GetDocument()->GetLength());
        EXPECT_EQ(Peer.Calls, c.WantCalls);
    }

    // A style sheet makes every text HTML.
    Peer.StyleSheet = true;
    EXPECT_TRUE(f->CheckScriptVeto());
    EXPECT_TRUE(f->SetTextValue("<i>x</i>", false));
    EXPECT_EQ(TextOf(f), "x");
    EXPECT_EQ(std::string(f->GetHtmlText(true).ToCStr()), "<i>x</i>");
    Peer.StyleSheet = false;

    // ReplaceText edits the document and tells the peer.
    f->SetTextValue("abcdef", false);
    f->SetSelection(6, 6);
    Peer.Calls.clear();
    f->ReplaceText(u"X", 1, 5, 1);
    EXPECT_EQ(TextOf(f), "aXf");
    EXPECT_EQ(f->GetCaretIndex(), 3);
    EXPECT_EQ(Peer.Calls, (std::vector<std::string>{"textSet", "change"}));
}

TEST_F(TextFieldInputTest, ScriptServicesClampAndKeepTheirColours)
{
    EditTextOptions o;
    o.Text = "abcdefghij";
    TextField* f = Place(o);
    ASSERT_NE(f, nullptr) << Log->All();

    f->SetSelection(-5, 1000);
    EXPECT_EQ(f->GetSelectionBeginIndex(), 0u);
    EXPECT_EQ(f->GetSelectionEndIndex(), 10u);
    EXPECT_EQ(f->GetCaretIndex(), 10);
    f->SetSelection(7, 3);
    EXPECT_EQ(f->GetSelectionBeginIndex(), 3u);
    EXPECT_EQ(f->GetSelectionEndIndex(), 7u);

    // Restrict: the text stays with the set; null lifts it.
    EXPECT_TRUE(f->SetRestrict("a-c"));
    EXPECT_STREQ(f->GetRestrict(), "a-c");
    f->SetSelection(10, 10);
    f->OnFocus(true, 0, TextField::FocusCause_Mouse);
    f->OnCharEvent('z', 0);
    f->OnCharEvent('B', 0);
    EXPECT_EQ(TextOf(f), "abcdefghijb");
    f->SetRestrict(nullptr);
    EXPECT_EQ(f->GetRestrict(), nullptr);

    // Border and background keep their colour while hidden.
    struct Step {
        const char* Name;
        void (TextField::*Flag)(bool);
        void (TextField::*Colour)(uint32_t);
        uint32_t Render::Text::DocView::*Field;
    };
    const Step steps[] = {
        {"border", &TextField::SetBorder, &TextField::SetBorderColor, &Render::Text::DocView::BorderColor},
        {"background", &TextField::SetBackground, &TextField::SetBackgroundColor,
         &Render::Text::DocView::BackgroundColor},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        (f->*s.Flag)(false);
        (f->*s.Colour)(0x00FF00);
        EXPECT_EQ(f->GetDocView()->*s.Field, 0x0000FF00u) << "still invisible";
        (f->*s.Flag)(true);
        EXPECT_EQ(f->GetDocView()->*s.Field, 0xFF00FF00u) << "shown green";
    }

    f->SetTextColor(0x123456);
    EXPECT_EQ(f->GetTextColor(), 0x123456u);
    EXPECT_GT(f->GetTextWidth(), 0.0);
    EXPECT_GT(f->GetTextHeight(), 0.0);

    // A read-only field that is not selectable has no caret, even after a selection is set.
    EditTextOptions fixed;
    fixed.Text = "abc";
    fixed.ReadOnly = true;
    fixed.NoSelect = true;
    TextField* g = Place(fixed);
    ASSERT_NE(g, nullptr);
    g->SetSelection(1, 2);
    EXPECT_EQ(g->GetCaretIndex(), -1);
    g->SetSelectable(true);
    EXPECT_TRUE(g->IsSelectable());
    EXPECT_EQ(g->GetCaretIndex(), 0) << "the selection set before did not move the cursor";
    g->SetSelectable(false);
    EXPECT_FALSE(g->IsSelectable());
}

TEST_F(TextFieldInputTest, GeometrySettersMoveTheViewRectangle)
{
    EditTextOptions o;
    o.XMin = 100;
    o.YMin = 60;
    o.XMax = 2100;
    o.YMax = 460;
    o.Text = "ab";
    TextField* f = Place(o);
    ASSERT_NE(f, nullptr) << Log->All();
    EXPECT_DOUBLE_EQ(f->GetX(), 5.0);
    EXPECT_DOUBLE_EQ(f->GetY(), 3.0);

    struct Case {
        const char* Name;
        double X;
        double WantX;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"whole pixels", 10, 10},
        {"NaN leaves x alone", std::nan(""), 10},
        {"infinity counts as 0", inf, 0},
        {"negative", -7.5, -7.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        f->SetX(c.X);
        EXPECT_DOUBLE_EQ(f->GetX(), c.WantX);
    }
    f->SetY(20);
    EXPECT_DOUBLE_EQ(f->GetY(), 20.0);
    EXPECT_FLOAT_EQ(f->GetMatrix().Ty(), 400 - 60) << "the matrix carries the offset of the view rectangle";

    f->SetWidth(50);
    f->SetHeight(30);
    const Render::RectF& frame = f->GetDocView()->GetFrame();
    EXPECT_FLOAT_EQ(frame.x2 - frame.x1, 1000);
    EXPECT_FLOAT_EQ(frame.y2 - frame.y1, 600);
}

TEST_F(TextFieldInputTest, TheWheelScrollsByLinesWithinTheText)
{
    EditTextOptions o;
    o.Multiline = true;
    o.YMax = 600; // about two lines of 12-pixel text
    o.Text = "a\rb\rc\rd\re\rf";
    TextField* f = Place(o);
    ASSERT_NE(f, nullptr) << Log->All();
    Render::Text::DocView* v = f->GetDocView();
    ASSERT_EQ(v->LineTotal(), 6u);
    f->SetPeer(&Peer);
    v->ScrollToLine(1);
    ASSERT_EQ(v->CurrentFirstLine(), 1u);
    Peer.Calls.clear();
    EXPECT_TRUE(f->OnMouseWheel(3));
    EXPECT_EQ(v->CurrentFirstLine(), 0u) << "never above the first line";
    EXPECT_EQ(Peer.Calls, (std::vector<std::string>{"scroll"}));
    f->OnMouseWheel(-100);
    EXPECT_EQ(v->CurrentFirstLine(), v->FirstLineLimit()) << "never below the last page";
    f->SetFieldFlag(TextField::Flag_WheelScrolls, false);
    EXPECT_FALSE(f->OnMouseWheel(1));
}

TEST_F(TextFieldInputTest, ImageTagsTakeTheirExportedImageAtTheTagsSize)
{
    EditTextOptions o;
    o.Html = true;
    o.Text = "<p>a<img src='pic'>b</p>";
    TextField* f = Place(o, Concat({LosslessImage(9, 40, 20), ExportAssets({{9, "pic"}, {7, "letters"}})}));
    ASSERT_NE(f, nullptr) << Log->All();
    EXPECT_FALSE(Log->Has("ProcessImageTags")) << Log->All();

    struct Case {
        const char* Url;
        uint32_t Width, Height;
        bool WantImage;
        float WantScaleX, WantScaleY, WantWidth;
        const char* WantWarning;
    };
    const Case cases[] = {
        {"pic", 0, 0, true, 20, 20, 800, nullptr},
        {"pic", 400, 0, true, 10, 20, 400, nullptr},
        {"pic", 0, 200, true, 20, 10, 800, nullptr},
        {"letters", 0, 0, false, 0, 0, 0, nullptr},
        {"nothing", 0, 0, false, 0, 0, 0, "ProcessImageTags: can't find a resource for export name 'nothing'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Url << " " << c.Width << "x" << c.Height);
        Log->Messages.clear();
        Render::Text::HTMLImageTagInfoArray images;
        Render::Text::HTMLImageTagInfo* tag = images.Add();
        ASSERT_NE(tag, nullptr);
        tag->Desc = Ptr<Render::Text::HTMLImageTagDesc>::Adopt(new Render::Text::HTMLImageTagDesc());
        tag->Url = c.Url;
        tag->Width = c.Width;
        tag->Height = c.Height;
        f->ProcessImageTags(images);
        const Render::Text::HTMLImageTagDesc& desc = *tag->Desc;
        EXPECT_EQ(desc.pImage.Get() != nullptr, c.WantImage);
        if (c.WantImage) {
            EXPECT_FLOAT_EQ(desc.Matrix.M[0][0], c.WantScaleX);
            EXPECT_FLOAT_EQ(desc.Matrix.M[1][1], c.WantScaleY);
            EXPECT_FLOAT_EQ(desc.ScreenWidth, c.WantWidth);
            EXPECT_FLOAT_EQ(desc.BaseLineX, 20) << "the image's height in pixels";
        }
        if (c.WantWarning) EXPECT_TRUE(Log->Has(c.WantWarning)) << Log->All();
        else EXPECT_FALSE(Log->Has("ProcessImageTags")) << Log->All();
    }
}

TEST_F(TextFieldInputTest, FieldsOfOneMovieShareItsAllocatorAndFontManager)
{
    EditTextOptions o;
    o.Text = "ab";
    Bytes tags = Concat({LetterFont(), DefineEditText(5, o), PlaceObject2(1, 5), PlaceObject2(2, 5), ShowFrame(), End()});
    SwfTest::MovieOptions mo;
    DefPtr def = Load("shared.swf", SwfTest::Movie(tags, mo));
    ASSERT_TRUE(def) << Log->All();
    Movies.push_back(MoviePtr::Adopt(def->CreateInstance()));
    MovieImpl* movie = Movies.back().Get();
    ASSERT_NE(movie, nullptr);
    auto* a = static_cast<TextField*>(movie->GetStage()->GetDisplayList().GetAtDepth(1));
    auto* b = static_cast<TextField*>(movie->GetStage()->GetDisplayList().GetAtDepth(2));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetDocView()->pFontSource.Get(), b->GetDocView()->pFontSource.Get());
    EXPECT_EQ(a->GetDocView()->pFontSource.Get(), static_cast<Render::Text::FontManagerBase*>(movie->GetFontManager(def.Get())));
    EXPECT_EQ(a->GetDocView()->GetDocument()->GetAllocator(), movie->GetTextAllocator());
    EXPECT_EQ(b->GetDocView()->GetDocument()->GetAllocator(), movie->GetTextAllocator());
    EXPECT_NE(movie->GetFontManager(nullptr), movie->GetFontManager(def.Get())) << "one manager per definition";
    // Editing one field leaves the other alone.
    a->OnFocus(true, 0, TextField::FocusCause_Script);
    a->SetSelection(2, 2);
    a->OnCharEvent('c', 0);
    EXPECT_EQ(TextOf(a), "abc");
    EXPECT_EQ(TextOf(b), "ab");
}

TEST_F(TextFieldInputTest, LinksUnderTheMouseAndFiltersOfTheField)
{
    EditTextOptions o;
    o.Html = true;
    o.ReadOnly = true;
    o.Text = "<a href='go'>abc</a>def";
    TextField* f = Place(o);
    ASSERT_NE(f, nullptr) << Log->All();
    const Render::RectF view = f->GetDocView()->Lines.ViewRect;
    const float y = view.y1 + 100;
    struct Case {
        const char* Name;
        float X;
        bool WantLink;
        int WantCursor;
    };
    // Letters are 120 twips wide.
    const Case cases[] = {
        {"first letter of the link", view.x1 + 60, true, 1},
        {"last letter of the link", view.x1 + 300, true, 1},
        {"after the link", view.x1 + 420, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        uint64_t start = 9, length = 9;
        EXPECT_EQ(f->IsUrlAtPoint(c.X, y, &start, &length), c.WantLink);
        if (c.WantLink) {
            EXPECT_EQ(start, 0u);
            EXPECT_EQ(length, 3u);
        }
        f->OnMouseEvent(TextField::Mouse_Move, c.X, y, 0);
        EXPECT_EQ(f->GetCursorType(), c.WantCursor);
    }

    Render::BlurFilterParams params;
    params.BlurX = params.BlurY = 60;
    Ptr<Render::FilterSet> set = Ptr<Render::FilterSet>::Adopt(new Render::FilterSet());
    set->AddFilter(Ptr<Render::BlurFilter>::Adopt(new Render::BlurFilter(params)).Get());
    EXPECT_TRUE(f->SetFilters(set.Get()));
    EXPECT_FLOAT_EQ(f->GetDocView()->Filter.BlurX, 60);
    EXPECT_EQ(f->GetFilters(), set.Get());
    EXPECT_FALSE(f->SetFilters(set.Get())) << "the same values change nothing";
    EXPECT_TRUE(f->SetFilters(nullptr));
    EXPECT_FLOAT_EQ(f->GetDocView()->Filter.BlurX, 0);
}

TEST_F(TextFieldInputTest, TheMovieRoutesClicksKeysAndCharactersToTheFocusedField)
{
    EditTextOptions input;
    input.Text = "abcd";
    input.FontId = 7;
    input.FontHeight = 240;
    input.UseOutlines = true;
    EditTextOptions label = input;
    label.ReadOnly = true;
    label.NoSelect = true;
    // Two input fields one above the other, a label below them.
    DefPtr def = Load("routing.swf", SwfTest::Movie(Concat({LetterFont(), DefineEditText(5, input), DefineEditText(6, label),
                                                             PlaceObject2(1, 5), PlaceObject2(2, 5, 0, 1000),
                                                             PlaceObject2(3, 6, 0, 2000), ShowFrame(), End()})));
    ASSERT_TRUE(def) << Log->All();
    Movies.push_back(MoviePtr::Adopt(def->CreateInstance()));
    MovieImpl* movie = Movies.back().Get();
    ASSERT_NE(movie, nullptr);
    movie->SetScaleMode(MovieImpl::SM_ExactFit);
    movie->SetViewport(Viewport(550, 400));
    DisplayList& list = movie->GetStage()->GetDisplayList();
    auto* a = static_cast<TextField*>(list.GetAtDepth(1));
    auto* b = static_cast<TextField*>(list.GetAtDepth(2));
    auto* text = static_cast<TextField*>(list.GetAtDepth(3));
    ASSERT_TRUE(a && b && text);
    a->SetPeer(&Peer);
    Ptr<RecordingInputHandler> handler = Ptr<RecordingInputHandler>::Adopt(new RecordingInputHandler());
    movie->GetStateBag().SetState(StateBag::State_TextInputHandler, handler.Get());

    // Stage twips in, window pixels to the movie (the viewport maps them one to one).
    auto send = [&](int32_t type, float x, float y, uint32_t code = 0) {
        MovieImpl::Event e;
        e.Type = type;
        e.X = x / 20;
        e.Y = y / 20;
        e.KeyCode = code;
        e.WideChar = code;
        return movie->HandleEvent(e);
    };
    const Render::RectF view = a->GetDocView()->Lines.ViewRect;
    // Letters are 120 twips wide: x = 250 lies nearest the boundary after the second letter.
    const float y = view.y1 + 100;
    EXPECT_TRUE(send(MovieImpl::Event_MouseDown, view.x1 + 250, y));
    EXPECT_TRUE(send(MovieImpl::Event_MouseUp, view.x1 + 250, y));
    EXPECT_EQ(movie->GetFocusedObject(0), a);
    EXPECT_EQ(a->GetFocusController(), 0);
    EXPECT_EQ(a->GetCaretIndex(), 2) << "a click keeps its position";
    EXPECT_EQ(a->GetSelectionEndIndex() - a->GetSelectionBeginIndex(), 0u);
    EXPECT_TRUE(send(MovieImpl::Event_Char, 0, 0, 'x'));
    EXPECT_EQ(TextOf(a), "abxcd");
    EXPECT_TRUE(send(MovieImpl::Event_KeyDown, 0, 0, kBack));
    EXPECT_TRUE(send(MovieImpl::Event_KeyUp, 0, 0, kBack));
    EXPECT_EQ(TextOf(a), "abcd");
    EXPECT_TRUE(send(MovieImpl::Event_KeyDown, 0, 0, 40));
    EXPECT_EQ(movie->GetFocusedObject(0), a) << "arrows move the cursor of a focused field, not the focus";
    const std::vector<std::string> wantPeer = {"click 16 0",  "click 32 0", "textInput 2 x", "textSet", "change",
                                               "key down 8", "textSet",    "change",        "key up 8", "key down 40"};
    EXPECT_EQ(Peer.Calls, wantPeer);

    // Tab moves on and selects the next field's text; the field left keeps no selection.
    a->SetSelection(1, 3);
    EXPECT_TRUE(send(MovieImpl::Event_KeyDown, 0, 0, 9));
    EXPECT_EQ(movie->GetFocusedObject(0), b);
    EXPECT_EQ(a->GetFocusController(), -1);
    EXPECT_EQ(a->GetSelectionEndIndex(), a->GetSelectionBeginIndex());
    EXPECT_EQ(b->GetSelectionBeginIndex(), 0u);
    EXPECT_EQ(b->GetSelectionEndIndex(), 4u);
    // Arrows move the cursor of a field reached by Tab; with arrow keys always enabled they move
    // the focus on from it.
    EXPECT_TRUE(send(MovieImpl::Event_KeyDown, 0, 0, 38));
    EXPECT_EQ(movie->GetFocusedObject(0), b) << "up stays in the field";
    movie->SetArrowKeysAlwaysEnabled(true);
    EXPECT_TRUE(send(MovieImpl::Event_KeyDown, 0, 0, 38));
    EXPECT_EQ(movie->GetFocusedObject(0), a) << "up leaves the field";
    movie->SetArrowKeysAlwaysEnabled(false);
    EXPECT_TRUE(movie->SetFocus(b, 0));
    EXPECT_FALSE(movie->SetFocus(b, 1)) << "another controller holds the field";
    EXPECT_FALSE(b->IsFocusEnabled(1));

    // A click on the label takes the focus out of the fields: characters then go nowhere.
    EXPECT_TRUE(send(MovieImpl::Event_MouseDown, view.x1 + 100, 2000 + y));
    EXPECT_TRUE(send(MovieImpl::Event_MouseUp, view.x1 + 100, 2000 + y));
    EXPECT_EQ(movie->GetFocusedObject(0), nullptr);
    EXPECT_FALSE(send(MovieImpl::Event_Char, 0, 0, 'q'));
    EXPECT_EQ(TextOf(a), "abcd");
    EXPECT_EQ(TextOf(b), "abcd");
    EXPECT_EQ(TextOf(text), "abcd");
    EXPECT_EQ(movie->GetMouseState(0).CursorType, uint32_t(MovieImpl::Cursor_Arrow)) << "over the label";

    // A drag selects; the press focuses by mouse, so nothing else gets selected.
    EXPECT_TRUE(send(MovieImpl::Event_MouseDown, view.x1 + 10, 1000 + y));
    EXPECT_TRUE(send(MovieImpl::Event_MouseMove, view.x1 + 370, 1000 + y));
    EXPECT_TRUE(send(MovieImpl::Event_MouseUp, view.x1 + 370, 1000 + y));
    EXPECT_EQ(movie->GetFocusedObject(0), b);
    EXPECT_EQ(b->GetSelectionBeginIndex(), 0u);
    EXPECT_EQ(b->GetSelectionEndIndex(), 3u);
    EXPECT_EQ(movie->GetMouseState(0).CursorType, uint32_t(MovieImpl::Cursor_IBeam));

    const std::vector<std::string> wantHandler = {"gained 0 0,0,100,20", "lost", "gained 0 0,50,100,70", "lost",
                                                  "gained 0 0,0,100,20",  "lost", "gained 0 0,50,100,70", "lost",
                                                  "gained 0 0,50,100,70"};
    EXPECT_EQ(handler->Calls, wantHandler);
}

TEST_F(TextFieldInputTest, TabReachesVisibleEditableFieldsUnlessToldOtherwise)
{
    struct Case {
        const char* Name;
        bool ReadOnly, WasStatic, Hidden, PeerTab;
        uint32_t TabBits;
        bool Want;
    };
    const Case cases[] = {
        {"input field", false, false, false, true, 0, true},
        {"peer says no", false, false, false, false, 0, false},
        {"read-only", true, false, false, true, 0, false},
        {"hidden", false, false, true, true, 0, false},
        {"once static text", false, true, false, true, 0, false},
        {"tab enabled by choice", false, false, false, false, IOFlag_TabEnabled | IOFlag_TabEnabledSet, true},
        {"tab disabled by choice", false, false, false, true, IOFlag_TabEnabledSet, false},
        {"enabled bit without the choice", false, false, false, true, IOFlag_TabEnabled, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditTextOptions o;
        o.Text = "ab";
        o.ReadOnly = c.ReadOnly;
        o.WasStatic = c.WasStatic;
        TextField* f = Place(o);
        ASSERT_NE(f, nullptr) << Log->All();
        RecordingPeer peer;
        peer.Tab = c.PeerTab;
        f->SetPeer(&peer);
        f->SetVisible(!c.Hidden);
        f->SetInputFlag(c.TabBits);
        EXPECT_EQ(f->IsTabable(), c.Want);
        EXPECT_EQ(f->IsFocusEnabled(0), !c.WasStatic);
        f->SetPeer(nullptr);
    }
}

TEST_F(TextFieldInputTest, FieldsStayOnTheAdvanceListOnlyWhileTheyHaveWork)
{
    EditTextOptions o;
    o.Text = "ab";
    TextField* f = Place(o);
    ASSERT_NE(f, nullptr) << Log->All();
    MovieImpl* movie = Movies.back().Get();
    f->SetPeer(&Peer);
    EXPECT_FALSE(f->IsAdvanceListed());

    // The focus puts an editable field on the list; its caret then blinks with the movie's time.
    movie->SetFocus(f, 0);
    EXPECT_TRUE(f->IsAdvanceListed());
    EXPECT_EQ(movie->GetAdvancingFieldCount(), 1u);
    Text::EditorKit* kit = f->GetEditorKit();
    ASSERT_NE(kit, nullptr);
    std::vector<bool> caret;
    for (int i = 0; i < 4; ++i) {
        movie->Advance(0.3f, 2, false);
        caret.push_back(kit->IsFlag(Text::EditorKit::CursorVisible));
    }
    // Shown at once and held for the first period, then on and off each half second.
    EXPECT_EQ(caret, (std::vector<bool>{true, true, true, false}));

    // Losing the focus keeps it listed until the next advance looks again.
    movie->SetFocus(nullptr, 0);
    EXPECT_TRUE(f->IsAdvanceListed());
    movie->Advance(0.01f, 2, false);
    EXPECT_FALSE(f->IsAdvanceListed());
    EXPECT_EQ(movie->GetAdvancingFieldCount(), 0u);

    // Changed fonts set the text again on the next advance, which then lets the field go.
    Peer.Calls.clear();
    f->SetStateChangeFlags(0x18);
    EXPECT_EQ(f->GetStateChangeFlags(), 0x18);
    EXPECT_TRUE(f->IsAdvanceListed());
    movie->Advance(0.01f, 2, false);
    EXPECT_EQ(Peer.Calls, std::vector<std::string>{"textSet"});
    EXPECT_EQ(f->GetStateChangeFlags(), 0);
    EXPECT_FALSE(f->IsAdvanceListed());
    f->SetStateChangeFlags(0x1);
    movie->Advance(0.01f, 2, false);
    EXPECT_EQ(Peer.Calls, std::vector<std::string>{"textSet"}) << "a layout change alone keeps the text";

    // A focused field taken off the stage leaves the list and the focus.
    Ptr<TextField> hold(f);
    movie->SetFocus(f, 0);
    ASSERT_TRUE(f->IsAdvanceListed());
    movie->GetStage()->RemoveTimelineObject(1);
    EXPECT_FALSE(f->IsAdvanceListed());
    EXPECT_EQ(movie->GetAdvancingFieldCount(), 0u);
    EXPECT_EQ(movie->GetFocusedObject(0), nullptr);
    EXPECT_EQ(f->GetFocusController(), -1);
    // Added again, a field whose peer wants frames is listed again.
    f->SetPeerWantsFrames(true);
    EXPECT_FALSE(f->IsAdvanceListed()) << "not while it is off the stage";
    ASSERT_TRUE(movie->GetStage()->AddChildAt(f, 0));
    EXPECT_TRUE(f->IsAdvanceListed());
    f->SetPeer(nullptr);
}

TEST_F(TextFieldInputTest, AdvanceStatusAnswersJoinLeaveOrStay)
{
    struct Case {
        const char* Name;
        bool WasStatic, Focus;
        uint32_t FieldFlag;
        int WantUnlisted, WantListed;
    };
    const Case cases[] = {
        {"idle", false, false, 0, 0, -1},
        {"to be checked again", false, false, TextField::Flag_RecheckAdvance, 1, 0},
        {"peer wants frames", false, false, TextField::Flag_PeerWantsFrames, 1, 0},
        {"focused input field", false, true, 0, 1, 0},
        {"once static text", true, false, TextField::Flag_RecheckAdvance, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditTextOptions o;
        o.WasStatic = c.WasStatic;
        TextField* f = Place(o);
        ASSERT_NE(f, nullptr) << Log->All();
        if (c.Focus) Movies.back()->SetFocus(f, 0);
        f->SetFieldFlag(c.FieldFlag, true);
        EXPECT_EQ(f->CheckAdvanceStatus(false), c.WantUnlisted);
        EXPECT_EQ(f->CheckAdvanceStatus(true), c.WantListed);
    }
}

TEST_F(TextFieldInputTest, TheMouseFindsFieldsThatTakeItAndPassesOverLabels)
{
    struct Case {
        const char* Name;
        bool ReadOnly, NoSelect, Html, WasStatic, Hidden, Exclude, AnyObject;
        float X;
        int Want;
    };
    // The link covers the first three letters (120 twips each) after the view's inset.
    const Case cases[] = {
        {"input field", false, false, false, false, false, false, false, 300, TextField::Mouse_Hit},
        {"selectable label", true, false, false, false, false, false, false, 300, TextField::Mouse_Hit},
        {"plain label", true, true, false, false, false, false, false, 300, TextField::Mouse_Passive},
        {"plain label, any object", true, true, false, false, false, false, true, 300, TextField::Mouse_Hit},
        {"link under the mouse", true, true, true, false, false, false, false, 150, TextField::Mouse_Hit},
        {"beside the link", true, true, true, false, false, false, false, 600, TextField::Mouse_Passive},
        {"outside the field", false, false, false, false, false, false, true, 2500, TextField::Mouse_Nothing},
        {"once static text", false, false, false, true, false, false, true, 300, TextField::Mouse_Nothing},
        {"hidden", false, false, false, false, true, false, true, 300, TextField::Mouse_Nothing},
        {"excluded", false, false, false, false, false, true, true, 300, TextField::Mouse_Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditTextOptions o;
        o.ReadOnly = c.ReadOnly;
        o.NoSelect = c.NoSelect;
        o.Html = c.Html;
        o.WasStatic = c.WasStatic;
        o.Text = c.Html ? "<a href='go'>abc</a>def" : "abcdef";
        TextField* f = Place(o);
        ASSERT_NE(f, nullptr) << Log->All();
        f->SetVisible(!c.Hidden);
        TextField::MouseQuery query;
        query.AnyObject = c.AnyObject;
        query.pExclude = c.Exclude ? f : nullptr;
        EXPECT_EQ(f->GetTopMostMouseEntity(c.X, 200, &query), c.Want);
        EXPECT_EQ(query.pResult, c.Want == TextField::Mouse_Hit ? f : nullptr);
    }
}

TEST_F(TextFieldInputTest, FiltersReadFromTheNodeGiveTheSameLookWhenSetAgain)
{
    struct Case {
        const char* Name;
        bool Blur;
        int Shadow; // 0 none, 1 drop shadow, 3 glow
        std::vector<Render::FilterKind> WantKinds;
    };
    const Case cases[] = {
        {"blur alone", true, 0, {Render::FilterKind_Blur}},
        {"drop shadow alone", false, 1, {Render::FilterKind_Shadow}},
        {"blur and glow", true, 3, {Render::FilterKind_Blur, Render::FilterKind_Glow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditTextOptions o;
        o.Text = "ab";
        TextField* from = Place(o);
        TextField* to = Place(o);
        ASSERT_TRUE(from && to) << Log->All();
        EXPECT_EQ(from->GetFilters(), nullptr) << "no node yet";
        ASSERT_NE(from->GetRenderNode(), nullptr);
        EXPECT_EQ(from->GetFilters(), nullptr) << "a node without filters";

        Render::Text::TextFilter& filter = from->GetDocView()->Filter;
        if (c.Blur) {
            Render::BlurFilterParams p;
            p.BlurX = 80, p.BlurY = 40, p.Strength = 2;
            Render::Text::ApplyFilterDesc(&filter, *Ptr<Render::BlurFilter>::Adopt(new Render::BlurFilter(p)));
        }
        if (c.Shadow) {
            Render::BlurFilterParams p;
            p.BlurX = 100, p.BlurY = 60, p.Strength = 1.5f, p.Color = 0x80102030u, p.Mode = 0x10, p.Passes = 1;
            Ptr<Render::Filter> shadow =
                c.Shadow == 1 ? Ptr<Render::Filter>::Adopt(new Render::ShadowFilter(p, 0.5f, 4))
                              : Ptr<Render::Filter>::Adopt(new Render::GlowFilter(p));
            Render::Text::ApplyFilterDesc(&filter, *shadow);
        }
        Render::FilterSet* set = from->GetFilters();
        ASSERT_NE(set, nullptr);
        std::vector<Render::FilterKind> kinds;
        for (size_t i = 0; i < set->GetFilterCount(); ++i) kinds.push_back(set->GetFilter(i)->Kind);
        EXPECT_EQ(kinds, c.WantKinds);
        EXPECT_EQ(from->GetFilters(), set) << "kept once made";

        to->SetFilters(set);
        const Render::Text::TextFilter& got = to->GetDocView()->Filter;
        EXPECT_FLOAT_EQ(got.BlurX, filter.BlurX);
        EXPECT_FLOAT_EQ(got.BlurY, filter.BlurY);
        EXPECT_FLOAT_EQ(got.Strength, filter.Strength);
        EXPECT_EQ(got.ShadowFlags, filter.ShadowFlags);
        EXPECT_EQ(got.ShadowColor, filter.ShadowColor);
        EXPECT_FLOAT_EQ(got.ShadowBlurX, filter.ShadowBlurX);
        EXPECT_FLOAT_EQ(got.ShadowStrength, filter.ShadowStrength);
        EXPECT_NEAR(got.ShadowOffsetX, filter.ShadowOffsetX, 1e-3);
        EXPECT_NEAR(got.ShadowOffsetY, filter.ShadowOffsetY, 1e-3);
    }
}

TEST_F(TextFieldInputTest, AutoSizeFromTheScriptSideChoosesTheDirectionsByWordWrap)
{
    using Render::Text::DocView;
    struct Step {
        bool On;
        unsigned Align;
        bool WantChanged;
        unsigned WantAlign;
    };
    struct Case {
        const char* Name;
        bool WordWrap;
        std::vector<Step> Steps;
        uint8_t WantSizing; // AutoWidth | AutoHeight after the last step
    };
    const Case cases[] = {
        {"on, left", false, {{true, 0, true, 0}}, DocView::AutoWidth | DocView::AutoHeight},
        {"on with word wrap grows down only", true, {{true, 1, true, 1}}, DocView::AutoHeight},
        {"an unknown alignment keeps the last", false, {{true, 2, true, 2}, {true, 9, false, 2}},
         DocView::AutoWidth | DocView::AutoHeight},
        {"off again", false, {{true, 2, true, 2}, {false, 1, true, 0}}, 0},
        {"off when off changes nothing", false, {{false, 0, false, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditTextOptions o;
        o.Text = "ab";
        o.WordWrap = c.WordWrap;
        o.Multiline = c.WordWrap;
        TextField* f = Place(o);
        ASSERT_NE(f, nullptr) << Log->All();
        for (const Step& s : c.Steps) {
            EXPECT_EQ(f->SetAutoSize(s.On, s.Align), s.WantChanged);
            EXPECT_EQ(f->GetDocView()->GetAutoSizeAlign(), s.WantAlign);
            EXPECT_EQ((f->GetFieldFlags() & TextField::Flag_AutoSize) != 0, s.On);
        }
        EXPECT_EQ(f->GetDocView()->TextFlags & (DocView::AutoWidth | DocView::AutoHeight), c.WantSizing);
    }
}

TEST_F(TextFieldInputTest, ATranslatorReplacesTheTextAsItIsSet)
{
    struct Case {
        const char* Name;
        uint32_t Capabilities;
        const char* Text;
        bool Html, NoTranslate;
        const char* Answer;
        uint32_t AnswerFlags;
        const char* WantRequest; // null: the translator is not asked
        const char* WantText;
        bool WantBold;
    };
    const Case cases[] = {
        {"plain text translated", 0, "hello", false, false, "bonjour", Translator::Result_Translated, "|hello|0",
         "bonjour", false},
        {"no answer keeps the text", 0, "hello", false, false, "", 0, "|hello|0", "hello", false},
        {"HTML sent as its words", Translator::Cap_StripTrailingNewLines, "<p><b>ab</b></p>", true, false, "", 0,
         "|ab|0", "ab", true},
        {"HTML sent as it is", Translator::Cap_ReceiveHtml, "<b>ab</b>", true, false, "<b>xy</b>",
         Translator::Result_Translated | Translator::Result_Html, "|<b>ab</b>|4", "xy", true},
        {"plain answer to HTML", Translator::Cap_ReceiveHtml, "<b>ab</b>", true, false, "cd",
         Translator::Result_Translated, "|<b>ab</b>|4", "cd", false},
        {"field that takes no translation", 0, "hello", false, true, "bonjour", Translator::Result_Translated, nullptr,
         "hello", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditTextOptions o;
        TextField* f = Place(o);
        ASSERT_NE(f, nullptr) << Log->All();
        Ptr<RecordingTranslator> translator = Ptr<RecordingTranslator>::Adopt(new RecordingTranslator(c.Capabilities));
        translator->Answer = c.Answer;
        translator->AnswerFlags = c.AnswerFlags;
        Movies.back()->GetStateBag().SetState(StateBag::State_Translator, translator.Get());
        f->SetFieldFlag(TextField::Flag_NoTranslate, c.NoTranslate);
        RecordingPeer peer;
        f->SetPeer(&peer);
        EXPECT_TRUE(f->SetTextValue(c.Text, c.Html, true));
        f->SetPeer(nullptr);
        if (c.WantRequest) EXPECT_EQ(translator->Calls, std::vector<std::string>{c.WantRequest});
        else EXPECT_TRUE(translator->Calls.empty());
        EXPECT_EQ(TextOf(f), c.WantText);
        EXPECT_STREQ(f->GetStoredText().ToCStr(), c.Text) << "the source text is what the field keeps";
        const Render::Text::TextFormat* format = nullptr;
        ASSERT_TRUE(f->GetDocView()->GetDocument()->GetTextAndParagraphFormatAt(&format, nullptr, 0));
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->IsBold(), c.WantBold);
        const bool translated = (c.AnswerFlags & Translator::Result_Translated) && !c.NoTranslate;
        std::vector<std::string> wantPeer = {"textSet"};
        if (translated) wantPeer.push_back("change");
        EXPECT_EQ(peer.Calls, wantPeer);
    }
}

TEST_F(TextFieldInputTest, ATranslatorThatWrapsWordsChoosesTheBreaksInPixels)
{
    EditTextOptions o;
    o.Multiline = o.WordWrap = true;
    o.Text = "abcdefghijklmnopqrstuvwxyz";
    TextField* f = Place(o);
    ASSERT_NE(f, nullptr) << Log->All();
    Render::Text::DocView* view = f->GetDocView();
    view->Reflow();
    const size_t ownLines = view->Lines.GetLineCount();
    ASSERT_GE(ownLines, 2u) << "26 letters of 120 twips do not fit in 2000";

    Ptr<RecordingTranslator> translator = Ptr<RecordingTranslator>::Adopt(new RecordingTranslator(0, true));
    Movies.back()->GetStateBag().SetState(StateBag::State_Translator, translator.Get());
    view->NotifyTextChanged(0x100);
    view->Reflow();
    EXPECT_TRUE(translator->Widths.empty()) << "the field asks only once it heard of the hook";

    // Changed fonts or translator: the field looks again on its next advance.
    f->SetStateChangeFlags(0x8);
    Movies.back()->Advance(0.01f, 2, false);
    view->Reflow();
    ASSERT_FALSE(translator->Widths.empty());
    const float inner = view->Lines.ViewRect.x2 - view->Lines.ViewRect.x1;
    EXPECT_FLOAT_EQ(translator->Widths.front(), inner * 0.05f);
    // Two letters a line while the rest overflows, then the rest on one line.
    const size_t fit = size_t(inner / 120);
    EXPECT_EQ(view->Lines.GetLineCount(), 1 + (26 - fit + 1) / 2);
}

TEST_F(TextFieldInputTest, ATranslatorSetOnARunningMovieTranslatesItsFieldsAtTheNextAdvance)
{
    EditTextOptions o;
    o.Text = "hello";
    TextField* f = Place(o);
    ASSERT_NE(f, nullptr) << Log->All();
    Ptr<RecordingTranslator> translator = Ptr<RecordingTranslator>::Adopt(new RecordingTranslator());
    translator->Answer = "bonjour";
    translator->AnswerFlags = Translator::Result_Translated;
    Movies.back()->GetStateBag().SetState(StateBag::State_Translator, translator.Get());
    EXPECT_EQ(TextOf(f), "hello");
    Movies.back()->Advance(0.01f, 2, false);
    EXPECT_EQ(translator->Calls, std::vector<std::string>{"|hello|0"});
    EXPECT_EQ(TextOf(f), "bonjour");
    EXPECT_FALSE(f->IsAdvanceListed()) << "nothing more to do";
    Movies.back()->Advance(0.01f, 2, false);
    EXPECT_EQ(translator->Calls.size(), 1u) << "asked once per change";
}

TEST_F(TextFieldInputTest, APlainLabelLeavesTheMouseToTheSpriteWhoseScriptTakesIt)
{
    struct Case {
        const char* Name;
        int Peer; // -1 none, else whether it takes the mouse
        bool MouseDisabled, Excluded;
        int Want;
    };
    const Case cases[] = {
        {"no script object", -1, false, false, TextField::Mouse_Passive},
        {"a script object that takes the mouse", 1, false, false, TextField::Mouse_Hit},
        {"one that does not", 0, false, false, TextField::Mouse_Passive},
        {"the sprite's mouse turned off", 1, true, false, TextField::Mouse_Passive},
        {"the sprite excluded", 1, false, true, TextField::Mouse_Passive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditTextOptions o;
        o.ReadOnly = o.NoSelect = true;
        o.Text = "abc";
        TextField* f = Place(o);
        ASSERT_NE(f, nullptr) << Log->All();
        Sprite* stage = Movies.back()->GetStage();
        if (c.Peer >= 0) stage->SetScriptPeer(new MousePeer(c.Peer == 1));
        stage->SetInputFlag(IOFlag_MouseDisabled, c.MouseDisabled);
        TextField::MouseQuery query;
        query.pExclude = c.Excluded ? stage : nullptr;
        EXPECT_EQ(f->GetTopMostMouseEntity(150, 200, &query), c.Want);
        EXPECT_EQ(query.pResult, c.Want == TextField::Mouse_Hit ? static_cast<InteractiveObject*>(stage) : nullptr);
    }
}

TEST_F(TextFieldInputTest, TextInputNamesTheControllerThatTyped)
{
    EditTextOptions o;
    o.Text = "ab";
    TextField* f = Place(o);
    ASSERT_NE(f, nullptr) << Log->All();
    MovieImpl* movie = Movies.back().Get();
    f->SetPeer(&Peer);
    ASSERT_TRUE(movie->SetFocus(f, 2));
    f->OnCharEvent('x', 2);
    f->OnCharEvent('y', 1); // not the focused controller: nothing goes in
    EXPECT_EQ(TextOf(f), "xab");
    // A paste key of the focused controller goes in through it too.
    f->GetEditorKit()->GetClipboard()->SetText(u"z", 1);
    f->OnKeyEvent(true, kV, TextKeyMap::Mod_Ctrl);
    EXPECT_EQ(TextOf(f), "xzab");
    EXPECT_EQ(Peer.InputControllers, (std::vector<unsigned>{2, 2}));
    f->SetPeer(nullptr);
}

TEST_F(TextFieldInputTest, APeerThatAsksForFramesGetsOneCallPerFrame)
{
    EditTextOptions o;
    o.ReadOnly = true;
    o.Text = "ab";
    TextField* f = Place(o);
    ASSERT_NE(f, nullptr) << Log->All();
    MovieImpl* movie = Movies.back().Get();
    f->SetPeer(&Peer);
    f->SetPeerWantsFrames(true);
    EXPECT_TRUE(f->IsAdvanceListed());
    movie->Advance(0.1f, 2, false); // one frame at 10 a second
    movie->Advance(0.01f, 2, false); // no new frame
    movie->Advance(0.1f, 2, false);
    EXPECT_EQ(Peer.Calls, (std::vector<std::string>{"frame", "frame"}));
    f->SetPeerWantsFrames(false);
    movie->Advance(0.1f, 2, false);
    EXPECT_EQ(Peer.Calls.size(), 2u);
    EXPECT_FALSE(f->IsAdvanceListed());
    f->SetPeer(nullptr);
}

TEST_F(TextFieldInputTest, AFieldWithoutAParentStillHearsOfChangedTranslators)
{
    EditTextOptions o;
    o.Text = "hello";
    TextField* placed = Place(o);
    ASSERT_NE(placed, nullptr) << Log->All();
    MovieImpl* movie = Movies.back().Get();
    auto* def = static_cast<TextFieldDef*>(placed->GetCharacterDef());
    // Two fields made as a script makes them: neither is on a display list; one took a state change.
    auto loose = Ptr<TextField>::Adopt(new TextField(movie, placed->GetResourceMovieDef(), nullptr, 5, def));
    auto unseen = Ptr<TextField>::Adopt(new TextField(movie, placed->GetResourceMovieDef(), nullptr, 5, def));
    loose->SetTextValue("hi", false, false);
    unseen->SetTextValue("hi", false, false);
    loose->SetStateChangeFlags(0x1);
    EXPECT_TRUE(movie->IsTopLevelField(loose.Get()));
    EXPECT_FALSE(movie->IsTopLevelField(unseen.Get()));
    EXPECT_FALSE(movie->IsTopLevelField(placed)) << "the stage reaches it";
    movie->Advance(0.01f, 2, false);

    Ptr<RecordingTranslator> translator = Ptr<RecordingTranslator>::Adopt(new RecordingTranslator());
    translator->Answer = "bonjour";
    translator->AnswerFlags = Translator::Result_Translated;
    movie->GetStateBag().SetState(StateBag::State_Translator, translator.Get());
    movie->Advance(0.01f, 2, false);
    EXPECT_EQ(TextOf(placed), "bonjour");
    EXPECT_EQ(TextOf(loose.Get()), "bonjour") << "the movie reached the field without a parent";
    EXPECT_EQ(TextOf(unseen.Get()), "hi");
    EXPECT_EQ(translator->Calls, (std::vector<std::string>{"|hello|0", "|hi|0"}));

    // A field that goes leaves the list; the next change finds nothing dead.
    loose = nullptr;
    movie->GetStateBag().SetState(StateBag::State_Translator, nullptr);
    movie->Advance(0.01f, 2, false);
    EXPECT_EQ(TextOf(placed), "hello");
}
