#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMath.h"
#include "sdk/core/QelMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using V4 = QelVector4;

void ExpectAffineNear(const QelAffineMatrix& a, const QelAffineMatrix& b, double tolerance)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.data[i], b.data[i], tolerance) << "element " << i;
}

void ExpectXyzNear(const QelVector4& a, const QelVector4& b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The pure rotation of `degrees` about one frame axis.
QelAffineMatrix AxisRotation(int axis, double degrees)
{
    QelVector4 r;
    r.Buffer()[axis] = degrees;
    QelAffineMatrix m;
    m.SetEulerXYZ(r);
    return m;
}

// A sheared, scaled, rotated and translated matrix with garbage in column 3.
QelAffineMatrix Messy()
{
    QelAffineMatrix m(V4{1, 2, 3, 0}, V4{20, -35, 50, 0}, V4{1.5, 0.5, 2, 0});
    m.SetRow(1, m.GetRow(1) + m.GetRow(0) * 0.3);
    m.data[3] = 0.25;
    m.data[7] = -4;
    m.data[11] = 9;
    m.data[15] = 3;
    return m;
}

} // namespace

TEST(QelRotationOrder, TablesAndParity)
{
    const struct {
        const char* name;
        int i, j, k;
        bool odd;
    } expected[] = {{"XYZ", 0, 1, 2, false}, {"XZY", 0, 2, 1, true}, {"YZX", 1, 2, 0, false},
                    {"YXZ", 1, 0, 2, true},  {"ZXY", 2, 0, 1, false}, {"ZYX", 2, 1, 0, true}};
    for (int order = 0; order < 6; ++order) {
        EXPECT_STREQ(kQelRotationOrders[order].name, expected[order].name);
        EXPECT_EQ(kQelRotationOrders[order].i, expected[order].i);
        EXPECT_EQ(kQelRotationOrders[order].j, expected[order].j);
        EXPECT_EQ(kQelRotationOrders[order].k, expected[order].k);
        EXPECT_EQ(QelRotationOrderIsOdd(order), expected[order].odd);
        EXPECT_FALSE(QelRotationOrderRepeatsAxis(order));
    }
    EXPECT_FALSE(QelRotationOrderIsOdd(7));
    EXPECT_FALSE(QelRotationOrderIsOdd(-1));
}

TEST(QelAffineMatrix, TrsExample)
{
    const QelAffineMatrix m(V4{1, 2, 3, 0}, V4{0, 0, 90, 0}, V4{2, 2, 2, 0});
    ExpectXyzNear(m.GetRow(0), {0, 2, 0, 0}, 1e-15);
    ExpectXyzNear(m.GetRow(1), {-2, 0, 0, 0}, 1e-15);
    ExpectXyzNear(m.GetRow(2), {0, 0, 2, 0}, 0);
    EXPECT_EQ(m.GetRow(3).Compare({1, 2, 3, 1}, 0.0), 0);
    EXPECT_EQ(m.GetColumn(3).Compare({0, 0, 0, 1}, 0.0), 0);
    EXPECT_EQ(m.GetColumn(3).w, 1);
    const QelVector4 p = m.TransformPoint({1, 0, 0, 7});
    ExpectXyzNear(p, {1, 4, 3, 0}, 1e-15);
    EXPECT_EQ(p.w, 7);
    EXPECT_EQ(m.Get(3, 1), 2);
    EXPECT_EQ(m.Get(4, 1), 0);
    EXPECT_EQ(m.GetTranslation().Compare({1, 2, 3, 0}, 0.0), 0);
    EXPECT_EQ(m.GetTranslation().w, 0);
}

TEST(QelAffineMatrix, ProductAppliesTheRightOperandFirstAndReadsColumn3AsAffine)
{
    const QelAffineMatrix a(V4{4, -1, 2, 0}, V4{10, 20, 30, 0}, V4{1, 2, 3, 0});
    const QelAffineMatrix b = Messy();
    const QelVector4 p(0.5, -2, 7, 1);
    const QelVector4 direct = (a * b).TransformPoint(p);
    const QelVector4 twoSteps = a.TransformPoint(b.TransformPoint(p));
    ExpectXyzNear(direct, twoSteps, 1e-12);
    EXPECT_EQ((a * b).GetColumn(3).Compare({0, 0, 0, 1}, 0.0), 0);

    QelAffineMatrix c = a;
    c *= b;
    EXPECT_EQ(c.Compare(a * b, 0.0), 0);
}

TEST(QelAffineMatrix, ScalarProductsAndTheTranslation)
{
    QelAffineMatrix a;
    a.SetTranslationOnly({5, 5, 5, 9});
    EXPECT_EQ(a.GetTranslation().Compare({5, 5, 5, 0}, 0.0), 0);
    EXPECT_EQ(a.data[15], 1);
    const QelAffineMatrix twice = a * 2.0;
    EXPECT_TRUE(twice.GetTranslation().IsZero(3));
    EXPECT_EQ(twice.Get(1, 1), 2);
    EXPECT_EQ((a / 4.0).Get(2, 2), 0.25);
    QelAffineMatrix inPlace = a;
    inPlace *= 2.0;
    EXPECT_EQ(inPlace.GetTranslation().Compare({5, 5, 5, 0}, 0.0), 0);
    EXPECT_EQ(inPlace.Get(0, 0), 2);
    inPlace /= 2.0;
    EXPECT_EQ(inPlace.Compare(a, 0.0), 0);
    const QelAffineMatrix negated = -a;
    EXPECT_EQ(negated.data[15], -1);
    EXPECT_EQ(negated.data[12], -5);
}

TEST(QelAffineMatrix, ScalingAndRotationOfAReflection)
{
    QelAffineMatrix m;
    m.SetRow(0, {-1, 0, 0, 0});
    EXPECT_FALSE(m.IsRightHanded());
    EXPECT_EQ(m.GetScaling().Compare({-1, -1, -1, 0}, 0.0), 0);
    const QelVector4 r = m.GetRotation();
    EXPECT_NEAR(std::fabs(r.x), 180, 1e-12);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.z, 0);
    EXPECT_EQ(r.w, 0);

    QelAffineMatrix nan;
    nan.data[5] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(nan.IsRightHanded());
}

TEST(QelAffineMatrix, ComponentSettersRebuildTheMatrix)
{
    const QelVector4 t(1, 2, 3, 0), r(10, 20, 30, 0), s(2, 3, 4, 0);
    QelAffineMatrix m(t, r, s);
    ExpectXyzNear(m.GetTranslation(), t, 0);
    ExpectXyzNear(m.GetRotation(), r, 1e-12);
    ExpectXyzNear(m.GetScaling(), s, 1e-12);

    m.SetTranslation({-1, -2, -3, 0});
    ExpectAffineNear(m, QelAffineMatrix(V4{-1, -2, -3, 0}, r, s), 1e-12);
    m.SetRotation({0, 45, 0, 0});
    ExpectAffineNear(m, QelAffineMatrix(V4{-1, -2, -3, 0}, V4{0, 45, 0, 0}, s), 1e-12);
    m.SetScaling({1, 1, 1, 0});
    ExpectAffineNear(m, QelAffineMatrix(V4{-1, -2, -3, 0}, V4{0, 45, 0, 0}, V4{1, 1, 1, 0}), 1e-12);

    // The shear does not survive a rebuild.
    QelAffineMatrix sheared = Messy();
    sheared.SetScaling({1, 1, 1, 0});
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(sheared.GetRow(i).DotProduct(sheared.GetRow(j)), i == j ? 1.0 : 0.0, 1e-12);
        }
    }
    EXPECT_EQ(sheared.GetColumn(3).Compare({0, 0, 0, 1}, 0.0), 0);

    // A zero axis gives finite angles.
    QelAffineMatrix flat(t, r, V4{0, 1, 1, 0});
    const QelVector4 fr = flat.GetRotation();
    EXPECT_TRUE(std::isfinite(fr.x) && std::isfinite(fr.y) && std::isfinite(fr.z));
}

TEST(QelAffineMatrix, MultiplyRotationAndScaling)
{
    const QelAffineMatrix m(V4{7, 8, 9, 0}, V4{0, 0, 30, 0}, V4{2, 2, 2, 0});
    ExpectXyzNear(m.MultiplyRotation({0, 0, 60, 0}), {0, 0, 90, 0}, 1e-12);
    ExpectXyzNear(m.MultiplyScaling({1, 3, 0.5, 0}), {2, 6, 1, 0}, 1e-12);
    QelAffineMatrix rows;
    rows.ScaleRows({2, 3, 4, 5});
    EXPECT_EQ(rows.data[0], 2);
    EXPECT_EQ(rows.data[5], 3);
    EXPECT_EQ(rows.data[10], 4);
    EXPECT_EQ(rows.data[15], 1);
}

TEST(QelAffineMatrix, InverseAndSingularity)
{
    const QelAffineMatrix m = Messy();
    const QelAffineMatrix inv = m.Inverse();
    ExpectAffineNear(m * inv, QelAffineMatrix(), 1e-12);
    ExpectAffineNear(inv * m, QelAffineMatrix(), 1e-12);

    struct Case {
        QelVector4 scaling;
        bool singular;
    };
    const Case cases[] = {
        {{1, 0, 1, 0}, true},         // a zero axis
        {{1e-6, 1e-6, 1e-5, 0}, true}, // determinant 1e-17
        {{1e-5, 1e-5, 1e-5, 0}, false}, // determinant 1e-15, above 2^-52
        {{-2, 1, 1, 0}, false},
    };
    for (const Case& c : cases) {
        const QelAffineMatrix a(V4{1, 2, 3, 0}, V4{30, 0, 0, 0}, c.scaling);
        // The result stays the identity; the determinant is how a caller tells.
        const bool singular = std::fabs(a.Determinant()) <= kQelEpsilon;
        EXPECT_EQ(singular, c.singular);
        if (c.singular) EXPECT_TRUE(a.Inverse().IsIdentity(0.0));
        else ExpectAffineNear(a * a.Inverse(), QelAffineMatrix(), 1e-9);
    }
    QelAffineMatrix nan;
    nan.data[0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(nan.Inverse().IsIdentity(0.0));
}

TEST(QelAffineMatrix, TransposeComparisonAndIdentity)
{
    const QelAffineMatrix m = Messy();
    const QelAffineMatrix t = m.Transpose();
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_EQ(t.Get(i, j), m.Get(j, i));
    }
    QelAffineMatrix near;
    near.data[13] = 9e-7;
    EXPECT_TRUE(near == QelAffineMatrix());
    EXPECT_TRUE(near.IsIdentity(1e-6));
    EXPECT_FALSE(near.IsIdentity(0.0));
    near.data[13] = 2e-6;
    EXPECT_TRUE(near != QelAffineMatrix());
    EXPECT_DOUBLE_EQ(QelAffineMatrix(V4{0, 0, 0, 0}, V4{0, 0, 0, 0}, V4{2, 3, 4, 0}).Determinant(), 24);
}

TEST(QelAffineMatrix, EulerXyzAndGimbalLock)
{
    QelAffineMatrix m(V4{9, 9, 9, 0}, V4{0, 0, 0, 0}, V4{1, 1, 1, 0});
    m.SetEulerXYZ({10, 25, 40, 0});
    ExpectXyzNear(m.GetEulerXYZ(), {10, 25, 40, 0}, 1e-12);
    EXPECT_EQ(m.GetTranslation().x, 9); // only the 3x3 part was written

    m.SetEulerXYZ({10, 90, 30, 0});
    ExpectXyzNear(m.GetEulerXYZ(), {-20, 90, 0, 0}, 1e-9);

    // Just off the lock, the 2^-19 threshold still reads the lock; the matrix is reproduced.
    QelAffineMatrix lock;
    lock.SetEulerXYZ({10, 90 - 1e-5, 30, 0});
    QelAffineMatrix back;
    back.SetEulerXYZ(lock.GetEulerXYZ());
    ExpectAffineNear(back, lock, 1e-6);
    // The order-aware query has the finer threshold and still separates the angles there.
    EXPECT_EQ(lock.GetEulerXYZ().z, 0);
    ExpectXyzNear(lock.GetEulerWithOrder(0), {10, 90 - 1e-5, 30, 0}, 1e-5);
}

TEST(QelAffineMatrix, EulerWithOrderIsTheSequenceOfAxisRotations)
{
    const QelVector4 angles[] = {{10, 20, 30, 0}, {-45, 60, 170, 0}, {0, -89, 5, 0}, {123, 0, -77, 0}};
    for (int order = 0; order < 6; ++order) {
        const QelRotationOrderInfo& o = kQelRotationOrders[order];
        for (const QelVector4& a : angles) {
            QelAffineMatrix m;
            m.SetEulerWithOrder(a, order);
            // First axis first: it sits on the right of the product.
            const QelAffineMatrix expected = AxisRotation(o.k, a.z) * AxisRotation(o.j, a.y) * AxisRotation(o.i, a.x);
            ExpectAffineNear(m, expected, 1e-12);
        }
    }
    QelAffineMatrix zero, six, xyz;
    zero.SetEulerWithOrder({10, 20, 30, 0}, -1);
    six.SetEulerWithOrder({10, 20, 30, 0}, 6);
    xyz.SetEulerXYZ({10, 20, 30, 0});
    ExpectAffineNear(zero, xyz, 1e-15);
    ExpectAffineNear(six, xyz, 1e-15);
    ExpectXyzNear(six.GetEulerWithOrder(6), {10, 20, 30, 0}, 1e-12);
}

TEST(QelAffineMatrix, EulerWithOrderRoundTripsForEveryOrder)
{
    const QelVector4 away[] = {{10, 20, 30, 0}, {-170, 45, 100, 0}, {0, 0, 0, 0}, {5, -89.5, -60, 0}, {90, 89.9, 90, 0}};
    const QelVector4 nearLock[] = {{10, 90, 30, 0}, {10, -90, 30, 0}, {-40, 89.99999, 25, 0}, {33, -89.999999, 0, 0}};
    for (int order = 0; order < 6; ++order) {
        for (const QelVector4& a : away) {
            QelAffineMatrix m;
            m.SetEulerWithOrder(a, order);
            const QelVector4 back = m.GetEulerWithOrder(order);
            ExpectXyzNear(back, a, 1e-9);
            EXPECT_EQ(back.w, 0);
        }
        for (const QelVector4& a : nearLock) {
            // The angles are not unique at the lock; the rotation is.
            QelAffineMatrix m;
            m.SetEulerWithOrder(a, order);
            QelAffineMatrix back;
            back.SetEulerWithOrder(m.GetEulerWithOrder(order), order);
            ExpectAffineNear(back, m, 1e-6);
            EXPECT_NEAR(std::fabs(m.GetEulerWithOrder(order).y), std::fabs(a.y), 1e-3);
        }
    }
}

TEST(QelAffineMatrix, ArraysComeFromTheSdkAllocator)
{
    QelAffineMatrix* matrices = QelNewArray<QelAffineMatrix>(3);
    ASSERT_NE(matrices, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(matrices) % alignof(double), 0u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(matrices[i].IsIdentity(0.0));
    matrices[2].SetTranslationOnly({1, 2, 3, 0});
    EXPECT_EQ(matrices[2].data[14], 3);
    QelDeleteArray(matrices);
}
