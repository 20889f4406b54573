// The drawing enumerations read their constants as class slots, and Shader answers undefined with
// its not-implemented line.
#include "DisplayTestSupport.h"

using namespace DisplayTest;

namespace {

class DrawingClassesTest : public DisplayTestBase {};

} // namespace

TEST_F(DrawingClassesTest, EnumerationConstants)
{
    const struct {
        const char* Class;
        const char* Constant;
        const char* Value;
    } cases[] = {
        {"flash.display.BitmapDataChannel", "ALPHA", "8"},   {"flash.display.BitmapDataChannel", "RED", "1"},
        {"flash.display.BitmapDataChannel", "BLUE", "4"},    {"flash.display.CapsStyle", "NONE", "none"},
        {"flash.display.CapsStyle", "SQUARE", "square"},     {"flash.display.GradientType", "RADIAL", "radial"},
        {"flash.display.InterpolationMethod", "RGB", "rgb"}, {"flash.display.InterpolationMethod", "LINEAR_RGB", "linearRGB"},
        {"flash.display.JointStyle", "MITER", "miter"},      {"flash.display.LineScaleMode", "VERTICAL", "vertical"},
        {"flash.display.PixelSnapping", "AUTO", "auto"},     {"flash.display.SpreadMethod", "REFLECT", "reflect"},
    };
    for (const auto& c : cases) {
        ScriptClass* cls = ClassOf(c.Class);
        ASSERT_NE(cls, nullptr) << c.Class;
        EXPECT_EQ(Show(Get(cls, c.Constant)), c.Value) << c.Class << "." << c.Constant;
        EXPECT_FALSE(Set(cls, c.Constant, Num(0)) && Show(Get(cls, c.Constant)) != c.Value) << "constants stay";
        VM->ClearExceptionPending();
    }
}

TEST_F(DrawingClassesTest, ShaderMembersAreNamesOnly)
{
    ScriptObject* shader = New("flash.display.Shader");
    ASSERT_NE(shader, nullptr);
    const ScriptValue data = Get(shader, "data");
    EXPECT_EQ(PendingError(), "");
    EXPECT_TRUE(data.IsUndefined());
    ASSERT_EQ(Out.Lines.size(), 1u);
    EXPECT_EQ(Out.Lines[0].substr(Out.Lines[0].find(':') + 1), "The method data() is not implemented\n");

    ScriptObject* shaderData = New("flash.display.ShaderData");
    ASSERT_NE(shaderData, nullptr);
    EXPECT_TRUE(Set(shaderData, "anything", Num(3)));
    EXPECT_EQ(Show(Get(shaderData, "anything")), "3");
}
