#include "sdk/scene/QelRotationOrder.h"

#include "sdk/core/QelAffineMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

QelAffineMatrix Rotation(int order, double x, double y, double z)
{
    QelAffineMatrix m;
    QelRotationOrder(order).EulerToMatrix(m, QelVector4(x, y, z, 0.0));
    return m;
}

QelAffineMatrix AxisRotation(int axis, double degrees)
{
    QelVector4 v(0, 0, 0, 0);
    v.Buffer()[axis] = degrees;
    return Rotation(0, v.x, v.y, v.z);
}

TEST(QelRotationOrder, EveryOrderAppliesItsAxesFirstToLast)
{
    // The product A x B applies B first, so the first axis of the order stands rightmost.
    const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    const double angles[3] = {10, 20, 30};
    for (int order = 0; order < 6; ++order) {
        const int* a = axes[order];
        const QelAffineMatrix expected =
            AxisRotation(a[2], angles[a[2]]) * AxisRotation(a[1], angles[a[1]]) * AxisRotation(a[0], angles[a[0]]);
        QelAffineMatrix m;
        QelRotationOrder(order).EulerToMatrix(m, angles);
        EXPECT_EQ(m, expected) << "order " << order;
    }
    // "Euler ZXY" hands (z, x, y) to the matrix construction.
    QelAffineMatrix zxy;
    zxy.SetEulerWithOrder(QelVector4(30, 10, 20, 0), 4);
    EXPECT_EQ(Rotation(4, 10, 20, 30), zxy);
    QelVector4 back;
    QelRotationOrder(4).MatrixToEuler(back, zxy);
    EXPECT_EQ(back, QelVector4(10, 20, 30, 0));
}

TEST(QelRotationOrder, MatrixToEulerToMatrixRoundTripsInEveryOrder)
{
    const double cases[][3] = {
        {10, 20, 30}, {-45, 60, 170}, {179, -89, -179}, {0, 90, 0}, {30, 90, 40}, {25, -90, 10}, {180, 0, 0},
        {0, 180, 0},  {0, 0, 180},    {120, 45, -150},  {-5, 1e-9, 5}, {359, 181, -361},
    };
    for (int order = 0; order <= 6; ++order) {
        const QelRotationOrder o(order);
        for (const auto& c : cases) {
            const QelAffineMatrix m = Rotation(order, c[0], c[1], c[2]);
            QelVector4 angles;
            o.MatrixToEuler(angles, m);
            EXPECT_TRUE(std::isfinite(angles.x) && std::isfinite(angles.y) && std::isfinite(angles.z));
            EXPECT_EQ(Rotation(order, angles.x, angles.y, angles.z), m)
                << "order " << order << " angles " << c[0] << ", " << c[1] << ", " << c[2];
        }
    }
}

TEST(QelRotationOrder, SphericFormKeepsTheTwistOfAHalfTurnSwing)
{
    EXPECT_TRUE(Rotation(6, 0, 0, 0).IsIdentity(1e-12));
    // First row (-1, 0, 0): the swing is a half turn whose axis the half-angle form cannot name.
    // The answer is the half turn about Y with the remaining twist, and gives the rotation back.
    struct Case {
        QelAffineMatrix m;
        double twist;
    };
    const Case cases[] = {{AxisRotation(1, 180), 0}, {AxisRotation(2, 180), 180},
                          {AxisRotation(1, 180) * AxisRotation(0, 30), 30}, {Rotation(6, 180, 180, 180), 90}};
    for (const Case& c : cases) {
        ASSERT_NEAR(c.m.GetRow(0).x, -1, 1e-12);
        QelVector4 angles;
        QelRotationOrder(6).MatrixToEuler(angles, c.m);
        EXPECT_NEAR(std::fabs(angles.x), c.twist, 1e-9);
        EXPECT_EQ(angles.y, 180);
        EXPECT_EQ(angles.z, 0);
        EXPECT_EQ(Rotation(6, angles.x, angles.y, angles.z), c.m);
    }
}

TEST(QelRotationOrder, AngleHelpers)
{
    struct Case {
        double a, b, expected;
    };
    // Whole turns toward b; an exact half turn keeps k.
    const Case closest[] = {{10, 370, 370}, {10, 190, 10}, {10, 191, 370}, {10, -170, 10},
                            {10, -171, -350}, {-725, 0, -5}, {0, 0, 0}};
    for (const Case& c : closest)
        EXPECT_DOUBLE_EQ(QelRotationOrder::ClosestEquivalentAngle(c.a, c.b), c.expected) << c.a << " near " << c.b;
    const Case wrap[] = {{-30, 0, 330}, {720, 0, 0}, {359.5, 0, 359.5}, {-360, 0, 0}, {725, 0, 5}};
    for (const Case& c : wrap) EXPECT_DOUBLE_EQ(QelRotationOrder::WrapAngle(c.a), c.expected) << c.a;
}

// The wrap within one turn must give the two remainders' result to the bit, at the edges where a
// sum rounds up to a whole turn or a zero carries a sign.
TEST(QelRotationOrder, WrapAngleIsTheRemainderOfTheRemainderToTheBit)
{
    const double below360 = std::nextafter(360.0, 0.0);
    const double angles[] = {-0.0,     0.0,       -1e-300,   1e-300, -1e-14,  -30.0,      359.5,     below360,
                             -below360, -360.0,   360.0,     720.0,  725.0,   -725.0,     90.0,      -270.0,
                             270.0 + 1e-13, 1e300, -1e300, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const double a : angles) {
        const double want = std::fmod(std::fmod(a, 360.0) + 360.0, 360.0);
        const double got = QelRotationOrder::WrapAngle(a);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << a << ": " << got << " against " << want;
    }
}

// Angles less than half a turn, or up to a turn and a half, from their reference take a short way;
// it must give the full computation's bits, signed zeros and the edges at half a turn and at a
// turn and a half included.
TEST(QelRotationOrder, ClosestEquivalentAngleIsTheFullComputationToTheBit)
{
    const double below180 = std::nextafter(180.0, 0.0);
    const double above180 = std::nextafter(180.0, 360.0);
    const double below540 = std::nextafter(540.0, 0.0);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {-0.0,     0.0,       1e-310,    -1e-310,   10.0,     -10.0,  179.5,  below180,
                             -below180, 180.0,    -180.0,    above180,  -above180, 190.0, -190.0, 359.9,
                             360.0,    -360.0,    539.5,     -539.5,    below540, -below540, 540.0, -540.0,
                             -725.0,   1e300,     -1e300,    inf,       -inf,     nan};
    for (const double a : values) {
        for (const double b : values) {
            const double turns = (b - a) / 360.0;
            double k = std::trunc(turns);
            const double fraction = turns - k;
            if (fraction > 0.5) k += 1.0;
            else if (fraction < -0.5) k -= 1.0;
            const double want = k * 360.0 + a;
            const double got = QelRotationOrder::ClosestEquivalentAngle(a, b);
            // A NaN's sign bit is the compiler's choice (folded or computed), not part of the result.
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got)) << a << " near " << b << ": " << got;
            } else {
                EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << a << " near " << b << ": " << got << " against " << want;
            }
        }
    }
}

TEST(QelRotationOrder, ClosestEulerPicksTurnsOrTheFlippedTriple)
{
    QelVector4 out;
    // Distance 0 to the reference either way: the flipped solution wins ties.
    EXPECT_TRUE(QelRotationOrder::ClosestEulerXYZ(out, QelVector4(0, 0, 0, 0), QelVector4(180, 180, 180, 0)));
    EXPECT_EQ(out, QelVector4(180, 180, 180, 0));
    EXPECT_FALSE(QelRotationOrder::ClosestEulerXYZ(out, QelVector4(370, 0, 0, 0), QelVector4(0, 0, 0, 0)));
    EXPECT_EQ(out, QelVector4(10, 0, 0, 0));
    EXPECT_TRUE(QelRotationOrder::ClosestEulerXYZ(out, QelVector4(10, 170, 10, 0), QelVector4(-170, 10, -170, 0)));
    EXPECT_EQ(out, QelVector4(-170, 10, -170, 0));
    // The spheric order passes the angles through.
    EXPECT_FALSE(QelRotationOrder(6).ClosestEuler(out, QelVector4(370, 5, 0, 2), QelVector4(0, 0, 0, 0)));
    EXPECT_EQ(out, QelVector4(370, 5, 0, 2));

    // Every order: the result describes the same rotation as the input.
    for (int order = 0; order < 6; ++order) {
        const QelVector4 angles(200, 100, -300, 0);
        EXPECT_TRUE(QelRotationOrder(order).ClosestEuler(out, angles, QelVector4(0, 0, 0, 0)) ||
                    std::fabs(out.x) <= 180);
        EXPECT_EQ(Rotation(order, out.x, out.y, out.z), Rotation(order, angles.x, angles.y, angles.z))
            << "order " << order;
    }
}

// The flipped triple is tried only where it could win: for every order, triples near their
// reference, far from it, unrelated, huge or not numbers, the choice is the one the two distances
// make, and away from gimbal lock the result is the chosen triple to the bit.
TEST(QelRotationOrder, ClosestEulerChoosesByBothDistances)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double specials[] = {-0.0, 0.0,   1e-300, 89.9,  90.0, 180.0,       -270.0,
                               725.0, 1e8, 2e9,    1e300, inf,  std::nan("")};
    uint32_t seed = 2024u;
    auto uniform = [&seed](double low, double high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * double(seed >> 8) / double(1u << 24);
    };
    for (int order = 0; order < 6; ++order) {
        const QelRotationOrderInfo& o = kQelRotationOrders[order];
        for (int n = 0; n < 3000; ++n) {
            double a[3], ref[3];
            for (int c = 0; c < 3; ++c) {
                a[c] = uniform(-400.0, 400.0);
                const int kind = n % 4;
                ref[c] = kind == 0 ? a[c] + uniform(-20.0, 20.0)
                       : kind == 1 ? a[c] + uniform(-200.0, 200.0)
                       : kind == 2 ? uniform(-1000.0, 1000.0)
                                   : (n / 4 % 2 ? a[c] : specials[(n / 8 + c) % 13]);
                if (kind == 3 && n / 4 % 2) a[c] = specials[(n / 8 + 2 * c) % 13];
            }
            double flip[3];
            flip[o.i] = a[o.i] + 180.0;
            flip[o.j] = 180.0 - a[o.j];
            flip[o.k] = a[o.k] + 180.0;
            double plain[3], flipped[3], plainCost = 0.0, flippedCost = 0.0;
            for (int c = 0; c < 3; ++c) {
                plain[c] = QelRotationOrder::ClosestEquivalentAngle(a[c], ref[c]);
                flipped[c] = QelRotationOrder::ClosestEquivalentAngle(flip[c], ref[c]);
                plainCost += (plain[c] - ref[c]) * (plain[c] - ref[c]);
                flippedCost += (flipped[c] - ref[c]) * (flipped[c] - ref[c]);
            }
            const bool wantFlipped = flippedCost <= plainCost;
            const double* want = wantFlipped ? flipped : plain;
            QelVector4 out;
            const bool gotFlipped = QelRotationOrder(order).ClosestEuler(out, QelVector4(a[0], a[1], a[2], 0.0),
                                                                        QelVector4(ref[0], ref[1], ref[2], 0.0));
            SCOPED_TRACE(testing::Message() << "order " << order << ", case " << n << ": " << a[0] << " " << a[1] << " "
                                            << a[2] << " near " << ref[0] << " " << ref[1] << " " << ref[2]);
            EXPECT_EQ(gotFlipped, wantFlipped);
            const double middle = QelRotationOrder::WrapAngle(want[o.j]);
            if (std::fabs(middle - 90.0) < 1e-3 || std::fabs(middle - 270.0) < 1e-3 || middle != middle) continue;
            const double got[3] = {out.x, out.y, out.z};
            EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << got[0] << " " << got[1] << " " << got[2];
        }
    }
}

TEST(QelRotationOrder, GimbalLockSharesTheOuterDistance)
{
    QelVector4 out;
    // Middle angle 90: outer distances to the reference are -10 and -20, both outer angles move
    // by their mean.
    EXPECT_FALSE(QelRotationOrder::ClosestEulerXYZ(out, QelVector4(10, 90, 20, 0), QelVector4(0, 90, 0, 0)));
    EXPECT_EQ(out, QelVector4(-5, 90, 5, 0));
    // Middle angle 270 (-90): the difference is shared instead.
    EXPECT_FALSE(QelRotationOrder::ClosestEulerXYZ(out, QelVector4(10, -90, 20, 0), QelVector4(0, -90, 0, 0)));
    EXPECT_EQ(out, QelVector4(15, -90, 15, 0));
}

TEST(QelRotationOrder, UnrollingAnAngleSequenceKeepsItContinuous)
{
    // Angles as a matrix decomposition hands them out, each unrolled against the previous result.
    const double raw[] = {170, -175, -160, 175, 10};
    const double expected[] = {170, 185, 200, 175, 10};
    QelVector4 previous(0, 0, 0, 0);
    for (int i = 0; i < 5; ++i) {
        QelVector4 out;
        QelRotationOrder(5).ClosestEuler(out, QelVector4(0, 0, raw[i], 0), previous);
        EXPECT_NEAR(out.z, expected[i], 1e-9) << i;
        EXPECT_EQ(Rotation(5, out.x, out.y, out.z), Rotation(5, 0, 0, raw[i]));
        previous = out;
    }
}

TEST(QelRotationOrder, Invert3x3InvertsOnlyTheLinearPart)
{
    QelAffineMatrix in = Rotation(2, 10, 20, 30);
    in.ScaleRows(QelVector4(2, 3, 0.5, 1));
    in.data[12] = 7;
    QelAffineMatrix out;
    out.data[12] = 4;
    out.data[15] = 1;
    QelRotationOrder::Invert3x3(out, in);
    EXPECT_EQ(out.data[12], 4);
    QelAffineMatrix linear = in, inverse = out;
    linear.data[12] = inverse.data[12] = 0;
    EXPECT_TRUE((inverse * linear).IsIdentity(1e-9));
}

TEST(QelRotationOrder, OrderIsAValue)
{
    QelRotationOrder order(3);
    EXPECT_EQ(order.GetOrder(), 3);
    order.SetOrder(6);
    EXPECT_EQ(int(order), 6);
    // Unknown codes behave as Euler XYZ.
    EXPECT_EQ(Rotation(9, 10, 20, 30), Rotation(0, 10, 20, 30));
}

} // namespace
