#include "sdk/geometry/QelNurbsBasis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Knots live in exactly sized heap blocks so that a read past either end trips the sanitizer.
using Knots = std::vector<double>;

const Knots kClampedCubic = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
// Open cubic with an interior double knot and uneven spans: count 8, 12 knots.
const Knots kUnevenCubic = {0, 0, 0, 0, 0.5, 1, 1, 2.5, 3, 3, 3, 3};

std::vector<double> CurveBasis(const Knots& knots, int degree, int span, double u, int form = 2,
                               int lastSpan = -1)
{
    std::vector<double> out(size_t(degree) + 1, -7.0);
    EXPECT_TRUE(QelNurbsCurveBasis(lastSpan, form, degree, span, u, knots.data(), int(knots.size()), out.data()));
    return out;
}

std::vector<double> SpanBasis(const Knots& knots, int order, int span, double u)
{
    std::vector<double> out(size_t(order), -7.0);
    EXPECT_TRUE(QelNurbsSpanBasis(u, span, knots.data(), int(knots.size()), order, out.data()));
    return out;
}

TEST(QelNurbsBasis, ClampedCubicValuesAgreeAcrossFamilies)
{
    struct Case {
        double u;
        int span;
        double values[4];
    };
    const Case cases[] = {
        {0.5, 3, {0.125, 0.59375, 0.2604167, 0.0208333}},
        {1.5, 4, {0.03125, 0.46875, 0.46875, 0.03125}},
    };
    const int m = int(kClampedCubic.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        EXPECT_EQ(QelNurbsFindSpan(c.u, kClampedCubic.data(), m, 5, 4), c.span);
        const std::vector<double> increasing = CurveBasis(kClampedCubic, 3, c.span, c.u);
        const std::vector<double> decreasing = SpanBasis(kClampedCubic, 4, c.span, c.u);
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(increasing[j], c.values[j], 1e-7) << j;
            EXPECT_NEAR(decreasing[3 - j], c.values[j], 1e-7) << j;
            EXPECT_NEAR(QelNurbsBasis(c.u, c.span - 3 + j, 4, kClampedCubic.data(), m), c.values[j], 1e-7) << j;
        }
    }
}

TEST(QelNurbsBasis, OrderOneBelongsToTheIntervalStartingAtTheKnot)
{
    const Knots knots = {0, 1, 2, 3};
    const int m = int(knots.size());
    EXPECT_EQ(QelNurbsBasis(1.0, 0, 1, knots.data(), m), 0.0);
    EXPECT_EQ(QelNurbsBasis(1.0, 1, 1, knots.data(), m), 1.0);
    EXPECT_EQ(QelNurbsBasis(0.0, 0, 0, knots.data(), m), 1.0) << "order 0 is taken as 1";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(QelNurbsBasis(3.0, i, 1, knots.data(), m), 0.0) << i;
}

TEST(QelNurbsBasis, OrderTwoDerivativeIsPiecewiseConstant)
{
    const Knots knots = {0, 1, 3};
    const int m = int(knots.size());
    for (double u : {0.1, 0.5, 0.9}) EXPECT_DOUBLE_EQ(QelNurbsBasisDerivative(u, 0, 2, knots.data(), m), 1.0) << u;
    for (double u : {1.2, 2.0, 2.9}) EXPECT_DOUBLE_EQ(QelNurbsBasisDerivative(u, 0, 2, knots.data(), m), -0.5) << u;
    EXPECT_EQ(QelNurbsBasisDerivative(0.5, 0, 1, knots.data(), m), 0.0);
}

TEST(QelNurbsBasis, CountSpansSkipsEmptySpans)
{
    const Knots doubled = {0, 0, 0, 0, 1, 1, 2, 2, 2, 2};
    EXPECT_EQ(QelNurbsCountSpans(doubled.data(), int(doubled.size()), 4), 2);
    EXPECT_EQ(QelNurbsCountSpans(kClampedCubic.data(), int(kClampedCubic.size()), 4), 3);
    EXPECT_EQ(QelNurbsCountSpans(kUnevenCubic.data(), int(kUnevenCubic.size()), 4), 4);
    EXPECT_EQ(QelNurbsCountSpans(doubled.data(), int(doubled.size()), 6), 0) << "no span left";
    EXPECT_EQ(QelNurbsCountSpans(doubled.data(), int(doubled.size()), 0), 0);
    EXPECT_EQ(QelNurbsCountSpans(doubled.data(), int(doubled.size()), -3), 0);
    EXPECT_EQ(QelNurbsCountSpans(nullptr, 10, 4), 0);
}

// Sums of every family over a range of parameters, on a vector with uneven and empty spans: each
// sums to one, the two span families agree, the order-wise values agree with them, and the
// derivative agrees with a difference quotient.
TEST(QelNurbsBasis, PartitionOfUnityAndAgreementOverTheRange)
{
    const Knots& knots = kUnevenCubic;
    const int m = int(knots.size());
    const int count = m - 4;
    for (double u = 0.0; u < 3.0; u += 0.0625) {
        SCOPED_TRACE(u);
        const int span = QelNurbsFindSpan(u, knots.data(), m, count - 1, 4);
        ASSERT_GE(span, 3);
        ASSERT_LE(span, count - 1);
        EXPECT_LE(knots[span], u);
        EXPECT_LT(u, knots[span + 1]);
        const std::vector<double> increasing = CurveBasis(knots, 3, span, u);
        const std::vector<double> decreasing = SpanBasis(knots, 4, span, u);
        double sumCurve = 0.0, sumSpan = 0.0, sumAll = 0.0, sumSlopes = 0.0;
        for (int j = 0; j < 4; ++j) {
            sumCurve += increasing[j];
            sumSpan += decreasing[j];
            EXPECT_NEAR(increasing[j], decreasing[3 - j], 1e-12);
            EXPECT_NEAR(QelNurbsBasis(u, span - 3 + j, 4, knots.data(), m), increasing[j], 1e-12);
        }
        for (int i = 0; i < count; ++i) {
            sumAll += QelNurbsBasis(u, i, 4, knots.data(), m);
            const double slope = QelNurbsBasisDerivative(u, i, 4, knots.data(), m);
            sumSlopes += slope;
            const double h = 1e-6;
            if (u - h >= knots[span] && u + h < knots[span + 1]) {
                const double quotient =
                    (QelNurbsBasis(u + h, i, 4, knots.data(), m) - QelNurbsBasis(u - h, i, 4, knots.data(), m)) / (2 * h);
                EXPECT_NEAR(slope, quotient, 1e-5) << i;
            }
        }
        EXPECT_NEAR(sumCurve, 1.0, 1e-12);
        EXPECT_NEAR(sumSpan, 1.0, 1e-12);
        EXPECT_NEAR(sumAll, 1.0, 1e-12);
        EXPECT_NEAR(sumSlopes, 0.0, 1e-9);
    }
}

// Orders past the stack scratch take the heap; the order-wise values cost order² and so stay
// usable for an order that a file could carry.
TEST(QelNurbsBasis, HighOrdersStillSumToOne)
{
    const int order = 70;
    Knots knots;
    for (int i = 0; i < order; ++i) knots.push_back(0.0);
    for (int i = 0; i < order; ++i) knots.push_back(1.0);
    const int m = int(knots.size());
    const int span = QelNurbsFindSpan(0.3, knots.data(), m, order - 1, order);
    ASSERT_EQ(span, order - 1);
    double sum = 0.0;
    for (int i = 0; i < order; ++i) sum += QelNurbsBasis(0.3, i, order, knots.data(), m);
    EXPECT_NEAR(sum, 1.0, 1e-9);
    double slopes = 0.0;
    for (int i = 0; i < order; ++i) slopes += QelNurbsBasisDerivative(0.3, i, order, knots.data(), m);
    EXPECT_NEAR(slopes, 0.0, 1e-6);
    const std::vector<double> values = CurveBasis(knots, order - 1, span, 0.3);
    double curveSum = 0.0;
    for (double v : values) curveSum += v;
    EXPECT_NEAR(curveSum, 1.0, 1e-9);
}

std::vector<double> Points(std::initializer_list<std::initializer_list<double>> rows)
{
    std::vector<double> points;
    for (const auto& row : rows) points.insert(points.end(), row.begin(), row.end());
    return points;
}

TEST(QelNurbsBasis, CurvePointDividesByTheSummedWeight)
{
    const Knots knots = {0, 0, 1, 1};
    const int m = int(knots.size());
    double out[4];
    const std::vector<double> unit = Points({{0, 0, 0, 1}, {2, 4, 0, 1}});
    QelNurbsCurvePoint(2, 2, 0, 1, 0.25, knots.data(), m, unit.data(), out);
    EXPECT_DOUBLE_EQ(out[0], 0.5);
    EXPECT_DOUBLE_EQ(out[1], 1.0);
    EXPECT_EQ(out[3], 1.0);

    // Homogeneous points: the sum is divided by the summed weight.
    const std::vector<double> weighted = Points({{0, 0, 0, 1}, {6, 0, 0, 3}});
    QelNurbsCurvePoint(2, 2, 0, 1, 0.5, knots.data(), m, weighted.data(), out);
    EXPECT_DOUBLE_EQ(out[0], 1.5);
    EXPECT_EQ(out[3], 1.0);

    const std::vector<double> weightless = Points({{1, 2, 3, 0}, {3, 4, 5, 0}});
    QelNurbsCurvePoint(2, 2, 0, 1, 0.5, knots.data(), m, weightless.data(), out);
    EXPECT_DOUBLE_EQ(out[0], 2.0);
    EXPECT_DOUBLE_EQ(out[1], 3.0);
    EXPECT_DOUBLE_EQ(out[2], 4.0);
    EXPECT_EQ(out[3], -1.0) << "no point";
}

TEST(QelNurbsBasis, CurvePointEndsOnTheLastControlPoint)
{
    const std::vector<double> points = Points({{0, 0, 0, 1}, {1, 2, 0, 1}, {2, -1, 0, 1}, {3, 3, 0, 1},
                                               {4, 0, 0, 1}, {5, 7, 1, 1}});
    double out[4];
    QelNurbsCurvePoint(6, 6, 0, 3, 3.0, kClampedCubic.data(), int(kClampedCubic.size()), points.data(), out);
    EXPECT_DOUBLE_EQ(out[0], 5.0);
    EXPECT_DOUBLE_EQ(out[1], 7.0);
    EXPECT_DOUBLE_EQ(out[2], 1.0);
    QelNurbsCurvePoint(6, 6, 0, 3, 0.0, kClampedCubic.data(), int(kClampedCubic.size()), points.data(), out);
    EXPECT_DOUBLE_EQ(out[0], 0.0);
    EXPECT_EQ(out[3], 1.0);
}

// Control points past the count wrap by form; an unknown form leaves the index outside, and the
// point is refused instead of read.
TEST(QelNurbsBasis, CurvePointWrapsControlPointsByForm)
{
    const Knots knots = {0, 1, 2, 3, 4, 5};
    const std::vector<double> points = Points({{0, 0, 0, 1}, {10, 0, 0, 1}, {20, 0, 0, 1}});
    struct Case {
        int form;
        double x;
        double w;
    };
    const Case cases[] = {{2, 10.0, 1.0}, {1, 10.0, 1.0}, {0, 20.0, 1.0}, {7, 0.0, -1.0}};
    for (const Case& c : cases) {
        double out[4] = {9, 9, 9, 9};
        QelNurbsCurvePoint(4, 3, c.form, 1, 3.5, knots.data(), int(knots.size()), points.data(), out);
        EXPECT_DOUBLE_EQ(out[0], c.x) << c.form;
        EXPECT_EQ(out[3], c.w) << c.form;
    }
}

TEST(QelNurbsBasis, CurveBasisSetsTheLastValueOnTheLastSpanOfClosedForms)
{
    const std::vector<double> open = CurveBasis(kClampedCubic, 3, 5, 2.5, 0, 5);
    EXPECT_EQ(open[3], 1.0);
    const std::vector<double> periodic = CurveBasis(kClampedCubic, 3, 5, 2.5, 2, 5);
    EXPECT_NEAR(periodic[3], 0.125, 1e-12);
    const std::vector<double> notLast = CurveBasis(kClampedCubic, 3, 4, 1.5, 1, 5);
    EXPECT_NEAR(notLast[3], 0.03125, 1e-12);
}

// Arguments that would send any routine outside the knot vector are refused with the neutral
// result; the vectors are exactly sized, so the sanitizer sees any stray read.
TEST(QelNurbsBasis, OutOfVectorRequestsAreRefused)
{
    const Knots& k = kClampedCubic;
    const int m = int(k.size());
    const std::vector<double> points(6 * 4, 1.0);

    struct PointCase {
        const char* what;
        int lastSpan, pointCount, degree, knotCount;
    };
    const PointCase pointCases[] = {
        {"search past the vector", 5, 6, 3, 8},
        {"t(n + 1) past the vector", 9, 6, 0, 10},
        {"degree above the last span", 2, 6, 3, m},
        {"negative degree", 5, 6, -1, m},
        {"no control points", 5, 0, 3, m},
        {"no knots", 5, 6, 3, 0},
    };
    for (const PointCase& c : pointCases) {
        double out[4] = {9, 9, 9, 9};
        QelNurbsCurvePoint(c.lastSpan, c.pointCount, 0, c.degree, 1.0, c.knotCount ? k.data() : nullptr,
                           c.knotCount, points.data(), out);
        EXPECT_EQ(out[0], 0.0) << c.what;
        EXPECT_EQ(out[3], -1.0) << c.what;
    }

    std::vector<double> out(4, 9.0);
    EXPECT_FALSE(QelNurbsCurveBasis(5, 2, 3, 7, 2.5, k.data(), m, out.data())) << "span + degree past the end";
    EXPECT_EQ(out, std::vector<double>(4, 0.0));
    EXPECT_FALSE(QelNurbsCurveBasis(5, 2, 3, 1, 0.0, k.data(), m, out.data())) << "span - degree + 1 negative";

    out.assign(4, 9.0);
    EXPECT_FALSE(QelNurbsSpanBasis(2.5, 7, k.data(), m, 4, out.data()));
    EXPECT_EQ(out, std::vector<double>(4, 0.0));
    EXPECT_FALSE(QelNurbsSpanBasis(2.5, -1, k.data(), m, 4, out.data()));
    EXPECT_FALSE(QelNurbsSpanBasis(2.5, 3, k.data(), m, 0, out.data()));

    EXPECT_EQ(QelNurbsFindSpan(1.0, k.data(), m, 6, 4), -1) << "search would start at t(10)";
    EXPECT_EQ(QelNurbsFindSpan(1.0, k.data(), m, -1, 4), -1);
    EXPECT_EQ(QelNurbsFindSpan(1.0, k.data(), m, 5, -1), -1);
    EXPECT_EQ(QelNurbsFindSpan(-5.0, k.data(), m, 5, 4), 0) << "stops at 0";

    EXPECT_EQ(QelNurbsBasis(1.0, 7, 4, k.data(), m), 0.0) << "needs t(11)";
    EXPECT_EQ(QelNurbsBasis(1.0, -1, 4, k.data(), m), 0.0);
    EXPECT_EQ(QelNurbsBasisDerivative(1.0, 7, 4, k.data(), m), 0.0);
    EXPECT_EQ(QelNurbsBasis(1.0, 0, 4, nullptr, m), 0.0);
}

// Parameters outside the knot range have no defined result but must stay inside the arrays.
TEST(QelNurbsBasis, ParametersOutsideTheRangeStayInBounds)
{
    const Knots& k = kClampedCubic;
    const int m = int(k.size());
    const std::vector<double> points(6 * 4, 1.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double u : {-10.0, 3.5, 1e300, -1e300, nan}) {
        double out[4];
        QelNurbsCurvePoint(5, 6, 0, 3, u, k.data(), m, points.data(), out);
        const int span = QelNurbsFindSpan(u, k.data(), m, 5, 4);
        EXPECT_GE(span, 0);
        EXPECT_LE(span, 9);
        double uValues[4], vValues[2], products[8];
        int firstU = -5, firstV = -5;
        const bool ok = QelNurbsSurfaceBasis(u, 0.5, 6, 3, 4, 2, k.data(), m, k.data() + 2, 6, uValues, vValues,
                                             products, &firstU, &firstV);
        if (!ok) {
            EXPECT_EQ(firstU, 0);
            EXPECT_EQ(products[7], 0.0);
        }
        EXPECT_GE(firstU, 0);
        EXPECT_LE(firstU + 4, m);
    }
}

TEST(QelNurbsBasis, SurfaceBasisProductsAreRowsOfV)
{
    // U: the clamped cubic (6 points); V: order 2 over 0 0 1 2 2 (3 points).
    const Knots vKnots = {0, 0, 1, 2, 2};
    double uValues[4], vValues[2], products[8];
    int firstU = -1, firstV = -1;
    ASSERT_TRUE(QelNurbsSurfaceBasis(1.5, 1.25, 6, 3, 4, 2, kClampedCubic.data(), int(kClampedCubic.size()),
                                     vKnots.data(), int(vKnots.size()), uValues, vValues, products, &firstU,
                                     &firstV));
    EXPECT_EQ(firstU, 1);
    EXPECT_EQ(firstV, 1);
    const double nu[4] = {0.03125, 0.46875, 0.46875, 0.03125};
    const double nv[2] = {0.75, 0.25};
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(uValues[j], nu[3 - j], 1e-12);
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(vValues[j], nv[1 - j], 1e-12);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(products[r * 4 + c], nu[c] * nv[r], 1e-12) << r << "," << c;
}

} // namespace
