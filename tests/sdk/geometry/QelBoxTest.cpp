#include "sdk/geometry/QelBox.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(QelBox, EmptyConventionAndGrowth)
{
    QelBox2d box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box, QelBox2d::FromCorners({1, 1}, {0, 0}));
    box.Extend(QelPoint2d(5, 5));
    EXPECT_TRUE(box.IsEmpty()) << "start a box from a point before extending it";
    EXPECT_EQ(box.Size(), QelPoint2d(-1, -1));
    EXPECT_EQ(box.Area(), -1.0);

    box = QelBox2d(QelPoint2d(1, 2));
    box.Extend(QelPoint2d(-1, 5));
    box.Extend(3.0, 0.0);
    box.Extend(QelPoint2f(0.5f, 6.0f));
    EXPECT_EQ(box, QelBox2d::FromCorners({-1, 0}, {3, 6}));
    EXPECT_EQ(box.Center(), QelPoint2d(1, 3));
    EXPECT_EQ(box.Area(), 24.0);
    EXPECT_EQ(box.GetMax(), QelPoint2d(3, 6));
    EXPECT_EQ(QelBox2d::FromPoints({3, 0}, {1, 4}), QelBox2d::FromCorners({1, 0}, {3, 4}));

    // A box whose max.x is below min.x counts as empty whatever y says.
    EXPECT_TRUE(QelBox2d::FromCorners({2, 0}, {1, 9}).IsEmpty());
    EXPECT_FALSE(QelBox2d::FromCorners({0, 9}, {1, 0}).IsEmpty());

    QelBox3d b3;
    EXPECT_EQ(b3.Size(), QelPoint3d(-1, -1, -1));
    EXPECT_EQ(b3.Volume(), -1.0);
    EXPECT_EQ(b3.Distance(QelPoint3d(100, 100, 100)), 0.0);
    b3 = QelBox3d(0, 0, 0);
    b3.Extend(QelPoint3d(1, 2, 3));
    b3.Extend(QelPoint3f(-1, 0, 0));
    EXPECT_EQ(b3.Volume(), 12.0);
    EXPECT_EQ(b3.Center(), QelPoint3d(0, 1, 1.5));
}

TEST(QelBox, UnionAndIntersectionWithEmptyBoxes)
{
    const QelBox2d valid = QelBox2d::FromCorners({0, 0}, {2, 2});
    QelBox2d u = valid;
    u.Extend(QelBox2d());
    EXPECT_TRUE(u.IsEmpty());
    EXPECT_EQ(u, QelBox2d());
    QelBox2d i = valid;
    i.Intersect(QelBox2d());
    EXPECT_EQ(i, valid);
    QelBox2d e;
    e.Intersect(valid);
    EXPECT_EQ(e, valid);
    i.Intersect(QelBox2d::FromCorners({1, -1}, {5, 1}));
    EXPECT_EQ(i, QelBox2d::FromCorners({1, 0}, {2, 1}));
    i.Intersect(QelBox2d::FromCorners({3, 3}, {4, 4}));
    EXPECT_TRUE(i.IsEmpty()) << "disjoint boxes intersect to an empty box";

    QelBox3d b3 = QelBox3d::FromCorners({0, 0, 0}, {1, 1, 1});
    b3.Extend(QelBox3d::FromCorners({2, 2, 2}, {3, 3, 3}));
    EXPECT_EQ(b3, QelBox3d::FromCorners({0, 0, 0}, {3, 3, 3}));
    b3.Extend(QelBox3d());
    EXPECT_EQ(b3, QelBox3d());

    const QelBox2d w = QelBox2d::IntersectWithin(valid, QelBox2d::FromCorners({2.5, 1}, {3, 3}), 1.0);
    EXPECT_EQ(w, QelBox2d::FromCorners({2, 1}, {2.5, 2}));
    EXPECT_EQ(QelBox2d::IntersectWithin(QelBox2d(), valid, 0.0), valid);
    const QelBox3d w3 = QelBox3d::IntersectWithin(QelBox3d::FromCorners({0, 0, 0}, {2, 2, 2}),
                                                  QelBox3d::FromCorners({1, 1, 1}, {3, 3, 3}), 0.0);
    EXPECT_EQ(w3, QelBox3d::FromCorners({1, 1, 1}, {2, 2, 2}));
}

TEST(QelBox, ContainmentOverlapAndDistance)
{
    const QelBox2d box = QelBox2d::FromCorners({0, 0}, {1, 1});
    EXPECT_TRUE(box.Contains(QelPoint2d(1, 1)));
    EXPECT_FALSE(box.Contains(QelPoint2d(1.1, 0.5)));
    EXPECT_TRUE(box.Contains(QelPoint2d(1.1, 0.5), 0.2));
    EXPECT_TRUE(QelBox2d().Contains(QelPoint2d(9, 9)));
    EXPECT_TRUE(box.Contains(QelBox2d::FromCorners({0.1, 0.1}, {0.9, 0.9})));
    EXPECT_FALSE(box.Contains(QelBox2d()));
    EXPECT_FALSE(box.Overlaps(QelBox2d::FromCorners({1, 0}, {2, 1})));
    EXPECT_TRUE(box.Overlaps(QelBox2d::FromCorners({1, 0}, {2, 1}), 0.1));
    EXPECT_TRUE(box.Overlaps(QelBox2d()));
    EXPECT_EQ(box.Distance(QelPoint2d(4, 5)), 5.0);
    EXPECT_EQ(box.Distance(QelPoint2d(0.5, 0.5)), 0.0);
    EXPECT_EQ(box.Distance(QelBox2d::FromCorners({4, 5}, {6, 7})), 5.0);
    EXPECT_TRUE(box.IsEqual(QelBox2d::FromCorners({1e-9, 0}, {1, 1}), 1e-6));

    const QelBox3d b3 = QelBox3d::FromCorners({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(b3.Contains(QelPoint3d(1, 1, 1)));
    EXPECT_FALSE(b3.Contains(QelPoint3d(0.5, 0.5, 1 + 1e-9)));
    EXPECT_TRUE(b3.Contains(QelPoint3d(0.5, 0.5, 1 + 1e-13), 1e-12));
    EXPECT_FALSE(b3.Overlaps(QelBox3d::FromCorners({0, 0, 1}, {1, 1, 2})));
    EXPECT_EQ(b3.Distance(QelPoint3d(1, 3, 3)), std::sqrt(8.0));
    EXPECT_EQ(b3.Distance(QelBox3d::FromCorners({2, 2, 2}, {3, 3, 3})), std::sqrt(3.0));
}
