#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDualQuaternion.h"
#include "sdk/core/QelMath.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelQuaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Q4 = QelQuaternion;

using V4 = QelVector4;

const double kSin45 = std::sqrt(0.5);

void ExpectQuatNear(const QelQuaternion& a, const QelQuaternion& b, double tolerance = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

void ExpectPoint3Near(const QelVector4& a, const QelVector4& b, double tolerance = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Same rotation: q and -q are both accepted.
void ExpectSameRotation(const QelQuaternion& a, const QelQuaternion& b, double tolerance = 1e-12)
{
    const double sign = a.DotProduct(b) < 0 ? -1.0 : 1.0;
    ExpectQuatNear(a, b * sign, tolerance);
}

QelAffineMatrix RotationOf(const QelQuaternion& q)
{
    QelAffineMatrix m;
    m.SetQuaternionRotation(q);
    return m;
}

// q (x) (v, 0) (x) q*.
QelVector4 Rotate(const QelQuaternion& q, const QelVector4& v)
{
    QelQuaternion c = q;
    c.Conjugate();
    const QelQuaternion r = q * QelQuaternion(v.x, v.y, v.z, 0) * c;
    return {r.x, r.y, r.z, 0};
}

} // namespace

TEST(QelQuaternion, ConstructionAndComponents)
{
    const QelQuaternion id;
    EXPECT_EQ(id.Compare({0, 0, 0, 1}, 0.0), 0);
    QelQuaternion q(1, 2, 3, 4);
    EXPECT_EQ(q[3], 4);
    EXPECT_EQ(q.GetAt(1), 2);
    q.SetAt(2, 9);
    q[0] = 7;
    EXPECT_EQ(q.Compare({7, 2, 9, 4}, 0.0), 0);
    EXPECT_EQ(q.Buffer()[2], 9);
    // Out of range: read 0, write nothing.
    EXPECT_EQ(q.GetAt(4), 0);
    EXPECT_EQ(q.GetAt(-1), 0);
    q.SetAt(4, 1);
    q[-1] = 5;
    q[4] = 5;
    const QelQuaternion& cq = q;
    EXPECT_EQ(cq[7], 0);
    EXPECT_EQ(q.Compare({7, 2, 9, 4}, 0.0), 0);
}

TEST(QelQuaternion, AxisAngle)
{
    const QelQuaternion z90({0, 0, 1, 0}, 90);
    ExpectQuatNear(z90, {0, 0, kSin45, kSin45});
    // A longer axis is not normalised first: another angle comes out.
    const QelQuaternion z90long({0, 0, 2, 0}, 90);
    const double n = std::sqrt(4 * 0.5 + 0.5);
    ExpectQuatNear(z90long, {0, 0, 2 * kSin45 / n, kSin45 / n});
    EXPECT_NE(z90long, z90);
    // A zero axis leaves the identity, not NaNs.
    QelQuaternion zeroAxis;
    zeroAxis.SetAxisAngle({0, 0, 0, 0}, 60);
    ExpectQuatNear(zeroAxis, {0, 0, 0, 1});
    QelQuaternion turn;
    turn.SetAxisAngle({0, 0, 0, 0}, 270);
    ExpectQuatNear(turn, {0, 0, 0, -1});
}

TEST(QelQuaternion, ScalarAndComponentArithmetic)
{
    const QelQuaternion q(1, 2, 3, 4);
    EXPECT_EQ((q + 1.0).Compare({1, 2, 3, 5}, 0.0), 0);
    EXPECT_EQ((q - 1.0).Compare({1, 2, 3, 3}, 0.0), 0);
    EXPECT_EQ((q * 2.0).Compare({2, 4, 6, 8}, 0.0), 0);
    ExpectQuatNear(q / 4.0, {0.25, 0.5, 0.75, 1});
    EXPECT_EQ((-q).Compare({-1, -2, -3, -4}, 0.0), 0);
    EXPECT_EQ((q + q).Compare(q * 2.0, 0.0), 0);
    EXPECT_EQ((q - q).Compare({0, 0, 0, 0}, 0.0), 0);
    QelQuaternion a = q;
    a += 1.0;
    a -= 2.0;
    a *= 2.0;
    a /= 2.0;
    a += q;
    a -= q;
    EXPECT_EQ(a.Compare({1, 2, 3, 3}, 0.0), 0);
    EXPECT_DOUBLE_EQ(q.DotProduct(q), 30);
    EXPECT_DOUBLE_EQ(q.Length(), std::sqrt(30.0));
}

TEST(QelQuaternion, ProductMatchesTheMatrixProduct)
{
    const QelQuaternion p({1, 2, 3, 0}, 40);
    const QelQuaternion q({-2, 0, 1, 0}, 75);
    const QelAffineMatrix product = RotationOf(p * q);
    const QelAffineMatrix composed = RotationOf(p) * RotationOf(q);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.data[i], composed.data[i], 1e-12);

    // The sandwich rotation equals the row-vector transform by the matrix.
    const QelVector4 v(0.3, -1, 2, 1);
    ExpectPoint3Near(Rotate(q, v), RotationOf(q).TransformPoint(v));

    QelQuaternion a = p;
    a *= q;
    EXPECT_EQ(a.Compare(p.Product(q), 0.0), 0);
}

TEST(QelQuaternion, InverseAndQuotient)
{
    struct Case {
        QelQuaternion in, out;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, 0, 0, 2}, {0, 0, 0, 0.5}},
        {{1, 0, 0, 0}, {-1, 0, 0, 0}},
        {{1, 1, 1, 1}, {-0.25, -0.25, -0.25, 0.25}},
    };
    for (const Case& c : cases) {
        QelQuaternion q = c.in;
        q.Inverse();
        ExpectQuatNear(q, c.out, 0);
    }
    const QelQuaternion q(0.5, -1, 2, 3);
    QelQuaternion inv = q;
    inv.Inverse();
    ExpectQuatNear(q * inv, {0, 0, 0, 1});

    const QelQuaternion p(1, 2, -1, 0.5);
    const QelQuaternion copy = p;
    ExpectQuatNear((q / p) * p, q);
    EXPECT_EQ(p.Compare(copy, 0.0), 0);
    QelQuaternion a = q;
    a /= p;
    EXPECT_EQ(a.Compare(q / p, 0.0), 0);
    QelQuaternion conj = q;
    conj.Conjugate();
    EXPECT_EQ(conj.Compare({-0.5, 1, -2, 3}, 0.0), 0);
}

TEST(QelQuaternion, NormalizeReturnsTheLength)
{
    QelQuaternion q(0, 3, 0, 4);
    EXPECT_DOUBLE_EQ(q.Normalize(), 5);
    ExpectQuatNear(q, {0, 0.6, 0, 0.8}, 0);
    QelQuaternion zero(0, 0, 0, 0);
    EXPECT_EQ(zero.Normalize(), 0);
    EXPECT_EQ(zero.Compare({0, 0, 0, 0}, 0.0), 0);
}

TEST(QelQuaternion, SlerpEndsAndHalfway)
{
    const QelQuaternion id;
    const QelQuaternion z90({0, 0, 1, 0}, 90);
    ExpectQuatNear(id.Slerp(z90, 0), id);
    ExpectQuatNear(id.Slerp(z90, 1), z90);
    ExpectQuatNear(id.Slerp(z90, 0.5), QelQuaternion({0, 0, 1, 0}, 45));
    ExpectQuatNear(id.Slerp(z90, 0.25), QelQuaternion({0, 0, 1, 0}, 22.5));

    const QelQuaternion a({1, 1, 0, 0}, 30);
    const QelQuaternion b({0, 1, -1, 0}, 140);
    for (double t : {0.0, 0.3, 0.5, 1.0}) ExpectQuatNear(a.Slerp(a, t), a);
    const QelQuaternion mid = a.Slerp(b, 0.5);
    EXPECT_NEAR(mid.Length(), 1, 1e-12);
    // Halfway: equal angles to both ends.
    EXPECT_NEAR(mid.DotProduct(a), mid.DotProduct(b), 1e-12);
}

TEST(QelQuaternion, SlerpTakesTheShorterArc)
{
    const QelQuaternion a({0, 0, 1, 0}, 10);
    const QelQuaternion b({0, 0, 1, 0}, 100);
    // -b is the same rotation; the path is the same, and the sign flip makes it end on b, the
    // representative nearer to a.
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) ExpectQuatNear(a.Slerp(-b, t), a.Slerp(b, t));
    ExpectQuatNear(a.Slerp(-b, 1), b);
    ExpectQuatNear(a.Slerp(-b, 0.5), QelQuaternion({0, 0, 1, 0}, 55));

    // Nearly parallel: linear weights.
    const QelQuaternion p(0, 0, 0, 1);
    const double c = 0.9999999, s = std::sqrt(1 - c * c);
    const QelQuaternion close(s, 0, 0, c);
    ExpectQuatNear(p.Slerp(close, 0.3), p * 0.7 + close * 0.3, 0);
    ExpectQuatNear(p.Slerp(-close, 0.3), p * 0.7 + close * 0.3, 0);
}

TEST(QelQuaternion, SlerpBetweenOppositeSignsStaysOnTheRotation)
{
    // q and -q are one rotation: every step of the interpolation is that rotation too.
    const QelQuaternion cases[] = {{0, 0, 0, 1}, {0, 0, 1, 0}, QelQuaternion({1, 2, 3, 0}, 70)};
    for (const QelQuaternion& q : cases) {
        for (double t : {0.0, 0.5, 1.0}) {
            const QelQuaternion r = q.Slerp(-q, t);
            ExpectSameRotation(r, q);
        }
    }
}

TEST(QelQuaternion, MatrixConversions)
{
    QelAffineMatrix m(V4{1, 2, 3, 0}, V4{0, 0, 0, 0}, V4{2, 2, 2, 0});
    m.SetQuaternionRotation({0, 0, 0, 0});
    EXPECT_TRUE(m.GetRow(0).Compare({1, 0, 0, 0}, 0.0) == 0 && m.GetRow(1).Compare({0, 1, 0, 0}, 0.0) == 0 &&
                m.GetRow(2).Compare({0, 0, 1, 0}, 0.0) == 0);
    EXPECT_EQ(m.GetTranslation().x, 1); // only the 3x3 part

    QelAffineMatrix diag;
    diag.ScaleRows({1, -1, -1, 0});
    ExpectQuatNear(diag.GetQuaternionFromRotation(), {1, 0, 0, 0}, 0);

    // Every branch of the conversion: trace positive, and each axis largest.
    const QelQuaternion rotations[] = {QelQuaternion({1, 2, 3, 0}, 40), QelQuaternion({1, 0.1, 0.2, 0}, 170),
                                       QelQuaternion({0.1, 1, 0.2, 0}, 175), QelQuaternion({0.2, 0.1, 1, 0}, 179)};
    for (const QelQuaternion& q : rotations) {
        ExpectSameRotation(RotationOf(q).GetQuaternionFromRotation(), q);
        QelVector4 euler;
        QelQuaternionToEuler(euler, q);
        QelAffineMatrix fromEuler;
        fromEuler.SetEulerXYZ(euler);
        ExpectSameRotation(fromEuler.GetQuaternionFromRotation(), q);
        EXPECT_EQ(euler.w, 0);
    }
}

TEST(QelQuaternion, AffineQuaternionOperations)
{
    const QelVector4 t(1, 2, 3, 0), s(2, 3, 4, 0);
    const QelQuaternion q({1, -1, 2, 0}, 50);
    const QelAffineMatrix tqs(t, q, s);
    EXPECT_EQ(tqs.GetTranslation().Compare(t, 0.0), 0);
    ExpectPoint3Near(tqs.GetScaling(), s);
    ExpectSameRotation(tqs.GetQuaternion(), q);

    QelAffineMatrix viaSet;
    viaSet.SetTQS(t, q, s);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(viaSet.data[i], tqs.data[i], 1e-12);
    QelMatrix general(t, q, s);
    EXPECT_EQ(general.Compare(tqs, 0.0), 0);
    QelMatrix general2;
    general2.SetTQS(t, q, s);
    EXPECT_EQ(general2.Compare(tqs, 0.0), 0);

    QelAffineMatrix keep(V4{5, 6, 7, 0}, V4{10, 20, 30, 0}, V4{1, 2, 3, 0});
    keep.SetQuaternion(q);
    ExpectPoint3Near(keep.GetTranslation(), {5, 6, 7, 0});
    ExpectPoint3Near(keep.GetScaling(), {1, 2, 3, 0});
    ExpectSameRotation(keep.GetQuaternion(), q);

    const QelQuaternion p({0, 1, 0, 0}, 30);
    ExpectSameRotation(RotationOf(q).MultiplyQuaternion(p), q * p);

    const QelAffineMatrix a(V4{9, 9, 9, 0}, V4{0, 0, 20, 0}, V4{3, 3, 3, 0});
    const QelAffineMatrix b(V4{0, 0, 0, 0}, V4{0, 0, 80, 0}, V4{1, 1, 1, 0});
    const QelAffineMatrix half = a.Slerp(b, 0.5);
    ExpectPoint3Near(half.GetRotation(), {0, 0, 50, 0});
    EXPECT_TRUE(half.GetTranslation().IsZero(3));
    ExpectPoint3Near(half.GetScaling(), {1, 1, 1, 0});

    // Decompose, quaternion form, agrees with the Euler form.
    QelVector4 dt, shear, ds, euler;
    QelQuaternion dq;
    double sign = 0;
    general.Decompose(dt, dq, shear, ds, sign);
    ExpectSameRotation(dq, q);
    ExpectPoint3Near(ds, s);
    EXPECT_EQ(sign, 1);
    general.Decompose(dt, euler, shear, ds, sign);
    QelAffineMatrix fromEuler;
    fromEuler.SetEulerXYZ(euler);
    ExpectSameRotation(fromEuler.GetQuaternionFromRotation(), dq);
}

TEST(QelQuaternion, SphericRoundTrip)
{
    const QelVector4 cases[] = {{0, 0, 0, 0}, {30, 0, 0, 0}, {0, 20, 0, 0}, {0, 0, -35, 0}, {25, 15, -10, 0},
                                {-60, 40, 30, 0}};
    for (const QelVector4& a : cases) {
        QelQuaternion q;
        q.SetSphericXYZ(a);
        EXPECT_NEAR(q.Length(), 1, 1e-12);
        const QelVector4 back = q.GetSphericXYZ();
        ExpectPoint3Near(back, a, 1e-6);
        EXPECT_EQ(back.w, 0);
    }
}

TEST(QelQuaternion, AnglesBetweenDirections)
{
    const QelVector4 origin(1, 1, 1, 1);
    QelVector4 angles(5, 5, 5, 42);
    EXPECT_TRUE(QelVector4::AnglesBetweenDirections(origin, {2, 1, 1, 0}, {3, 1, 1, 0}, angles));
    EXPECT_EQ(angles.Compare({0, 0, 0, 0}, 0.0), 0);
    EXPECT_EQ(angles.w, 42);
    EXPECT_TRUE(QelVector4::AnglesBetweenDirections(origin, {2, 1, 1, 0}, {-4, 1, 1, 0}, angles));
    EXPECT_EQ(angles.Compare({180, 0, 0, 0}, 0.0), 0);
    QelVector4::AnglesBetweenDirections(origin, {2, 1, 1, 0}, {1, 3, 1, 0}, angles);
    ExpectPoint3Near(angles, {0, 0, 90, 0});

    // The angles turn the first direction onto the second.
    const QelVector4 pairs[][2] = {{{1, 2, 3, 0}, {-2, 0.5, 1, 0}}, {{0, 0, 1, 0}, {1, 1, 0, 0}}};
    for (const auto& pair : pairs) {
        QelVector4 r;
        QelVector4::AnglesBetweenDirections({0, 0, 0, 0}, pair[0], pair[1], r);
        QelAffineMatrix m;
        m.SetEulerXYZ(r);
        QelVector4 from = pair[0], to = pair[1];
        from.Normalize();
        to.Normalize();
        ExpectPoint3Near(m.TransformPoint(from), to);
    }
}

TEST(QelDualQuaternion, DefaultsAndAccessors)
{
    const QelDualQuaternion d;
    EXPECT_EQ(d.GetFirstQuaternion().Compare({0, 0, 0, 1}, 0.0), 0);
    EXPECT_EQ(d.GetSecondQuaternion().Compare({0, 0, 0, 1}, 0.0), 0);
    ExpectPoint3Near(d.GetTranslation(), {0, 0, 0, 0}, 0);
    EXPECT_EQ(d.GetTranslation().w, 1);

    QelDualQuaternion e(1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(e.GetSecondQuaternion().Compare({5, 6, 7, 8}, 0.0), 0);
    e.Set(0, 0, 0, 1, 0, 0, 0, 0);
    e.GetFirstQuaternion().x = 3;
    EXPECT_EQ(e.GetRotation().Compare({3, 0, 0, 1}, 0.0), 0);
    EXPECT_TRUE(e == QelDualQuaternion(Q4{3, 0, 0, 1}, Q4{0, 0, 0, 5e-7}));
    EXPECT_TRUE(e != QelDualQuaternion(Q4{3, 0, 0, 1}, Q4{0, 0, 0, 2e-6}));
}

TEST(QelDualQuaternion, PartByPartArithmetic)
{
    const QelDualQuaternion a(Q4{1, 2, 3, 4}, Q4{5, 6, 7, 8});
    const QelDualQuaternion b(Q4{0, 1, 0, 1}, Q4{1, 0, 0, 2});
    EXPECT_TRUE((a + 1.0) == QelDualQuaternion(Q4{1, 2, 3, 5}, Q4{5, 6, 7, 9}));
    EXPECT_TRUE((a - 1.0) == QelDualQuaternion(Q4{1, 2, 3, 3}, Q4{5, 6, 7, 7}));
    EXPECT_TRUE((a * 2.0) == QelDualQuaternion(Q4{2, 4, 6, 8}, Q4{10, 12, 14, 16}));
    EXPECT_TRUE((a / 2.0) == QelDualQuaternion(Q4{0.5, 1, 1.5, 2}, Q4{2.5, 3, 3.5, 4}));
    EXPECT_TRUE(-a == QelDualQuaternion(Q4{-1, -2, -3, -4}, Q4{-5, -6, -7, -8}));
    EXPECT_TRUE((a + b) - b == a);
    EXPECT_TRUE(a * b == QelDualQuaternion(a.GetFirstQuaternion() * b.GetFirstQuaternion(),
                                           a.GetSecondQuaternion() * b.GetSecondQuaternion()));
    EXPECT_TRUE((a * b) / b == a);
    QelDualQuaternion c = a;
    c += 1.0;
    c -= 1.0;
    c *= 2.0;
    c /= 2.0;
    c += b;
    c -= b;
    c *= b;
    c /= b;
    EXPECT_TRUE(c == a);

    QelDualQuaternion n = a;
    n.Conjugate();
    EXPECT_TRUE(n == QelDualQuaternion(Q4{-1, -2, -3, 4}, Q4{-5, -6, -7, 8}));
    n = a;
    n.NegateDualPart();
    EXPECT_TRUE(n == QelDualQuaternion(Q4{1, 2, 3, 4}, Q4{-5, -6, -7, -8}));
    n = a;
    n.ConjugateAndNegateDualPart();
    EXPECT_TRUE(n == QelDualQuaternion(Q4{-1, -2, -3, 4}, Q4{5, 6, 7, -8}));
}

TEST(QelDualQuaternion, RigidMotionRoundTrips)
{
    const QelQuaternion z90({0, 0, 1, 0}, 90);
    const QelDualQuaternion d(z90, QelVector4(0, 0, 5, 0));
    ExpectPoint3Near(d.Deform({1, 0, 0, 1}), {0, 1, 5, 0});
    EXPECT_EQ(d.Deform({1, 0, 0, 1}).w, 1);
    ExpectPoint3Near(d.GetTranslation(), {0, 0, 5, 0});

    const QelQuaternion q({1, -2, 0.5, 0}, 123);
    const QelVector4 t(3, -4, 12, 0);
    const QelDualQuaternion motion(q, t);
    ExpectSameRotation(motion.GetRotation(), q);
    ExpectPoint3Near(motion.GetTranslation(), t);
    const QelAffineMatrix m(t, q, V4{1, 1, 1, 0});
    QelDualQuaternion inverse = motion;
    inverse.Inverse();
    const QelVector4 points[] = {{0, 0, 0, 1}, {1, 2, 3, 1}, {-7, 0.5, 2, 1}};
    for (const QelVector4& p : points) {
        const QelVector4 moved = motion.Deform(p);
        ExpectPoint3Near(moved, m.TransformPoint(p));
        ExpectPoint3Near(inverse.Deform(moved), p);
    }
    // motion (x) inverse is the identity motion (rotation 1, dual part 0).
    const QelDualQuaternion id = motion.Product(inverse);
    ExpectQuatNear(id.GetFirstQuaternion(), {0, 0, 0, 1});
    ExpectQuatNear(id.GetSecondQuaternion(), {0, 0, 0, 0});

    // The product applies the right operand first, as the matrix product does.
    const QelDualQuaternion second(z90, QelVector4(1, 0, 0, 0));
    const QelAffineMatrix secondMatrix(V4{1, 0, 0, 0}, z90, V4{1, 1, 1, 0});
    for (const QelVector4& p : points) {
        ExpectPoint3Near(second.Product(motion).Deform(p), (secondMatrix * m).TransformPoint(p));
    }

    const QelDualQuaternion shifted = QelDualQuaternion(q, QelVector4()).MultiplyTranslation({1, 0, 0, 0});
    ExpectQuatNear(shifted.GetSecondQuaternion(), q * QelQuaternion(1, 0, 0, 0));
}

TEST(QelDualQuaternion, NormalizeAndDegenerateInverse)
{
    const QelDualQuaternion motion(QelQuaternion({0, 1, 0, 0}, 30), QelVector4(1, 2, 3, 0));
    QelDualQuaternion scaled = motion * 3.0;
    scaled.Normalize();
    EXPECT_TRUE(scaled == motion);
    ExpectPoint3Near(scaled.Deform({1, 1, 1, 1}), motion.Deform({1, 1, 1, 1}));

    QelDualQuaternion tiny(Q4{1e-17, 0, 0, 0}, Q4{1, 2, 3, 4});
    const QelDualQuaternion before = tiny;
    tiny.Normalize();
    EXPECT_TRUE(tiny == before);
    QelDualQuaternion zero(Q4{0, 0, 0, 0}, Q4{1, 2, 3, 4});
    zero.Inverse();
    EXPECT_EQ(zero.GetSecondQuaternion().Compare({1, 2, 3, 4}, 0.0), 0);
    EXPECT_EQ(zero.GetFirstQuaternion().Compare({0, 0, 0, 0}, 0.0), 0);
}

namespace twovectors {

// The direction of a turned by the (normalised) rotation q.
QelVector4 Turned(const QelQuaternion& q, const QelVector4& a)
{
    QelAffineMatrix m;
    m.SetQuaternionRotation(q);
    QelVector4 p = m.TransformPoint(QelVector4(a.x, a.y, a.z, 1.0));
    p.Normalize();
    return p;
}

QelVector4 Unit(QelVector4 v)
{
    v.Normalize();
    return v;
}

} // namespace twovectors

TEST(QelQuaternionFromVectors, PerpendicularAndEqualDirections)
{
    QelQuaternion q;
    EXPECT_DOUBLE_EQ(q.SetFromTwoVectors(QelVector4(1, 0, 0, 0), QelVector4(0, 1, 0, 0)), 1.0);
    EXPECT_EQ(q, QelQuaternion(0, 0, 1, 1)); // unnormalised
    EXPECT_DOUBLE_EQ(q.SetFromTwoVectors(QelVector4(0, 0, 1, 0), QelVector4(0, 0, 1, 0)), 2.0);
    EXPECT_EQ(q, QelQuaternion(0, 0, 0, 2));
    // Parallel vectors of different lengths: still no rotation, only w carries |a| |b|.
    q.SetFromTwoVectors(QelVector4(1, 2, 3, 7), QelVector4(2, 4, 6, -1));
    EXPECT_EQ(q, QelQuaternion(0, 0, 0, 28 + 28));
}

TEST(QelQuaternionFromVectors, TurnsTheFirstDirectionIntoTheSecond)
{
    const QelVector4 pairs[][2] = {
        {{1, 0, 0, 0}, {0, 1, 0, 0}},
        {{1, 2, 3, 0}, {-4, 0.5, 2, 0}},
        {{0, 0, 5, 0}, {0.1, -3, -1, 0}},
        {{1, 1, 0, 0}, {-1, -0.999, 0.001, 0}},
    };
    for (const auto& p : pairs) {
        QelQuaternion q;
        q.SetFromTwoVectors(p[0], p[1]);
        q.Normalize();
        EXPECT_EQ(twovectors::Turned(q, p[0]), twovectors::Unit(p[1]));
        // Shortest arc: the axis is perpendicular to both directions.
        EXPECT_NEAR(q.x * p[0].x + q.y * p[0].y + q.z * p[0].z, 0.0, 1e-9);
    }
}

TEST(QelQuaternionFromVectors, OppositeDirectionsGiveAHalfTurn)
{
    const QelVector4 cases[] = {{1, 0, 0, 0}, {0, 0, -2, 0}, {1, 2, 3, 0}, {0.3, -0.4, 0, 0}};
    for (const auto& a : cases) {
        const QelVector4 b = a * -0.5;
        QelQuaternion q;
        EXPECT_EQ(q.SetFromTwoVectors(a, b), 0.0);
        EXPECT_NEAR(q.Length(), a.Length() * b.Length(), 1e-12);
        q.Normalize();
        EXPECT_EQ(twovectors::Turned(q, a), twovectors::Unit(b)) << a.x << " " << a.y << " " << a.z;
    }
}

TEST(QelQuaternionFromVectors, ZeroLengthGivesTheZeroQuaternion)
{
    QelQuaternion q(1, 2, 3, 4);
    EXPECT_EQ(q.SetFromTwoVectors(QelVector4(0, 0, 0, 1), QelVector4(0, 1, 0, 0)), 0.0);
    EXPECT_EQ(q, QelQuaternion(0, 0, 0, 0));
    q.SetFromTwoVectors(QelVector4(1, 0, 0, 0), QelVector4(0, 0, 0, 0));
    EXPECT_EQ(q, QelQuaternion(0, 0, 0, 0));
    EXPECT_FALSE(std::isnan(q.w));
}
