// The conversions between script TextFormats and the engine's character and paragraph formats:
// the clamps, units and presence of each field, both ways.
#include "../utils/UtilsTestSupport.h"

#include "ui/render/text/ParagraphFormat.h"
#include "ui/render/text/TextFormat.h"
#include "ui/script/classes/Array.h"
#include "ui/script/classes/flash/text/TextFormat.h"
#include "ui/script/classes/flash/text/TextFormatConversion.h"

#include <cmath>
#include <string>

using namespace UtilsTest;
namespace T = Vantorium::Render::Text;

namespace {

class TextFormatConversionTest : public UtilsTestBase {
protected:
    instance::TextFormat* NewFormat() { return dynamic_cast<instance::TextFormat*>(New("flash.text.TextFormat")); }
    // The script property read back after a trip through the engine records.
    ScriptValue RoundTrip(const char* name, const ScriptValue& value)
    {
        instance::TextFormat* in = NewFormat();
        Set(in, name, value);
        T::TextFormat text;
        T::ParagraphFormat para;
        EXPECT_TRUE(ScriptToEngineFormats(*VM, *in, text, para));
        instance::TextFormat* out = NewFormat();
        EngineToScriptFormats(*VM, text, para, *out);
        return Get(out, name);
    }
};

} // namespace

TEST_F(TextFormatConversionTest, ValuesComeBackClampedAndInPixels)
{
    struct Case {
        const char* Name;
        ScriptValue In;
        const char* Out;
    } cases[] = {
        {"size", Num(200), "127"},           {"size", Num(12), "12"},          {"size", Text("14"), "14"},
        {"size", Num(-3), "null"},           {"letterSpacing", Num(1.5), "1"}, {"letterSpacing", Num(-2.7), "-2"},
        {"letterSpacing", Num(5000), "720"}, {"color", UInt(0x12345678), "3430008"},
        {"blockIndent", Num(1000), "720"},   {"blockIndent", Num(-5), "0"},     {"indent", Num(-1000), "-720"},
        {"leading", Num(800), "720"},        {"leftMargin", Num(-1), "0"},     {"rightMargin", Num(30), "30"},
        {"align", Text("Center"), "null"},   {"align", Text("justify"), "justify"},
        {"align", Text("center"), "center"}, {"url", Text(""), "null"},        {"url", Text("x.html"), "x.html"},
        {"target", Text("_blank"), "null"},  {"bold", Text("yes"), "true"},    {"italic", Num(0), "false"},
        {"bullet", Bool(true), "true"},      {"kerning", Bool(false), "false"}, {"font", Text("Sans"), "Sans"},
        {"underline", Null(), "null"},
    };
    for (const Case& c : cases) {
        const ScriptValue v = RoundTrip(c.Name, c.In);
        EXPECT_EQ(v.IsNull() ? std::string("null") : Show(v), c.Out) << c.Name << " " << Show(c.In);
    }
    // blockIndent comes back as a uint, the other lengths as Numbers.
    EXPECT_EQ(RoundTrip("blockIndent", Num(3)).GetKind(), ScriptValue::Kind_UInt);
    EXPECT_EQ(RoundTrip("indent", Num(3)).GetKind(), ScriptValue::Kind_Number);
}

TEST_F(TextFormatConversionTest, EngineRecordsHoldTwipsAndPresence)
{
    instance::TextFormat* in = NewFormat();
    Set(in, "size", Num(200));
    Set(in, "letterSpacing", Num(-2.7));
    Set(in, "color", UInt(0x12345678));
    Set(in, "bold", Bool(true));
    T::TextFormat text;
    T::ParagraphFormat para;
    ASSERT_TRUE(ScriptToEngineFormats(*VM, *in, text, para));
    EXPECT_EQ(text.FontSize, 2540);
    EXPECT_EQ(text.LetterSpacing, -54);
    EXPECT_EQ(text.Color, 0xFF345678u);
    EXPECT_TRUE(text.IsSet(T::BoldSet) && text.IsBold());
    EXPECT_FALSE(text.IsSet(T::FontNameSet | T::UrlSet | T::ItalicSet));
    EXPECT_EQ(para.Flags, 0);

    // A negative size leaves the field as it was.
    T::TextFormat sized;
    sized.FontSize = 200;
    sized.PresentMask = T::FontSizeSet;
    Set(in, "size", Num(-3));
    ASSERT_TRUE(ScriptToEngineFormats(*VM, *in, sized, para));
    EXPECT_EQ(sized.FontSize, 200);
}

TEST_F(TextFormatConversionTest, TabStopsAndTarget)
{
    instance::TextFormat* in = NewFormat();
    ScriptObject* stops = VM->MakeArray();
    ScriptValue held;
    held.PickObject(stops);
    auto* list = static_cast<instance::Array*>(stops);
    list->Append(Num(40.9));
    list->Append(Text("80"));
    Set(in, "tabStops", held);
    Set(in, "target", Text("_self"));
    T::TextFormat text;
    T::ParagraphFormat para;
    ASSERT_TRUE(ScriptToEngineFormats(*VM, *in, text, para));
    uint32_t count = 0;
    const uint32_t* positions = para.GetTabStops(&count);
    ASSERT_NE(positions, nullptr);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(positions[0], 40u);
    EXPECT_EQ(positions[1], 80u);

    // Every property is assigned, so what the object held before is gone.
    instance::TextFormat* out = NewFormat();
    Set(out, "target", Text("old"));
    Set(out, "font", Text("old"));
    EngineToScriptFormats(*VM, text, para, *out);
    EXPECT_TRUE(Get(out, "target").IsNull());
    EXPECT_TRUE(Get(out, "font").IsNull());
    EXPECT_EQ(Show(Get(out, "tabStops")), "40,80");
    EXPECT_NE(Get(out, "tabStops").GetObject(), stops);

    // A huge sparse list asks for no more than the cap.
    list->Resize(uint64_t(1) << 31);
    T::ParagraphFormat capped;
    ASSERT_TRUE(ScriptToEngineFormats(*VM, *in, text, capped));
    capped.GetTabStops(&count);
    EXPECT_EQ(count, MaxScriptTabStops);
}
