#include "sdk/geometry/QelBox.h"
#include "sdk/geometry/QelGeomTolerance.h"
#include "sdk/geometry/QelInterval.h"
#include "sdk/geometry/QelLine3d.h"
#include "sdk/geometry/QelPlane3d.h"
#include "sdk/geometry/QelSegment.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(QelLine3d, ConstructionAndDistances)
{
    const QelLine3d degenerate({1, 1, 1}, QelPoint3d(1, 1, 1));
    EXPECT_FALSE(degenerate.IsValid());
    EXPECT_EQ(degenerate.direction.ToPoint(), QelPoint3d(0, 0, 0));
    EXPECT_EQ(degenerate.Distance({4, 5, 1}), 5.0) << "an invalid line measures from its origin";

    const QelLine3d x({0, 0, 0}, QelPoint3d(5, 0, 0));
    EXPECT_TRUE(x.IsValid());
    EXPECT_EQ(x.direction.ToPoint(), QelPoint3d(1, 0, 0));
    EXPECT_EQ(x.Distance({7, 3, 4}), 5.0);
    double s = 0;
    EXPECT_EQ(x.ClosestPoint({7, 3, 4}, s), QelPoint3d(7, 0, 0));
    EXPECT_EQ(s, 7.0);
    EXPECT_EQ(x.PointAt(-2), QelPoint3d(-2, 0, 0));
    EXPECT_EQ(x.ProjectVector({2, 3, 4}), QelPoint3d(2, 0, 0));
    EXPECT_EQ(x.PerpendicularComponent({2, 3, 4}), QelPoint3d(0, 3, 4));
    EXPECT_EQ(x.ProjectOntoNormalPlane(QelPoint3d(2, 3, 4)), QelPoint3d(0, 3, 4));

    QelLine3d projected;
    EXPECT_TRUE(x.ProjectOntoNormalPlane(QelLine3d({5, 1, 0}, QelPoint3d(6, 2, 0)), projected));
    EXPECT_EQ(projected.origin, QelPoint3d(0, 1, 0));
    EXPECT_TRUE(projected.direction.ToPoint().IsEqual({0, 1, 0}, 1e-15));
    EXPECT_FALSE(x.ProjectOntoNormalPlane(QelLine3d({0, 1, 0}, QelPoint3d(1, 1, 0)), projected));

    const QelLine3d fromSegment(QelSegment3d({1, 2, 3}, {1, 2, 5}));
    EXPECT_EQ(fromSegment.origin, QelPoint3d(1, 2, 3));
    EXPECT_EQ(fromSegment.direction.ToPoint(), QelPoint3d(0, 0, 1));
    EXPECT_EQ(QelLine3d::FromPointAndVector({0, 0, 0}, {0, 3, 0}).direction.ToPoint(), QelPoint3d(0, 1, 0));
    QelLine3d r = x;
    r.Reverse();
    EXPECT_EQ(r.direction.ToPoint(), QelPoint3d(-1, 0, 0));
    EXPECT_EQ((x + QelPoint3d(0, 1, 0)).origin, QelPoint3d(0, 1, 0));
    EXPECT_NE(r, x);

    EXPECT_TRUE(x.IsCoincident(QelLine3d({3, 0, 0}, QelPoint3d(-9, 0, 0))));
    EXPECT_FALSE(x.IsCoincident(QelLine3d({3, 1e-9, 0}, QelPoint3d(-9, 1e-9, 0))));
    EXPECT_FALSE(x.IsCoincident(degenerate));
}

TEST(QelLine3d, ClosestPointOnLine)
{
    const QelLine3d x({0, 0, 0}, QelPoint3d(1, 0, 0));
    bool found = false;
    EXPECT_TRUE(x.ClosestPointOnLine(QelLine3d({0, 1, 0}, QelPoint3d(0, 1, 1)), found).IsEqual({0, 1, 0}, 1e-15));
    EXPECT_TRUE(found);
    // Skew lines: the point of the other line nearest to this one.
    EXPECT_TRUE(x.ClosestPointOnLine(QelLine3d({3, -5, 2}, QelPoint3d(3, 5, 2)), found).IsEqual({3, 0, 2}, 1e-15));
    EXPECT_TRUE(found);
    // Crossing lines in a plane meet.
    EXPECT_TRUE(x.ClosestPointOnLine(QelLine3d({0, 2, 0}, QelPoint3d(2, 0, 0)), found).IsEqual({2, 0, 0}, 1e-15));
    found = true;
    EXPECT_EQ(x.ClosestPointOnLine(QelLine3d({0, 1, 0}, QelPoint3d(1, 1, 0)), found), x.origin);
    EXPECT_FALSE(found);
    found = true;
    EXPECT_EQ(x.ClosestPointOnLine(QelLine3d({0, 1, 0}, QelPoint3d(0, 1, 0)), found), x.origin);
    EXPECT_FALSE(found) << "an invalid line is parallel to everything";
}

TEST(QelLine3d, IntersectPlane)
{
    const QelPlane3d z1({0, 0, 1}, QelPoint3d(0, 0, 2));
    bool found = false;
    const QelLine3d down({1, 2, 5}, QelPoint3d(1, 2, 4));
    EXPECT_EQ(down.IntersectPlane(z1, found, QelGeomTolerance::AngleSineSquared), QelPoint3d(1, 2, 1));
    EXPECT_TRUE(found);
    const QelLine3d inPlane({0, 0, 1}, QelPoint3d(1, 1, 1));
    EXPECT_EQ(inPlane.IntersectPlane(z1, found, QelGeomTolerance::AngleSineSquared), inPlane.origin);
    EXPECT_FALSE(found);
}

TEST(QelLine3d, ClipToBox)
{
    const QelBox3d box = QelBox3d::FromCorners({0, 0, 0}, {1, 1, 1});
    const QelInterval through = QelLine3d({-1, 0.5, 0.5}, QelPoint3d(0, 0.5, 0.5)).ClipToBox(box);
    EXPECT_NEAR(through.min, 1.0, 1e-15);
    EXPECT_NEAR(through.max, 2.0, 1e-15);
    const QelInterval diagonal = QelLine3d({0, 0, 0}, QelPoint3d(1, 1, 1)).ClipToBox(box);
    EXPECT_NEAR(diagonal.min, 0.0, 1e-15);
    EXPECT_NEAR(diagonal.max, std::sqrt(3.0), 1e-15);
    const QelInterval reversed = QelLine3d({2, 0.5, 0.5}, QelPoint3d(0, 0.5, 0.5)).ClipToBox(box);
    EXPECT_NEAR(reversed.min, 1.0, 1e-15);
    EXPECT_NEAR(reversed.max, 2.0, 1e-15);
    EXPECT_TRUE(QelLine3d({-1, 5, 0.5}, QelPoint3d(0, 5, 0.5)).ClipToBox(box).IsEmpty());
    EXPECT_EQ(QelLine3d({-1, 5, 0.5}, QelPoint3d(0, 5, 0.5)).ClipToBox(box), QelInterval(1, 0));
    EXPECT_TRUE(QelLine3d({0, 0, 0}, QelPoint3d(1, 1, 1)).ClipToBox(QelBox3d()).IsEmpty());
    EXPECT_TRUE(QelLine3d({0, 0, 0}, QelPoint3d(0, 0, 0)).ClipToBox(box).IsEmpty());
}

TEST(QelLine3d, IntersectCylinder)
{
    const QelLine3d zAxis({0, 0, 0}, QelPoint3d(0, 0, 1));
    double roots[2] = {0, 0};
    ASSERT_EQ(QelLine3d({-5, 0, 7}, QelPoint3d(-4, 0, 7)).IntersectCylinder(zAxis, 1.0, roots), 2);
    EXPECT_NEAR(roots[0], 4.0, 1e-12);
    EXPECT_NEAR(roots[1], 6.0, 1e-12);
    ASSERT_EQ(QelLine3d({-5, 1, 0}, QelPoint3d(-4, 1, 0)).IntersectCylinder(zAxis, 1.0, roots), 1);
    EXPECT_NEAR(roots[0], 5.0, 1e-12);
    EXPECT_EQ(QelLine3d({-5, 2, 0}, QelPoint3d(-4, 2, 0)).IntersectCylinder(zAxis, 1.0, roots), 0);
    EXPECT_EQ(QelLine3d({0.5, 0, 0}, QelPoint3d(0.5, 0, 1)).IntersectCylinder(zAxis, 1.0, roots), 0)
        << "a line along the axis has no crossing";
    EXPECT_EQ(QelLine3d({0, 0, 0}, QelPoint3d(0, 0, 0)).IntersectCylinder(zAxis, 1.0, roots), 0);

    // A cylinder along x through (0, 0, 3): the line runs along y through it.
    const QelLine3d xAxis({0, 0, 3}, QelPoint3d(1, 0, 3));
    ASSERT_EQ(QelLine3d({2, -5, 3}, QelPoint3d(2, -4, 3)).IntersectCylinder(xAxis, 1.0, roots), 2);
    EXPECT_NEAR(roots[0], 4.0, 1e-12);
    EXPECT_NEAR(roots[1], 6.0, 1e-12);
    // An axis pointing down -z needs the half-turn branch of the frame rotation.
    const QelLine3d minusZ({0, 0, 0}, QelPoint3d(0, 0, -1));
    ASSERT_EQ(QelLine3d({-5, 0, 1}, QelPoint3d(-4, 0, 1)).IntersectCylinder(minusZ, 2.0, roots), 2);
    EXPECT_NEAR(roots[0], 3.0, 1e-12);
    EXPECT_NEAR(roots[1], 7.0, 1e-12);
}
