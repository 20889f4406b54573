#include "sdk/rigging/QelQuaternionFromVectors.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelVector4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The direction of a turned by the (normalised) rotation q.
QelVector4 Turned(const QelQuaternion& q, const QelVector4& a)
{
    QelAffineMatrix m;
    m.SetQuaternionRotation(q);
    QelVector4 p = m.TransformPoint(QelVector4(a.x, a.y, a.z, 1.0));
    p.Normalize();
    return p;
}

QelVector4 Unit(QelVector4 v)
{
    v.Normalize();
    return v;
}

} // namespace

TEST(QelQuaternionFromVectors, PerpendicularAndEqualDirections)
{
    QelQuaternion q;
    EXPECT_DOUBLE_EQ(QelQuaternionSetFromTwoVectors(q, QelVector4(1, 0, 0, 0), QelVector4(0, 1, 0, 0)), 1.0);
    EXPECT_EQ(q, QelQuaternion(0, 0, 1, 1)); // unnormalised
    EXPECT_DOUBLE_EQ(QelQuaternionSetFromTwoVectors(q, QelVector4(0, 0, 1, 0), QelVector4(0, 0, 1, 0)), 2.0);
    EXPECT_EQ(q, QelQuaternion(0, 0, 0, 2));
    // Parallel vectors of different lengths: still no rotation, only w carries |a| |b|.
    QelQuaternionSetFromTwoVectors(q, QelVector4(1, 2, 3, 7), QelVector4(2, 4, 6, -1));
    EXPECT_EQ(q, QelQuaternion(0, 0, 0, 28 + 28));
}

TEST(QelQuaternionFromVectors, TurnsTheFirstDirectionIntoTheSecond)
{
    const QelVector4 pairs[][2] = {
        {{1, 0, 0, 0}, {0, 1, 0, 0}},
        {{1, 2, 3, 0}, {-4, 0.5, 2, 0}},
        {{0, 0, 5, 0}, {0.1, -3, -1, 0}},
        {{1, 1, 0, 0}, {-1, -0.999, 0.001, 0}},
    };
    for (const auto& p : pairs) {
        QelQuaternion q;
        QelQuaternionSetFromTwoVectors(q, p[0], p[1]);
        q.Normalize();
        EXPECT_EQ(Turned(q, p[0]), Unit(p[1]));
        // Shortest arc: the axis is perpendicular to both directions.
        EXPECT_NEAR(q.x * p[0].x + q.y * p[0].y + q.z * p[0].z, 0.0, 1e-9);
    }
}

TEST(QelQuaternionFromVectors, OppositeDirectionsGiveAHalfTurn)
{
    const QelVector4 cases[] = {{1, 0, 0, 0}, {0, 0, -2, 0}, {1, 2, 3, 0}, {0.3, -0.4, 0, 0}};
    for (const auto& a : cases) {
        const QelVector4 b = a * -0.5;
        QelQuaternion q;
        EXPECT_EQ(QelQuaternionSetFromTwoVectors(q, a, b), 0.0);
        EXPECT_NEAR(q.Length(), a.Length() * b.Length(), 1e-12);
        q.Normalize();
        EXPECT_EQ(Turned(q, a), Unit(b)) << a.x << " " << a.y << " " << a.z;
    }
}

TEST(QelQuaternionFromVectors, ZeroLengthGivesTheZeroQuaternion)
{
    QelQuaternion q(1, 2, 3, 4);
    EXPECT_EQ(QelQuaternionSetFromTwoVectors(q, QelVector4(0, 0, 0, 1), QelVector4(0, 1, 0, 0)), 0.0);
    EXPECT_EQ(q, QelQuaternion(0, 0, 0, 0));
    QelQuaternionSetFromTwoVectors(q, QelVector4(1, 0, 0, 0), QelVector4(0, 0, 0, 0));
    EXPECT_EQ(q, QelQuaternion(0, 0, 0, 0));
    EXPECT_FALSE(std::isnan(q.w));
}
