// ColorTransform: defaults and partial construction, the color word in both directions with
// offsets outside 0..255, concatenation order and refused arguments.
#include "GeomTestSupport.h"

#include "ui/script/classes/flash/geom/ColorTransform.h"

using namespace GeomTest;

namespace {

class ColorTransformTest : public GeomTestBase {
protected:
    instance::ColorTransform* CT(std::vector<double> values = {})
    {
        return dynamic_cast<instance::ColorTransform*>(NewWith("flash.geom.ColorTransform", std::move(values)));
    }
};

} // namespace

TEST_F(ColorTransformTest, ConstructionAndText)
{
    EXPECT_EQ(Text(CT()), "(redMultiplier=1, greenMultiplier=1, blueMultiplier=1, alphaMultiplier=1, redOffset=0, "
                          "greenOffset=0, blueOffset=0, alphaOffset=0)");
    EXPECT_EQ(Text(CT({0.5, 0.25, 2})), "(redMultiplier=0.5, greenMultiplier=0.25, blueMultiplier=2, alphaMultiplier=1, "
                                        "redOffset=0, greenOffset=0, blueOffset=0, alphaOffset=0)");
}

TEST_F(ColorTransformTest, ColorWord)
{
    instance::ColorTransform* t = CT({1, 1, 1, 0.5, 0, 0, 0, 7});
    Set(t, "color", UInt(0xFF8000));
    EXPECT_EQ(Text(t), "(redMultiplier=0, greenMultiplier=0, blueMultiplier=0, alphaMultiplier=0.5, redOffset=255, "
                       "greenOffset=128, blueOffset=0, alphaOffset=7)");
    EXPECT_EQ(NumberOf(Get(t, "color")), 0xFF8000);
    Set(t, "color", UInt(0x12345678));
    EXPECT_EQ(NumberOf(Get(t, "color")), 0x345678);

    struct Case {
        double RedOffset;
        double Color;
    } reds[] = {{-1, 0xFF0000}, {256, 0}, {255.9, 0xFF0000}, {1e300, 0}, {-0.5, 0}};
    for (const Case& c : reds) EXPECT_EQ(NumberOf(Get(CT({1, 1, 1, 1, c.RedOffset}), "color")), c.Color) << c.RedOffset;
}

TEST_F(ColorTransformTest, ConcatAppliesTheArgumentFirst)
{
    instance::ColorTransform* t = CT({0.5, 1, 1, 1, 10});
    Call(t, "concat", {ScriptValue(CT({2, 1, 1, 1, 20}))});
    EXPECT_EQ(t->RedMultiplier, 1);
    EXPECT_EQ(t->RedOffset, 20);
    Call(t, "concat", {Null()});
    EXPECT_EQ(PendingError(), "TypeError 1009");
    Call(t, "concat", {ScriptValue(NewPoint(1, 1))});
    EXPECT_EQ(PendingError(), "TypeError 1034");
    EXPECT_EQ(t->RedOffset, 20);
}
