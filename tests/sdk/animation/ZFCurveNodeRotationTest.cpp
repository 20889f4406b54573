#include "sdk/animation/ZFCurveNodeRotation.h"

#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMath.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelVector4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QelTime Sec(double seconds)
{
    QelTime t;
    t.SetSeconds(seconds);
    return t;
}

QelAffineMatrix OrderMatrix(int order, double x, double y, double z)
{
    QelAffineMatrix m;
    QelRotationOrder::EulerToMatrix(order, m, QelVector4(x, y, z, 0.0));
    return m;
}

// A rotation node X, Y, Z with keys at 0 s and 1 s holding the Euler angles from and to.
class ZFCurveNodeRotationFixture : public ::testing::Test {
protected:
    void SetUp() override { ZFCurve::InitializePools(); }
    void TearDown() override
    {
        ZFCurveNode::Destroy(mNode);
        ZFCurve::ReleasePools();
    }

    void Build(const double* from, const double* to, int mode, uint32_t flags = ZFCurveKeyFlag::kLinear, int keys = 2)
    {
        mNode = ZFCurveNode::Create("R", nullptr, ZFCurveNode::kLayerRotation, 0);
        ASSERT_NE(mNode, nullptr);
        static const char* const kNames[] = {"X", "Y", "Z"};
        for (int c = 0; c < 3; ++c) {
            ZFCurveNode* child = ZFCurveNode::Create(kNames[c], nullptr, 0, 0);
            ZFCurve* curve = ZFCurve::Create();
            ASSERT_GE(curve->AppendKey(Sec(0), float(from[c])), 0);
            if (keys > 1) {
                ASSERT_GE(curve->AppendKey(Sec(1), float(to[c])), 0);
            }
            ZFCurveKeyData d = curve->GetKeyData(0);
            d.mFlags = flags;
            ASSERT_TRUE(curve->SetKeyData(0, d));
            child->SetCurve(curve, true);
            mNode->Add(child);
        }
        mNode->SetQuaternionInterpolation(mode);
    }

    QelVector4 At(double seconds, bool useCache = false)
    {
        double out[3] = {-1, -1, -1};
        int hint = 0;
        double* end = mNode->EvaluateRotation(out, Sec(seconds), &hint, useCache);
        EXPECT_EQ(end, out + 3);
        return {out[0], out[1], out[2], 0.0};
    }

    ZFCurveNode* mNode = nullptr;
};

} // namespace

TEST(ZFCurveNodeRotationMaths, SlerpHalfwayAndShortArc)
{
    const QelQuaternion identity;
    const QelQuaternion quarter(QelVector4(0, 0, 1, 0), 90.0);
    QelQuaternion out;
    QelQuaternionSlerp(out, identity, quarter, 0.5);
    EXPECT_EQ(out, QelQuaternion(QelVector4(0, 0, 1, 0), 45.0));
    // -quarter is the same rotation: the slerp still takes the 45-degree path.
    QelQuaternionSlerp(out, identity, -quarter, 0.5);
    EXPECT_EQ(out, QelQuaternion(QelVector4(0, 0, 1, 0), 45.0));
    // Nearly equal quaternions interpolate without dividing by a vanishing sine.
    const QelQuaternion tiny(QelVector4(0, 0, 1, 0), 1e-7);
    QelQuaternionSlerp(out, identity, tiny, 0.5);
    EXPECT_FALSE(std::isnan(out.w));
    EXPECT_EQ(out, identity);
}

TEST(ZFCurveNodeRotationMaths, DoubleControlPointAndBezier)
{
    const QelQuaternion a(QelVector4(0, 0, 1, 0), 20.0);
    const QelQuaternion b(QelVector4(0, 0, 1, 0), 50.0);
    // Reflecting a through b gives the rotation as far past b as a is before it.
    EXPECT_EQ(QelQuaternionDouble(a, b), QelQuaternion(QelVector4(0, 0, 1, 0), 80.0));
    // On an evenly spaced arc the control points lie on the arc a third of the way to the neighbours.
    const QelQuaternion c(QelVector4(0, 0, 1, 0), 80.0);
    QelQuaternion out;
    QelQuaternionControlPoint(out, a, b, c, true);
    EXPECT_EQ(out, QelQuaternion(QelVector4(0, 0, 1, 0), 60.0));
    QelQuaternionControlPoint(out, a, b, c, false);
    EXPECT_EQ(out, QelQuaternion(QelVector4(0, 0, 1, 0), 40.0));
    // A Bezier of evenly spaced points about one axis is the slerp.
    const QelQuaternion p0(QelVector4(0, 0, 1, 0), 0.0), p1(QelVector4(0, 0, 1, 0), 30.0);
    const QelQuaternion p2(QelVector4(0, 0, 1, 0), 60.0), p3(QelVector4(0, 0, 1, 0), 90.0);
    QelQuaternionBezier(out, p0, p1, p2, p3, 0.25);
    EXPECT_EQ(out, QelQuaternion(QelVector4(0, 0, 1, 0), 22.5));
}

TEST(ZFCurveNodeRotationMaths, VectorHelpers)
{
    const double a[3] = {0, 2, 4}, b[3] = {4, 2, 0};
    double out[3];
    QelVectorLerp(out, a, b, 0.25, 3);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 3);
    const double p1[3] = {1, 2, 3}, p2[3] = {2, 2, 2};
    QelVectorBezier(out, a, p1, p2, b, 0.0, 3);
    EXPECT_EQ(out[1], 2);
    QelVectorBezier(out, a, p1, p2, b, 0.5, 3);
    EXPECT_DOUBLE_EQ(out[0], (0 + 3 * 1 + 3 * 2 + 4) / 8.0);
    QelVectorScale(out, a, 0.5, 3);
    EXPECT_EQ(out[2], 2);
    QelVectorAdd(out, a, b, 3);
    EXPECT_EQ(out[1], 4);
    EXPECT_EQ(QelVectorDot(a, b, 3), 4);
}

TEST_F(ZFCurveNodeRotationFixture, SlerpHalfwayBetweenKeys)
{
    const double from[3] = {0, 0, 0}, to[3] = {0, 0, 90};
    Build(from, to, 2);
    EXPECT_EQ(At(0.5), QelVector4(0, 0, 45, 0));
    // On a key the channel values come back unchanged.
    EXPECT_EQ(At(1.0), QelVector4(0, 0, 90, 0));
    EXPECT_EQ(At(0.0), QelVector4(0, 0, 0, 0));
}

TEST_F(ZFCurveNodeRotationFixture, QuaternionModesTakeTheShortWayEulerDoesNot)
{
    const double from[3] = {0, 0, 170}, to[3] = {0, 0, -170};
    Build(from, to, 2);
    const QelVector4 slerp = At(0.5);
    EXPECT_EQ(OrderMatrix(0, slerp.x, slerp.y, slerp.z), OrderMatrix(0, 0, 0, 180));
    // Channel by channel the angle sweeps back through 0.
    mNode->SetQuaternionInterpolation(0);
    EXPECT_NEAR(At(0.5).z, 0.0, 1e-6);
}

TEST_F(ZFCurveNodeRotationFixture, LinearTangentModeBlendsQuaternionsComponentWise)
{
    const double from[3] = {0, 0, 0}, to[3] = {0, 0, 120};
    Build(from, to, 1, ZFCurveKeyFlag::kLinear);
    // (1 - u) identity + u q(120) at u = 0.25 is a turn of 2 atan(0.2165 / 0.875), not slerp's 30.
    const double expected = 2.0 * std::atan(0.25 * std::sin(60.0 * kQelDegreesToRadians) /
                                            (0.75 + 0.25 * std::cos(60.0 * kQelDegreesToRadians))) /
                            kQelDegreesToRadians;
    EXPECT_NEAR(At(0.25).z, expected, 1e-6);
    mNode->SetQuaternionInterpolation(2);
    EXPECT_NEAR(At(0.25).z, 30.0, 1e-6);
}

TEST_F(ZFCurveNodeRotationFixture, KeyedModeHoldsConstantKeys)
{
    const double from[3] = {0, 0, 20}, to[3] = {0, 0, 80};
    Build(from, to, 4, ZFCurveKeyFlag::kConstant);
    EXPECT_EQ(At(0.3), QelVector4(0, 0, 20, 0));
    EXPECT_EQ(At(0.9), QelVector4(0, 0, 20, 0));
    ZFCurve* x = mNode->Get(0)->GetCurve();
    ZFCurveKeyData d = x->GetKeyData(0);
    d.mFlags = ZFCurveKeyFlag::kConstant | ZFCurveKeyFlag::kConstantNext;
    ASSERT_TRUE(x->SetKeyData(0, d));
    EXPECT_EQ(At(0.3), QelVector4(0, 0, 80, 0));
    // A cubic key in mode 4 interpolates like mode 3, symmetric about the middle here.
    d.mFlags = ZFCurveKeyFlag::kCubic | ZFCurveKeyFlag::kTangentAuto;
    ASSERT_TRUE(x->SetKeyData(0, d));
    EXPECT_EQ(At(0.5), QelVector4(0, 0, 50, 0));
}

TEST_F(ZFCurveNodeRotationFixture, CacheReceivesTheInterpolatedAngles)
{
    const double from[3] = {0, 0, 0}, to[3] = {0, 0, 90};
    Build(from, to, 2);
    const QelVector4 v = At(0.5, true);
    for (int c = 0; c < 3; ++c) {
        const ZFCurveNode* child = mNode->Get(c);
        EXPECT_EQ(child->GetCacheStatus(), ZFCurveNode::kCacheValid);
        EXPECT_EQ(child->GetCachedTime(), Sec(0.5));
        EXPECT_DOUBLE_EQ(child->GetCachedValues()[0], v.Buffer()[c]);
    }
}

TEST_F(ZFCurveNodeRotationFixture, OneKeyEvaluatesChannelByChannelInEveryMode)
{
    const double from[3] = {10, 20, 30}, to[3] = {0, 0, 0};
    for (int mode = 0; mode <= 4; ++mode) {
        Build(from, to, mode, ZFCurveKeyFlag::kLinear, 1);
        EXPECT_EQ(At(0.5), QelVector4(10, 20, 30, 0)) << "mode " << mode;
        ZFCurveNode::Destroy(mNode);
        mNode = nullptr;
    }
}

TEST_F(ZFCurveNodeRotationFixture, TangentModeFollowsTheXKeysTangents)
{
    const double from[3] = {0, 0, 0}, to[3] = {0, 0, 90};
    // Auto tangents on evenly spaced neighbours (the missing ones mirrored) keep the segment symmetric.
    Build(from, to, 1, kZFCurveDefaultKeyFlags);
    EXPECT_EQ(At(0.5), QelVector4(0, 0, 45, 0));

    // TCB with tension 1 flattens both tangents: the Bezier of (q1, q1, q2, q2) weighs q2 by
    // 3u^2 - 2u^3 (0.15625 at u = 0.25), component-wise.
    ZFCurve* x = mNode->Get(0)->GetCurve();
    for (int key = 0; key < 2; ++key) {
        ZFCurveKeyData d = x->GetKeyData(key);
        d.mFlags = ZFCurveKeyFlag::kCubic | ZFCurveKeyFlag::kTangentTCB;
        ZFCurveKeyAttr a{};
        a.SetFloat(0, 1.0f);
        d.mData[0] = a.mData[0];
        d.mData[1] = 0;
        d.mData[2] = 0;
        ASSERT_TRUE(x->SetKeyData(key, d));
    }
    const double k = 0.15625;
    const double half = 45.0 * kQelDegreesToRadians;
    const double expected = 2.0 * std::atan(k * std::sin(half) / (1.0 - k + k * std::cos(half))) / kQelDegreesToRadians;
    EXPECT_NEAR(At(0.25).z, expected, 1e-6);
}

TEST_F(ZFCurveNodeRotationFixture, KeyRotationsAreRelativeToTheSegmentsFirstKey)
{
    const double from[3] = {0, 0, 30}, to[3] = {0, 0, 90};
    Build(from, to, 2);
    // No previous or next key: the outer times mirror the segment's length.
    const QelTime times[4] = {Sec(-1), Sec(0), Sec(1), Sec(2)};
    QelQuaternion q[4];
    QelAffineMatrix reference;
    mNode->GetKeyRotations(0, times, q, reference);
    EXPECT_EQ(reference, OrderMatrix(0, 0, 0, 30));
    EXPECT_EQ(q[1], QelQuaternion());
    QelAffineMatrix sixty;
    sixty.SetQuaternion(q[2]);
    EXPECT_EQ(sixty, OrderMatrix(0, 0, 0, 60));

    // The mode operations called on their own write what the node's evaluation writes.
    double slerp[3] = {-1, -1, -1};
    mNode->InterpolateSlerpRotation(slerp, 0.5, times);
    EXPECT_EQ(QelVector4(slerp[0], slerp[1], slerp[2], 0.0), At(0.5));
    mNode->SetQuaternionInterpolation(3);
    double cubic[3] = {-1, -1, -1};
    mNode->InterpolateCubicRotation(cubic, 0.25, times);
    EXPECT_EQ(QelVector4(cubic[0], cubic[1], cubic[2], 0.0), At(0.25));
    // An index outside the keys writes nothing.
    double untouched[3] = {-1, -1, -1};
    mNode->InterpolateSlerpRotation(untouched, 1.5, times);
    mNode->InterpolateKeyedRotation(untouched, -0.5, false, false, mNode->Get(0));
    EXPECT_EQ(QelVector4(untouched[0], untouched[1], untouched[2], 0.0), QelVector4(-1, -1, -1, 0));
}

TEST_F(ZFCurveNodeRotationFixture, RotationControlPointsFollowTheKeysInterpolation)
{
    const double from[3] = {0, 0, 30}, to[3] = {0, 0, 90};
    Build(from, to, 1, ZFCurveKeyFlag::kLinear);
    QelQuaternion p[4];
    ASSERT_TRUE(mNode->GetRotationControlPoints(Sec(0.5), p));
    // Absolute: the reference rotation (30 degrees) is put back on every point.
    const QelQuaternion first = OrderMatrix(0, 0, 0, 30).GetQuaternion();
    QelQuaternion last = OrderMatrix(0, 0, 0, 90).GetQuaternion();
    if (last.DotProduct(first) < 0.0) last = -last;
    EXPECT_EQ(p[0], first);
    EXPECT_EQ(p[3], last);
    EXPECT_EQ(p[1], first + (last - first) * (1.0 / 3.0));
    EXPECT_EQ(p[2], first + (last - first) * (2.0 / 3.0));

    // A constant key: q1, q2, q1, q2.
    ZFCurve* x = mNode->Get(0)->GetCurve();
    ZFCurveKeyData d = x->GetKeyData(0);
    d.mFlags = ZFCurveKeyFlag::kConstant;
    ASSERT_TRUE(x->SetKeyData(0, d));
    ASSERT_TRUE(mNode->GetRotationControlPoints(Sec(0.5), p));
    EXPECT_EQ(p[0], first);
    EXPECT_EQ(p[1], last);
    EXPECT_EQ(p[2], first);
    EXPECT_EQ(p[3], last);

    // Nothing on a key, outside the keys or in mode 0.
    const QelQuaternion marker(1, 2, 3, 4);
    for (QelQuaternion& q : p) q = marker;
    EXPECT_FALSE(mNode->GetRotationControlPoints(Sec(0), p));
    EXPECT_FALSE(mNode->GetRotationControlPoints(Sec(1.5), p));
    mNode->SetQuaternionInterpolation(0);
    EXPECT_FALSE(mNode->GetRotationControlPoints(Sec(0.5), p));
    for (const QelQuaternion& q : p) EXPECT_EQ(q, marker);
}
