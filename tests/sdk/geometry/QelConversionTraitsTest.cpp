#include "sdk/geometry/QelConversionTraits.h"
#include "sdk/geometry/QelPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

TEST(QelConversionTraits, Layout)
{
    EXPECT_EQ(QelIntTraits.elementSize, 4u);
    EXPECT_EQ(QelIntTraits.destroyOne, nullptr);
    EXPECT_EQ(QelIntTraits.destroyMany, nullptr);
    EXPECT_EQ(QelPoint2dTraits.elementSize, 16u);
    EXPECT_EQ(sizeof(QelPoint2d), 16u);
    ASSERT_NE(QelPoint2dTraits.destroyOne, nullptr);
    ASSERT_NE(QelPoint2dTraits.destroyMany, nullptr);

    const int ints[4] = {};
    const QelPoint2d points[4];
    EXPECT_EQ(QelIntTraits.distance(ints + 3, ints), 3);
    EXPECT_EQ(QelPoint2dTraits.distance(points + 3, points), 3);

    // A null destination is skipped rather than written.
    QelIntTraits.copyOne(nullptr, ints);
    QelPoint2dTraits.copyOne(nullptr, points);
}

TEST(QelConversionTraits, ArraysCopyBitForBit)
{
    const int value = -123456789;
    QelPoint2d point(-0.0, std::numeric_limits<double>::quiet_NaN());

    QelTypedArray ints;
    ints.Init(&QelIntTraits);
    ASSERT_NE(ints.Append(&value), nullptr);
    EXPECT_EQ(static_cast<const int*>(ints.data)[0], value);

    QelTypedArray points;
    points.Init(&QelPoint2dTraits);
    ASSERT_NE(points.Append(&point), nullptr);
    ASSERT_NE(points.Append(&point), nullptr);
    EXPECT_EQ(std::memcmp(points.data, &point, sizeof point), 0) << "-0.0 and the NaN payload survive";

    QelTypedArray copy;
    copy.Init(&QelPoint2dTraits);
    ASSERT_TRUE(copy.AppendAll(points));
    ASSERT_EQ(copy.count, 2);
    EXPECT_EQ(std::memcmp(copy.data, points.data, 32), 0);
    EXPECT_TRUE(std::signbit(static_cast<const QelPoint2d*>(copy.data)[1].x));

    ints.Clear();
    points.Clear();
    EXPECT_EQ(ints.count, 0);
    EXPECT_EQ(points.count, 0);
    ints.Free();
    points.Free();
    copy.Free();
}
