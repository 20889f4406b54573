#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMath.h"
#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void ExpectVec4Exact(const QelVector4& v, double x, double y, double z, double w)
{
    EXPECT_DOUBLE_EQ(v.x, x);
    EXPECT_DOUBLE_EQ(v.y, y);
    EXPECT_DOUBLE_EQ(v.z, z);
    EXPECT_DOUBLE_EQ(v.w, w);
}

const double kVecNaN = std::numeric_limits<double>::quiet_NaN();
const double kVecInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(QelVector4, ConstructionFromStorageValues)
{
    ExpectVec4Exact(QelVector4(), 0, 0, 0, 0);
    ExpectVec4Exact(QelVector4(QelDouble3(1, 2, 3)), 1, 2, 3, 1);
    ExpectVec4Exact(QelVector4(QelDouble4(1, 2, 3, 4)), 1, 2, 3, 4);
    QelVector4 v(9, 9, 9, 9);
    v = QelDouble3(1, 2, 3);
    ExpectVec4Exact(v, 1, 2, 3, 1);
    v = QelDouble4(5, 6, 7, 8);
    ExpectVec4Exact(v, 5, 6, 7, 8);
    v.Set(-1, -2, -3, -4);
    ExpectVec4Exact(v, -1, -2, -3, -4);
    EXPECT_EQ(v.Buffer(), &v.x);
    EXPECT_EQ(v.Buffer()[3], -4);
}

TEST(QelVector4, ArithmeticActsOnAllFourComponents)
{
    const QelVector4 v(1, 2, 3, 4);
    const QelVector4 u(2, 4, 6, 8);
    ExpectVec4Exact(v + 1.0, 2, 3, 4, 5);
    ExpectVec4Exact(v - 1.0, 0, 1, 2, 3);
    ExpectVec4Exact(v * 2.0, 2, 4, 6, 8);
    ExpectVec4Exact(v / 2.0, 0.5, 1, 1.5, 2);
    ExpectVec4Exact(v + u, 3, 6, 9, 12);
    ExpectVec4Exact(u - v, 1, 2, 3, 4);
    ExpectVec4Exact(v * u, 2, 8, 18, 32);
    ExpectVec4Exact(u / v, 2, 2, 2, 2);
    QelVector4 a = v;
    a += 1.0;
    a -= 2.0;
    a *= 3.0;
    a /= 3.0;
    ExpectVec4Exact(a, 0, 1, 2, 3);
    a += u;
    a -= v;
    a *= u;
    a /= u;
    ExpectVec4Exact(a, 1, 3, 5, 7);
}

TEST(QelVector4, NegationFlipsZeroSignAndIsZeroSeesIt)
{
    const QelVector4 n = -QelVector4(0, 1, 2, 3);
    EXPECT_TRUE(std::signbit(n.x));
    ExpectVec4Exact(n, 0, -1, -2, -3);
    EXPECT_FALSE(QelVector4(-0.0, 0, 0, 0).IsZero(4));
    EXPECT_TRUE(QelVector4(0, 0, 0, 5).IsZero(3));
    EXPECT_FALSE(QelVector4(0, 0, 0, 5).IsZero(4));
    EXPECT_FALSE(QelVector4(0, 0, 0, 5).IsZero(9)); // counts beyond four read four
    EXPECT_TRUE(QelVector4(1, 1, 1, 1).IsZero(0));
    EXPECT_TRUE(QelVector4(1, 1, 1, 1).IsZero(-3));
}

TEST(QelVector4, GeometryIgnoresW)
{
    const QelVector4 v(3, 0, 4, 100);
    EXPECT_DOUBLE_EQ(v.Length(), 5);
    EXPECT_DOUBLE_EQ(v.SquareLength(), 25);
    EXPECT_DOUBLE_EQ(v.DotProduct(QelVector4(1, 1, 1, 100)), 7);
    EXPECT_DOUBLE_EQ(v.Distance(QelVector4(0, 0, 0, -50)), 5);
    ExpectVec4Exact(QelVector4(1, 0, 0, 7).CrossProduct(QelVector4(0, 1, 0, -3)), 0, 0, 1, 1);
    ExpectVec4Exact(QelVector4(1, 2, 3, 0).CrossProduct(QelVector4(4, 5, 6, 0)), -3, 6, -3, 1);
    ExpectVec4Exact(QelVector4().CrossProduct(QelVector4()), 0, 0, 0, 1);
}

TEST(QelVector4, NormalizeKeepsWAndZeroVectors)
{
    struct Case {
        QelVector4 in;
        QelVector4 out;
    };
    const Case cases[] = {
        {{0, 0, 0, 5}, {0, 0, 0, 5}},
        {{3, 0, 4, 7}, {0.6, 0, 0.8, 7}},
        {{0, -2, 0, 0}, {0, -1, 0, 0}},
        {{-0.0, 0, -0.0, 1}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        QelVector4 v = c.in;
        v.Normalize();
        ExpectVec4Exact(v, c.out.x, c.out.y, c.out.z, c.out.w);
    }
    QelVector4 zero(-0.0, 0, 0, 2);
    zero.Normalize();
    EXPECT_TRUE(zero.IsZero(3)); // a zero length leaves +0.0, not the sign of the input
}

TEST(QelVector4, ComparisonRule)
{
    struct Case {
        QelVector4 a, b;
        double tolerance;
        bool equal;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, {1, 2, 3.0000005, 9}, 1e-6, true},
        {{1, 2, 3, 4}, {1, 2, 3.000002, 4}, 1e-6, false},
        {{0, 0, 0, 0}, {-0.0, 0, 0, 0}, 0.0, false},
        {{0, 0, 0, 0}, {-0.0, 0, 0, 0}, 1e-12, true},
        {{kVecNaN, 0, 0, 0}, {kVecNaN, 0, 0, 0}, 0.0, true},
        {{kVecNaN, 0, 0, 0}, {5, 0, 0, 0}, 1e-6, true}, // a NaN difference is not greater
        {{kVecInf, 0, 0, 0}, {kVecInf, 0, 0, 0}, 1e-6, true},
        {{1, 2, 3, 0}, {1, 2, 3, 0}, -1.0, false},
        {{1, 2, 3, 0}, {1, 2, 3, 8}, 0.0, true}, // w is not compared, even byte for byte
        {{1, 2, 3, 0}, {1.5, 2, 3, 0}, 0.5, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Compare(c.b, c.tolerance) == 0, c.equal) << c.a.x << " " << c.b.x << " " << c.tolerance;
    }
    EXPECT_TRUE(QelVector4(1, 2, 3, 4) == QelVector4(1, 2, 3.0000005, 9));
    EXPECT_TRUE(QelVector4(1, 2, 3, 4) != QelVector4(1, 2.00001, 3, 4));
    // Byte comparison orders by the first differing byte.
    EXPECT_NE(QelVector4(1, 0, 0, 0).Compare(QelVector4(2, 0, 0, 0), 0.0), 0);
}

TEST(QelVector4, ResetNonFiniteClearsOnlyXyz)
{
    QelVector4 v(kVecNaN, kVecInf, -kVecInf, kVecInf);
    v.ResetNonFinite();
    EXPECT_TRUE(v.IsZero(3));
    EXPECT_EQ(v.w, kVecInf);
    QelVector4 finite(kQelMaxDouble, -kQelMaxDouble, 1, 0);
    finite.ResetNonFinite();
    ExpectVec4Exact(finite, kQelMaxDouble, -kQelMaxDouble, 1, 0);
}

TEST(QelVector2, DefaultAndSet)
{
    QelVector2 v;
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    v.Set(1.5, -2);
    const QelVector2 copy = v;
    EXPECT_EQ(copy.x, 1.5);
    EXPECT_EQ(copy.y, -2);
}

TEST(QelVector2, ArithmeticIsComponentWise)
{
    struct Case {
        const char* what;
        QelVector2 got, expected;
    };
    const QelVector2 a(1, 2), b(4, -8);
    QelVector2 inPlace(1, 2);
    const Case cases[] = {
        {"+ s", a + 2.0, {3, 4}},        {"- s", a - 2.0, {-1, 0}},       {"* s", a * 3.0, {3, 6}},
        {"/ s", a / 4.0, {0.25, 0.5}},   {"-v", -a, {-1, -2}},            {"+ v", a + b, {5, -6}},
        {"- v", a - b, {-3, 10}},        {"* v", a * b, {4, -16}},        {"/ v", a / b, {0.25, -0.25}},
        {"+= s", inPlace += 1.0, {2, 3}}, {"*= v", inPlace *= b, {8, -24}}, {"/= s", inPlace /= 8.0, {1, -3}},
        {"-= v", inPlace -= a, {0, -5}}, {"-= s", inPlace -= 1.0, {-1, -6}}, {"+= v", inPlace += b, {3, -14}},
        {"*= s", inPlace *= 2.0, {6, -28}}, {"/= v", inPlace /= QelVector2(3, 7), {2, -4}},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.got.x, c.expected.x) << c.what;
        EXPECT_DOUBLE_EQ(c.got.y, c.expected.y) << c.what;
    }
    EXPECT_DOUBLE_EQ(a.DotProduct(b), -12.0);
    EXPECT_EQ(a.Buffer()[1], 2.0);
}

TEST(QelVector2, LengthsNormalizeAndTheFixOfBadValues)
{
    QelVector2 v(3, 4);
    EXPECT_DOUBLE_EQ(v.SquareLength(), 25.0);
    EXPECT_DOUBLE_EQ(v.Distance(QelVector2(0, 8)), 5.0);
    EXPECT_DOUBLE_EQ(v.Normalize(), 5.0);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.y, 0.8);
    QelVector2 zero;
    EXPECT_EQ(zero.Normalize(), 0.0);
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y));

    QelVector2 bad = QelVector2(1, 2) / QelVector2(0, 4);
    EXPECT_EQ(bad.x, kVecInf);
    EXPECT_EQ(bad.y, 0.5);
    bad.FixIncorrectValue();
    EXPECT_EQ(bad, QelVector2(0, 0.5));
    QelVector2 worse(kVecNaN, -kVecInf);
    worse.FixIncorrectValue();
    EXPECT_EQ(worse, QelVector2(0, 0));
}

TEST(QelVector2, EqualityComparesValuesAndIsZeroComparesBits)
{
    const QelVector2 signedZero(0, -0.0);
    EXPECT_FALSE(signedZero.IsZero(2));
    EXPECT_TRUE(signedZero.IsZero(1));
    EXPECT_TRUE(QelVector2().IsZero(2));
    EXPECT_TRUE(signedZero == QelVector2(0, 0));
    const QelVector2 nan(kVecNaN, 0);
    EXPECT_TRUE(nan != nan);
    EXPECT_FALSE(QelVector2(1, 2) != QelVector2(1, 2));
}

TEST(QelDoubleValues, ZerosByDefaultAndExactEquality)
{
    EXPECT_EQ(QelDouble3(), QelDouble3(0, 0, 0));
    EXPECT_EQ(QelDouble4(), QelDouble4(0, 0, 0, 0));
    QelDouble4x4 m;
    for (double d : m.data) EXPECT_EQ(d, 0.0);
    m[3][2] = 7;
    EXPECT_EQ(m.data[14], 7);
    EXPECT_NE(m, QelDouble4x4());
    EXPECT_NE(QelDouble3(1, 2, 3), QelDouble3(1, 2, 3.0000000001));
    EXPECT_NE(QelDouble2(kVecNaN, 0), QelDouble2(kVecNaN, 0));
    EXPECT_EQ(QelDouble2(-0.0, 1), QelDouble2(0.0, 1));
}

TEST(QelFindKnotSpan, SpansOfAClampedKnotVector)
{
    // Quadratic, five control points: knots 0 0 0 1 2 3 3 3.
    const double knots[] = {0, 0, 0, 1, 2, 3, 3, 3};
    struct Case {
        double u;
        int span;
    };
    const Case cases[] = {{0.0, 2}, {0.5, 2}, {1.0, 3}, {1.5, 3}, {2.0, 4}, {2.9, 4}, {3.0, 4}};
    for (const Case& c : cases) EXPECT_EQ(QelFindKnotSpan(4, 2, c.u, knots), c.span) << c.u;

    const double end[] = {0, 0, 0, 1, 1, 1};
    EXPECT_EQ(QelFindKnotSpan(3, 2, 1.0, end), 3);
}

TEST(QelFindKnotSpan, BadArgumentsEndWithoutReadingAway)
{
    const double knots[] = {0, 0, 0, 1, 2, 3, 3, 3};
    EXPECT_EQ(QelFindKnotSpan(4, 2, 0.5, nullptr), -1);
    EXPECT_EQ(QelFindKnotSpan(-1, 2, 0.5, knots), -1);
    EXPECT_EQ(QelFindKnotSpan(4, -2, 0.5, knots), -1);
    EXPECT_EQ(QelFindKnotSpan(std::numeric_limits<int>::max(), 2, 0.5, knots), -1);
    // Outside the range or NaN the search still ends on a span of the array.
    for (double u : {-5.0, 10.0, kVecNaN}) {
        const int span = QelFindKnotSpan(4, 2, u, knots);
        EXPECT_GE(span, 2);
        EXPECT_LE(span, 4);
    }
    // A degree above n still ends (high starts below low).
    const int span = QelFindKnotSpan(1, 5, 0.5, knots);
    EXPECT_GE(span, 2);
    EXPECT_LE(span, 5);
}
