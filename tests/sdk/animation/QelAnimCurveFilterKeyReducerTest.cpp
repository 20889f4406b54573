// The Bezier fit key reducer: the reduced curve stays within the precision of the original at
// many times and has far fewer keys on smooth data; straight lines keep their two end keys; the
// refusals; the span's enclosing keys and the merge of keys outside it; the synchronize flag;
// hostile values (NaN, infinity, equal times, open span ends) that must not hang or crash.
#include "QelAnimLayerTestSupport.h"
#include "ZFCurveTestSupport.h"

#include "sdk/animation/QelAnimCurveFilterKeyReducer.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/object/QelStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

class KeyReducerTest : public AnimLayerSceneTest {
protected:
    // A curve of keys (seconds, value) with the interpolation and automatic tangents.
    QelAnimCurve* Curve(const std::vector<std::pair<double, float>>& keys,
                        uint32_t interpolation = ZFCurveKeyFlag::kCubic)
    {
        QelAnimCurve* c = QelAnimCurve::Create(scene, "curve");
        if (!c) return nullptr;
        for (const auto& [t, v] : keys) {
            const int k = c->KeyAdd(Sec(t), QelAnimCurveKey(Sec(t), v));
            c->KeySetInterpolation(k, interpolation);
        }
        return c;
    }
    // n samples of f over [0, seconds].
    QelAnimCurve* Sampled(int n, double seconds, const std::function<double(double)>& f)
    {
        std::vector<std::pair<double, float>> keys;
        for (int i = 0; i < n; ++i) {
            const double t = seconds * i / (n - 1);
            keys.emplace_back(t, float(f(t)));
        }
        return Curve(keys);
    }
    // A full copy, to compare against after filtering.
    QelAnimCurve* Copy(QelAnimCurve* c)
    {
        QelAnimCurve* copy = QelAnimCurve::Create(scene, "copy");
        if (copy) copy->CopyFrom(*c, true);
        return copy;
    }
    static double MaxDeviation(const QelAnimCurve* a, const QelAnimCurve* b, double from, double to, int samples)
    {
        double worst = 0.0;
        for (int i = 0; i <= samples; ++i) {
            const QelTime t = Sec(from + (to - from) * i / samples);
            worst = std::fmax(worst, std::fabs(double(a->Evaluate(t)) - double(b->Evaluate(t))));
        }
        return worst;
    }
    static std::vector<double> Times(const QelAnimCurve* c)
    {
        std::vector<double> out;
        for (int k = 0; k < c->KeyGetCount(); ++k) out.push_back(c->KeyGetTime(k).GetSeconds());
        return out;
    }
};

TEST_F(KeyReducerTest, SmoothCurvesStayWithinThePrecisionWithFewerKeys)
{
    struct Case {
        const char* name;
        int keys;
        double seconds;
        double precision;
        std::function<double(double)> f;
    };
    const Case cases[] = {
        {"sine", 240, 8.0, 0.01, [](double t) { return 10.0 * std::sin(t); }},
        {"damped oscillation", 300, 10.0, 0.05, [](double t) { return 40.0 * std::exp(-0.3 * t) * std::cos(2.0 * t); }},
        {"slow ramp with wobble", 120, 4.0, 0.001, [](double t) { return t * t + 0.1 * std::sin(3.0 * t); }},
    };
    for (const Case& c : cases) {
        QelAnimCurve* curve = Sampled(c.keys, c.seconds, c.f);
        QelAnimCurve* original = Copy(curve);
        ASSERT_TRUE(curve && original) << c.name;
        QelAnimCurveFilterKeyReducer filter;
        filter.SetPrecision(c.precision);
        QelStatus status(kQelStatusFailure);
        EXPECT_TRUE(filter.ApplyToCurve(curve, &status)) << c.name;
        EXPECT_EQ(status.GetCode(), 0) << c.name;
        EXPECT_LT(curve->KeyGetCount(), c.keys / 3) << c.name;
        EXPECT_GE(curve->KeyGetCount(), 3) << c.name;
        // Every original key and many times between them.
        for (int k = 0; k < original->KeyGetCount(); ++k)
            EXPECT_LE(std::fabs(curve->Evaluate(original->KeyGetTime(k)) - original->KeyGetValue(k)), c.precision)
                << c.name << ", key " << k;
        EXPECT_LE(MaxDeviation(curve, original, 0.0, c.seconds, 5000), c.precision) << c.name;
        // Every key written is cubic with neutral weights.
        for (int k = 0; k < curve->KeyGetCount(); ++k) {
            EXPECT_EQ(curve->KeyGetInterpolation(k), ZFCurveKeyFlag::kCubic) << c.name;
            EXPECT_NEAR(curve->KeyGetRightWeight(k), 1.0 / 3.0, 1e-3) << c.name;
        }
        curve->Destroy();
        original->Destroy();
    }
}

TEST_F(KeyReducerTest, StraightLinesKeepOnlyTheirEndKeys)
{
    std::vector<std::pair<double, float>> keys;
    for (int i = 0; i <= 30; ++i) keys.emplace_back(i * 0.1, float(2.0 * i * 0.1 - 1.0));
    QelAnimCurve* curve = Curve(keys, ZFCurveKeyFlag::kLinear);
    QelAnimCurve* original = Copy(curve);
    QelAnimCurveFilterKeyReducer filter;
    filter.SetPrecision(1e-3);
    ASSERT_TRUE(filter.ApplyToCurve(curve));
    EXPECT_EQ(Times(curve), (std::vector<double>{0.0, 3.0}));
    EXPECT_LE(MaxDeviation(curve, original, 0.0, 3.0, 600), 1e-4);
    // The first key carries the line's slopes, the last is automatic.
    EXPECT_EQ(curve->KeyGetTangentMode(0), ZFCurveKeyFlag::kTangentUser);
    EXPECT_EQ(curve->KeyGetTangentMode(1) & ZFCurveKeyFlag::kBasicModeMask, ZFCurveKeyFlag::kTangentAuto);
    curve->Destroy();
    original->Destroy();
}

TEST_F(KeyReducerTest, PrecisionZeroKeepsEveryKeyNotReproducedExactly)
{
    QelAnimCurve* curve = Sampled(40, 4.0, [](double t) { return std::sin(2.0 * t) + 0.3 * t * t; });
    QelAnimCurve* original = Copy(curve);
    QelAnimCurveFilterKeyReducer filter;
    filter.SetPrecision(0.0);
    ASSERT_TRUE(filter.ApplyToCurve(curve));
    // Whatever was dropped is reproduced exactly; what is kept is the original key.
    for (int k = 0; k < original->KeyGetCount(); ++k)
        EXPECT_EQ(curve->Evaluate(original->KeyGetTime(k)), original->KeyGetValue(k)) << "key " << k;
    EXPECT_GT(curve->KeyGetCount(), 30);
    curve->Destroy();
    original->Destroy();
}

TEST_F(KeyReducerTest, TwoKeysAreRewrittenAsCubicKeys)
{
    QelAnimCurve* curve = Curve({{0.0, 1.0f}, {1.0, 3.0f}}, ZFCurveKeyFlag::kLinear);
    QelAnimCurveFilterKeyReducer filter;
    ASSERT_TRUE(filter.ApplyToCurve(curve));
    ASSERT_EQ(curve->KeyGetCount(), 2);
    EXPECT_EQ(curve->KeyGetValue(0), 1.0f);
    EXPECT_EQ(curve->KeyGetValue(1), 3.0f);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(curve->KeyGetInterpolation(k), ZFCurveKeyFlag::kCubic);
    EXPECT_EQ(curve->KeyGetTangentMode(0), ZFCurveKeyFlag::kTangentUser);
    EXPECT_EQ(curve->KeyGetTangentMode(1) & ZFCurveKeyFlag::kBasicModeMask, ZFCurveKeyFlag::kTangentAuto);
    // The linear slope went over to the first key's user tangent.
    EXPECT_FLOAT_EQ(curve->KeyGetRightSlope(0), 2.0f);
    curve->Destroy();
}

TEST_F(KeyReducerTest, SpanFitsFromTheEnclosingKeysAndMergesTheRest)
{
    // Keys 0, 0.5, 1.5, 2.5 s on a line with a bump at 0 s, span [1 s, 2 s]: the fit runs from the
    // key at 0.5 s to the one at 2.5 s, so 1.5 s (on the line) goes and 0 s comes back unchanged.
    QelAnimCurve* curve = Curve({{0.0, 9.0f}, {0.5, 0.5f}, {1.5, 1.5f}, {2.5, 2.5f}}, ZFCurveKeyFlag::kLinear);
    QelAnimCurveFilterKeyReducer filter;
    filter.SetStart(Sec(1.0));
    filter.SetStop(Sec(2.0));
    filter.SetPrecision(0.01);
    ASSERT_TRUE(filter.ApplyToCurve(curve));
    EXPECT_EQ(Times(curve), (std::vector<double>{0.0, 0.5, 2.5}));
    EXPECT_EQ(curve->KeyGetValue(0), 9.0f);
    EXPECT_EQ(curve->KeyGetInterpolation(0), ZFCurveKeyFlag::kLinear);
    EXPECT_NEAR(curve->Evaluate(Sec(1.5)), 1.5, 1e-3);
    curve->Destroy();
}

TEST_F(KeyReducerTest, RefusalsReportAndLeaveTheCurveAlone)
{
    const char* noKey = "No key were changed by filter";
    const char* badSpan = "Invalid Time Span. No key were changed by filter";
    struct Case {
        const char* name;
        std::vector<std::pair<double, float>> keys;
        double start, stop; // seconds
        const char* message;
    };
    const Case cases[] = {
        {"no key", {}, -1.0, 10.0, noKey},
        {"one key", {{1.0, 2.0f}}, -1.0, 10.0, noKey},
        {"span before the keys", {{1.0, 1.0f}, {2.0, 5.0f}, {3.0, 1.0f}}, -2.0, 0.5, badSpan},
        {"span after the keys", {{1.0, 1.0f}, {2.0, 5.0f}, {3.0, 1.0f}}, 4.0, 5.0, badSpan},
        {"span of one instant", {{1.0, 1.0f}, {2.0, 5.0f}, {3.0, 1.0f}}, 2.0, 2.0, badSpan},
        {"reversed span", {{1.0, 1.0f}, {2.0, 5.0f}, {3.0, 1.0f}}, 2.5, 1.5, badSpan},
    };
    for (const Case& c : cases) {
        QelAnimCurve* curve = Curve(c.keys);
        const std::vector<double> before = Times(curve);
        QelAnimCurveFilterKeyReducer filter;
        filter.SetStart(Sec(c.start));
        filter.SetStop(Sec(c.stop));
        QelStatus status;
        EXPECT_FALSE(filter.ApplyToCurve(curve, &status)) << c.name;
        EXPECT_EQ(status.GetCode(), kQelStatusFailure) << c.name;
        EXPECT_STREQ(status.GetErrorString(), c.message) << c.name;
        EXPECT_EQ(Times(curve), before) << c.name;
        curve->Destroy();
    }
    QelAnimCurveFilterKeyReducer filter;
    EXPECT_FALSE(filter.ApplyToCurve(nullptr));
    EXPECT_FALSE(filter.ApplyToCurves(nullptr, 0));
}

TEST_F(KeyReducerTest, SynchronizeGivesCommonKeyTimesAndKeepsTheFlag)
{
    QelAnimCurve* a = Sampled(60, 6.0, [](double t) { return 5.0 * std::sin(t); });
    QelAnimCurve* b = Sampled(60, 6.0, [](double t) { return t < 3.0 ? 0.0 : 4.0 * (t - 3.0); });
    QelAnimCurve* curves[2] = {a, b};
    QelAnimCurveFilterKeyReducer filter;
    filter.SetPrecision(0.02);
    filter.SetSynchronizeKeys(true);
    QelStatus status(kQelStatusFailure);
    EXPECT_TRUE(filter.ApplyToCurves(curves, 2, &status));
    EXPECT_LT(a->KeyGetCount(), 60);
    EXPECT_EQ(Times(a), Times(b));
    EXPECT_TRUE(filter.GetSynchronizeKeys());

    // One curve: reduced, nothing to synchronise, the flag still set.
    QelAnimCurve* c = Sampled(50, 5.0, [](double t) { return t; });
    EXPECT_TRUE(filter.ApplyToCurves(&c, 1));
    EXPECT_EQ(c->KeyGetCount(), 2);
    EXPECT_TRUE(filter.GetSynchronizeKeys());

    // Without the flag the curves keep their own times.
    QelAnimCurve* d = Sampled(60, 6.0, [](double t) { return 5.0 * std::sin(t); });
    QelAnimCurve* e = Sampled(60, 6.0, [](double t) { return t; });
    QelAnimCurve* pair[2] = {d, e};
    filter.SetSynchronizeKeys(false);
    EXPECT_TRUE(filter.ApplyToCurves(pair, 2));
    EXPECT_EQ(e->KeyGetCount(), 2);
    EXPECT_GT(d->KeyGetCount(), 2);
    for (QelAnimCurve* x : {a, b, c, d, e}) x->Destroy();
}

TEST_F(KeyReducerTest, ResetRestoresTheConstructorValues)
{
    QelAnimCurveFilterKeyReducer filter;
    EXPECT_STREQ(filter.GetName(), "Bezier Fit/Key Reducer");
    filter.SetPrecision(0.5);
    filter.SetSynchronizeKeys(true);
    filter.SetStart(Sec(1.0));
    filter.SetStop(Sec(2.0));
    filter.Reset();
    EXPECT_EQ(filter.GetPrecision(), 1.0);
    EXPECT_FALSE(filter.GetSynchronizeKeys());
    EXPECT_EQ(filter.GetStart().Get(), QelTime::kMinusInfinite);
    EXPECT_EQ(filter.GetStop().Get(), QelTime::kInfinite);
}

// Values and times a file may hold: the fit ends, adds only keys of the source and keeps the
// curve's times increasing.
TEST_F(KeyReducerTest, HostileValuesAndTimesEndTheFit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, float>> keys; // ticks
        double precision;
    };
    const int64_t s = QelTime::kTicksPerSecond;
    const Case cases[] = {
        {"NaN values", {{0, 1.0f}, {s, nan}, {2 * s, 3.0f}, {3 * s, nan}, {4 * s, 0.0f}}, 0.1},
        {"infinite values", {{0, 1.0f}, {s, inf}, {2 * s, -inf}, {3 * s, 2.0f}}, 0.1},
        {"NaN precision", {{0, 1.0f}, {s, 7.0f}, {2 * s, 3.0f}}, double(nan)},
        {"keys at the ends of time", {{QelTime::kMinusInfinite, 1.0f}, {0, 8.0f}, {QelTime::kInfinite, 2.0f}}, 0.1},
        {"equal key times", {{0, 1.0f}, {s, 4.0f}, {s, -4.0f}, {s, 6.0f}, {2 * s, 0.0f}}, 0.0},
    };
    for (const Case& c : cases) {
        QelAnimCurve* curve = QelAnimCurve::Create(scene, "hostile");
        ZFCurve* core = static_cast<QelAnimCurveZFCurve*>(curve)->GetZFCurve();
        for (const auto& [t, v] : c.keys) ASSERT_GE(core->AppendKey(QelTime(t), v), 0) << c.name;
        QelAnimCurveFilterKeyReducer filter;
        filter.SetPrecision(c.precision);
        filter.ApplyToCurve(curve);
        EXPECT_GE(curve->KeyGetCount(), 2) << c.name;
        EXPECT_LE(curve->KeyGetCount(), int(c.keys.size())) << c.name;
        for (int k = 1; k < curve->KeyGetCount(); ++k)
            EXPECT_GE(curve->KeyGetTime(k), curve->KeyGetTime(k - 1)) << c.name;
        curve->Destroy();
    }
}

} // namespace
