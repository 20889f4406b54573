// flash.text.TextField over player text fields of a movie the test writes, in an embedded font
// whose glyphs are boxes: properties and their odd texts, text and HTML round trips, formats kept
// by replaceText, selections, line queries and script formats through the engine and back.
#include "tests/ui/player/FontTagWriter.h"
#include "tests/ui/player/TextTagWriter.h"
#include "tests/ui/render/image/DrawableTestSupport.h"
#include "tests/ui/script/MovieRootTestSupport.h"

#include "ui/player/TextField.h"
#include "ui/render/text/DocView.h"
#include "ui/render/text/ImageDesc.h"
#include "ui/render/text/SubstitutionTable.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/classes/flash/display/BitmapData.h"
#include "ui/script/classes/flash/text/TextField.h"
#include "ui/script/classes/flash/text/TextSnapshot.h"
#include "ui/script/ScriptMovieVM.h"
#include "ui/script/classes/Array.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace SwfTest;
namespace Wqo = Vantorium::Wqo;
using Wqo::ScriptValue;

namespace {

class TextFieldTest : public ScriptMovieTest {
protected:
    // A movie with the box font "Sans" (id 7, DefineFont3) and an input field of it at depth 1.
    void SetUp() override
    {
        ScriptMovieTest::SetUp();
        std::vector<FontGlyph> glyphs;
        // Boxes 0.4 em wide and 0.7 em high, in DefineFont3's units (20 to the point of a 1024 em).
        for (char c : std::string("abcdefxyz "))
            glyphs.push_back({uint16_t(c), GlyphOutlineBox(0, -14000, 8000, 14000), 10000});
        Font2Options font;
        font.Code = 75;
        font.Ascent = 16000;
        font.Descent = 4000;
        font.Leading = 0;
        EditTextOptions edit;
        edit.Text = "abcdef";
        edit.FontId = 7;
        edit.FontHeight = 240;
        edit.UseOutlines = true;
        edit.Multiline = true;
        edit.XMax = 4000;
        edit.YMax = 2000;
        // Static text "abc" over "def": glyph i of the font is letter i.
        const auto line = [](int16_t y, uint32_t first) {
            TextRecordSpec r;
            r.FontId = 7;
            r.Height = 240;
            r.X = 0;
            r.Y = y;
            r.Glyphs = {{first, 120}, {first + 1, 120}, {first + 2, 120}};
            return r;
        };
        ASSERT_TRUE(Start(Concat({DefineFont2(7, "Sans", glyphs, {}, font), DefineEditText(5, edit),
                                  DefineText(11, 12, {line(0, 0), line(300, 3)}), PlaceObject2(1, 5, 0, 0),
                                  PlaceObject2(2, 12, 0, 3000), ShowFrame(), End()})));
        Movie->Advance(0.0f, 0, true);
        VM = Root()->GetVM();
        ASSERT_NE(VM, nullptr);
        auto* placed = static_cast<Wqo::TextField*>(Stage()->GetDisplayList().GetAtDepth(1));
        ASSERT_NE(placed, nullptr);
        auto* peer = static_cast<Wqo::ScriptDisplayObject*>(placed->GetScriptPeer());
        ASSERT_NE(peer, nullptr);
        peer->CreateScriptObject(true);
        ASSERT_NE(peer->GetScriptObject(), nullptr);
        Field = ScriptValue(peer->GetScriptObject());
    }
    void TearDown() override
    {
        Held.clear();
        Field = ScriptValue();
        ScriptMovieTest::TearDown();
    }

    Wqo::ScriptObject* F() const { return static_cast<Wqo::ScriptObject*>(Field.GetObject()); }
    Wqo::TextField* Player(Wqo::ScriptObject* o = nullptr) const
    {
        return dynamic_cast<Wqo::instance::TextField*>(o ? o : F())->GetField();
    }
    Wqo::Multiname Name(const char* name)
    {
        return Wqo::Multiname(VM->GetPublicNamespace(), ScriptValue(Wqo::ASString(VM->GetStringManager().CreateConstStringNode(name))));
    }
    ScriptValue Text(const char* s) { return ScriptValue(Wqo::ASString(VM->GetStringManager().CreateStringNode(s))); }
    ScriptValue Num(double d)
    {
        ScriptValue v;
        v.SetNumber(d);
        return v;
    }
    ScriptValue Bool(bool b)
    {
        ScriptValue v;
        v.SetBool(b);
        return v;
    }
    ScriptValue Get(const char* name, Wqo::ScriptObject* o = nullptr)
    {
        ScriptValue out;
        (o ? o : F())->GetProperty(Name(name), out);
        Held.push_back(out);
        return out;
    }
    void Set(const char* name, const ScriptValue& v, Wqo::ScriptObject* o = nullptr) { (o ? o : F())->SetProperty(Name(name), v); }
    ScriptValue Call(const char* name, std::vector<ScriptValue> args, Wqo::ScriptObject* o = nullptr)
    {
        ScriptValue out;
        (o ? o : F())->CallProperty(Name(name), out, unsigned(args.size()), args.data());
        Held.push_back(out);
        return out;
    }
    std::string Show(const ScriptValue& v)
    {
        if (VM->IsExceptionPending()) {
            VM->ClearExceptionPending();
            return "<error>";
        }
        if (v.IsNull()) return "null";
        return VM->ValueToString(v).ToCStr();
    }
    std::string Shown(const char* name, Wqo::ScriptObject* o = nullptr) { return Show(Get(name, o)); }
    Wqo::ScriptObject* Obj(const ScriptValue& v) { return static_cast<Wqo::ScriptObject*>(v.GetObject()); }
    Wqo::ScriptObject* NewObject(const char* className)
    {
        ScriptValue made;
        VM->ConstructByName(className, nullptr, made, 0, nullptr, false);
        Held.push_back(made);
        return made.IsObjectKind() ? Obj(made) : nullptr;
    }
    // A TextFormat with one property set.
    Wqo::ScriptObject* Format(const char* name, const ScriptValue& value)
    {
        Wqo::ScriptObject* f = NewObject("flash.text.TextFormat");
        Set(name, value, f);
        return f;
    }

    Wqo::ScriptVM* VM = nullptr;
    ScriptValue Field;
    std::vector<ScriptValue> Held;
};

} // namespace

TEST_F(TextFieldTest, AScriptMadeFieldStartsEmptyAndSquare)
{
    Wqo::ScriptObject* made = NewObject("flash.text.TextField");
    ASSERT_NE(made, nullptr);
    Wqo::TextField* field = Player(made);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetDocView()->GetFrame().x2 - field->GetDocView()->GetFrame().x1, 2000.0f);
    EXPECT_EQ(field->GetDocView()->GetFrame().y2 - field->GetDocView()->GetFrame().y1, 2000.0f);
    EXPECT_EQ(Shown("text", made), "");
    EXPECT_EQ(Shown("length", made), "0");
    EXPECT_EQ(Shown("textWidth", made), "0");
    EXPECT_EQ(Shown("autoSize", made), "none");
    // The placed field is the same class, bound to the player's object.
    EXPECT_EQ(Shown("text"), "abcdef");
}

TEST_F(TextFieldTest, WidthAndHeightResizeTheFieldRatherThanScaleIt)
{
    Wqo::ScriptObject* made = NewObject("flash.text.TextField");
    ASSERT_NE(made, nullptr);
    Wqo::TextField* field = Player(made);
    ASSERT_NE(field, nullptr);
    Set("width", Num(250), made);
    Set("height", Num(40), made);
    const Vantorium::Render::RectF& frame = field->GetDocView()->GetFrame();
    EXPECT_FLOAT_EQ(frame.x2 - frame.x1, 5000.0f);
    EXPECT_FLOAT_EQ(frame.y2 - frame.y1, 800.0f);
    EXPECT_EQ(Shown("scaleX", made), "1");
    EXPECT_EQ(Shown("scaleY", made), "1");
    EXPECT_EQ(Shown("width", made), "250");
    EXPECT_EQ(Shown("height", made), "40");
}

TEST_F(TextFieldTest, AutoSizeTexts)
{
    struct Case {
        const char* Set;
        const char* Read;
    } cases[] = {
        {"bogus", "left"}, {"right", "right"}, {"Left", "right"}, {"center", "center"}, {"none", "none"},
        {"Center", "left"},
    };
    for (const Case& c : cases) {
        Set("autoSize", Text(c.Set));
        EXPECT_EQ(Shown("autoSize"), c.Read) << c.Set;
    }
    Vantorium::Render::Text::DocView* view = Player()->GetDocView();
    EXPECT_TRUE(view->TextFlags & Vantorium::Render::Text::DocView::AutoHeight);
    Set("wordWrap", Bool(true));
    EXPECT_FALSE(view->TextFlags & Vantorium::Render::Text::DocView::AutoWidth) << "word wrap keeps the width";
    Set("wordWrap", Bool(false));
    EXPECT_TRUE(view->TextFlags & Vantorium::Render::Text::DocView::AutoWidth);
}

TEST_F(TextFieldTest, PropertiesReadBackWhatTheyStore)
{
    struct Case {
        const char* Name;
        ScriptValue Value;
        const char* Read;
    } cases[] = {
        {"type", Text("input"), "input"},          {"type", Text("INPUT"), "input"},
        {"type", Text("dynamic"), "dynamic"},      {"antiAliasType", Text("advanced"), "advanced"},
        {"antiAliasType", Text("crisp"), "advanced"}, {"antiAliasType", Text("normal"), "normal"},
        {"textColor", Num(0x12FF8000), "16744448"}, {"backgroundColor", Num(0x12345678), "3430008"},
        {"borderColor", Num(-1), "16777215"},     {"maxChars", Num(10), "10"},
        {"maxChars", Num(-5), "10"},              {"maxChars", Num(0), "0"},
        {"scrollV", Num(0), "1"},                 {"scrollV", Num(1), "1"},
        {"scrollH", Num(-4), "0"},                {"embedFonts", Bool(false), "false"},
        {"displayAsPassword", Bool(true), "true"}, {"condenseWhite", Bool(true), "true"},
        {"mouseWheelEnabled", Bool(false), "false"}, {"alwaysShowSelection", Bool(true), "true"},
        {"useRichTextClipboard", Bool(true), "true"}, {"multiline", Bool(false), "false"},
    };
    for (const Case& c : cases) {
        Set(c.Name, c.Value);
        EXPECT_EQ(Shown(c.Name), c.Read) << c.Name << " " << Show(c.Value);
    }
    // The background shows through the colour's alpha byte, which the colour setter keeps.
    Vantorium::Render::Text::DocView* view = Player()->GetDocView();
    EXPECT_EQ(view->BackgroundColor, 0x00345678u);
    Set("background", Bool(true));
    EXPECT_EQ(view->BackgroundColor, 0xFF345678u);
    EXPECT_EQ(Shown("backgroundColor"), "3430008");
    // The text colour goes to the whole text and the defaults.
    EXPECT_EQ(Show(Get("color", Obj(Call("getTextFormat", {Num(0), Num(6)})))), "16744448");
}

TEST_F(TextFieldTest, RestrictAndCaret)
{
    // A field scripts reach has its editor kit: its peer set the selection when it was made.
    Wqo::ScriptObject* made = NewObject("flash.text.TextField");
    ASSERT_NE(Player(made)->GetEditorKit(), nullptr);
    EXPECT_EQ(Shown("restrict", made), "null");
    Set("restrict", Text("a-z"), made);
    EXPECT_EQ(Shown("restrict", made), "a-z");
    Set("restrict", ScriptValue::GetNull(), made);
    EXPECT_EQ(Shown("restrict", made), "null");

    Call("setSelection", {Num(3), Num(3)});
    Set("type", Text("input"));
    EXPECT_EQ(Shown("caretIndex"), "3");
    Set("type", Text("dynamic"));
    Set("selectable", Bool(false));
    EXPECT_EQ(Shown("caretIndex"), "-1") << "a dynamic field nobody can select has no caret";
    Set("selectable", Bool(true));
    EXPECT_EQ(Shown("caretIndex"), "3");
}

TEST_F(TextFieldTest, TextAndHtmlRoundTrips)
{
    Set("htmlText", Text("<b>bold</b> plain"));
    const std::string plain = Shown("text");
    EXPECT_EQ(plain, "bold plain");
    EXPECT_EQ(Shown("bold", Obj(Call("getTextFormat", {Num(0), Num(4)}))), "true");
    EXPECT_EQ(Shown("bold", Obj(Call("getTextFormat", {Num(5), Num(10)}))), "false");
    const std::string html = Shown("htmlText");
    Set("htmlText", Text(html.c_str()));
    EXPECT_EQ(Shown("htmlText"), html);
    EXPECT_EQ(Shown("text").substr(0, 10), plain);

    Set("text", Text("<b>x</b>"));
    EXPECT_EQ(Shown("text"), "<b>x</b>") << "plain text is not parsed";
    Set("text", ScriptValue::GetNull());
    EXPECT_EQ(Shown("text"), "");
    Call("appendText", {Text("abc")});
    Call("appendText", {Text("def")});
    EXPECT_EQ(Shown("text"), "abcdef");
    EXPECT_EQ(Shown("length"), "6");
}

TEST_F(TextFieldTest, ReplaceTextKeepsTheFormatsOfItsPlace)
{
    Call("setTextFormat", {ScriptValue(Format("bold", Bool(true))), Num(2), Num(4)});
    Call("replaceText", {Num(2), Num(2), Text("x")});
    EXPECT_EQ(Shown("text"), "abxcdef");
    EXPECT_EQ(Shown("bold", Obj(Call("getTextFormat", {Num(2), Num(3)}))), "true");
    EXPECT_EQ(Shown("bold", Obj(Call("getTextFormat", {Num(0), Num(2)}))), "false");
    for (std::vector<ScriptValue> refused : {std::vector<ScriptValue>{Num(5), Num(2), Text("y")},
                                             std::vector<ScriptValue>{Num(-1), Num(2), Text("y")}}) {
        Call("replaceText", refused);
        EXPECT_EQ(Shown("text"), "abxcdef");
    }
    // At the end the defaults apply.
    Call("replaceText", {Num(7), Num(7), Text("z")});
    EXPECT_EQ(Shown("text"), "abxcdefz");
    EXPECT_EQ(Shown("bold", Obj(Call("getTextFormat", {Num(7), Num(8)}))), "false");

    Call("setSelection", {Num(4), Num(1)});
    Call("replaceSelectedText", {Text("yz")});
    EXPECT_EQ(Shown("text"), "ayzdefz");
    EXPECT_EQ(Shown("caretIndex"), "3");
}

TEST_F(TextFieldTest, SelectionsAreClamped)
{
    struct Case {
        double Begin, End;
        const char* Shown;
    } cases[] = {{-3, 1000, "0 6"}, {4, 1, "1 4"}, {2, 2, "2 2"}, {7, -1, "0 6"}};
    for (const Case& c : cases) {
        Call("setSelection", {Num(c.Begin), Num(c.End)});
        EXPECT_EQ(Shown("selectionBeginIndex") + " " + Shown("selectionEndIndex"), c.Shown) << c.Begin << " " << c.End;
    }
}

TEST_F(TextFieldTest, LineQueries)
{
    Set("text", Text("abc\rdef"));
    EXPECT_EQ(Shown("numLines"), "2");
    struct Case {
        const char* Method;
        double Arg;
        const char* Shown;
    } cases[] = {
        {"getLineOffset", 1, "4"},          {"getLineLength", 1, "3"},          {"getLineIndexOfChar", 5, "1"},
        {"getLineIndexOfChar", -1, "-1"},   {"getFirstCharInParagraph", 5, "4"}, {"getFirstCharInParagraph", -1, "-1"},
        {"getParagraphLength", -1, "-1"},   {"getLineMetrics", -1, "null"},     {"getLineMetrics", 2, "null"},
        {"getCharBoundaries", 7, "null"},   {"getCharBoundaries", -1, "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(Call(c.Method, {Num(c.Arg)})), c.Shown) << c.Method << " " << c.Arg;
    EXPECT_EQ(Show(Call("getLineText", {Num(1)})), "def");

    // A line the field does not have is refused, so a script reading lines until the error ends.
    for (const char* method : {"getLineOffset", "getLineLength", "getLineText"}) {
        for (double line : {-1.0, 2.0}) {
            Call(method, {Num(line)});
            ASSERT_TRUE(VM->IsExceptionPending()) << method << " " << line;
            VM->ClearExceptionPending();
            EXPECT_EQ(Show(VM->GetException()), "RangeError: Error #2006") << method << " " << line;
        }
    }

    // Whole pixels, each measure on its own.
    Vantorium::Render::Text::LineMeasures m{};
    ASSERT_TRUE(Player()->GetDocView()->LineMeasuresOf(0, &m));
    Wqo::ScriptObject* metrics = Obj(Call("getLineMetrics", {Num(0)}));
    ASSERT_NE(metrics, nullptr);
    EXPECT_EQ(Shown("height", metrics), std::to_string(m.Height / 20));
    EXPECT_EQ(Shown("ascent", metrics), std::to_string(m.Ascent / 20));
    EXPECT_EQ(Shown("descent", metrics), std::to_string((m.Height - m.Ascent) / 20));
    EXPECT_EQ(Shown("width", metrics), std::to_string(m.Width / 20));
    // The box of a character, in whole pixels, holds the point that finds it again.
    Vantorium::Render::RectF box;
    ASSERT_TRUE(Player()->GetDocView()->CharBox(&box, 5));
    Wqo::ScriptObject* bounds = Obj(Call("getCharBoundaries", {Num(5)}));
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ(Shown("x", bounds), std::to_string(int(std::lround(box.x1 * 0.05f))));
    EXPECT_EQ(Shown("width", bounds), std::to_string(int(std::lround((box.x2 - box.x1) * 0.05f))));
    EXPECT_EQ(Show(Call("getCharIndexAtPoint", {Num((box.x1 + box.x2) / 40.0), Num((box.y1 + box.y2) / 40.0)})), "5");
    EXPECT_EQ(Show(Call("getCharIndexAtPoint", {Num(-50), Num(-50)})), "-1");
    // A point far left lies on the same line as the left edge.
    EXPECT_EQ(Show(Call("getLineIndexAtPoint", {Num(-1000), Num(m.Height / 40.0)})),
              Show(Call("getLineIndexAtPoint", {Num(0), Num(m.Height / 40.0)})));
}

TEST_F(TextFieldTest, FormatsGoThroughTheEngineWithTheirClamps)
{
    Call("setTextFormat", {ScriptValue(Format("size", Num(200)))});
    EXPECT_EQ(Shown("size", Obj(Call("getTextFormat", {}))), "127");
    Call("setTextFormat", {ScriptValue(Format("size", Num(-3)))});
    EXPECT_EQ(Shown("size", Obj(Call("getTextFormat", {}))), "127");
    Call("setTextFormat", {ScriptValue(Format("align", Text("Center")))});
    EXPECT_EQ(Shown("align", Obj(Call("getTextFormat", {}))), "left") << "the field's own alignment stays";
    // Only beginIndex: from there to the end.
    Call("setTextFormat", {ScriptValue(Format("italic", Bool(true))), Num(3)});
    EXPECT_EQ(Shown("italic", Obj(Call("getTextFormat", {Num(3)}))), "true");
    EXPECT_EQ(Shown("italic", Obj(Call("getTextFormat", {}))), "null") << "mixed over the whole text";
    // An inverted range gives a fresh TextFormat.
    EXPECT_EQ(Shown("size", Obj(Call("getTextFormat", {Num(5), Num(2)}))), "null");

    // Defaults: only the set fields change, and only later text takes them.
    const std::string font = Shown("font", Obj(Get("defaultTextFormat")));
    Set("defaultTextFormat", ScriptValue(Format("bold", Bool(true))));
    Wqo::ScriptObject* defaults = Obj(Get("defaultTextFormat"));
    EXPECT_EQ(Shown("bold", defaults), "true");
    EXPECT_EQ(Shown("font", defaults), font);
    EXPECT_EQ(Shown("bold", Obj(Call("getTextFormat", {Num(0), Num(1)}))), "false");
    Set("text", Text("new"));
    EXPECT_EQ(Shown("bold", Obj(Call("getTextFormat", {}))), "true");
    Set("defaultTextFormat", ScriptValue::GetNull());
    EXPECT_EQ(Shown("bold", Obj(Get("defaultTextFormat"))), "true");
}

TEST_F(TextFieldTest, StubsWarnAndChangeNothing)
{
    struct Lines : Wqo::ScriptOutputInterface {
        void Output(Kind kind, std::string_view text) override { Lines.push_back(std::to_string(int(kind)) + ":" + std::string(text)); }
        std::vector<std::string> Lines;
    } out;
    VM->SetOutput(&out);
    Set("gridFitType", Text("pixel"));
    Get("sharpness");
    Get("styleSheet");
    Call("getImageReference", {Text("id")});
    VM->SetOutput(Root());
    EXPECT_EQ(out.Lines, (std::vector<std::string>{
                             "2:The method TextField::gridFitTypeSet() is not implemented\n",
                             "2:The method TextField::sharpnessGet() is not implemented\n",
                             "2:The method TextField::styleSheetGet() is not supported because core dependencies "
                             "have been removed\n",
                             "2:The method TextField::getImageReference() is not implemented\n"}));
}

TEST_F(TextFieldTest, SnapshotsOfStaticText)
{
    // The container's textSnapshot fills a new snapshot with its static text.
    Wqo::ScriptObject* snapshot = NewObject("flash.text.TextSnapshot");
    ASSERT_NE(snapshot, nullptr);
    Wqo::FillTextSnapshot(snapshot, Stage());
    EXPECT_EQ(Shown("charCount", snapshot), "6");
    struct Case {
        const char* Method;
        std::vector<ScriptValue> Args;
        const char* Shown;
    } cases[] = {
        {"findText", {Num(0), Text("cd"), Bool(true)}, "2"},   {"findText", {Num(0), Text("CD"), Bool(false)}, "2"},
        {"findText", {Num(0), Text("CD"), Bool(true)}, "-1"},  {"findText", {Num(3), Text("cd"), Bool(true)}, "-1"},
        {"findText", {Num(-1), Text("a"), Bool(true)}, "-1"},  {"getText", {Num(3), Num(3)}, "d"},
        {"getText", {Num(5), Num(2)}, "f"},                    {"getText", {Num(0), Num(6)}, "abcdef"},
        {"getText", {Num(0), Num(6), Bool(true)}, "abc\ndef"}, {"getText", {Num(-2), Num(6)}, ""},
        {"getSelected", {Num(0), Num(6)}, "false"},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(Call(c.Method, c.Args, snapshot)), c.Shown) << c.Method;
    Call("setSelected", {Num(1), Num(4), Bool(true)}, snapshot);
    EXPECT_EQ(Show(Call("getSelected", {Num(3), Num(3)}, snapshot)), "true");
    EXPECT_EQ(Show(Call("getSelected", {Num(4), Num(6)}, snapshot)), "false");
    EXPECT_EQ(Show(Call("getSelectedText", {Bool(true)}, snapshot)), "bc\nd");
    auto* data = &dynamic_cast<Wqo::instance::TextSnapshot*>(snapshot)->Data;
    Call("setSelectColor", {}, snapshot);
    EXPECT_EQ(data->GetSelectColor(), 0xFFFFFF00u);
    Call("setSelectColor", {Num(0x12345678)}, snapshot);
    EXPECT_EQ(data->GetSelectColor(), 0xFF345678u);

    Wqo::ScriptObject* runs = Obj(Call("getTextRunInfo", {Num(0), Num(1)}, snapshot));
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(Shown("length", runs), "1");
    Wqo::ScriptObject* run = Obj(Get("0", runs));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(Shown("font", run), "Sans");
    EXPECT_EQ(Shown("indexInRun", run), "0");
    EXPECT_EQ(Shown("selected", run), "false");
    for (const char* name : {"color", "height", "matrix_a", "matrix_tx", "corner0x", "corner3y"})
        EXPECT_NE(Shown(name, run), "undefined") << name;

    // A point inside the first glyph (its corners are in the snapshot's coordinates) finds it; a
    // point far from every glyph finds nothing without a distance, and the nearest within one.
    const double cx = (std::stod(Shown("corner0x", run)) + std::stod(Shown("corner1x", run))) / 2;
    const double cy = (std::stod(Shown("corner0y", run)) + std::stod(Shown("corner3y", run))) / 2;
    EXPECT_EQ(Show(Call("hitTestTextNearPos", {Num(cx), Num(cy)}, snapshot)), "0");
    EXPECT_EQ(Show(Call("hitTestTextNearPos", {Num(cx - 40), Num(cy)}, snapshot)), "-1");
    EXPECT_EQ(Show(Call("hitTestTextNearPos", {Num(cx - 40), Num(cy), Num(60)}, snapshot)), "0");

    // A snapshot made with new stays empty.
    Wqo::ScriptObject* empty = NewObject("flash.text.TextSnapshot");
    EXPECT_EQ(Shown("charCount", empty), "0");
    EXPECT_EQ(Show(Call("findText", {Num(0), Text("a"), Bool(false)}, empty)), "-1");
    EXPECT_EQ(Shown("length", Obj(Call("getTextRunInfo", {Num(0), Num(3)}, empty))), "0");
}

TEST_F(TextFieldTest, StaticTextReadsItsOwnText)
{
    auto* placed = Stage()->GetDisplayList().GetAtDepth(2);
    ASSERT_NE(placed, nullptr);
    auto* peer = static_cast<Wqo::ScriptDisplayObject*>(placed->GetScriptPeer());
    ASSERT_NE(peer, nullptr);
    peer->CreateScriptObject(true);
    ASSERT_NE(peer->GetScriptObject(), nullptr);
    Held.push_back(ScriptValue(peer->GetScriptObject()));
    EXPECT_EQ(Shown("text", peer->GetScriptObject()), "abc\ndef");
    // Scripts cannot make one.
    ScriptValue made;
    VM->ConstructByName("flash.text.StaticText", nullptr, made, 0, nullptr, false);
    EXPECT_TRUE(VM->IsExceptionPending());
    VM->ClearExceptionPending();
}

TEST_F(TextFieldTest, ExtensionsWorkOnlyWithTheSwitchOn)
{
    const char* name = "vantorium.wqo.TextFieldEx";
    Wqo::ScriptObject* ex = VM->GetClassByName(name, std::strlen(name), nullptr);
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(Shown("VALIGN_CENTER", ex), "center");
    EXPECT_EQ(Shown("TEXTAUTOSZ_SHRINK", ex), "shrink");
    struct Case {
        const char* Setter;
        const char* Value;
        const char* Getter;
        const char* Off; // read back with the switch off
        const char* On;
    } cases[] = {
        {"setVerticalAlign", "center", "getVerticalAlign", "none", "center"},
        {"setVerticalAlign", "Bottom", "getVerticalAlign", "none", "center"},
        {"setVerticalAlign", "bottom", "getVerticalAlign", "none", "bottom"},
        {"setTextAutoSize", "shrink", "getTextAutoSize", "none", "shrink"},
        {"setTextAutoSize", "Fit", "getTextAutoSize", "none", "shrink"},
        {"setTextAutoSize", "fit", "getTextAutoSize", "none", "fit"},
    };
    for (bool on : {false, true}) {
        Root()->GetMovieVM()->SetExtensionsEnabled(on);
        for (const Case& c : cases) {
            Call(c.Setter, {Field, Text(c.Value)}, ex);
            EXPECT_EQ(Show(Call(c.Getter, {Field}, ex)), on ? c.On : c.Off) << c.Setter << " " << c.Value << " " << on;
        }
        Call("appendHtml", {Field, Text("<b>x</b>")}, ex);
        EXPECT_EQ(Shown("text").substr(0, 7), on ? "abcdefx" : "abcdef") << on;
    }
    // The switches that are not gated.
    Root()->GetMovieVM()->SetExtensionsEnabled(false);
    Call("setNoTranslate", {Field, Bool(true)}, ex);
    EXPECT_EQ(Show(Call("getNoTranslate", {Field}, ex)), "true");
    Call("setIMEEnabled", {Field, Bool(false)}, ex);
    EXPECT_TRUE(Player()->GetFieldFlags() & 0x800);
    Call("setIMEEnabled", {Field, Bool(true)}, ex);
    EXPECT_FALSE(Player()->GetFieldFlags() & 0x800);

    // A null field is ArgumentError 1507 whatever the switch says.
    for (const char* method : {"getNoTranslate", "getVerticalAlign", "setVerticalAlign"}) {
        std::vector<ScriptValue> args{ScriptValue::GetNull()};
        if (method[0] == 's') args.push_back(Text("top"));
        Call(method, args, ex);
        ASSERT_TRUE(VM->IsExceptionPending()) << method;
        VM->ClearExceptionPending();
        EXPECT_EQ(Show(VM->GetException()), "ArgumentError: Error #1507") << method;
    }
}

TEST_F(TextFieldTest, ImageSubstitutionsReportWhatTheyRefuse)
{
    const char* name = "vantorium.wqo.TextFieldEx";
    Wqo::ScriptObject* ex = VM->GetClassByName(name, std::strlen(name), nullptr);
    ASSERT_NE(ex, nullptr);
    const std::string field = Player()->GetName().ToCStr();
    Log->Messages.clear();
    Call("setImageSubstitutions", {Field, ScriptValue::GetNull()}, ex);
    EXPECT_EQ(Player()->GetDocView()->GetSubstitutions(), nullptr);
    EXPECT_TRUE(Player()->GetDocView()->StateFlags & Vantorium::Render::Text::DocView::ReflowAll);
    Call("setImageSubstitutions", {Field, Num(5)}, ex);
    EXPECT_TRUE(Log->Has(field + ".setImageSubstitutions() failed: parameter should be either 'null', object or array"))
        << Log->All();

    ScriptValue list;
    list.PickObject(VM->MakeArray());
    auto* array = static_cast<Wqo::instance::Array*>(Obj(list));
    for (const char* text : {":)", "0123456789abcdef", ""}) {
        ScriptValue element;
        element.PickObject(VM->MakeObject());
        if (*text) Set("subString", Text(text), Obj(element));
        array->Append(element);
    }
    array->Append(Num(1));
    Call("setImageSubstitutions", {Field, list}, ex);
    EXPECT_TRUE(Log->Has(field + ".setImageSubstitutions() failed for #0 element - 'image' is not specified or not a BitmapData"))
        << Log->All();
    EXPECT_TRUE(Log->Has(field + ".setImageSubstitutions() failed for #1 element - length of subString should not exceed 15 "
                         "characters"));
    EXPECT_TRUE(Log->Has(field + ".setImageSubstitutions() failed for #2 element - subString should be specified"));
    EXPECT_EQ(Player()->GetDocView()->GetSubstitutions(), nullptr);
}

namespace {

// The field's movie with drawable images (memory textures behind a queue that runs at once), so
// BitmapData objects have pixels to lend.
class TextFieldImageTest : public TextFieldTest {
protected:
    void SetUp() override
    {
        TextFieldTest::SetUp();
        Textures = new MemoryTextureManager();
        Queue.Interfaces.pTextureManager = Textures;
        Movie->SetRenderQueue(&Queue);
    }
    void TearDown() override
    {
        // The images go with the field's list, their script objects and the movie, before the
        // textures and the queue.
        if (Player()->GetDocView()) Player()->GetDocView()->SetSubstitutions(nullptr);
        Held.clear();
        Field = ScriptValue();
        if (VM) VM->ClearExceptionPending();
        Movie = nullptr;
        Def = nullptr;
        Textures->Release();
        TextFieldTest::TearDown();
    }
    ScriptValue Bitmap(double w, double h)
    {
        ScriptValue made;
        ScriptValue args[2] = {Num(w), Num(h)};
        VM->ConstructByName("flash.display.BitmapData", nullptr, made, 2, args, false);
        Held.push_back(made);
        return made;
    }
    ScriptValue Element(const char* text, const ScriptValue& image)
    {
        ScriptValue element;
        element.PickObject(VM->MakeObject());
        Set("subString", Text(text), Obj(element));
        Set("image", image, Obj(element));
        Held.push_back(element);
        return element;
    }

    MemoryTextureManager* Textures = nullptr;
    TestRenderQueue Queue{TestRenderQueue::Immediate};
};

} // namespace

TEST_F(TextFieldImageTest, TextFieldExSitsUnderInteractiveObjectEx)
{
    const char* name = "vantorium.wqo.TextFieldEx";
    auto* ex = dynamic_cast<Wqo::ScriptClass*>(VM->GetClassByName(name, std::strlen(name), nullptr));
    ASSERT_NE(ex, nullptr);
    Wqo::ScriptClass* parent = ex->GetParentClass();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(Show(ScriptValue(parent)), "[class InteractiveObjectEx]");
    ASSERT_NE(parent->GetParentClass(), nullptr);
    EXPECT_EQ(Show(ScriptValue(parent->GetParentClass())), "[class DisplayObjectEx]");
}

TEST_F(TextFieldImageTest, BitmapDataImagesBecomeSubstitutions)
{
    const char* name = "vantorium.wqo.TextFieldEx";
    Wqo::ScriptObject* ex = VM->GetClassByName(name, std::strlen(name), nullptr);
    ASSERT_NE(ex, nullptr);
    const std::string field = Player()->GetName().ToCStr();
    ScriptValue list;
    list.PickObject(VM->MakeArray());
    auto* array = static_cast<Wqo::instance::Array*>(Obj(list));
    const ScriptValue smile = Bitmap(4, 2);
    ScriptValue sized = Element(":-)", Bitmap(8, 8));
    Set("width", Num(16), Obj(sized));
    Set("baseLineY", Num(6), Obj(sized));
    // A disposed image has width 0.
    const ScriptValue disposed = Bitmap(3, 3);
    Call("dispose", {}, Obj(disposed));
    for (const ScriptValue& e : {Element(":)", smile), Element(":(", disposed), Element(":)", Bitmap(2, 2)), sized,
                                 Element(";)", Text("not a bitmap"))})
        array->Append(e);
    Log->Messages.clear();
    Player()->GetDocView()->StateFlags &= ~Vantorium::Render::Text::DocView::ReflowAll;
    Call("setImageSubstitutions", {Field, list}, ex);
    EXPECT_FALSE(VM->IsExceptionPending());
    EXPECT_TRUE(Log->Has(field + ".setImageSubstitutions() failed for #1 element - image has one zero dimension"))
        << Log->All();
    EXPECT_TRUE(Log->Has(field + ".setImageSubstitutions() failed for #4 element - 'image' is not specified or not a BitmapData"));
    const auto* table = Player()->GetDocView()->GetSubstitutions();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(Player()->GetDocView()->StateFlags & Vantorium::Render::Text::DocView::ReflowAll);

    // Sorted by text; the second ":)" left the first one's image in place.
    const struct {
        std::u16string Text;
        float Width, Height, ScaleX, ScaleY, Ty;
    } expected[] = {
        {u":)", 80, 40, 20, 20, -1},  // natural size, sitting one pixel above its bottom
        {u":-)", 320, 160, 40, 20, -6}, // twice as wide, its base line where the element put it
    };
    ASSERT_EQ(table->GetCount(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = table->GetEntry(i);
        const auto& x = expected[i];
        EXPECT_EQ(std::u16string(e.Text, e.Length), x.Text) << i;
        ASSERT_NE(e.Image, nullptr);
        EXPECT_NE(e.Image->pImage.Get(), nullptr) << i;
        EXPECT_EQ(e.Image->ScreenWidth, x.Width) << i;
        EXPECT_EQ(e.Image->ScreenHeight, x.Height) << i;
        EXPECT_FLOAT_EQ(e.Image->Matrix.M[0][0], x.ScaleX) << i;
        EXPECT_FLOAT_EQ(e.Image->Matrix.M[1][1], x.ScaleY) << i;
        EXPECT_FLOAT_EQ(e.Image->Matrix.M[1][3], x.Ty) << i;
    }
    auto* own = dynamic_cast<Wqo::instance::BitmapData*>(Obj(smile));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(table->GetEntry(0).Image->pImage.Get(), own->GetImageResource()->GetImage())
        << "the first image of a text stays";

    Call("setImageSubstitutions", {Field, ScriptValue::GetNull()}, ex);
    EXPECT_EQ(Player()->GetDocView()->GetSubstitutions(), nullptr);
}

TEST_F(TextFieldTest, FontsOfTheMovie)
{
    const char* name = "flash.text.Font";
    Wqo::ScriptObject* fontClass = VM->GetClassByName(name, std::strlen(name), nullptr);
    ASSERT_NE(fontClass, nullptr);
    for (bool device : {false, true}) {
        Wqo::ScriptObject* list = Obj(Call("enumerateFonts", {Bool(device)}, fontClass));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Shown("length", list), "1") << "the embedded font, once; no device fonts without a provider";
        Wqo::ScriptObject* font = Obj(Get("0", list));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(Shown("fontName", font), "Sans");
        EXPECT_EQ(Shown("fontStyle", font), "regular");
        EXPECT_EQ(Shown("fontType", font), "embedded");
        struct Case {
            const char* Text;
            const char* Has;
        } cases[] = {{"", "true"}, {"abc", "true"}, {"abQ", "false"}, {"x y", "true"}};
        for (const Case& c : cases) EXPECT_EQ(Show(Call("hasGlyphs", {Text(c.Text)}, font)), c.Has) << c.Text;
    }
}
