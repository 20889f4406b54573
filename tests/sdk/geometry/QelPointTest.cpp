#include "sdk/geometry/QelGeomTolerance.h"
#include "sdk/geometry/QelPoint.h"
#include "sdk/geometry/QelUnitVector3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

TEST(QelGeomTolerance, Values)
{
    EXPECT_EQ(QelGeomTolerance::Linear, 1e-12);
    EXPECT_EQ(QelGeomTolerance::LinearSquared, 1e-24);
    EXPECT_NEAR(QelGeomTolerance::AngleSineSquared, 3.046174e-14, 1e-19);
    EXPECT_NEAR(QelGeomTolerance::AngleCosine, 0.9999999999999848, 1e-16);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(QelGeomAxes[i].valid);
        EXPECT_EQ(QelGeomAxes[i].ToPoint().Length(), 1.0);
    }
    EXPECT_EQ(QelGeomAxes[1].ToPoint(), QelPoint3d(0, 1, 0));
}

TEST(QelPoint, ArithmeticAndMetrics)
{
    const QelPoint3d p(1, 2, 3), q(4, 6, 3);
    EXPECT_EQ(p + q, QelPoint3d(5, 8, 6));
    EXPECT_EQ(q - p, QelPoint3d(3, 4, 0));
    EXPECT_EQ(-p, QelPoint3d(-1, -2, -3));
    EXPECT_EQ(2.0 * p, p * 2.0);
    EXPECT_EQ(p.Distance(q), 5.0);
    EXPECT_EQ(p.SquaredDistance(q), 25.0);
    EXPECT_EQ(p.Dot(q), 4 + 12 + 9);
    EXPECT_EQ(QelPoint3d(1, 0, 0).Cross(QelPoint3d(0, 1, 0)), QelPoint3d(0, 0, 1));
    EXPECT_EQ(QelPoint3d(QelPoint2d(7, 8)), QelPoint3d(7, 8, 0));
    EXPECT_EQ(QelPoint3d(QelPoint4d(2, 4, 6, 2)), QelPoint3d(1, 2, 3));
    EXPECT_EQ(QelPoint2d(3, 4).Length(), 5.0);
    EXPECT_EQ(QelPoint2d(1, 2).Perpendicular(), QelPoint2d(-2, 1));
    EXPECT_EQ(QelPoint2f(0, 0).Distance(QelPoint2f(3, 4)), 5.0f);

    // Projection parameter guards a degenerate reference vector.
    EXPECT_EQ(QelPoint3d(2, 2, 0).ProjectionParameter({4, 0, 0}), 0.5);
    EXPECT_EQ(QelPoint3d(2, 2, 0).ProjectionParameter({1e-13, 0, 0}), 0.0);
    EXPECT_EQ(QelPoint2d(2, 2).ProjectionParameter({0, 0}), 0.0);

    QelPoint2d small(1e-13, 0);
    EXPECT_FALSE(small.Normalize());
    EXPECT_EQ(small, QelPoint2d(1e-13, 0));
    QelPoint2d v(0, -3);
    EXPECT_TRUE(v.Normalize());
    EXPECT_EQ(v, QelPoint2d(0, -1));
}

TEST(QelPoint, EqualityExactAndTolerant)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(QelPoint3d(nan, 0, 0), QelPoint3d(nan, 0, 0));
    EXPECT_TRUE(QelPoint3d(1, 1, 1).IsEqual({1 + 5e-7, 1, 1 - 5e-7}, 1e-6));
    EXPECT_FALSE(QelPoint3d(1, 1, 1).IsEqual({1.5, 1, 1}, 0.5)) << "strictly less than the tolerance";
    EXPECT_TRUE(QelPointPairsEqual(QelPoint2d(0, 0), {1, 1}, QelPoint2d(0, 0), {1, 1}));
    EXPECT_FALSE(QelPointPairsEqual(QelPoint2d(0, 0), {1, 1}, QelPoint2d(1, 1), {0, 0}));
    EXPECT_TRUE(QelPointPairsEqual(QelPoint3d(0, 0, 0), {1, 1, 1}, QelPoint3d(0, 0, 1e-9), {1, 1, 1}, 1e-6));
}

TEST(QelPoint, Perpendicular)
{
    EXPECT_EQ(QelPoint3d(1, 1, 1).Perpendicular(), QelPoint3d(0, 2, -2));
    EXPECT_EQ(QelPoint3d(0, 0, 1).Perpendicular(), QelPoint3d(0, -1, 0));
    EXPECT_EQ(QelPoint3d(0, 0, 0).Perpendicular(), QelPoint3d(0, 0, 0));
    const QelPoint3d samples[] = {{1, 0, 0}, {0, 1, 0}, {-2, -2, -2}, {3, -1, 2}, {1e-8, 1e-8, 1e-8}, {5, 5, -5}};
    for (const QelPoint3d& v : samples) {
        const QelPoint3d p = v.Perpendicular();
        EXPECT_NEAR(p.Dot(v), 0.0, 1e-15 * v.SquaredLength());
        EXPECT_GT(p.SquaredLength(), 0.0) << v.x << "," << v.y << "," << v.z;
    }
}

TEST(QelPoint, CombinationsAndCentroids)
{
    const QelPoint3d pts[] = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {2, 4, 8}};
    const double w[] = {0.5, 0.25, 0.25, 1.0};
    EXPECT_EQ(QelCentroid(pts, 4), QelPoint3d(1, 2, 2));
    EXPECT_EQ(QelCentroid(pts + 3, 1), pts[3]);
    EXPECT_EQ(QelCentroid(pts, 0), QelPoint3d()) << "no points: the zero point, nothing read";
    EXPECT_EQ(QelCentroid(static_cast<const QelPoint3d*>(nullptr), 3), QelPoint3d());
    EXPECT_EQ(QelWeightedSum(pts, w, 4), QelPoint3d(2.5, 5, 8));
    EXPECT_EQ(QelWeightedSum(pts, w, 0), QelPoint3d());
    EXPECT_EQ(QelMidpoint(pts[0], pts[3]), QelPoint3d(1, 2, 4));
    EXPECT_EQ(QelAffineCombination(2.0, pts[1], -1.0, pts[2]), QelPoint3d(4, -4, 0));

    const QelPoint4d h[] = {{2, 0, 0, 2}, {0, 2, 0, 4}};
    const QelPoint4d hm = QelMidpoint(h[0], h[1]);
    EXPECT_EQ(hm.w, 3.0) << "the homogeneous forms scale w too";
    EXPECT_EQ(QelCentroid(h, 2).w, 3.0);

    const QelPoint2f f[] = {{1, 1}, {2, 2}, {3, 3}};
    const QelPoint2f fc = QelCentroid(f, 3);
    EXPECT_FLOAT_EQ(fc.x, 2.0f);
    const float fw[] = {1, 1, 1};
    EXPECT_FLOAT_EQ(QelWeightedSum(f, fw, 3).y, 6.0f);
    EXPECT_EQ(QelMinOf(3, -1, 2), -1);
    EXPECT_EQ(QelMaxOf(3, -1, 2, 7), 7);
    EXPECT_EQ(QelMinOf(3, 1, 2, 0.5), 0.5);
    EXPECT_EQ(QelMaxOf(3, -1, 2), 3);
}

TEST(QelUnitVector3d, NormalisationThreshold)
{
    const QelUnitVector3d tiny(0, 0, 1e-13);
    EXPECT_FALSE(tiny.valid);
    EXPECT_EQ(tiny.ToPoint(), QelPoint3d(0, 0, 0));
    const QelUnitVector3d small(0, 0, 2e-12);
    EXPECT_TRUE(small.valid);
    EXPECT_EQ(small.ToPoint(), QelPoint3d(0, 0, 1));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(QelUnitVector3d(nan, 0, 0).valid) << "NaN never becomes a valid direction";
    QelPoint3d p(3, 0, 4);
    EXPECT_TRUE(p.Normalize());
    EXPECT_NEAR(p.Length(), 1.0, 1e-15);
    QelPoint3d z(1e-13, 0, 0);
    EXPECT_FALSE(z.Normalize());
    EXPECT_EQ(z, QelPoint3d());
    EXPECT_FALSE(QelUnitVector3d::Invalid().valid);
    EXPECT_FALSE(QelUnitVector3d::Axis(3).valid);
}

TEST(QelUnitVector3d, AnglesAndRelations)
{
    const QelUnitVector3d x = QelGeomAxes[0], y = QelGeomAxes[1];
    EXPECT_NEAR(x.AngleTo(y), std::numbers::pi / 2, 1e-15);
    double angle = 0;
    EXPECT_TRUE(x.AngleTo(-x, angle));
    EXPECT_NEAR(angle, std::numbers::pi, 1e-15);
    EXPECT_FALSE(x.AngleTo(QelUnitVector3d(), angle));
    EXPECT_NEAR(angle, std::numbers::pi / 2, 1e-15);
    // Rounding may push the dot product of equal directions past 1: the clamp keeps acos defined.
    const QelUnitVector3d d(1, 1, 1);
    EXPECT_FALSE(std::isnan(d.AngleTo(d)));

    EXPECT_NEAR(QelUnitVector3d(0, -1, 0).PolarAngle(x, y, false), -std::numbers::pi / 2, 1e-15);
    EXPECT_NEAR(QelUnitVector3d(0, -1, 0).PolarAngle(x, y, true), 1.5 * std::numbers::pi, 1e-15);
    EXPECT_EQ(QelUnitVector3d().PolarAngle(x, y, true), 0.0);

    EXPECT_TRUE(x.IsParallel(-x, QelGeomTolerance::AngleCosine));
    EXPECT_FALSE(x.IsParallel(QelUnitVector3d(1, 1e-3, 0), QelGeomTolerance::AngleCosine));
    EXPECT_FALSE(x.IsParallel(QelUnitVector3d(), 0.0));
    EXPECT_TRUE(x.IsPerpendicular(y, 1e-12));
    EXPECT_FALSE(QelUnitVector3d().IsPerpendicular(y, 1.0));
    EXPECT_EQ((-x).valid, true);
    EXPECT_EQ(QelUnitVector3d::DegreesToRadians(180), std::numbers::pi);
    EXPECT_EQ(QelUnitVector3d::RadiansToDegrees(std::numbers::pi), 180);
}

TEST(QelUnitVector3d, RotateAndInterpolate)
{
    const QelPoint3d r = QelUnitVector3d::Rotate({1, 0, 5}, QelGeomAxes[2], std::numbers::pi / 2);
    EXPECT_TRUE(r.IsEqual({0, 1, 5}, 1e-15));
    EXPECT_EQ(QelUnitVector3d::Rotate({1, 2, 3}, QelUnitVector3d(), 1.0), QelPoint3d(1, 2, 3));

    const QelUnitVector3d x = QelGeomAxes[0], y = QelGeomAxes[1];
    const QelUnitVector3d half = QelUnitVector3d::Interpolate(x, y, 0.5);
    EXPECT_TRUE(half.ToPoint().IsEqual({(std::numbers::sqrt2 / 2), (std::numbers::sqrt2 / 2), 0}, 1e-15));
    EXPECT_EQ(QelUnitVector3d::Interpolate(x, x, 0.5), x);
    EXPECT_EQ(QelUnitVector3d::Interpolate(QelUnitVector3d(), x, 0.5), QelUnitVector3d());
    // Opposite directions turn about the perpendicular of the first: for +z that is (0, -1, 0),
    // so the half-way direction is perpendicular to both and lies in the x-z plane.
    const QelUnitVector3d z = QelGeomAxes[2];
    const QelUnitVector3d m = QelUnitVector3d::Interpolate(z, -z, 0.5);
    EXPECT_TRUE(m.valid);
    EXPECT_NEAR(m.Dot(z), 0.0, 1e-15);
    EXPECT_NEAR(m.y, 0.0, 1e-15);
    EXPECT_NEAR(std::fabs(m.x), 1.0, 1e-15);

    const QelPoint3d v = QelUnitVector3d::Interpolate(QelPoint3d(2, 0, 0), QelPoint3d(0, 4, 0), 0.5);
    EXPECT_TRUE(v.IsEqual({3 * (std::numbers::sqrt2 / 2), 3 * (std::numbers::sqrt2 / 2), 0}, 1e-14));
    EXPECT_EQ(QelCrossProduct(QelPoint3d(1, 0, 0), y), QelPoint3d(0, 0, 1));
    EXPECT_EQ(QelCrossProduct(x, QelPoint3d(0, 2, 0)), QelPoint3d(0, 0, 2));
}
