#include "ZFCurveTestSupport.h"

#include <algorithm>
#include <cmath>

namespace {

using ZFCurveTangents = ZFCurveFixture;

constexpr uint32_t kAuto = 0x108;           // Cubic | TangeantAuto
constexpr uint32_t kAutoTI = 0x2108;        // the default
constexpr uint32_t kUser = 0x408;
constexpr uint32_t kUserBreak = 0xC08;
constexpr uint32_t kTcb = 0x208;

} // namespace

TEST_F(ZFCurveTangents, DefaultKeysTakeTheCentralSlopeAndPlainAutoKeysTheMean)
{
    Append({{0, 0}, {1, 1}, {3, 4}});
    EXPECT_NEAR(mCurve->GetLeftSlope(1), 4.0f / 3.0f, 1e-5);
    EXPECT_NEAR(mCurve->GetRightSlope(1), 4.0f / 3.0f, 1e-5);
    SetFlags(1, kAuto);
    EXPECT_NEAR(mCurve->GetLeftSlope(1), 1.25f, 1e-5);
    EXPECT_NEAR(mCurve->GetRightSlope(1), 1.25f, 1e-5);
    EXPECT_TRUE(mCurve->IsFlatAutoKey(1));
    // The ends: the first key's left side is its right side, the last key's right its left.
    EXPECT_EQ(mCurve->GetLeftSlope(0), mCurve->GetRightSlope(0));
    EXPECT_EQ(mCurve->GetRightSlope(2), mCurve->GetLeftSlope(2));
}

TEST_F(ZFCurveTangents, AutoValuesBlendTheSegmentSlopes)
{
    Append({{0, 0}, {1, 1}, {3, 4}}); // incoming slope 1, outgoing 1.5
    SetFlags(0, kAuto);
    SetFlags(1, kAuto);
    SetFlags(2, kAuto);
    struct Case {
        float autoValue;
        float left;
        float right;
    };
    const Case cases[] = {{100, 1.0f, 1.5f}, {-100, 1.5f, 1.0f}, {0, 1.25f, 1.25f}, {50, 1.125f, 1.375f}};
    for (const Case& c : cases) {
        mCurve->SetLeftAutoValue(1, c.autoValue);
        mCurve->SetRightAutoValue(1, c.autoValue);
        EXPECT_NEAR(mCurve->GetLeftSlope(1), c.left, 1e-5) << c.autoValue;
        EXPECT_NEAR(mCurve->GetRightSlope(1), c.right, 1e-5) << c.autoValue;
        EXPECT_FLOAT_EQ(mCurve->GetLeftAutoValue(1, false), c.autoValue);
        EXPECT_FLOAT_EQ(mCurve->GetRightAutoValue(1, false), c.autoValue);
    }
}

TEST_F(ZFCurveTangents, AutoMappingAndItsInverseRoundTrip)
{
    const double autos[] = {-1000, -700, -501, -250, -100, 0, 37, 100, 499, 650, 1000};
    const double slopes[][2] = {{1, 1.5}, {2, -3}, {-4, 0.25}, {0, 10}};
    for (const auto& s : slopes) {
        for (double a : autos) {
            const double l = ZFCurve::AutoToLeftSlope(a, s[0], s[1]);
            const double r = ZFCurve::AutoToRightSlope(a, s[0], s[1]);
            EXPECT_NEAR(ZFCurve::LeftSlopeToAuto(l, s[0], s[1]), a, 1e-6 * (1 + std::fabs(a))) << a << " " << s[0];
            EXPECT_NEAR(ZFCurve::RightSlopeToAuto(r, s[0], s[1]), a, 1e-6 * (1 + std::fabs(a))) << a << " " << s[0];
        }
    }
    // Equal segment slopes: only the quadratic branches move the slope.
    EXPECT_DOUBLE_EQ(ZFCurve::AutoToRightSlope(1000, 2, 2), 2 + 1000);
    EXPECT_DOUBLE_EQ(ZFCurve::AutoToLeftSlope(1000, 2, 2), 2 - 1000);
    EXPECT_DOUBLE_EQ(ZFCurve::LeftSlopeToAuto(2, 2, 2), 0);
}

TEST_F(ZFCurveTangents, SlopesWrittenOnAutoKeysReadBack)
{
    Append({{0, 0}, {1, 1}, {3, 4}, {4, 2}});
    for (int i = 0; i < 4; ++i) SetFlags(i, kAuto);
    for (float s : {0.0f, 1.3f, -2.5f, 40.0f, -900.0f, 2500.0f}) {
        mCurve->SetRightSlope(1, s);
        EXPECT_NEAR(mCurve->GetRightSlope(1), s, 1e-4f * (1 + std::fabs(s))) << s;
        mCurve->SetLeftSlope(2, s);
        EXPECT_NEAR(mCurve->GetLeftSlope(2), s, 1e-4f * (1 + std::fabs(s))) << s;
    }
}

TEST_F(ZFCurveTangents, ClampFlattensAutoKeysNextToEqualValues)
{
    Append({{0, 1}, {1, 1.00005f}, {2, 3}});
    SetFlags(1, kAuto | ZFCurveKeyFlag::kClamp);
    bool l, r;
    mCurve->GetClampedSides(1, l, r);
    EXPECT_TRUE(l);
    EXPECT_TRUE(r);
    EXPECT_EQ(mCurve->GetLeftSlope(1), 0.0f);
    EXPECT_EQ(mCurve->GetRightSlope(1), 0.0f);
    SetFlags(1, kAuto | ZFCurveKeyFlag::kClamp | ZFCurveKeyFlag::kBreak);
    mCurve->GetClampedSides(1, l, r);
    EXPECT_TRUE(l);
    EXPECT_FALSE(r);
    EXPECT_EQ(mCurve->GetLeftSlope(1), 0.0f);
    EXPECT_NE(mCurve->GetRightSlope(1), 0.0f);
    // Without the clamp bit nothing is clamped.
    SetFlags(1, kAuto);
    mCurve->GetClampedSides(1, l, r);
    EXPECT_FALSE(l || r);
}

TEST_F(ZFCurveTangents, ProgressiveClampTable)
{
    struct Case {
        float third;
        float slope;
    };
    const Case cases[] = {{1.2f, 0.6f}, {0.0f, 0.0f}, {3.0f, 1.5f}};
    for (const Case& c : cases) {
        ZFCurve* curve = ZFCurve::Create();
        curve->AppendKey(Sec(0), 0);
        curve->AppendKey(Sec(1), 1);
        curve->AppendKey(Sec(2), c.third);
        ZFCurveKeyData d = curve->GetKeyData(1);
        d.mFlags = kAutoTI | ZFCurveKeyFlag::kClampProgressive;
        ASSERT_TRUE(curve->SetKeyData(1, d));
        EXPECT_NEAR(curve->GetRightSlope(1), c.slope, 1e-6) << c.third;
        EXPECT_NEAR(curve->GetLeftSlope(1), c.slope, 1e-6) << c.third;
        ZFCurve::Destroy(curve);
    }
}

TEST_F(ZFCurveTangents, TcbKeys)
{
    Append({{0, 0}, {1, 1}, {3, 4}});
    for (int i = 0; i < 3; ++i) SetFlags(i, kTcb);
    EXPECT_NEAR(mCurve->GetLeftSlope(1), 1.25f, 1e-6);
    EXPECT_NEAR(mCurve->GetRightSlope(1), 1.25f, 1e-6);
    // First key: (1 - C)(1 - B)(1 - T) times the first segment's slope.
    ZFCurveKeyData d = mCurve->GetKeyData(0);
    ZFCurveKeyAttr a{};
    a.SetFloat(0, 0.5f);  // tension
    a.SetFloat(1, 0.25f); // continuity
    a.SetFloat(2, -0.5f); // bias
    std::copy(a.mData, a.mData + 3, d.mData);
    ASSERT_TRUE(mCurve->SetKeyData(0, d));
    EXPECT_NEAR(mCurve->GetRightSlope(0), 0.75f * 1.5f * 0.5f * 1.0f, 1e-6);
    // TCB words hold no slopes: slope and weight setters leave them alone.
    mCurve->SetRightSlope(0, 9);
    mCurve->SetRightWeight(0, 0.5f, false);
    EXPECT_EQ(mCurve->GetKeyData(0).mData[0], d.mData[0]);
    EXPECT_EQ(mCurve->GetKeyFlags(0), kTcb);
    // The left-from-right switch on the last key must not chase itself.
    ZFCurve::SetTcbLeftSlopeFromRight(true);
    EXPECT_NEAR(mCurve->GetLeftSlope(2), 1.5f, 1e-6);
    EXPECT_NEAR(mCurve->GetRightSlope(2), 1.5f, 1e-6);
    ZFCurve::SetTcbLeftSlopeFromRight(false);
}

TEST_F(ZFCurveTangents, UserKeysWithAndWithoutBreak)
{
    Append({{0, 0}, {1, 1}, {2, 0}});
    for (int i = 0; i < 3; ++i) SetFlags(i, kUser);
    mCurve->SetLeftSlope(1, 2.5f);
    EXPECT_EQ(mCurve->GetLeftSlope(1), 2.5f);
    EXPECT_EQ(mCurve->GetRightSlope(1), 2.5f);
    SetFlags(1, kUserBreak, 2.5f);
    mCurve->SetLeftSlope(1, -1.0f);
    EXPECT_EQ(mCurve->GetLeftSlope(1), -1.0f);
    EXPECT_EQ(mCurve->GetRightSlope(1), 2.5f);
    mCurve->OffsetRightSlope(1, 0.5f);
    EXPECT_EQ(mCurve->GetRightSlope(1), 3.0f);
    mCurve->ScaleKeyTangent(1, 2.0f);
    EXPECT_EQ(mCurve->GetRightSlope(1), 6.0f);
}

TEST_F(ZFCurveTangents, LinearAndConstantSegments)
{
    Append({{0, 0}, {2, 4}, {3, 4}, {4, 0}});
    SetFlags(0, ZFCurveKeyFlag::kLinear);
    SetFlags(1, ZFCurveKeyFlag::kConstant);
    EXPECT_EQ(mCurve->GetRightSlope(0), 2.0f);
    EXPECT_EQ(mCurve->GetLeftSlope(1), 2.0f);
    EXPECT_EQ(mCurve->GetRightSlope(1), 0.0f);
    EXPECT_EQ(mCurve->GetLeftSlope(2), 0.0f);
    EXPECT_EQ(mCurve->GetLeftAutoValue(1, false), 100.0f);
    EXPECT_EQ(mCurve->GetLeftAutoValue(2, false), 0.0f);
}

TEST_F(ZFCurveTangents, WeightsFollowTheStorageRuleAndCompensation)
{
    Append({{0, 0}, {1, 1}, {2, 0}});
    for (int i = 0; i < 3; ++i) SetFlags(i, kUserBreak, 1.0f, 1.0f);
    EXPECT_FALSE(mCurve->IsLeftWeighted(1));
    EXPECT_FLOAT_EQ(mCurve->GetLeftWeight(1), 1.0f / 3.0f);
    mCurve->SetLeftWeight(1, 0.5f, false);
    EXPECT_TRUE(mCurve->IsLeftWeighted(1));
    EXPECT_EQ(mCurve->GetKeyAttr(0)->GetHigh(2), 4999);
    EXPECT_FLOAT_EQ(mCurve->GetLeftWeight(1), 4999.0f / 9999.0f);
    mCurve->SetLeftWeight(1, 1.0f, false);
    EXPECT_EQ(mCurve->GetKeyAttr(0)->GetHigh(2), 9899);

    mCurve->SetRightSlope(1, 2.0f);
    mCurve->SetRightWeight(1, 0.005f, true);
    EXPECT_EQ(mCurve->GetKeyAttr(1)->GetLow(2), 49);
    EXPECT_NEAR(mCurve->GetRightSlope(1), 2.0f * (0.005f * 9999.0f) / 49.0f, 1e-5);
    EXPECT_TRUE(mCurve->IsRightWeighted(1));
    // The last key has no right side.
    mCurve->SetRightWeight(2, 0.5f, false);
    EXPECT_FALSE(mCurve->IsRightWeighted(2));
}

TEST_F(ZFCurveTangents, VelocitiesAndTangentRecords)
{
    Append({{0, 0}, {1, 1}, {2, 0}});
    for (int i = 0; i < 3; ++i) SetFlags(i, kUserBreak, 1.0f, -1.0f);
    mCurve->SetRightVelocity(0, 0.25f);
    mCurve->SetLeftVelocity(1, -0.5f);
    EXPECT_TRUE(mCurve->IsRightVelocity(0));
    EXPECT_FLOAT_EQ(mCurve->GetRightVelocity(0), 2499.0f / 9999.0f);
    EXPECT_FLOAT_EQ(mCurve->GetLeftVelocity(1), -4999.0f / 9999.0f);
    mCurve->SetLeftVelocityMode(1, false);
    EXPECT_EQ(mCurve->GetLeftVelocity(1), 0.0f);

    ZFCurveTangent side = mCurve->GetRightTangent(0);
    side.mSlope = 3.0f;
    side.mWeighted = true;
    side.mWeight = 0.25f;
    mCurve->SetLeftTangent(2, side, true);
    const ZFCurveTangent back = mCurve->GetLeftTangent(2);
    EXPECT_EQ(back.mSlope, 3.0f);
    EXPECT_TRUE(back.mWeighted);
    EXPECT_FLOAT_EQ(back.mWeight, 2499.0f / 9999.0f);
    EXPECT_TRUE(back.mHasVelocity);
}

TEST_F(ZFCurveTangents, HandleValues)
{
    Append({{0, 0}, {3, 3}});
    SetFlags(0, kUser, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(mCurve->GetRightHandleValue(0), 2.0f);
    mCurve->SetRightHandleValue(0, 1.0f);
    EXPECT_FLOAT_EQ(mCurve->GetRightSlope(0), 1.0f);
    EXPECT_FLOAT_EQ(mCurve->GetLeftHandleValue(0), 0.0f);
    EXPECT_FLOAT_EQ(mCurve->GetRightHandleValue(1), 3.0f);
}

TEST_F(ZFCurveTangents, HostileWordsStayFinite)
{
    Append({{0, 0}, {1, 1}, {2, 5}});
    // NaN and huge auto values and slopes: reads must not trap, writes must not loop.
    SetFlags(1, kAuto, NAN, 1e30f);
    SetFlags(0, kAuto, 1e30f, NAN);
    (void)mCurve->GetLeftSlope(1);
    (void)mCurve->GetRightSlope(1);
    (void)mCurve->GetLeftAutoValue(1, true);
    mCurve->SetRightSlope(1, INFINITY);
    mCurve->SetLeftWeight(1, NAN, true);
    mCurve->SetRightVelocity(1, 1e30f);
    EXPECT_EQ(mCurve->GetKeyAttr(1)->GetLow(3), INT16_MAX);
    EXPECT_TRUE(CurveInvariantsHold(*mCurve));
}
