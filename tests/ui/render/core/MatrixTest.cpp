#include "ui/render/core/Cxform.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/Matrix3x4.h"
#include "ui/render/core/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Vantorium::Render;

namespace {

Matrix2x4 Rotation90()
{
    Matrix2x4 m;
    m.AppendRotation(float(std::numbers::pi / 2));
    return m;
}

void ExpectPoint(const Matrix2x4& m, float x, float y, float ex, float ey)
{
    float ox, oy;
    m.TransformPoint(x, y, &ox, &oy);
    EXPECT_NEAR(ox, ex, 1e-5f);
    EXPECT_NEAR(oy, ey, 1e-5f);
}

} // namespace

TEST(RenderMatrix2x4, InverseOfScaleAndTranslation)
{
    Matrix2x4 m = Matrix2x4::Scaling(2, 4);
    m.M[0][3] = 10, m.M[1][3] = 20;
    m.M[0][2] = 7; // the third column is left alone by the inverse
    Matrix2x4 inv;
    inv.M[0][2] = 3;
    inv.SetInverse(m);
    EXPECT_FLOAT_EQ(inv.M[0][0], 0.5f);
    EXPECT_FLOAT_EQ(inv.M[1][1], 0.25f);
    EXPECT_FLOAT_EQ(inv.M[0][3], -5);
    EXPECT_FLOAT_EQ(inv.M[1][3], -5);
    EXPECT_FLOAT_EQ(inv.M[0][2], 3);
    Matrix2x4 back = inv;
    back.Invert();
    ExpectPoint(back, 1, 1, 12, 24);
}

TEST(RenderMatrix2x4, SingularInverseIsTheNegatedTranslation)
{
    Matrix2x4 m = Matrix2x4::Scaling(0, 3);
    m.M[0][3] = 6, m.M[1][3] = -8;
    Matrix2x4 inv;
    inv.SetInverse(m);
    EXPECT_EQ(inv, Matrix2x4::Translation(-6, 8));
}

TEST(RenderMatrix2x4, ProductsApplyInTheirOrder)
{
    // SetProduct(a, b): b first. Translation (10, 0) after a scale by 2 maps (1, 1) to (12, 2).
    Matrix2x4 r;
    Matrix2x4::SetProduct(&r, Matrix2x4::Translation(10, 0), Matrix2x4::Scaling(2, 2));
    ExpectPoint(r, 1, 1, 12, 2);
    EXPECT_EQ(r.M[0][2], 0.0f);
    Matrix2x4::SetProduct(&r, Matrix2x4::Scaling(2, 2), Matrix2x4::Translation(10, 0));
    ExpectPoint(r, 1, 1, 22, 2);

    // Appending a translation (5, 0) to a rotation moves the rotated point by 5 in x.
    Matrix2x4 rot = Rotation90();
    rot.M[0][2] = rot.M[1][2] = 9;
    rot.Append(Matrix2x4::Translation(5, 0));
    ExpectPoint(rot, 1, 0, 5, 1);
    EXPECT_EQ(rot.M[0][2], 0.0f);
    EXPECT_EQ(rot.M[1][2], 0.0f);

    Matrix2x4 two, three;
    two.SetToProduct(Matrix2x4::Scaling(2, 2), Matrix2x4::Translation(1, 0));
    ExpectPoint(two, 1, 1, 3, 2);
    three.SetToProduct3(Matrix2x4::Scaling(2, 2), Matrix2x4::Translation(1, 0), Rotation90());
    ExpectPoint(three, 1, 1, -2, 3);

    Matrix2x4 s = Matrix2x4::Translation(3, 4);
    s.PrependScale(2, 5);
    ExpectPoint(s, 1, 1, 5, 9);
}

TEST(RenderMatrix2x4, TransformBoundsOfARotatedRectangle)
{
    RectF out;
    Rotation90().TransformBounds(&out, RectF{0, 0, 10, 20});
    EXPECT_NEAR(out.x1, -20, 1e-5f);
    EXPECT_NEAR(out.y1, 0, 1e-5f);
    EXPECT_NEAR(out.x2, 0, 1e-5f);
    EXPECT_NEAR(out.y2, 10, 1e-5f);
    Matrix2x4 t = Matrix2x4::Translation(100, 50);
    t.TransformBounds(&out, RectF{-1, -2, 3, 4});
    EXPECT_EQ(out, (RectF{99, 48, 103, 54}));
}

TEST(RenderMatrix3x4, ProductsAndBounds)
{
    Matrix3x4 a = Matrix3x4::From2D(Matrix2x4::Scaling(2, 3));
    a.M[2][3] = 7;
    Matrix3x4 r;
    Matrix3x4::SetProductWith2D(&r, a, Matrix2x4::Translation(1, 1));
    EXPECT_FLOAT_EQ(r.M[0][3], 2);
    EXPECT_FLOAT_EQ(r.M[1][3], 3);
    EXPECT_FLOAT_EQ(r.M[2][3], 7);
    Matrix3x4 p = a;
    p.Prepend(Matrix3x4::From2D(Matrix2x4::Translation(1, 1)));
    EXPECT_EQ(p, r);
    // The z column shifts bounds as a translation would.
    Matrix3x4 z;
    z.M[0][2] = 5;
    RectF out;
    z.TransformBounds(&out, RectF{0, 0, 1, 1});
    EXPECT_EQ(out, (RectF{5, 0, 6, 1}));
}

TEST(RenderMatrix3x4, AffineInverseAndSingularCase)
{
    Matrix3x4 a;
    a.M[0][0] = 2, a.M[0][1] = 1, a.M[1][2] = 4, a.M[2][0] = 1, a.M[2][2] = 3;
    a.M[0][3] = 5, a.M[1][3] = -6, a.M[2][3] = 7;
    Matrix3x4 inv, both;
    inv.SetInverse(a);
    Matrix3x4::SetProduct(&both, inv, a);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(both.M[r][c], r == c ? 1 : 0, 1e-5f) << r << c;
    Matrix3x4 flat; // no z: only the translation is undone
    flat.M[2][2] = 0, flat.M[0][3] = 3, flat.M[2][3] = -2;
    inv.SetInverse(flat);
    Matrix3x4 expected;
    expected.M[0][3] = -3, expected.M[2][3] = 2;
    EXPECT_EQ(inv, expected);
}

TEST(RenderMatrix3x4, EulerAnglesWithScalesDividedOut)
{
    const float half = float(std::numbers::pi / 2);
    const struct {
        float X, Y, Z; // the block built as Rz(z) with the columns scaled
        float Scale;
    } cases[] = {{0, 0, 0.5f, 1}, {0, 0, -0.25f, 3}, {0, 0, half, 2}, {0, 0, -half, 1}};
    for (const auto& k : cases) {
        Matrix3x4 m;
        m.M[0][0] = std::cos(k.Z) * k.Scale, m.M[0][1] = -std::sin(k.Z) * k.Scale;
        m.M[1][0] = std::sin(k.Z) * k.Scale, m.M[1][1] = std::cos(k.Z) * k.Scale;
        m.M[2][2] = k.Scale;
        float x = 9, y = 9, z = 9;
        m.GetEulerAngles(&x, &y, &z);
        EXPECT_NEAR(z, k.Z, 1e-5f);
        EXPECT_NEAR(x, 0, 1e-5f);
        EXPECT_NEAR(y, 0, 1e-5f);
    }
    // About x alone.
    Matrix3x4 rx;
    rx.M[1][1] = std::cos(0.3f), rx.M[1][2] = -std::sin(0.3f), rx.M[2][1] = std::sin(0.3f), rx.M[2][2] = std::cos(0.3f);
    float x = 0, y = 0, z = 0;
    rx.GetEulerAngles(&x, &y, &z);
    EXPECT_NEAR(x, 0.3f, 1e-5f);
    EXPECT_NEAR(z, 0, 1e-6f);
}

TEST(RenderMatrix4x4, Append2DPlacesThe2DMatrixFirst)
{
    Matrix4x4 m;
    m.M[0][0] = 2;
    m.M[3][0] = 1; // perspective term
    m.Append2D(Matrix2x4::Translation(3, 4));
    EXPECT_FLOAT_EQ(m.M[0][3], 6);
    EXPECT_FLOAT_EQ(m.M[1][3], 4);
    EXPECT_FLOAT_EQ(m.M[3][3], 4);
    EXPECT_FLOAT_EQ(m.M[2][2], 1);
}

TEST(RenderCxform, AppendMultipliesAndOffsets)
{
    Cxform a, b;
    a.Mul[0] = 0.5f, a.Add[0] = 10;
    b.Mul[0] = 0.25f, b.Add[0] = 40;
    Cxform r;
    Cxform::Append(&r, a, b);
    EXPECT_FLOAT_EQ(r.Mul[0], 0.125f);
    EXPECT_FLOAT_EQ(r.Add[0], 30); // 10 + 40 x 0.5
    a.Append(b);
    EXPECT_EQ(a, r);
    EXPECT_TRUE(Cxform().IsIdentity());
    Cxform offsets;
    offsets.Add[0] = 255, offsets.Add[3] = -51;
    offsets.NormalizeOffsets();
    EXPECT_EQ(offsets.Add[0], 255 * 0.003921569f);
    EXPECT_FLOAT_EQ(offsets.Add[3], -0.2f);
    EXPECT_EQ(offsets.Mul[0], 1);
}
