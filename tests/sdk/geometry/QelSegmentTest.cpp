#include "sdk/geometry/QelSegment.h"

#include <gtest/gtest.h>

TEST(QelSegment, ParametersAndClosestPoints)
{
    const QelSegment3d s({1, 0, 0}, {3, 0, 0});
    EXPECT_EQ(s.vector, QelPoint3d(2, 0, 0));
    EXPECT_EQ(s.End(), QelPoint3d(3, 0, 0));
    EXPECT_EQ(s.PointAt(0.25), QelPoint3d(1.5, 0, 0));
    EXPECT_EQ(s.ProjectParameter({4, 7, 0}), 1.5);
    double t = 0;
    EXPECT_EQ(s.ClosestPoint({4, 7, 0}, t), QelPoint3d(4, 0, 0)) << "not clamped";
    EXPECT_EQ(t, 1.5);
    EXPECT_EQ(s.ClosestPoint({4, 7, 0}, 0.0, 1.0, t), QelPoint3d(3, 0, 0));
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(s.ClosestPoint({-4, 7, 0}, 0.0, 1.0, t), QelPoint3d(1, 0, 0));
    EXPECT_EQ(t, 0.0);

    // A zero-length segment projects everything onto its start.
    const QelSegment3d point({2, 2, 2}, {2, 2, 2});
    EXPECT_EQ(point.ProjectParameter({9, 9, 9}), 0.0);
    EXPECT_EQ(point.ClosestPoint({9, 9, 9}, t), QelPoint3d(2, 2, 2));

    const QelSegment2d s2({0, 0}, {0, 4});
    EXPECT_EQ(s2.ProjectParameter({5, 1}), 0.25);
    EXPECT_EQ(s2.ClosestPoint({5, 9}, 0.0, 1.0, t), QelPoint2d(0, 4));

    QelSegment3d moved = s + QelPoint3d(0, 1, 0);
    EXPECT_EQ(moved.start, QelPoint3d(1, 1, 0));
    EXPECT_EQ(moved.vector, s.vector);
    moved.Translate({0, -1, 0});
    EXPECT_EQ(moved, s);
    EXPECT_EQ(s - QelPoint3d(1, 0, 0), QelSegment3d({0, 0, 0}, {2, 0, 0}));
    EXPECT_TRUE(s.IsEqual(QelSegment3d({1, 1e-9, 0}, {3, 0, 0}), 1e-6));
    EXPECT_FALSE(s.IsEqual(QelSegment3d({1, 1e-5, 0}, {3, 0, 0}), 1e-6));
}
