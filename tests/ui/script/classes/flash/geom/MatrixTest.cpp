// Matrix: construction and text, transforming points, concatenation order, inversion (also of a
// singular matrix), rotation by a quarter turn, boxes and gradient boxes in single precision,
// and refused arguments.
#include "GeomTestSupport.h"

#include "ui/script/classes/flash/geom/Matrix.h"

#include <cmath>

using namespace GeomTest;

namespace {

class MatrixTest : public GeomTestBase {
protected:
    instance::Matrix* M(std::vector<double> values = {})
    {
        return dynamic_cast<instance::Matrix*>(NewWith("flash.geom.Matrix", std::move(values)));
    }
};

} // namespace

TEST_F(MatrixTest, TextsPointsAndConcatenation)
{
    EXPECT_EQ(Text(M()), "(a=1, b=0, c=0, d=1, tx=0, ty=0)");
    EXPECT_EQ(Text(M({2, 3})), "(a=2, b=3, c=0, d=1, tx=0, ty=0)");
    instance::Matrix* m = M({2, 0, 0, 2, 10, 20});
    EXPECT_EQ(Text(Call(m, "transformPoint", {ScriptValue(NewPoint(1, 1))})), "(x=12, y=22)");
    EXPECT_EQ(Text(Call(m, "deltaTransformPoint", {ScriptValue(NewPoint(1, 1))})), "(x=2, y=2)");
    EXPECT_EQ(Text(Call(m, "clone")), Text(m));

    // This matrix first, then the argument.
    instance::Matrix* scale = M({2, 0, 0, 2, 0, 0});
    Call(scale, "concat", {ScriptValue(M({1, 0, 0, 1, 5, 0}))});
    EXPECT_EQ(Text(scale), "(a=2, b=0, c=0, d=2, tx=5, ty=0)");
    instance::Matrix* move = M({1, 0, 0, 1, 5, 0});
    Call(move, "concat", {ScriptValue(M({2, 0, 0, 2, 0, 0}))});
    EXPECT_EQ(Text(move), "(a=2, b=0, c=0, d=2, tx=10, ty=0)");

    Call(move, "scale", {Num(0.5), Num(2)});
    Call(move, "translate", {Num(1), Num(1)});
    EXPECT_EQ(Text(move), "(a=1, b=0, c=0, d=4, tx=6, ty=1)");
    Call(move, "identity");
    EXPECT_EQ(Text(move), "(a=1, b=0, c=0, d=1, tx=0, ty=0)");
}

TEST_F(MatrixTest, InversionAndRotation)
{
    struct Case {
        std::vector<double> Values;
        const char* Inverse;
    } cases[] = {
        {{2, 0, 0, 4, 10, 20}, "(a=0.5, b=0, c=0, d=0.25, tx=-5, ty=-5)"},
        {{0, 0, 0, 0, 3, 4}, "(a=1, b=0, c=0, d=1, tx=-3, ty=-4)"},
        {{1, 2, 2, 4, 1, 1}, "(a=1, b=0, c=0, d=1, tx=-1, ty=-1)"},
        {{0, 1, -1, 0, 0, 0}, "(a=0, b=-1, c=1, d=0, tx=0, ty=0)"},
    };
    for (const Case& c : cases) {
        instance::Matrix* m = M(c.Values);
        Call(m, "invert");
        EXPECT_EQ(Text(m), c.Inverse);
    }
    instance::Matrix* r = M();
    Call(r, "rotate", {Num(M_PI / 2)});
    EXPECT_NEAR(r->A, 0, 1e-15);
    EXPECT_EQ(r->B, 1);
    EXPECT_EQ(r->C, -1);
    EXPECT_NEAR(r->D, 0, 1e-15);
    // The rotation also turns the translation.
    instance::Matrix* t = M({1, 0, 0, 1, 10, 0});
    Call(t, "rotate", {Num(M_PI / 2)});
    EXPECT_NEAR(t->Tx, 0, 1e-14);
    EXPECT_EQ(t->Ty, 10);
}

TEST_F(MatrixTest, BoxesAndGradientBoxes)
{
    instance::Matrix* box = M();
    Call(box, "createBox", {Num(2), Num(3)});
    EXPECT_EQ(Text(box), "(a=2, b=0, c=0, d=3, tx=0, ty=0)");
    Call(box, "createBox", {Num(2), Num(3)});
    EXPECT_EQ(Text(box), "(a=4, b=0, c=0, d=9, tx=0, ty=0)");
    instance::Matrix* moved = M();
    Call(moved, "createBox", {Num(1), Num(1), Num(0), Num(5), Num(6)});
    EXPECT_EQ(Text(moved), "(a=1, b=0, c=0, d=1, tx=5, ty=6)");

    instance::Matrix* g = M({9, 9, 9, 9, 9, 9});
    Call(g, "createGradientBox", {Num(1638.4), Num(819.2)});
    EXPECT_EQ(g->A, 1);
    EXPECT_EQ(g->D, 0.5);
    EXPECT_EQ(g->B, 0);
    EXPECT_EQ(g->C, 0);
    EXPECT_EQ(g->Tx, double(819.2f));
    EXPECT_EQ(g->Ty, double(409.6f));

    Render::Matrix2x4 f;
    M({0.1, 0, 0, 1, 2.5, 3})->GetMatrix2x4(f);
    EXPECT_EQ(f.M[0][0], 0.1f);
    EXPECT_EQ(f.M[0][3], 2.5f);
    EXPECT_EQ(f.M[1][3], 3.0f);
}

TEST_F(MatrixTest, RefusedArguments)
{
    instance::Matrix* m = M({2, 0, 0, 2, 1, 1});
    for (const char* member : {"concat", "transformPoint", "deltaTransformPoint"}) {
        Call(m, member, {Null()});
        EXPECT_EQ(PendingError(), "TypeError 1009") << member;
    }
    Call(m, "concat", {ScriptValue(NewPoint(1, 1))});
    EXPECT_EQ(PendingError(), "TypeError 1034");
    EXPECT_EQ(Text(m), "(a=2, b=0, c=0, d=2, tx=1, ty=1)");
}
