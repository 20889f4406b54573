#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMath.h"
#include "sdk/core/QelMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using V4 = QelVector4;

QelMatrix MatrixFromArray(const double (&m)[16])
{
    return QelMatrix(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14],
                     m[15]);
}

void ExpectMatrixNear(const QelMatrix& a, const QelMatrix& b, double tolerance)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.data[i], b.data[i], tolerance) << "element " << i;
}

void ExpectPointNear(const QelVector4& a, const QelVector4& b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

} // namespace

TEST(QelMatrix, StorageIsRowByRow)
{
    const QelMatrix id;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(id.data[i], i % 5 == 0 ? 1.0 : 0.0);

    const QelMatrix m(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.Buffer()[i], i);
    EXPECT_EQ(m.Get(2, 1), 9);
    EXPECT_EQ(m[2][1], 9);
    EXPECT_EQ(m.GetRow(1).w, 7);
    EXPECT_EQ(m.GetColumn(1).w, 13);
    EXPECT_EQ(m.Transpose().Get(1, 2), 9);

    QelMatrix n;
    n.Set(3, 0, 5);
    n.SetRow(1, {1, 2, 3, 4});
    n.SetColumn(2, {7, 8, 9, 10});
    EXPECT_EQ(n.data[12], 5);
    EXPECT_EQ(n.data[4], 1);
    EXPECT_EQ(n.data[6], 8); // the column write came last
    EXPECT_EQ(n.data[14], 10);
    n.SetIdentity();
    EXPECT_EQ(n, QelMatrix());
}

TEST(QelMatrix, IndicesOutsideTheMatrixAreIgnored)
{
    QelMatrix m;
    const QelMatrix before = m;
    m.Set(4, 0, 9);
    m.Set(0, -1, 9);
    m.SetRow(4, {9, 9, 9, 9});
    m.SetColumn(-1, {9, 9, 9, 9});
    EXPECT_EQ(m.Compare(before, 0.0), 0);
    EXPECT_EQ(m.Get(0, 4), 0.0);
    EXPECT_TRUE(m.GetRow(7).IsZero(4));
    EXPECT_TRUE(m.GetColumn(-2).IsZero(4));
}

TEST(QelMatrix, ProductAppliesTheRightOperandFirst)
{
    QelMatrix translate;
    translate.SetRow(3, {10, 0, 0, 1});
    QelMatrix scale;
    scale.Set(0, 0, 2);
    // Scale then translate: (1, 0, 0) -> (2, 0, 0) -> (12, 0, 0).
    ExpectPointNear((translate * scale).TransformPoint({1, 0, 0, 1}), {12, 0, 0, 1});
    // Translate then scale: (1, 0, 0) -> (11, 0, 0) -> (22, 0, 0).
    ExpectPointNear((scale * translate).TransformPoint({1, 0, 0, 1}), {22, 0, 0, 1});

    const QelMatrix a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const QelMatrix b(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0);
    // (A * B)(i, j) = sum B(i, k) A(k, j): B permutes A's rows.
    const QelMatrix ab = a * b;
    EXPECT_EQ(ab.GetRow(0).x, 5);
    EXPECT_EQ(ab.GetRow(2).x, 13);
    QelMatrix inPlace = a;
    inPlace *= b;
    EXPECT_EQ(inPlace.Compare(ab, 0.0), 0);
}

TEST(QelMatrix, ElementwiseArithmetic)
{
    const QelMatrix a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const QelMatrix sum = a + a;
    const QelMatrix twice = a * 2.0;
    EXPECT_EQ(sum.Compare(twice, 0.0), 0);
    EXPECT_EQ((sum - a).Compare(a, 0.0), 0);
    EXPECT_EQ((-a).data[15], -16);
    QelMatrix c = a;
    c += a;
    c -= a;
    c *= 3.0;
    EXPECT_EQ(c.data[7], 24);
}

TEST(QelMatrix, InverseOfInvertibleMatrices)
{
    // Includes ties in the first pivot column (rows 0 and 1, then rows 2 and 3) and a
    // projective bottom row.
    const double cases[][16] = {
        {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1},
        {2, 1, 0, 0, 2, -1, 3, 0, 1, 0, 1, 2, -1, 4, 0, 1},
        {1, 1, 0, 2, -1, 2, 1, 0, 3, 0, 1, 1, 3, 1, 0, 4},
        {3, 1, 0, 2, 2, 2, 1, 0, 3, 0, 1, 1, 1, 1, 4, 4},
        {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0},
        {1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 1, -1, 0, 0, 2, 1},
        {1e-3, 5, 0, 0, 7, 1e-3, 0, 0, 0, 0, 1, 1, 0, 0, -1, 1},
    };
    for (const auto& values : cases) {
        const QelMatrix m = MatrixFromArray(values);
        const QelMatrix inv = m.Inverse();
        ExpectMatrixNear(m * inv, QelMatrix(), 1e-12);
        ExpectMatrixNear(inv * m, QelMatrix(), 1e-12);
    }
}

TEST(QelMatrix, InverseOfSingularMatricesIsTheIdentity)
{
    const double cases[][16] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // zero matrix
        {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 1, 0, 0, 1},  // zero row
        {0, 2, 3, 4, 0, 1, 0, 0, 0, 6, 7, 8, 0, 0, 0, 1},  // zero column 0
        {1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1},  // equal rows
        {1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1},  // column 2 dies in elimination
        {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 3},  // last pivot exactly zero
    };
    for (const auto& values : cases) {
        const QelMatrix m = MatrixFromArray(values);
        const QelMatrix inv = m.Inverse();
        EXPECT_EQ(inv.Compare(QelMatrix(), 0.0), 0);
        // A caller tells a singular matrix by an identity result for a matrix that is not one.
        EXPECT_NE(m, QelMatrix());
    }
}

TEST(QelMatrix, NearlySingularMatricesStillInvert)
{
    QelMatrix tiny;
    tiny.Set(3, 3, 1e-12);
    EXPECT_DOUBLE_EQ(tiny.Inverse().Get(3, 3), 1e12);

    // Two nearly dependent rows; the inverse is large but exact enough to undo the matrix.
    const QelMatrix m(1, 1, 0, 0, 1, 1 + 1e-9, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const QelMatrix inv = m.Inverse();
    EXPECT_NEAR(inv.Get(0, 0) * 1e-9, 1.0, 1e-6);
    ExpectMatrixNear(m * inv, QelMatrix(), 1e-6);
}

TEST(QelMatrix, DeterminantIsOfTheUpperLeftBlock)
{
    QelMatrix m;
    m.Set(3, 3, 5);
    EXPECT_EQ(m.Determinant(), 1);
    const QelMatrix n(2, 0, 1, 9, 1, 3, 2, 9, 1, 1, 2, 9, 9, 9, 9, 9);
    EXPECT_DOUBLE_EQ(n.Determinant(), 6);
}

TEST(QelMatrix, TransformPointIsProjective)
{
    QelMatrix m;
    m.Set(2, 3, 1);
    m.Set(3, 3, 0);
    // w' = z = 3.
    ExpectPointNear(m.TransformPoint({1, 2, 3, 42}), {1.0 / 3, 2.0 / 3, 1, 1}, 1e-15);
    QelMatrix t;
    t.SetRow(3, {1, 2, 3, 1});
    ExpectPointNear(t.TransformPoint({1, 1, 1, 0}), {2, 3, 4, 1}, 0);
}

TEST(QelMatrix, ComparisonAndTheAffineMatrix)
{
    QelMatrix a;
    QelMatrix b;
    b.Set(2, 2, 1 + 5e-7);
    EXPECT_TRUE(a == b);
    EXPECT_NE(a.Compare(b, 0.0), 0);
    b.Set(2, 2, 1 + 2e-6);
    EXPECT_TRUE(a != b);

    QelAffineMatrix affine(V4{1, 2, 3, 0}, V4{10, 20, 30, 0}, V4{1, 2, 3, 0});
    const QelMatrix fromAffine(affine);
    EXPECT_EQ(fromAffine.Compare(affine, 0.0), 0);
    EXPECT_TRUE(fromAffine == affine);
    EXPECT_FALSE(fromAffine != affine);
    EXPECT_TRUE(QelMatrix() != affine);

    QelMatrix trs;
    trs.SetTRS({1, 2, 3, 0}, {10, 20, 30, 0}, {1, 2, 3, 0});
    EXPECT_EQ(trs.Compare(affine, 0.0), 0);
    EXPECT_EQ(QelMatrix(V4{1, 2, 3, 0}, V4{10, 20, 30, 0}, V4{1, 2, 3, 0}).Compare(affine, 0.0), 0);
}

TEST(QelMatrix, ViewMatrices)
{
    const QelVector4 eye(0, 0, 5, 1);
    const QelVector4 target(0, 0, 0, 1);
    const QelVector4 up(0, 1, 0, 0);
    QelMatrix look;
    look.SetLookAt(eye, target, up);
    QelMatrix expected;
    expected.Set(3, 2, -5);
    ExpectMatrixNear(look, expected, 0);

    QelMatrix lookTo;
    lookTo.SetLookTo(eye, {0, 0, -1, 0}, up);
    ExpectMatrixNear(lookTo, look, 0);

    // Left-handed: the target lies down +z, the right axis flips.
    QelMatrix left;
    left.SetLookAtLeftHanded(eye, target, up);
    ExpectPointNear(left.TransformPoint(target), {0, 0, 5, 1});
    ExpectPointNear(left.TransformPoint({1, 0, 5, 1}), {-1, 0, 0, 1});
    QelMatrix leftTo;
    leftTo.SetLookToLeftHanded(eye, {0, 0, -3, 0}, up);
    ExpectMatrixNear(leftTo, left, 1e-15);

    // A general view: eye to origin, target down -z, up stays up.
    const QelVector4 e2(3, 4, 5, 1), t2(-1, 2, 0, 1);
    QelMatrix view;
    view.SetLookAt(e2, t2, {0, 1, 0, 0});
    ExpectPointNear(view.TransformPoint(e2), {0, 0, 0, 1});
    const QelVector4 seen = view.TransformPoint(t2);
    EXPECT_NEAR(seen.x, 0, 1e-12);
    EXPECT_NEAR(seen.y, 0, 1e-12);
    EXPECT_NEAR(seen.z, -e2.Distance(t2), 1e-12);

    // A zero forward direction gives a finite (degenerate) matrix.
    QelMatrix degenerate;
    degenerate.SetLookAt(eye, eye, up);
    for (double d : degenerate.data) EXPECT_TRUE(std::isfinite(d));
}

TEST(QelMatrix, DecomposeEulerForm)
{
    const QelVector4 t(1, -2, 3, 1), r(10, -20, 30, 0), s(2, 3, 4, 1);
    const QelMatrix m(t, r, s);
    QelVector4 dt, dr, shear, ds;
    double sign = 0;
    m.Decompose(dt, dr, shear, ds, sign);
    ExpectPointNear(dt, t);
    ExpectPointNear(dr, r, 1e-9);
    ExpectPointNear(ds, s, 1e-12);
    EXPECT_NEAR(shear.Length(), 0, 1e-12);
    EXPECT_EQ(sign, 1);

    // A shear of row 1 along row 0.
    const QelMatrix sheared(1, 0, 0, 0, 0.5, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    sheared.Decompose(dt, dr, shear, ds, sign);
    EXPECT_NEAR(shear.x, 0.5, 1e-15);
    EXPECT_NEAR(shear.y, 0, 1e-15);
    ExpectPointNear(ds, {1, 1, 1, 1}, 1e-15);
    ExpectPointNear(dr, {0, 0, 0, 0}, 1e-12);
}

TEST(QelMatrix, DecomposeReflectionAndZeroRow)
{
    const QelMatrix mirror(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    QelVector4 t, r, shear, s;
    double sign = 0;
    mirror.Decompose(t, r, shear, s, sign);
    EXPECT_EQ(sign, -1);
    ExpectPointNear(s, {1, 1, 1, 1}, 0);
    // The rotation rows (1, 0, 0), (0, -1, 0), (0, 0, -1): a half turn about X.
    EXPECT_NEAR(std::fabs(r.x), 180, 1e-12);
    EXPECT_NEAR(r.y, 0, 1e-12);
    EXPECT_NEAR(r.z, 0, 1e-12);

    const QelMatrix flat(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1);
    sign = 7;
    flat.Decompose(t, r, shear, s, sign);
    EXPECT_EQ(sign, 7); // a degenerate matrix leaves the sign alone
    ExpectPointNear(t, {4, 5, 6, 1}, 0);
    EXPECT_EQ(s.y, 0);
    EXPECT_TRUE(std::isfinite(shear.x) && std::isfinite(shear.y) && std::isfinite(shear.z));
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
}
