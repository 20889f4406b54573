// flash.text's value classes: TextFormat storing what scripts give it, the enumeration constants,
// the style sheet, renderer and CSM settings that only answer, TextLineMetrics' slot order and
// Font outside a movie.
#include "../utils/UtilsTestSupport.h"

#include "ui/script/classes/Array.h"

#include <string>

using namespace UtilsTest;

namespace {

class TextClassesTest : public UtilsTestBase {
protected:
    ScriptValue CallClass(const char* className, const char* member, std::vector<ScriptValue> args)
    {
        ScriptClass* c = ClassOf(className);
        ScriptValue r = CallOn(c, member, ScriptValue(c), std::move(args));
        Held.push_back(r);
        return r;
    }
    ScriptValue ClassValue(const char* className)
    {
        ScriptValue v;
        v.AssignClass(ClassOf(className));
        return v;
    }
    // name=value pairs of the properties that are not null, in a fixed order.
    std::string Props(ScriptObject* format)
    {
        static constexpr const char* Names[] = {"align",   "blockIndent", "bold",        "bullet",   "color",
                                                "font",    "indent",      "italic",      "kerning",  "leading",
                                                "leftMargin", "letterSpacing", "rightMargin", "size", "tabStops",
                                                "target",  "underline",   "url"};
        std::string out;
        for (const char* name : Names) {
            const ScriptValue v = Get(format, name);
            if (v.IsNull()) continue;
            out += std::string(out.empty() ? "" : " ") + name + "=" + Show(v);
        }
        return out;
    }
};

} // namespace

TEST_F(TextClassesTest, TextFormatConstructionKeepsArgumentsInTheirPlaces)
{
    EXPECT_EQ(Props(New("flash.text.TextFormat")), "");
    EXPECT_EQ(Props(New("flash.text.TextFormat", {Text("Arial"), Num(12)})), "font=Arial size=12");
    // The first argument is the font name, so a number becomes its text.
    ScriptObject* numbered = New("flash.text.TextFormat", {Num(12)});
    EXPECT_EQ(Get(numbered, "font").GetKind(), ScriptValue::Kind_String);
    EXPECT_EQ(Props(numbered), "font=12");
    std::vector<ScriptValue> all = {Text("F"),  Num(10),   UInt(0xFF),  Bool(true), Bool(false), Bool(true), Text("u"),
                                    Text("t"),  Text("center"), Num(1), Num(2),     Num(3),      Num(4),     Num(99)};
    EXPECT_EQ(Props(New("flash.text.TextFormat", all)),
              "align=center bold=true color=255 font=F indent=3 italic=false leading=4 leftMargin=1 rightMargin=2 "
              "size=10 target=t underline=true url=u");
}

TEST_F(TextClassesTest, TextFormatStoresValuesUnconverted)
{
    ScriptObject* f = New("flash.text.TextFormat");
    Set(f, "bold", Text("yes"));
    EXPECT_EQ(Get(f, "bold").GetKind(), ScriptValue::Kind_String);
    Set(f, "size", Text("12"));
    EXPECT_EQ(Show(Get(f, "size")), "12");
    Set(f, "font", ScriptValue());
    EXPECT_EQ(Show(Get(f, "font")), "undefined");
    Set(f, "font", Null());
    EXPECT_TRUE(Get(f, "font").IsNull());
    Set(f, "align", Num(3));
    EXPECT_EQ(Get(f, "align").GetKind(), ScriptValue::Kind_String);

    ScriptObject* stops = VM->MakeArray();
    ASSERT_NE(stops, nullptr);
    ScriptValue held;
    held.PickObject(stops);
    Set(f, "tabStops", held);
    EXPECT_EQ(Get(f, "tabStops").GetObject(), stops);
    static_cast<instance::Array*>(stops)->Append(Num(40));
    EXPECT_EQ(Show(Get(f, "tabStops")), "40");
    // A value that is no object cannot be the list: refused, the list stays.
    for (const ScriptValue& refused : {Num(5), Text("40"), Bool(true)}) {
        Set(f, "tabStops", refused);
        EXPECT_EQ(PendingError(), "TypeError 1034");
        EXPECT_EQ(Get(f, "tabStops").GetObject(), stops);
    }
    Set(f, "tabStops", Null());
    EXPECT_TRUE(Get(f, "tabStops").IsNull());
}

TEST_F(TextClassesTest, EnumerationConstants)
{
    struct Case {
        const char* Class;
        const char* Name;
        const char* Value;
    } cases[] = {
        {"flash.text.AntiAliasType", "ADVANCED", "advanced"},  {"flash.text.AntiAliasType", "NORMAL", "normal"},
        {"flash.text.FontStyle", "BOLD_ITALIC", "boldItalic"}, {"flash.text.FontStyle", "REGULAR", "regular"},
        {"flash.text.FontType", "DEVICE", "device"},          {"flash.text.FontType", "EMBEDDED", "embedded"},
        {"flash.text.GridFitType", "NONE", "none"},           {"flash.text.GridFitType", "SUBPIXEL", "subpixel"},
        {"flash.text.TextColorType", "DARK_COLOR", "dark"},   {"flash.text.TextColorType", "LIGHT_COLOR", "light"},
        {"flash.text.TextDisplayMode", "CRT", "crt"},         {"flash.text.TextDisplayMode", "DEFAULT", "default"},
        {"flash.text.TextDisplayMode", "LCD", "lcd"},         {"flash.text.TextFieldAutoSize", "CENTER", "center"},
        {"flash.text.TextFieldAutoSize", "NONE", "none"},     {"flash.text.TextFieldAutoSize", "RIGHT", "right"},
        {"flash.text.TextFieldType", "DYNAMIC", "dynamic"},   {"flash.text.TextFieldType", "INPUT", "input"},
        {"flash.text.TextFormatAlign", "JUSTIFY", "justify"}, {"flash.text.TextFormatAlign", "CENTER", "center"},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(Get(ClassOf(c.Class), c.Name)), c.Value) << c.Class << "." << c.Name;
    // Constants cannot be written.
    ScriptClass* align = ClassOf("flash.text.TextFormatAlign");
    Set(align, "LEFT", Text("right"));
    VM->ClearExceptionPending();
    EXPECT_EQ(Show(Get(align, "LEFT")), "left");
}

TEST_F(TextClassesTest, StyleSheetAndRendererOnlyWarn)
{
    ScriptObject* sheet = New("flash.text.StyleSheet");
    ASSERT_NE(sheet, nullptr);
    Call(sheet, "parseCSS", {Text("p { color: #ff0000; }")});
    EXPECT_TRUE(Get(sheet, "styleNames").IsNull());
    EXPECT_TRUE(Call(sheet, "getStyle", {Text("p")}).IsNull());
    EXPECT_TRUE(Call(sheet, "transform", {ScriptValue(New("flash.text.TextFormat"))}).IsNull());
    Call(sheet, "setStyle", {Text("p"), Null()});
    Call(sheet, "clear");
    const std::string tail = "() is not supported because core dependencies have been removed\n";
    EXPECT_EQ(Out.Lines, (std::vector<std::string>{"2:The method StyleSheet::parseCSS" + tail,
                                                   "2:The method StyleSheet::styleNamesGet" + tail,
                                                   "2:The method StyleSheet::getStyle" + tail,
                                                   "2:The method StyleSheet::transform" + tail,
                                                   "2:The method StyleSheet::setStyle" + tail,
                                                   "2:The method StyleSheet::clear" + tail}));
    // Dynamic, so scripts may add properties.
    EXPECT_TRUE(Set(sheet, "custom", Num(1)));
    EXPECT_EQ(Show(Get(sheet, "custom")), "1");

    Out.Lines.clear();
    ScriptObject* renderer = New("flash.text.TextRenderer");
    Set(renderer, "displayMode", Text("lcd"));
    CallClass("flash.text.TextRenderer", "setAdvancedAntiAliasingTable", {Text("a"), Text("b"), Text("c"), Null()});
    EXPECT_EQ(Out.Lines, (std::vector<std::string>{"2:The method displayMode() is not implemented\n",
                                                   "2:The method setAdvancedAntiAliasingTable() is not implemented\n"}));
}

TEST_F(TextClassesTest, RecordsOfNumbers)
{
    ScriptObject* csm = New("flash.text.CSMSettings", {Num(1), Num(2), Num(3)});
    for (const char* name : {"fontSize", "insideCutoff", "outsideCutoff"}) EXPECT_EQ(NumberOf(Get(csm, name)), 0);
    Set(csm, "fontSize", Num(12));
    EXPECT_EQ(NumberOf(Get(csm, "fontSize")), 12);

    ScriptObject* metrics = New("flash.text.TextLineMetrics", {Num(1), Num(2), Num(3), Num(4), Num(5), Num(6)});
    const char* order[] = {"ascent", "descent", "height", "leading", "width", "x"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(NumberOf(Get(metrics, order[i])), i + 1) << order[i];
    ScriptObject* partial = New("flash.text.TextLineMetrics", {Text("7")});
    EXPECT_EQ(NumberOf(Get(partial, "ascent")), 7);
    EXPECT_EQ(NumberOf(Get(partial, "x")), 0);
}

TEST_F(TextClassesTest, FontOutsideAMovie)
{
    // No movie: nothing embedded or registered, and no device fonts without a provider.
    for (std::vector<ScriptValue> args : {std::vector<ScriptValue>{}, std::vector<ScriptValue>{Bool(true)}}) {
        const ScriptValue list = CallClass("flash.text.Font", "enumerateFonts", args);
        ASSERT_TRUE(list.IsObjectKind() && list.GetObject());
        EXPECT_EQ(Show(Get(static_cast<ScriptObject*>(list.GetObject()), "length")), "0");
    }
    ScriptObject* font = New("flash.text.Font");
    for (const char* name : {"fontName", "fontStyle", "fontType"}) EXPECT_TRUE(Get(font, name).IsNull()) << name;
    EXPECT_FALSE(Call(font, "hasGlyphs", {Text("")}).ToBoolean());

    for (const ScriptValue& refused : {Null(), Num(1), ClassValue("flash.text.TextFormat")}) {
        CallClass("flash.text.Font", "registerFont", {refused});
        EXPECT_EQ(PendingError(), "ArgumentError 2136");
    }
    CallClass("flash.text.Font", "registerFont", {ClassValue("flash.text.Font")});
    EXPECT_EQ(PendingError(), "");
}
