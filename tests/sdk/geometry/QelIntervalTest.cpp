#include "sdk/geometry/QelInterval.h"

#include <gtest/gtest.h>

TEST(QelInterval, EmptyConvention)
{
    QelInterval i;
    EXPECT_TRUE(i.IsEmpty());
    EXPECT_EQ(i, QelInterval(1, 0));
    EXPECT_EQ(i.Length(), -1.0);
    i.Extend(5.0);
    EXPECT_TRUE(i.IsEmpty()) << "an empty interval is started with Set, not Extend";
    i.Set(5.0);
    i.Extend(2.0);
    i.Extend(7.0);
    EXPECT_EQ(i, QelInterval(2, 7));
    EXPECT_EQ(i.Center(), 4.5);
    EXPECT_EQ(i.Length(), 5.0);
    QelInterval j(0, 1);
    j.Extend(QelInterval());
    EXPECT_EQ(j, QelInterval(1, 0)) << "the union with an empty interval is empty";
    j.Set(0, 1);
    j.Extend(QelInterval(3, 4));
    EXPECT_EQ(j, QelInterval(0, 4));
    QelInterval k;
    k.Extend(QelInterval(3, 4));
    EXPECT_TRUE(k.IsEmpty());
    k.Set(2, 3);
    k.SetEmpty();
    EXPECT_EQ(k, QelInterval(1, 0));
}

TEST(QelInterval, ContainsOverlapsDistances)
{
    const QelInterval unit(0, 1), empty;
    EXPECT_TRUE(unit.Contains(1.0));
    EXPECT_FALSE(unit.Contains(1.1));
    EXPECT_TRUE(unit.Contains(1.1, 0.2));
    EXPECT_TRUE(empty.Contains(42.0));
    EXPECT_TRUE(unit.Contains(QelInterval(0.2, 0.8)));
    EXPECT_FALSE(unit.Contains(empty));
    EXPECT_TRUE(empty.Contains(unit));

    EXPECT_FALSE(unit.Overlaps(QelInterval(1, 2), 0.0));
    EXPECT_TRUE(unit.Overlaps(QelInterval(1, 2), 0.5));
    EXPECT_TRUE(unit.Overlaps(QelInterval(0.5, 2)));
    EXPECT_TRUE(unit.Overlaps(empty));
    EXPECT_TRUE(empty.Overlaps(unit));

    EXPECT_EQ(unit.Distance(-2), 2.0);
    EXPECT_EQ(unit.Distance(3), 2.0);
    EXPECT_EQ(unit.Distance(0.5), 0.0);
    EXPECT_EQ(empty.Distance(9), 0.0);
    EXPECT_EQ(unit.Gap(QelInterval(3, 4)), 2.0);
    EXPECT_EQ(QelInterval(3, 4).Gap(unit), 2.0);
    EXPECT_EQ(unit.Gap(QelInterval(0.5, 4)), 0.0);
    EXPECT_EQ(unit.Gap(empty), 0.0);
}

TEST(QelInterval, IntersectWithin)
{
    const struct {
        QelInterval a, b;
        double tolerance;
        QelInterval result;
    } cases[] = {
        {{0, 1}, {1.5, 2}, 1.0, {1, 1.5}},
        {{0, 1}, {1.5, 2}, 0.5, {0, 0}},
        {{0, 2}, {1, 3}, 0.0, {1, 2}},
        {{1, 3}, {0, 2}, 0.0, {1, 2}},
        {{1, 0}, {5, 6}, 0.0, {5, 6}},
        {{5, 6}, {1, 0}, 0.0, {5, 6}},
    };
    for (const auto& c : cases) EXPECT_EQ(QelInterval::IntersectWithin(c.a, c.b, c.tolerance), c.result);
}
