// The resample, time shift, value scale and scale compensation filters: resampled curves keep
// their shape at the samples and their keys outside the span, start-on-period alignment, the
// refusals of each filter (with the curve left alone), shifts at the ends of the time range,
// mirrored slopes under a negative scale, channel values of a scaled curve node, and the division
// by the parent's scale (a vanishing parent included).
#include "QelAnimLayerTestSupport.h"
#include "ZFCurveTestSupport.h"

#include "sdk/animation/QelAnimCurveFilterResample.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

const int64_t kResampleFrame = QelTime::kTicksPerSecond / 30;

struct ResampleKey {
    QelTime time;
    float value;
};

class ResampleFilterTest : public AnimLayerSceneTest {
protected:
    // Keys (seconds, value) of one interpolation and tangent mode.
    QelAnimCurve* Curve(std::initializer_list<std::pair<double, float>> keys,
                        uint32_t interpolation = ZFCurveKeyFlag::kCubic,
                        uint32_t mode = ZFCurveKeyFlag::kTangentAuto)
    {
        QelAnimCurve* c = QelAnimCurve::Create(scene, "curve");
        if (!c) return nullptr;
        for (const auto& [s, v] : keys) {
            const QelTime t = Sec(s);
            const int k = c->KeyAdd(t, QelAnimCurveKey(t, v));
            c->KeySetInterpolation(k, interpolation);
            if (interpolation == ZFCurveKeyFlag::kCubic) c->KeySetTangentMode(k, mode);
        }
        return c;
    }
    static std::vector<ResampleKey> Keys(const QelAnimCurve* c)
    {
        std::vector<ResampleKey> keys;
        for (int i = 0; i < c->KeyGetCount(); ++i) keys.push_back({c->KeyGetTime(i), c->KeyGetValue(i)});
        return keys;
    }
    static void ExpectSameKeys(const std::vector<ResampleKey>& got, const std::vector<ResampleKey>& want,
                               const char* what)
    {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].time, want[i].time) << what << ", key " << i;
            EXPECT_EQ(got[i].value, want[i].value) << what << ", key " << i;
        }
    }
    int SceneCurveCount() const { return scene->GetSourceObjectCount<QelAnimCurve>(); }
};

// ---- Resample ------------------------------------------------------------------------------------

TEST_F(ResampleFilterTest, ResampledCurveKeepsItsShapeAtTheSamples)
{
    for (bool keepTypes : {false, true}) {
        QelAnimCurve* curve = Curve({{0.0, 0.0f}, {0.5, 5.0f}, {1.3, -2.0f}, {3.0, 1.0f}});
        curve->KeySetTangentMode(1, ZFCurveKeyFlag::kTangentUser);
        curve->KeySetRightSlope(1, 12.0f);
        curve->KeySetLeftSlope(1, 12.0f);
        const QelTime period = Sec(0.1);
        const QelTime start = Sec(0.2), stop = Sec(1.45); // stop off the grid
        std::vector<ResampleKey> want = {{QelTime(0), 0.0f}};
        for (QelTime t = start; t < stop; t += period) want.push_back({t, curve->Evaluate(t)});
        want.push_back({stop, curve->Evaluate(stop)});
        want.push_back({Sec(3.0), 1.0f});

        QelAnimCurveFilterResample filter;
        filter.SetPeriod(period);
        filter.SetStart(start);
        filter.SetStop(stop);
        filter.SetKeepKeyTypes(keepTypes);
        QelStatus status(kQelStatusFailure);
        EXPECT_TRUE(filter.ApplyToCurve(curve, &status));
        EXPECT_EQ(status.GetCode(), 0);
        ExpectSameKeys(Keys(curve), want, keepTypes ? "keeping key types" : "cubic auto samples");
        // Samples inside the user-tangent span keep its kind only when asked to.
        const int inUserSpan = 4; // 0.5 s
        ASSERT_EQ(curve->KeyGetTime(inUserSpan), Sec(0.5));
        EXPECT_EQ(curve->KeyGetTangentMode(inUserSpan),
                  keepTypes ? ZFCurveKeyFlag::kTangentUser : ZFCurveKeyFlag::kTangentAuto);
        curve->Destroy();
    }
}

TEST_F(ResampleFilterTest, UnboundedSpanRunsFromFirstToLastKey)
{
    QelAnimCurve* curve = Curve({{0.0, 1.0f}, {1.0, 3.0f}}, ZFCurveKeyFlag::kLinear);
    QelAnimCurveFilterResample filter;
    filter.SetPeriod(Sec(0.25));
    EXPECT_TRUE(filter.ApplyToCurve(curve, nullptr));
    ExpectSameKeys(Keys(curve),
                   {{QelTime(0), 1.0f},
                    {Sec(0.25), 1.5f},
                    {Sec(0.5), 2.0f},
                    {Sec(0.75), 2.5f},
                    {Sec(1.0), 3.0f}},
                   "unbounded");
}

TEST_F(ResampleFilterTest, StartOnPeriodMovesOnlyStartsPastTheFirstPeriod)
{
    struct Case {
        const char* name;
        bool onPeriod;
        int64_t start;     // ticks
        int64_t firstSample;
    } const cases[] = {
        {"one and a half frames move to frame 2", true, 3 * kResampleFrame / 2, 2 * kResampleFrame},
        {"half a frame stays", true, kResampleFrame / 2, kResampleFrame / 2},
        {"a start on the grid stays", true, 3 * kResampleFrame, 3 * kResampleFrame},
        {"without start on period nothing moves", false, 3 * kResampleFrame / 2, 3 * kResampleFrame / 2},
    };
    for (const Case& c : cases) {
        QelAnimCurve* curve = Curve({{0.0, 0.0f}, {1.0, 30.0f}}, ZFCurveKeyFlag::kLinear);
        QelAnimCurveFilterResample filter;
        filter.SetPeriod(QelTime(kResampleFrame));
        filter.SetStartOnPeriod(c.onPeriod);
        filter.SetStart(QelTime(c.start));
        filter.SetStop(QelTime(10 * kResampleFrame));
        EXPECT_TRUE(filter.ApplyToCurve(curve, nullptr)) << c.name;
        ASSERT_GE(curve->KeyGetCount(), 2) << c.name;
        EXPECT_EQ(curve->KeyGetTime(0), QelTime(0)) << c.name;
        EXPECT_EQ(curve->KeyGetTime(1).Get(), c.firstSample) << c.name;
        EXPECT_EQ(curve->KeyGetTime(2).Get(), c.firstSample + kResampleFrame) << c.name;
        curve->Destroy();
    }
}

TEST_F(ResampleFilterTest, ResampleRefusalsLeaveTheCurveAlone)
{
    QelAnimCurve* keyed = Curve({{0.0, 0.0f}, {1.0, 4.0f}});
    QelAnimCurve* keyless = Curve({});
    struct Case {
        const char* name;
        QelAnimCurve* curve;
        int64_t period;
        double start, stop; // seconds, NaN for open
        const char* message;
    } const cases[] = {
        {"zero period", keyed, 0, 0.0, 1.0, "Bad period"},
        {"negative period", keyed, -kResampleFrame, 0.0, 1.0, "Bad period"},
        {"more samples than a curve holds", keyed, 1, -1e6, 1e6, "Bad period"},
        {"keyless curve, open span", keyless, kResampleFrame, __builtin_nan(""), __builtin_nan(""), "Bad interval"},
        {"keyless curve, open stop", keyless, kResampleFrame, 0.0, __builtin_nan(""), "Bad interval"},
        {"start after stop", keyed, kResampleFrame, 0.8, 0.2, "Bad interval"},
        {"empty span", keyed, kResampleFrame, 0.5, 0.5, "Bad interval"},
    };
    const std::vector<ResampleKey> before = Keys(keyed);
    for (const Case& c : cases) {
        QelAnimCurveFilterResample filter;
        filter.SetPeriod(QelTime(c.period));
        if (c.start == c.start) filter.SetStart(Sec(c.start));
        if (c.stop == c.stop) filter.SetStop(Sec(c.stop));
        QelStatus status;
        EXPECT_FALSE(filter.ApplyToCurve(c.curve, &status)) << c.name;
        EXPECT_EQ(status.GetCode(), kQelStatusFailure) << c.name;
        EXPECT_STREQ(status.GetErrorString(), c.message) << c.name;
    }
    ExpectSameKeys(Keys(keyed), before, "refused");
    EXPECT_EQ(keyless->KeyGetCount(), 0);

    // A keyless curve over a closed span has nothing to sample: it stays keyless.
    QelAnimCurveFilterResample filter;
    filter.SetStart(QelTime(0));
    filter.SetStop(Sec(1));
    EXPECT_TRUE(filter.ApplyToCurve(keyless, nullptr));
    EXPECT_EQ(keyless->KeyGetCount(), 0);
}

TEST_F(ResampleFilterTest, ResampleDefaultsAndReset)
{
    QelAnimCurveFilterResample filter;
    EXPECT_STREQ(filter.GetName(), "FCurve Resample");
    EXPECT_EQ(filter.GetPeriod().Get(), QelTime::GetTicksPerFrame());
    filter.SetPeriod(QelTime(7));
    filter.SetStartOnPeriod(true);
    filter.SetKeepKeyTypes(true);
    filter.SetStop(QelTime(9));
    filter.Reset();
    EXPECT_EQ(filter.GetPeriod().Get(), QelTime::GetTicksPerFrame());
    EXPECT_FALSE(filter.GetStartOnPeriod());
    EXPECT_FALSE(filter.GetKeepKeyTypes());
    EXPECT_EQ(filter.GetStop(), QelTime(QelTime::kInfinite));
}

// ---- Time shift --------------------------------------------------------------------------------------

TEST_F(ResampleFilterTest, TimeShiftMovesEveryKeyOrRefuses)
{
    const int64_t top = QelTime::kInfinite - QelTime::kTicksPerSecond / 2;
    struct Case {
        const char* name;
        std::vector<int64_t> keys; // ticks
        int64_t shift;
        std::vector<int64_t> expected; // empty: refused
        const char* message;
    } const cases[] = {
        {"one second later", {-QelTime::kTicksPerSecond / 2, QelTime::kTicksPerSecond},
         QelTime::kTicksPerSecond, {QelTime::kTicksPerSecond / 2, 2 * QelTime::kTicksPerSecond}, nullptr},
        {"earlier", {0, QelTime::kTicksPerSecond}, -QelTime::kTicksPerSecond, {-QelTime::kTicksPerSecond, 0}, nullptr},
        {"no shift", {0, QelTime::kTicksPerSecond}, 0, {}, "No key were changed by filter"},
        {"no key", {}, QelTime::kTicksPerSecond, {}, "No key to be filtered"},
        {"past the end of time", {0, top}, QelTime::kTicksPerSecond, {}, "No key were changed by filter"},
        {"before the start of time", {-top, 0}, -QelTime::kTicksPerSecond, {}, "No key were changed by filter"},
    };
    for (const Case& c : cases) {
        QelAnimCurve* curve = QelAnimCurve::Create(scene, "shifted");
        for (int64_t t : c.keys) curve->KeyAdd(QelTime(t), QelAnimCurveKey(QelTime(t), 1.0f));
        QelAnimCurveFilterTSS filter;
        filter.SetShift(QelTime(c.shift));
        QelStatus status(kQelStatusFailure);
        const bool done = filter.ApplyToCurve(curve, &status);
        EXPECT_EQ(done, c.message == nullptr) << c.name;
        EXPECT_STREQ(status.GetErrorString(), c.message ? c.message : "") << c.name;
        const std::vector<int64_t>& want = c.message ? c.keys : c.expected;
        ASSERT_EQ(curve->KeyGetCount(), int(want.size())) << c.name;
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(curve->KeyGetTime(int(i)).Get(), want[i]) << c.name;
        curve->Destroy();
    }
}

TEST_F(ResampleFilterTest, TimeShiftGatheredFormsLeaveTheStatusAlone)
{
    QelAnimCurve* keyless = Curve({});
    QelAnimCurve* keyed = Curve({{1.0, 2.0f}});
    QelAnimCurve* curves[2] = {keyless, keyed};
    QelAnimCurveFilterTSS filter;
    filter.SetShift(Sec(1));
    QelStatus status(kQelStatusInvalidFile);
    EXPECT_TRUE(filter.ApplyToCurves(curves, 2, &status));
    EXPECT_EQ(status.GetCode(), kQelStatusInvalidFile);
    EXPECT_EQ(keyed->KeyGetTime(0), Sec(2));
    EXPECT_STREQ(filter.GetName(), "TimeShiftAndScaleFilter");
    // Reset clears the shift only.
    filter.SetStart(QelTime(5));
    filter.Reset();
    EXPECT_EQ(filter.GetShift(), QelTime(0));
    EXPECT_EQ(filter.GetStart(), QelTime(5));
}

// ---- Value scale --------------------------------------------------------------------------------------

TEST_F(ResampleFilterTest, ScaleMultipliesTheKeysOfTheSpan)
{
    struct Case {
        const char* name;
        double factor;
        double start, stop; // NaN: open
        std::vector<float> expected; // empty: refused
    } const cases[] = {
        {"double", 2.0, __builtin_nan(""), __builtin_nan(""), {2, -4, 6, 8}},
        {"a span between keys takes the keys around it", 3.0, 1.2, 1.8, {1, -6, 9, 4}},
        {"factor 1 is refused", 1.0, __builtin_nan(""), __builtin_nan(""), {}},
        {"factor 0 is refused", 0.0, __builtin_nan(""), __builtin_nan(""), {}},
    };
    for (const Case& c : cases) {
        QelAnimCurve* curve = Curve({{0, 1.0f}, {1, -2.0f}, {2, 3.0f}, {3, 4.0f}}, ZFCurveKeyFlag::kLinear);
        QelAnimCurveFilterScale filter;
        filter.SetFactor(c.factor);
        if (c.start == c.start) filter.SetStart(Sec(c.start));
        if (c.stop == c.stop) filter.SetStop(Sec(c.stop));
        QelStatus status;
        EXPECT_EQ(filter.ApplyToCurve(curve, &status), !c.expected.empty()) << c.name;
        const std::vector<float> want = c.expected.empty() ? std::vector<float>{1, -2, 3, 4} : c.expected;
        if (c.expected.empty())
            EXPECT_STREQ(status.GetErrorString(), "FilterScale, No key were changed by filter") << c.name;
        else
            EXPECT_EQ(status.GetCode(), 0) << c.name;
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(curve->KeyGetValue(i), want[size_t(i)]) << c.name << " key " << i;
        curve->Destroy();
    }
}

// A negative factor must mirror the whole curve, between the keys too: user slopes are stored and
// must be negated, auto slopes follow the mirrored values by themselves.
TEST_F(ResampleFilterTest, NegativeScaleMirrorsTheCurveShape)
{
    for (uint32_t mode : {ZFCurveKeyFlag::kTangentAuto, ZFCurveKeyFlag::kTangentUser}) {
        QelAnimCurve* curve = Curve({{0, 0.0f}, {1, 3.0f}, {2, 1.0f}, {3, 5.0f}}, ZFCurveKeyFlag::kCubic, mode);
        if (mode == ZFCurveKeyFlag::kTangentUser)
            for (int i = 0; i < 4; ++i) {
                curve->KeySetRightSlope(i, float(i) - 1.5f);
                curve->KeySetLeftSlope(i, float(i) + 0.5f);
            }
        std::vector<float> before, leftSlopes, rightSlopes;
        for (int s = 0; s <= 30; ++s) before.push_back(curve->Evaluate(Sec(s * 0.1)));
        for (int i = 0; i < 4; ++i) {
            leftSlopes.push_back(curve->KeyGetLeftSlope(i));
            rightSlopes.push_back(curve->KeyGetRightSlope(i));
        }
        QelAnimCurveFilterScale filter;
        filter.SetFactor(-1.0);
        EXPECT_TRUE(filter.ApplyToCurve(curve, nullptr));
        for (int s = 0; s <= 30; ++s)
            EXPECT_NEAR(curve->Evaluate(Sec(s * 0.1)), -before[size_t(s)], 1e-4) << "mode " << mode << " at " << s;
        for (int i = 1; i < 4; ++i) EXPECT_NEAR(curve->KeyGetLeftSlope(i), -leftSlopes[size_t(i)], 1e-4) << i;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(curve->KeyGetRightSlope(i), -rightSlopes[size_t(i)], 1e-4) << i;
        curve->Destroy();
    }
}

TEST_F(ResampleFilterTest, ScaledCurveNodeMultipliesChannelValuesToo)
{
    QelAnimCurveNode* cn = QelAnimCurveNode::CreateTypedCurveNode(node->LclScaling, scene);
    ASSERT_NE(cn, nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(cn->SetChannelValue(i, 1.5 + i));
    QelAnimCurve* x = Curve({{0, 2.0f}, {1, 4.0f}}, ZFCurveKeyFlag::kLinear);
    ASSERT_TRUE(cn->ConnectToChannel(x, 0));

    QelAnimCurveFilterScale filter;
    filter.SetFactor(2.0);
    QelStatus status;
    EXPECT_TRUE(filter.ApplyToCurveNode(cn, &status));
    EXPECT_FLOAT_EQ(cn->GetChannelValue(0, -1.0f), 3.0f);
    EXPECT_FLOAT_EQ(cn->GetChannelValue(1, -1.0f), 5.0f);
    EXPECT_FLOAT_EQ(cn->GetChannelValue(2, -1.0f), 7.0f);
    EXPECT_FLOAT_EQ(x->KeyGetValue(1), 8.0f);

    // Factor 0: the curve refuses, the channel values are zeroed all the same.
    filter.SetFactor(0.0);
    EXPECT_FALSE(filter.ApplyToCurveNode(cn, &status));
    EXPECT_STREQ(status.GetErrorString(), "FilterScale, No key were changed by filter");
    EXPECT_FLOAT_EQ(cn->GetChannelValue(1, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(x->KeyGetValue(1), 8.0f);
    EXPECT_FALSE(filter.ApplyToCurveNode(nullptr, &status));
    filter.Reset();
    EXPECT_EQ(filter.GetFactor(), 1.0);
    EXPECT_STREQ(filter.GetName(), "Filter Scale");
}

// ---- Scale compensation -------------------------------------------------------------------------------

TEST_F(ResampleFilterTest, CompensationDividesTheChildByTheParent)
{
    struct Case {
        const char* name;
        float parent;
        double divisor;
    } const cases[] = {
        {"parent 2 halves", 2.0f, 2.0},
        {"parent 1 keeps", 1.0f, 1.0},
        {"parent 0 counts as 1e-6", 0.0f, 1e-6},
        {"tiny negative parent counts as -1e-6", -1e-9f, -1e-6},
    };
    for (const Case& c : cases) {
        QelAnimCurve* child = Curve({{0.0, 2.0f}, {1.0, 5.0f}}, ZFCurveKeyFlag::kLinear);
        QelAnimCurve* parent = Curve({{0.5, c.parent}}, ZFCurveKeyFlag::kConstant);
        QelAnimCurve* pair[2] = {child, parent};
        const int curves = SceneCurveCount();
        QelAnimCurveFilterScaleCompensate filter;
        QelStatus status(kQelStatusFailure);
        EXPECT_TRUE(filter.ApplyWithIOSettings(pair, 2, nullptr, &status)) << c.name;
        EXPECT_EQ(status.GetCode(), 0) << c.name;
        EXPECT_EQ(SceneCurveCount(), curves) << c.name << ": temporary left behind";
        // Samples every 1/30 s from 0 to 1 s, both included.
        ASSERT_EQ(child->KeyGetCount(), 31) << c.name;
        for (int i = 0; i <= 30; ++i) {
            EXPECT_EQ(child->KeyGetTime(i).Get(), i * kResampleFrame) << c.name;
            const double original = 2.0 + 3.0 * double(i) / 30.0;
            EXPECT_NEAR(child->KeyGetValue(i), float(float(original) / float(c.divisor)),
                        std::fabs(original / c.divisor) * 1e-5)
                << c.name << " sample " << i;
        }
        child->Destroy();
        parent->Destroy();
    }
}

TEST_F(ResampleFilterTest, CompensationRefusals)
{
    QelAnimCurve* child = Curve({{0.0, 2.0f}, {1.0, 5.0f}});
    QelAnimCurve* parent = Curve({{0.0, 2.0f}});
    QelAnimCurve* pair[2] = {child, parent};
    QelAnimCurve* noChild[2] = {nullptr, parent};
    QelAnimCurveFilterScaleCompensate filter;
    EXPECT_STREQ(filter.GetName(), "ScaleCompensate");
    QelStatus status;
    EXPECT_FALSE(filter.ApplyWithIOSettings(pair, 1, nullptr, &status));
    EXPECT_STREQ(status.GetErrorString(), "This filter only works on 2 curves");
    EXPECT_FALSE(filter.ApplyWithIOSettings(noChild, 2, nullptr, &status));
    EXPECT_FALSE(filter.ApplyToCurve(child, &status));
    EXPECT_STREQ(status.GetErrorString(), "This filter only works on 2 curves");
    // The base's gathered form reports it for each curve and still answers true.
    EXPECT_TRUE(filter.ApplyToCurves(pair, 2, &status));
    EXPECT_STREQ(status.GetErrorString(), "This filter only works on 2 curves");
    EXPECT_EQ(child->KeyGetCount(), 2);

    // Neither curve keyed: nothing to resample, and nothing changes.
    QelAnimCurve* bare[2] = {Curve({}), Curve({})};
    EXPECT_TRUE(filter.ApplyWithIOSettings(bare, 2, nullptr, &status));
    EXPECT_EQ(bare[0]->KeyGetCount(), 0);
}

TEST_F(ResampleFilterTest, CompensationSamplesAtTheImportSamplingRate)
{
    QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
    settings->SetDoubleProp("Import|IncludeGrp|Animation|SamplingPanel|CurveFilterSamplingRate", 10.0);
    QelAnimCurve* child = Curve({{0.0, 2.0f}, {1.0, 5.0f}}, ZFCurveKeyFlag::kLinear);
    QelAnimCurve* parent = Curve({{0.5, 2.0f}}, ZFCurveKeyFlag::kConstant);
    QelAnimCurve* pair[2] = {child, parent};
    QelAnimCurveFilterScaleCompensate filter;
    ASSERT_TRUE(filter.ApplyWithIOSettings(pair, 2, settings));
    ASSERT_EQ(child->KeyGetCount(), 11);
    EXPECT_EQ(child->KeyGetTime(1).Get(), QelTime::kTicksPerSecond / 10);
    EXPECT_FLOAT_EQ(child->KeyGetValue(10), 2.5f);
    // A rate that gives no period is refused.
    settings->SetDoubleProp("Import|IncludeGrp|Animation|SamplingPanel|CurveFilterSamplingRate", 0.0);
    QelStatus status;
    EXPECT_FALSE(filter.ApplyWithIOSettings(pair, 2, settings, &status));
    EXPECT_STREQ(status.GetErrorString(), "Bad period");
    settings->Destroy();
}

} // namespace
