// Point: construction and texts, the arithmetic members, IEEE comparisons, normalize's zero and
// NaN cases, the class functions and the errors of null and foreign arguments.
#include "GeomTestSupport.h"

#include <cmath>

using namespace GeomTest;

namespace {

class PointTest : public GeomTestBase {};

} // namespace

TEST_F(PointTest, ConstructionTextsAndArithmetic)
{
    EXPECT_EQ(Text(New("flash.geom.Point")), "(x=0, y=0)");
    ScriptObject* p = NewPoint(1.5, -2);
    EXPECT_EQ(Text(p), "(x=1.5, y=-2)");
    EXPECT_EQ(NumberOf(Get(NewPoint(3, 4), "length")), 5);
    EXPECT_EQ(Text(Call(p, "add", {ScriptValue(NewPoint(1, 1))})), "(x=2.5, y=-1)");
    EXPECT_EQ(Text(Call(p, "subtract", {ScriptValue(NewPoint(1, 1))})), "(x=0.5, y=-3)");
    EXPECT_EQ(Text(Call(p, "clone")), "(x=1.5, y=-2)");
    Call(p, "offset", {Num(1), Num(2)});
    EXPECT_EQ(Text(p), "(x=2.5, y=0)");
    EXPECT_TRUE(Set(p, "x", Text("7")));
    EXPECT_EQ(NumberOf(Get(p, "x")), 7);
}

TEST_F(PointTest, EqualsAndNormalize)
{
    const double nan = std::nan("");
    struct Case {
        double X, Y, OtherX, OtherY;
        bool Equal;
    } equals[] = {{1, 2, 1, 2, true}, {0, 0, -0.0, 0, true}, {nan, 0, nan, 0, false}, {1, 2, 2, 1, false}};
    for (const Case& c : equals) EXPECT_EQ(Call(NewPoint(c.X, c.Y), "equals", {ScriptValue(NewPoint(c.OtherX, c.OtherY))}).ToBoolean(), c.Equal);

    struct NormalizeCase {
        double X, Y, Length;
        const char* Text;
    } normalize[] = {
        {3, 4, 10, "(x=6, y=8)"}, {0, 0, 1, "(x=0, y=0)"}, {0, -0.0, 1, "(x=0, y=0)"}, {nan, 1, 1, "(x=NaN, y=NaN)"},
    };
    for (const NormalizeCase& c : normalize) {
        ScriptObject* p = NewPoint(c.X, c.Y);
        Call(p, "normalize", {Num(c.Length)});
        EXPECT_EQ(Text(p), c.Text);
    }
    // Exactly -0 after normalize of (0, -0): the sign is dropped.
    ScriptObject* z = NewPoint(0, -0.0);
    Call(z, "normalize", {Num(1)});
    EXPECT_FALSE(std::signbit(NumberOf(Get(z, "y"))));
}

TEST_F(PointTest, ClassFunctions)
{
    ScriptValue a(NewPoint(0, 0)), b(NewPoint(4, 2));
    EXPECT_EQ(Text(CallClass("flash.geom.Point", "interpolate", {a, b, Num(0.5)})), "(x=2, y=1)");
    EXPECT_EQ(Text(CallClass("flash.geom.Point", "interpolate", {a, b, Num(1)})), "(x=0, y=0)");
    EXPECT_EQ(NumberOf(CallClass("flash.geom.Point", "distance", {ScriptValue(NewPoint(0, 0)), ScriptValue(NewPoint(3, 4))})), 5);
    EXPECT_EQ(Text(CallClass("flash.geom.Point", "polar", {Num(2), Num(0)})), "(x=2, y=0)");
}

TEST_F(PointTest, NullAndForeignArguments)
{
    ScriptObject* p = NewPoint(1, 1);
    ScriptObject* foreign = New("flash.utils.ByteArray");
    for (const char* member : {"add", "subtract", "equals"}) {
        SCOPED_TRACE(member);
        Call(p, member, {Null()});
        EXPECT_EQ(PendingError(), "TypeError 1009");
        Call(p, member, {ScriptValue(foreign)});
        EXPECT_EQ(PendingError(), "TypeError 1034");
    }
    CallClass("flash.geom.Point", "distance", {ScriptValue(p), Null()});
    EXPECT_EQ(PendingError(), "TypeError 1009");
    CallClass("flash.geom.Point", "interpolate", {Null(), ScriptValue(p), Num(1)});
    EXPECT_EQ(PendingError(), "TypeError 1009");
    Call(p, "add");
    EXPECT_EQ(PendingError(), "ArgumentError 1063");
}
