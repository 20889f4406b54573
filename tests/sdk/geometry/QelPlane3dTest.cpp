#include "sdk/geometry/QelGeomTolerance.h"
#include "sdk/geometry/QelPlane3d.h"

#include <gtest/gtest.h>

TEST(QelPlane3d, ConstructionAndDistances)
{
    const QelPlane3d p = QelPlane3d::FromPoints({0, 0, 2}, {1, 0, 2}, {0, 1, 2});
    EXPECT_TRUE(p.IsValid());
    EXPECT_EQ(p.normal.ToPoint(), QelPoint3d(0, 0, 1));
    EXPECT_EQ(p.Constant(), -2.0);
    EXPECT_EQ(p.SignedDistance({5, 5, -1}), -3.0);
    EXPECT_EQ(p.Distance({5, 5, -1}), 3.0);
    EXPECT_TRUE(p.IsAbove({0, 0, 2 - 1e-9}, 1e-6));
    EXPECT_FALSE(p.IsAbove({0, 0, 1}, 1e-6));
    EXPECT_FALSE(QelPlane3d::FromPoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2}).IsValid()) << "collinear points";
    EXPECT_EQ(QelPlane3d::FromPointAndVectors({0, 0, 0}, {0, 2, 0}, {0, 0, 3}).normal.ToPoint(), QelPoint3d(1, 0, 0));
    EXPECT_EQ(QelPlane3d({0, 0, 0}, QelPoint3d(0, 5, 0)).normal.ToPoint(), QelPoint3d(0, 1, 0));

    QelPlane3d q = p;
    q.Reverse();
    EXPECT_EQ(q.normal.ToPoint(), QelPoint3d(0, 0, -1));
    EXPECT_TRUE(q.IsCoincident(p)) << "either orientation";
    EXPECT_TRUE(QelPlane3d({7, -3, 2}, QelPoint3d(0, 0, 5)).IsCoincident(p));
    EXPECT_FALSE((p + QelPoint3d(0, 0, 1e-9)).IsCoincident(p));
    EXPECT_FALSE(QelPlane3d().IsCoincident(QelPlane3d()));
}

TEST(QelPlane3d, Intersections)
{
    const QelPlane3d z({0, 0, 0}, QelPoint3d(0, 0, 1));
    bool found = true;
    const QelLine3d none = z.Intersect(QelPlane3d({0, 0, 5}, QelPoint3d(0, 0, -1)), found);
    EXPECT_FALSE(found);
    EXPECT_EQ(none.origin, z.origin);
    EXPECT_EQ(none.direction, z.normal);

    const QelPlane3d x({3, 0, 0}, QelPoint3d(1, 0, 0));
    const QelLine3d line = z.Intersect(x, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(line.direction.ToPoint(), QelPoint3d(0, 1, 0));
    EXPECT_NEAR(z.Distance(line.origin), 0.0, 1e-15);
    EXPECT_NEAR(x.Distance(line.origin), 0.0, 1e-15);

    QelPoint3d point(-9, -9, -9);
    EXPECT_TRUE(QelPlane3d({1, 0, 0}, QelPoint3d(1, 0, 0))
                    .Intersect(QelPlane3d({0, 2, 0}, QelPoint3d(0, 1, 0)), QelPlane3d({0, 0, 3}, QelPoint3d(0, 0, 1)),
                               point));
    EXPECT_TRUE(point.IsEqual({1, 2, 3}, 1e-15));
    point = {-9, -9, -9};
    EXPECT_FALSE(z.Intersect(QelPlane3d({0, 0, 1}, QelPoint3d(0, 0, 1)), x, point));
    EXPECT_EQ(point, QelPoint3d(-9, -9, -9)) << "not written for parallel first planes";
    EXPECT_FALSE(z.Intersect(x, QelPlane3d({0, 0, 0}, QelPoint3d(1, 0, 0)), point)) << "third parallel to the line";
}

TEST(QelPlaneFrame3d, CoordinatesAndOrthogonalisation)
{
    const QelPlaneFrame3d f({1, 1, 0}, {3, 0, 0}, {1, 5, 0}, true);
    EXPECT_EQ(f.normal.ToPoint(), QelPoint3d(0, 0, 1));
    EXPECT_TRUE(f.vAxis.IsEqual({0, 3, 0}, 1e-15)) << "orthogonalised and scaled to |u|";
    const QelPoint2d c = f.PlaneCoordinates(f.origin + f.uAxis * 2.0);
    EXPECT_NEAR(c.x, 2.0, 1e-15);
    EXPECT_NEAR(c.y, 0.0, 1e-15);
    QelPoint2d ab;
    const QelPoint3d onPlane = f.Project({4, 7, 9}, ab);
    EXPECT_TRUE(onPlane.IsEqual({4, 7, 0}, 1e-14));
    EXPECT_TRUE(f.PointAt(ab).IsEqual(onPlane, 1e-14));

    // Not equal lengths: v keeps its in-plane perpendicular part.
    const QelPlaneFrame3d g({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, {1, 4, 7}, false);
    EXPECT_TRUE(g.vAxis.IsEqual({0, 4, 0}, 1e-15));

    // A zero vAxis gives coordinate 0 on that axis, and stays zero through equal lengths.
    const QelPlaneFrame3d flat({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, {0, 0, 0}, true);
    EXPECT_EQ(flat.vAxis, QelPoint3d(0, 0, 0));
    EXPECT_EQ(flat.PlaneCoordinates({3, 3, 0}), QelPoint2d(1.5, 0));

    const QelPlaneFrame3d h = QelPlaneFrame3d::FromPoints({0, 0, 0}, {0, 2, 0}, {0, 1, 1});
    EXPECT_EQ(h.normal.ToPoint(), QelPoint3d(1, 0, 0));
    EXPECT_TRUE(h.vAxis.IsEqual({0, 0, 2}, 1e-15));

    // The triangulator's frame for a polygon normal n.
    const QelUnitVector3d n(1, 2, 3);
    const QelPoint3d u = n.ToPoint().Perpendicular();
    const QelPlaneFrame3d t({0, 0, 0}, u, n.Cross(u), false);
    EXPECT_NEAR(t.vAxis.Length(), u.Length(), 1e-14);
    const QelPoint3d inPlane = u * 0.25 + n.Cross(u) * -2.0;
    const QelPoint2d tc = t.PlaneCoordinates(inPlane + n.ToPoint() * 5.0);
    EXPECT_NEAR(tc.x, 0.25, 1e-14);
    EXPECT_NEAR(tc.y, -2.0, 1e-14);

    QelPlaneFrame3d r = f;
    r.Reverse();
    EXPECT_EQ(r.normal.ToPoint(), QelPoint3d(0, 0, -1));
    EXPECT_EQ(r.uAxis, QelPoint3d(-3, 0, 0));
    EXPECT_EQ(r.vAxis, f.vAxis);
    EXPECT_TRUE(r.IsEqual(r));
    EXPECT_FALSE(r.IsEqual(f));
    QelPlaneFrame3d moved = f;
    moved.Translate({0, 0, 1e-13});
    EXPECT_TRUE(moved.IsEqual(f));
    EXPECT_NE(moved, f);
}
