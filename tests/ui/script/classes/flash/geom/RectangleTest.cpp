// Rectangle: the edge and corner accessors, containment with its inclusive and exclusive edges,
// touching rectangles, NaN sizes, intersection and union in their order of cases, and the
// errors of null and foreign arguments.
#include "GeomTestSupport.h"

#include <cmath>

using namespace GeomTest;

namespace {

class RectangleTest : public GeomTestBase {
protected:
    ScriptObject* Rect(double x, double y, double w, double h) { return NewWith("flash.geom.Rectangle", {x, y, w, h}); }
};

const double NaN = std::nan("");

} // namespace

TEST_F(RectangleTest, ConstructionAndAccessors)
{
    ScriptObject* empty = New("flash.geom.Rectangle");
    EXPECT_EQ(Text(empty), "(x=0, y=0, w=0, h=0)");
    EXPECT_TRUE(Call(empty, "isEmpty").ToBoolean());
    EXPECT_EQ(Text(NewWith("flash.geom.Rectangle", {1, 2})), "(x=1, y=2, w=0, h=0)");

    struct Case {
        const char* Member;
        double Value;
        const char* Text;
    } sets[] = {
        {"left", 3, "(x=3, y=0, w=7, h=10)"},  {"left", 12, "(x=12, y=0, w=-2, h=10)"},
        {"top", 4, "(x=0, y=4, w=10, h=6)"},   {"right", 1, "(x=0, y=0, w=1, h=10)"},
        {"bottom", 2, "(x=0, y=0, w=10, h=2)"},
    };
    for (const Case& c : sets) {
        ScriptObject* r = Rect(0, 0, 10, 10);
        Set(r, c.Member, Num(c.Value));
        EXPECT_EQ(Text(r), c.Text) << c.Member;
    }
    ScriptObject* r = Rect(1, 2, 3, 4);
    EXPECT_EQ(Text(Get(r, "topLeft")), "(x=1, y=2)");
    EXPECT_EQ(Text(Get(r, "bottomRight")), "(x=4, y=6)");
    EXPECT_EQ(Text(Get(r, "size")), "(x=3, y=4)");
    EXPECT_EQ(NumberOf(Get(r, "right")), 4);
    EXPECT_EQ(NumberOf(Get(r, "bottom")), 6);
    Set(r, "topLeft", ScriptValue(NewPoint(0, 0)));
    EXPECT_EQ(Text(r), "(x=0, y=0, w=4, h=6)");
    Set(r, "bottomRight", ScriptValue(NewPoint(2, 3)));
    EXPECT_EQ(Text(r), "(x=0, y=0, w=2, h=3)");
    Set(r, "size", ScriptValue(NewPoint(5, 5)));
    EXPECT_EQ(Text(Call(r, "clone")), "(x=0, y=0, w=5, h=5)");
    Call(r, "inflate", {Num(-6), Num(0)});
    EXPECT_EQ(Text(r), "(x=6, y=0, w=-7, h=5)");
    EXPECT_TRUE(Call(r, "isEmpty").ToBoolean());
    Call(r, "offsetPoint", {ScriptValue(NewPoint(1, 1))});
    EXPECT_EQ(Text(r), "(x=7, y=1, w=-7, h=5)");
    Call(r, "setEmpty");
    EXPECT_EQ(Text(r), "(x=0, y=0, w=0, h=0)");
}

TEST_F(RectangleTest, Containment)
{
    ScriptObject* r = Rect(0, 0, 10, 10);
    struct Case {
        double X, Y;
        bool Inside;
    } points[] = {{0, 0, true}, {10, 5, false}, {5, 10, false}, {9.999, 9.999, true}, {NaN, 1, false}, {-1, 1, false}};
    for (const Case& c : points) {
        EXPECT_EQ(Call(r, "contains", {Num(c.X), Num(c.Y)}).ToBoolean(), c.Inside) << c.X << "," << c.Y;
        EXPECT_EQ(Call(r, "containsPoint", {ScriptValue(NewPoint(c.X, c.Y))}).ToBoolean(), c.Inside);
    }
    struct RectCase {
        double X, Y, W, H;
        bool Inside;
    } rects[] = {
        {0, 0, 10, 10, true}, {2, 2, 8, 8, true},  {2, 2, 9, 8, false}, {-1, 0, 5, 5, false},
        {5, 5, 0, 0, true},   {0, 0, 0, 0, false}, {10, 5, 0, 0, false}, {2, 2, NaN, 1, false},
    };
    for (const RectCase& c : rects)
        EXPECT_EQ(Call(r, "containsRect", {ScriptValue(Rect(c.X, c.Y, c.W, c.H))}).ToBoolean(), c.Inside)
            << c.X << "," << c.Y << "," << c.W << "," << c.H;
}

TEST_F(RectangleTest, IntersectionUnionAndEquality)
{
    struct Case {
        double A[4], B[4];
        bool Intersects;
        const char* Intersection;
        const char* Union;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, true, "(x=10, y=0, w=0, h=5)", "(x=0, y=0, w=15, h=10)"},
        {{0, 0, 10, 10}, {10, 10, 5, 5}, true, "(x=10, y=10, w=0, h=0)", "(x=0, y=0, w=15, h=15)"},
        {{0, 0, 10, 10}, {0, 0, 0, 10}, false, "(x=0, y=0, w=0, h=0)", "(x=0, y=0, w=10, h=10)"},
        {{0, 0, 10, 10}, {2, 3, 4, 20}, true, "(x=2, y=3, w=4, h=7)", "(x=0, y=0, w=10, h=23)"},
        {{0, 0, 10, 10}, {11, 0, 5, 5}, false, "(x=0, y=0, w=0, h=0)", "(x=0, y=0, w=16, h=10)"},
        {{1, 1, 0, 0}, {2, 2, 0, 0}, false, "(x=0, y=0, w=0, h=0)", "(x=1, y=1, w=0, h=0)"},
        {{1, 1, 0, 0}, {2, 2, 3, 3}, false, "(x=0, y=0, w=0, h=0)", "(x=2, y=2, w=3, h=3)"},
        {{0, 0, NaN, 10}, {0, 0, 10, 10}, false, "(x=0, y=0, w=0, h=0)", "(x=0, y=0, w=10, h=10)"},
    };
    for (const Case& c : cases) {
        ScriptObject* a = Rect(c.A[0], c.A[1], c.A[2], c.A[3]);
        ScriptValue b(Rect(c.B[0], c.B[1], c.B[2], c.B[3]));
        SCOPED_TRACE(Text(a) + " " + Text(b));
        EXPECT_EQ(Call(a, "intersects", {b}).ToBoolean(), c.Intersects);
        EXPECT_EQ(Text(Call(a, "intersection", {b})), c.Intersection);
        EXPECT_EQ(Text(Call(a, "union", {b})), c.Union);
    }
    ScriptObject* r = Rect(1, 2, 3, 4);
    EXPECT_TRUE(Call(r, "equals", {ScriptValue(Rect(1, 2, 3, 4))}).ToBoolean());
    EXPECT_FALSE(Call(r, "equals", {ScriptValue(Rect(1, 2, 3, 5))}).ToBoolean());
    ScriptObject* nan = Rect(0, 0, NaN, 1);
    EXPECT_FALSE(Call(nan, "equals", {ScriptValue(nan)}).ToBoolean());
    EXPECT_FALSE(Call(nan, "isEmpty").ToBoolean());
}

TEST_F(RectangleTest, NullAndForeignArguments)
{
    ScriptObject* r = Rect(1, 2, 3, 4);
    ScriptValue foreign(New("flash.utils.ByteArray"));
    for (const char* member : {"containsPoint", "containsRect", "equals", "inflatePoint", "intersection", "intersects",
                               "offsetPoint", "union"}) {
        SCOPED_TRACE(member);
        Call(r, member, {Null()});
        EXPECT_EQ(PendingError(), "TypeError 1009");
        Call(r, member, {foreign});
        EXPECT_EQ(PendingError(), "TypeError 1034");
    }
    for (const char* setter : {"topLeft", "bottomRight", "size"}) {
        Set(r, setter, Null());
        EXPECT_EQ(PendingError(), "TypeError 1009") << setter;
    }
    EXPECT_EQ(Text(r), "(x=1, y=2, w=3, h=4)");
}
