#include "ZFCurveTestSupport.h"

#include <cmath>
#include <random>

namespace {

constexpr uint32_t kUser = 0x408;
constexpr uint32_t kUserBreak = 0xC08;
constexpr uint32_t kTcb = 0x208;

using ZFCurveEvaluation = ZFCurveFixture;

// Keys (0 s, 0) and (1 s, 10), linear: the curve at s seconds is 10 s.
class LinearRamp : public ZFCurveFixture {
protected:
    void SetUp() override
    {
        ZFCurveFixture::SetUp();
        Append({{0, 0}, {1, 10}});
        SetFlags(0, ZFCurveKeyFlag::kLinear);
    }
};

} // namespace

TEST_F(LinearRamp, InterpolatesAndLeavesTheCursorOnTheUpperKey)
{
    int cursor = 0;
    EXPECT_DOUBLE_EQ(mCurve->FindKeyIndex(Sec(0.25), &cursor), 0.25);
    EXPECT_EQ(cursor, 1);
    EXPECT_FLOAT_EQ(mCurve->Evaluate(Sec(0.25)), 2.5f);
    EXPECT_FLOAT_EQ(mCurve->EvaluateSlopeLeft(Sec(0.5)), 10.0f);
    // A downward walk leaves the lower key.
    EXPECT_DOUBLE_EQ(mCurve->FindKeyIndex(Sec(0.5), &cursor), 0.5);
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(mCurve->FindKeyIndex(Sec(-1), &cursor), -0.5);
    EXPECT_EQ(mCurve->FindKeyIndex(Sec(2), &cursor), 1.5);
    EXPECT_EQ(cursor, 2);
}

TEST_F(LinearRamp, ExtrapolationModesTable)
{
    struct Case {
        int preMode;
        uint32_t preCount;
        int postMode;
        uint32_t postCount;
        double at;
        float value;
    };
    const uint32_t kInf = ZFCurve::kUnlimited;
    const Case cases[] = {
        {1, 0, 1, 0, -5, 0},         {1, 0, 1, 0, 7, 10},          // constant
        {1, 0, 2, 2, 1.25, 2.5},     {1, 0, 2, 2, 2.75, 7.5},      // repetition
        {1, 0, 2, 2, 3.25, 10},                                    // past two repetitions
        {1, 0, 3, 2, 1.25, 7.5},     {1, 0, 3, 2, 2.25, 2.5},      // mirror
        {3, 1, 1, 0, -0.25, 2.5},    {2, 1, 1, 0, -0.25, 7.5},     // before the first key
        {2, 1, 1, 0, -1.25, 0},      {2, kInf, 1, 0, -100.25, 7.5},
        {1, 0, 2, kInf, 1000.5, 5},
        {4, kInf, 4, kInf, -2, -20}, {4, kInf, 4, kInf, 3, 30},    // keep slope
        {4, 0, 4, 0, -2, 0},         {4, 0, 4, 0, 3, 10},          // keep slope, count 0
        {4, 1, 4, 1, -3, -10},       {4, 1, 4, 1, 3, 20},          // the line stops after N periods
        {7, 3, 0, 3, -0.5, 0},       {7, 3, 0, 3, 1.5, 10},        // unknown modes stay constant
    };
    for (const Case& c : cases) {
        mCurve->SetPreExtrapolation(c.preMode, c.preCount);
        mCurve->SetPostExtrapolation(c.postMode, c.postCount);
        EXPECT_NEAR(mCurve->Evaluate(Sec(c.at)), c.value, 1e-4) << c.preMode << "/" << c.postMode << " at " << c.at;
    }
    EXPECT_EQ(mCurve->GetRepeatedKeyCount(), 2 + (3 + 3) * 1);
}

TEST_F(ZFCurveEvaluation, KeyTimesGiveKeyValuesInEveryInterpolation)
{
    Append({{0, 1}, {1, 5}, {2, -3}});
    for (uint32_t f : {uint32_t(ZFCurveKeyFlag::kConstant), uint32_t(ZFCurveKeyFlag::kLinear), 0x2108u, kTcb}) {
        for (int i = 0; i < 3; ++i) SetFlags(i, f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(mCurve->FindKeyIndex(Sec(i)), double(i));
            EXPECT_EQ(mCurve->Evaluate(Sec(i)), mCurve->GetKeyValue(i)) << f;
        }
    }
}

TEST_F(ZFCurveEvaluation, ConstantSegmentsTakeTheirOwnOrTheNextValue)
{
    Append({{0, 1}, {1, 5}});
    SetFlags(0, ZFCurveKeyFlag::kConstant);
    EXPECT_EQ(mCurve->Evaluate(Sec(0.5)), 1.0f);
    SetFlags(0, ZFCurveKeyFlag::kConstant | ZFCurveKeyFlag::kConstantNext);
    EXPECT_EQ(mCurve->Evaluate(Sec(0.5)), 5.0f);
    EXPECT_EQ(mCurve->EvaluateSlopeLeft(Sec(0.5)), 0.0f);
}

TEST_F(ZFCurveEvaluation, CubicSegmentsAgainstHandComputedBeziers)
{
    struct Case {
        const char* name;
        uint32_t flags;
        float rightSlope0; // user keys only
        double at;
        float value;
    };
    // Keys (0, 0), (1, 1), (3, 4); see the tangent rules for the slopes used.
    const Case cases[] = {
        // Auto, time independent: right slope of key 0 = s(0, 1) = 1, left slope of key 1 = 4/3.
        {"auto", 0x2108, 0, 0.5, float((1.0 + 3.0 * (1 - 4.0 / 9)) + 1.0) / 8},
        // TCB 0/0/0: slopes 1 and 1.25.
        {"tcb", kTcb, 0, 0.5, float((1.0 + 3.0 * (1 - 1.25 / 3)) + 1.0) / 8},
        // User: right slope of key 0 is 3, left of key 1 (word 1 of key 0) is 0.
        {"user", kUser, 3, 0.5, float((3.0 * 1 + 3.0 * 1 + 1.0) / 8)},
        {"user quarter", kUser, 3, 0.25, float(3 * 0.5625 * 0.25 * 1 + 3 * 0.75 * 0.0625 * 1 + 0.015625)},
        // Flat tangents: the middle is the mean.
        {"flat", kUserBreak, 0, 0.5, 0.5f},
    };
    for (const Case& c : cases) {
        ZFCurve* curve = ZFCurve::Create();
        curve->AppendKey(Sec(0), 0);
        curve->AppendKey(Sec(1), 1);
        curve->AppendKey(Sec(3), 4);
        for (int i = 0; i < 3; ++i) {
            ZFCurveKeyData d = curve->GetKeyData(i);
            d.mFlags = c.flags;
            ZFCurveKeyAttr a{};
            a.SetFloat(0, i == 0 ? c.rightSlope0 : 0.0f);
            d.mData[0] = a.mData[0];
            d.mData[1] = 0;
            ASSERT_TRUE(curve->SetKeyData(i, d));
        }
        EXPECT_NEAR(curve->Evaluate(Sec(c.at)), c.value, 1e-5) << c.name;
        ZFCurve::Destroy(curve);
    }
}

TEST_F(ZFCurveEvaluation, CubicDerivativesAndBrokenKeys)
{
    Append({{0, 0}, {2, 2}, {3, 0}});
    SetFlags(0, kUser, 3.0f, 0.0f);
    SetFlags(1, kUserBreak, -4.0f, 0.0f);
    // P = 0, 2, 2, 2 over 2 s: derivative at the middle 3 x 0.25 x 2 / 2.
    EXPECT_NEAR(mCurve->EvaluateSlopeLeft(Sec(1)), 0.75f, 1e-5);
    EXPECT_NEAR(mCurve->EvaluateSlopeRight(Sec(1)), 0.75f, 1e-5);
    EXPECT_EQ(mCurve->EvaluateSlopeLeft(Sec(2)), 0.0f);
    EXPECT_EQ(mCurve->EvaluateSlopeRight(Sec(2)), -4.0f);
    EXPECT_EQ(mCurve->EvaluateSlopeLeft(Sec(-1)), 0.0f);
    EXPECT_EQ(mCurve->EvaluateSlopeRight(Sec(5)), 0.0f);
}

TEST_F(ZFCurveEvaluation, WeightedSegmentsSolveForTime)
{
    Append({{0, 0}, {2, 2}});
    SetFlags(0, kUserBreak, 3.0f, -1.0f);
    SetFlags(1, kUserBreak);
    const float unweighted = mCurve->Evaluate(Sec(0.7));
    mCurve->SetRightWeight(0, 1.0f / 3.0f, false);
    mCurve->SetLeftWeight(1, 1.0f / 3.0f, false);
    EXPECT_NEAR(mCurve->Evaluate(Sec(0.7)), unweighted, 1e-4);

    // Heavier weights: check against a bisection of the time Bezier done here in double.
    mCurve->SetRightWeight(0, 0.6f, false);
    mCurve->SetLeftWeight(1, 0.2f, false);
    const double w1 = 5999.0 / 9999, w2 = 1999.0 / 9999;
    const auto bez = [](double p0, double p1, double p2, double p3, double s) {
        const double r = 1 - s;
        return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
    };
    for (double u : {0.1, 0.35, 0.5, 0.8, 0.95}) {
        double lo = 0, hi = 1;
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (bez(0, w1, 1 - w2, 1, mid) < u ? lo : hi) = mid;
        }
        const double expected = bez(0, 0 + 3.0 * 2 * w1, 2 - (-1.0) * 2 * w2, 2, lo);
        EXPECT_NEAR(mCurve->Evaluate(Sec(2 * u)), expected, 2e-4) << u;
    }
}

TEST_F(ZFCurveEvaluation, OneKeyAndNoKeys)
{
    mCurve->SetDefaultValue(4);
    EXPECT_EQ(mCurve->Evaluate(Sec(3)), 4.0f);
    EXPECT_EQ(mCurve->FindKeyIndex(Sec(3)), -1.0);
    Append({{1, 9}});
    for (int mode = 1; mode <= 4; ++mode) {
        mCurve->SetPreExtrapolation(mode, ZFCurve::kUnlimited);
        mCurve->SetPostExtrapolation(mode, ZFCurve::kUnlimited);
        for (double t : {-3.0, 1.0, 50.0}) EXPECT_EQ(mCurve->Evaluate(Sec(t)), 9.0f);
    }
    EXPECT_EQ(mCurve->EvaluateSlopeLeft(Sec(1)), 0.0f);
}

TEST_F(ZFCurveEvaluation, SegmentExtrema)
{
    Append({{0, 0}, {1, 0}, {2, 5}});
    SetFlags(0, kUserBreak, 3.0f, 3.0f);
    SetFlags(1, kUserBreak, 1.0f, 1.0f);
    QelTime t1, t2;
    float v1 = 0, v2 = 0;
    ASSERT_EQ(mCurve->GetSegmentExtrema(0, t1, v1, t2, v2), 2);
    // P = 0, 1, -1, 0: extrema at u = (3 -+ sqrt(3)) / 6.
    EXPECT_NEAR(t1.GetSeconds(), (3 - std::sqrt(3.0)) / 6, 1e-6);
    EXPECT_NEAR(t2.GetSeconds(), (3 + std::sqrt(3.0)) / 6, 1e-6);
    EXPECT_GT(v1, 0.0f);
    EXPECT_LT(v2, 0.0f);
    EXPECT_EQ(mCurve->GetSegmentExtremumTimes(1, t1, t2), 0); // slope 1 then rising to 5
    // A quadratic hump (P1 = P2) still reports its one maximum.
    SetFlags(0, kUserBreak, 3.0f, -3.0f);
    ASSERT_EQ(mCurve->GetSegmentExtremumValues(0, v1, v2), 1);
    EXPECT_NEAR(v1, 0.75f, 1e-5);
}

TEST_F(ZFCurveEvaluation, IntervalsAndValueRanges)
{
    QelTime avg, lo, hi;
    mCurve->GetKeyIntervals(avg, lo, hi);
    EXPECT_EQ(lo.Get(), QelTime::kInfinite);
    EXPECT_EQ(avg.Get(), QelTime::kInfinite);
    EXPECT_EQ(hi.Get(), 0);
    Append({{0, 1}, {1, 5}, {4, 3}, {5, -2}});
    mCurve->GetKeyIntervals(avg, lo, hi);
    EXPECT_EQ(lo, Sec(1));
    EXPECT_EQ(hi, Sec(3));
    EXPECT_EQ(avg.Get(), Sec(5).Get() / 3);
    QelArray<int> found;
    mCurve->FindKeysInValueRange(found, -10, 2, 1.0, 4.0);
    ASSERT_EQ(found.GetCount(), 2);
    EXPECT_EQ(found[0], 0);
    EXPECT_EQ(found[1], 2);
}

TEST_F(ZFCurveEvaluation, CursorSearchAgreesWithAPlainScanFromAnyStart)
{
    std::mt19937 rng(7);
    int64_t t = 0;
    for (int i = 0; i < 1000; ++i) {
        t += 1 + int64_t(rng() % 1000000);
        ASSERT_GE(mCurve->AppendKey(QelTime(t), float(i)), 0);
    }
    const int n = mCurve->GetKeyCount();
    for (int q = 0; q < 5000; ++q) {
        const int64_t at = int64_t(rng() % uint64_t(t + 2000000)) - 1000000;
        int cursor = int(rng() % uint32_t(n + 40)) - 20;
        const double x = mCurve->FindKeyIndex(QelTime(at), &cursor);
        // The plain answer.
        double expected;
        if (at < mCurve->GetKeyTime(0).Get()) expected = -0.5;
        else if (at > mCurve->GetKeyTime(n - 1).Get()) expected = n - 0.5;
        else {
            int k = 0;
            while (mCurve->GetKeyTime(k + 1).Get() < at) ++k;
            const int64_t a = mCurve->GetKeyTime(k).Get(), b = mCurve->GetKeyTime(k + 1).Get();
            expected = at == b ? k + 1 : k + double(at - a) / double(b - a);
        }
        ASSERT_NEAR(x, expected, 1e-9) << at;
        ASSERT_GE(cursor, 0);
        ASSERT_LE(cursor, n);
    }
}

TEST_F(ZFCurveEvaluation, HostileKeysNeverReadOutOfBounds)
{
    // Slots written past the count keep their zero times: times go out of order.
    Append({{1, 1}, {2, 2}, {3, 3}});
    mCurve->ReserveKeys(10, false);
    ZFCurveKeyAttr v = ZFCurveKeyAttr::MakeDefault();
    v.mFlags |= ZFCurveKeyFlag::kWeightedRight | ZFCurveKeyFlag::kWeightedNextLeft;
    v.mData[2] = 0x80007FFF; // weights far outside 0 .. 1
    mCurve->SetKeyAttr(6, v);
    ASSERT_EQ(mCurve->GetKeyCount(), 7);
    const double nan = std::nan("");
    for (double x : {nan, -5.0, 1e300, 6.5, 2.5}) (void)mCurve->EvaluateAtIndex(x);
    mCurve->SetPreExtrapolation(3, ZFCurve::kUnlimited);
    mCurve->SetPostExtrapolation(2, ZFCurve::kUnlimited);
    for (int64_t at : {INT64_MIN, INT64_MIN + 1, int64_t(-5), int64_t(0), Sec(1.5).Get(), Sec(9).Get(), INT64_MAX}) {
        int cursor = 3;
        (void)mCurve->Evaluate(QelTime(at), &cursor);
        (void)mCurve->EvaluateSlopeLeft(QelTime(at), &cursor);
        (void)mCurve->EvaluateSlopeRight(QelTime(at), &cursor);
        EXPECT_GE(cursor, 0);
        EXPECT_LE(cursor, mCurve->GetKeyCount());
    }
    QelTime a, b;
    for (int i = -1; i < 8; ++i) (void)mCurve->GetSegmentExtremumTimes(i, a, b);
}

TEST_F(ZFCurveEvaluation, ExtremeKeyTimesRepeatWithoutOverflow)
{
    ASSERT_GE(mCurve->AppendKey(QelTime(INT64_MIN + 1), 0), 0);
    ASSERT_GE(mCurve->AppendKey(QelTime(INT64_MAX - 1), 10), 0);
    SetFlags(0, ZFCurveKeyFlag::kLinear);
    for (int mode = 1; mode <= 4; ++mode) {
        mCurve->SetPreExtrapolation(mode, ZFCurve::kUnlimited);
        mCurve->SetPostExtrapolation(mode, ZFCurve::kUnlimited);
        EXPECT_NEAR(mCurve->Evaluate(QelTime(0)), 5.0f, 1e-3);
        EXPECT_NEAR(mCurve->Evaluate(QelTime(INT64_MAX)), 10.0f, 1e-6) << mode;
        EXPECT_NEAR(mCurve->Evaluate(QelTime(INT64_MIN)), 0.0f, 1e-6) << mode;
    }
    QelTime avg, lo, hi;
    mCurve->GetKeyIntervals(avg, lo, hi);
    EXPECT_EQ(hi.Get(), INT64_MAX);
}
