// The key synchronizer at both levels: merged key times inside the span with the curves' shapes
// kept, the span ends (inclusive stop, open ends at the 64-bit limits), the one-tick rule, the need
// test and its notes, refusals, the core's curve limit and node forms, and the public gathering.
#include "QelAnimLayerTestSupport.h"
#include "ZFCurveTestSupport.h"

#include "sdk/animation/QelAnimCurveFilterKeySync.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/object/QelStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

struct SyncKey {
    QelTime time;
    float value;
};

void SetKeys(ZFCurve* curve, const std::vector<SyncKey>& keys, uint32_t interpolation)
{
    curve->ClearKeys();
    for (const SyncKey& k : keys) ASSERT_GE(curve->AppendKey(k.time, k.value), 0);
    for (int i = 0; i < curve->GetKeyCount(); ++i) curve->SetKeyInterpolation(i, interpolation);
}

std::vector<int64_t> Times(const ZFCurve* curve)
{
    std::vector<int64_t> out;
    for (int i = 0; i < curve->GetKeyCount(); ++i) out.push_back(curve->GetKeyTime(i).Get());
    return out;
}

std::vector<int64_t> SecondsToTicks(std::initializer_list<double> seconds)
{
    std::vector<int64_t> out;
    for (double s : seconds) out.push_back(Sec(s).Get());
    return out;
}

class KeySyncTest : public AnimLayerSceneTest {
protected:
    QelAnimCurve* PublicCurve(const std::vector<SyncKey>& keys, uint32_t interpolation = ZFCurveKeyFlag::kLinear)
    {
        QelAnimCurve* curve = QelAnimCurveZFCurve::Create(manager, "curve");
        EXPECT_NE(curve, nullptr);
        SetKeys(CoreOf(curve), keys, interpolation);
        return curve;
    }
    static ZFCurve* CoreOf(QelAnimCurve* curve) { return static_cast<QelAnimCurveZFCurve*>(curve)->GetZFCurve(); }

    // Runs the filter at the chosen level over the curves; the result.
    static bool Sync(std::vector<QelAnimCurve*> curves, bool core, QelTime start, QelTime stop)
    {
        if (core) {
            std::vector<ZFCurve*> cores;
            for (QelAnimCurve* c : curves) cores.push_back(CoreOf(c));
            ZFCurveFilterKeySync filter;
            filter.SetStart(start);
            filter.SetStop(stop);
            const bool result = filter.Apply(cores.data(), int(cores.size()));
            EXPECT_EQ(filter.GetStatus().IsSuccess(), result);
            return result;
        }
        QelAnimCurveFilterKeySync filter;
        filter.SetStart(start);
        filter.SetStop(stop);
        QelStatus status(kQelStatusFailure);
        const bool result = filter.ApplyToCurves(curves.data(), int(curves.size()), &status);
        EXPECT_EQ(status.IsSuccess(), result);
        return result;
    }
};

const QelTime kOpenStart(QelTime::kMinusInfinite);
const QelTime kOpenStop(QelTime::kInfinite);

TEST_F(KeySyncTest, MergesKeyTimesInsideTheSpanKeepingShapes)
{
    struct Case {
        const char* what;
        QelTime start, stop;
        std::vector<int64_t> first, second; // key times after
    };
    const Case cases[] = {
        {"unbounded", kOpenStart, kOpenStop, SecondsToTicks({0, 0.5, 1, 2}), SecondsToTicks({0, 0.5, 1, 2})},
        {"inner span", Sec(0.75), Sec(1.5), SecondsToTicks({0, 1}), SecondsToTicks({0.5, 1, 2})},
        {"stop on a key time", kOpenStart, Sec(1), SecondsToTicks({0, 0.5, 1}), SecondsToTicks({0, 0.5, 1, 2})},
        {"stop one tick before", kOpenStart, QelTime(Sec(1).Get() - 1), SecondsToTicks({0, 0.5, 1}),
         SecondsToTicks({0, 0.5, 2})},
        {"start on a key time", Sec(1), kOpenStop, SecondsToTicks({0, 1, 2}), SecondsToTicks({0.5, 1, 2})},
        {"span without keys", Sec(3), Sec(4), SecondsToTicks({0, 1}), SecondsToTicks({0.5, 2})},
        {"inverted span", Sec(1.5), Sec(0.25), SecondsToTicks({0, 1}), SecondsToTicks({0.5, 2})},
        {"lowest start", QelTime(INT64_MIN), kOpenStop, SecondsToTicks({0, 0.5, 1, 2}),
         SecondsToTicks({0, 0.5, 1, 2})},
    };
    for (const Case& c : cases) {
        for (const bool core : {false, true}) {
            for (const uint32_t interpolation : {ZFCurveKeyFlag::kLinear, ZFCurveKeyFlag::kConstant}) {
                SCOPED_TRACE(std::string(c.what) + (core ? " (core)" : " (public)") + " interpolation " +
                             std::to_string(interpolation));
                QelAnimCurve* a = PublicCurve({{Sec(0), 1.0f}, {Sec(1), 3.0f}}, interpolation);
                QelAnimCurve* b = PublicCurve({{Sec(0.5), -2.0f}, {Sec(2), 4.0f}}, interpolation);
                std::vector<float> before;
                for (int i = -8; i <= 24; ++i)
                    for (QelAnimCurve* curve : {a, b}) before.push_back(curve->Evaluate(Sec(i * 0.125)));
                EXPECT_TRUE(Sync({a, b}, core, c.start, c.stop));
                EXPECT_EQ(Times(CoreOf(a)), c.first);
                EXPECT_EQ(Times(CoreOf(b)), c.second);
                size_t k = 0;
                for (int i = -8; i <= 24; ++i)
                    for (QelAnimCurve* curve : {a, b})
                        EXPECT_NEAR(curve->Evaluate(Sec(i * 0.125)), before[k++], 1e-5) << i * 0.125;
            }
        }
    }
}

TEST_F(KeySyncTest, ManyCurvesOfManyKeysShareEveryTimeAndKeepTheirValues)
{
    // Deterministic pseudo-random key times, at least a millisecond apart.
    uint64_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed >> 33;
    };
    for (const bool core : {false, true}) {
        SCOPED_TRACE(core ? "core" : "public");
        std::vector<QelAnimCurve*> curves;
        std::set<int64_t> all;
        for (int c = 0; c < 5; ++c) {
            std::vector<SyncKey> keys;
            int64_t ms = int64_t(next() % 50);
            for (int k = 0; k < 40; ++k) {
                keys.push_back({QelTime(ms * (QelTime::kTicksPerSecond / 1000)), float(int(next() % 200) - 100)});
                all.insert(keys.back().time.Get());
                ms += 1 + int64_t(next() % 120);
            }
            curves.push_back(PublicCurve(keys));
        }
        std::vector<std::vector<float>> before(curves.size());
        for (size_t c = 0; c < curves.size(); ++c)
            for (int64_t t : all) before[c].push_back(curves[c]->Evaluate(QelTime(t)));
        EXPECT_TRUE(Sync(curves, core, kOpenStart, kOpenStop));
        const std::vector<int64_t> expected(all.begin(), all.end());
        for (size_t c = 0; c < curves.size(); ++c) {
            EXPECT_EQ(Times(CoreOf(curves[c])), expected) << c;
            size_t k = 0;
            for (int64_t t : all) {
                EXPECT_NEAR(curves[c]->Evaluate(QelTime(t)), before[c][k], 1e-3) << c << " at " << t;
                ++k;
            }
        }
        QelAnimCurveFilterKeySync filter;
        EXPECT_FALSE(filter.NeedApplyToCurves(curves.data(), int(curves.size())));
    }
}

TEST_F(KeySyncTest, KeyOneTickAfterAnotherIsNotCopied)
{
    const QelTime oneSecond = Sec(1);
    const QelTime tickLater(oneSecond.Get() + 1);
    for (const bool core : {false, true}) {
        QelAnimCurve* a = PublicCurve({{Sec(0), 0.0f}, {oneSecond, 1.0f}, {Sec(3), 2.0f}});
        QelAnimCurve* b = PublicCurve({{Sec(0), 5.0f}, {tickLater, 6.0f}, {Sec(2), 7.0f}});
        EXPECT_TRUE(Sync({a, b}, core, kOpenStart, kOpenStop));
        EXPECT_EQ(Times(CoreOf(a)), (std::vector<int64_t>{0, oneSecond.Get(), Sec(2).Get(), Sec(3).Get()}))
            << core;
        EXPECT_EQ(Times(CoreOf(b)),
                  (std::vector<int64_t>{0, oneSecond.Get(), tickLater.Get(), Sec(2).Get(), Sec(3).Get()}))
            << core;
    }
}

TEST_F(KeySyncTest, KeysAtTheLimitsOfTimeDoNotOverflow)
{
    const int64_t far = INT64_MAX / 2;
    for (const bool core : {false, true}) {
        SCOPED_TRACE(core ? "core" : "public");
        QelAnimCurve* a = PublicCurve({{QelTime(-far), 1.0f}, {QelTime(0), 2.0f}});
        QelAnimCurve* b = PublicCurve({{QelTime(0), 3.0f}, {QelTime(INT64_MAX), 4.0f}});
        EXPECT_TRUE(Sync({a, b}, core, QelTime(INT64_MIN), QelTime(INT64_MAX)));
        const std::vector<int64_t> all = {-far, 0, INT64_MAX};
        EXPECT_EQ(Times(CoreOf(a)), all);
        EXPECT_EQ(Times(CoreOf(b)), all);
        EXPECT_FLOAT_EQ(a->KeyGetValue(2), 2.0f);
        EXPECT_FLOAT_EQ(b->KeyGetValue(0), 3.0f);
    }
}

TEST_F(KeySyncTest, CurveWithoutKeysReceivesTheOtherTimesAtItsValue)
{
    for (const bool core : {false, true}) {
        QelAnimCurve* a = PublicCurve({{Sec(0), 1.0f}, {Sec(1), 2.0f}});
        QelAnimCurve* empty = PublicCurve({});
        CoreOf(empty)->SetDefaultValue(7.0f);
        EXPECT_TRUE(Sync({a, empty}, core, kOpenStart, kOpenStop));
        EXPECT_EQ(Times(CoreOf(empty)), SecondsToTicks({0, 1})) << core;
        EXPECT_FLOAT_EQ(empty->KeyGetValue(0), 7.0f);
        EXPECT_FLOAT_EQ(empty->KeyGetValue(1), 7.0f);
        EXPECT_EQ(Times(CoreOf(a)), SecondsToTicks({0, 1}));
    }
}

TEST_F(KeySyncTest, NeedTestAndItsNotes)
{
    QelAnimCurve* a = PublicCurve({{Sec(0), 1.0f}, {Sec(1), 2.0f}});
    QelAnimCurve* same = PublicCurve({{Sec(0), 5.0f}, {Sec(1), 6.0f}});
    QelAnimCurve* shifted = PublicCurve({{Sec(0), 5.0f}, {Sec(2), 6.0f}});
    QelAnimCurve* longer = PublicCurve({{Sec(0), 5.0f}, {Sec(1), 6.0f}, {Sec(2), 6.0f}});
    QelAnimCurve* empty1 = PublicCurve({});
    QelAnimCurve* empty2 = PublicCurve({});
    struct Case {
        const char* what;
        std::vector<QelAnimCurve*> curves;
        bool need;
        int code;            // public status code after the test; -1: left as passed
        const char* message; // public message
    };
    const Case cases[] = {
        {"synchronised", {a, same}, false, kQelStatusSuccess, ""},
        {"times differ", {a, same, shifted}, true, kQelStatusFailure, "Keys are not synchronized"},
        {"counts differ", {a, longer}, true, kQelStatusFailure, "Key count is different in the Curves to be filtered"},
        {"no keys anywhere", {empty1, empty2}, false, kQelStatusSuccess, ""},
        {"one curve", {a}, false, -1, nullptr},
        {"no curve", {}, false, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QelAnimCurveFilterKeySync filter;
        std::vector<QelAnimCurve*> curves = c.curves;
        QelStatus status(kQelStatusInvalidParameter);
        EXPECT_EQ(filter.NeedApplyToCurves(curves.data(), int(curves.size()), &status), c.need);
        if (c.code < 0) {
            EXPECT_EQ(status.GetCode(), kQelStatusInvalidParameter);
        } else {
            EXPECT_EQ(status.GetCode(), c.code);
            EXPECT_STREQ(status.GetErrorString(), c.message);
        }
        std::vector<ZFCurve*> cores;
        for (QelAnimCurve* curve : curves) cores.push_back(CoreOf(curve));
        ZFCurveFilterKeySync core;
        EXPECT_EQ(core.NeedApply(cores.data(), int(cores.size())), c.need);
        EXPECT_TRUE(core.GetStatus().IsSuccess());
    }
    QelAnimCurveFilterKeySync filter;
    EXPECT_FALSE(filter.NeedApplyToCurve(a));
    ZFCurveFilterKeySync core;
    EXPECT_FALSE(core.NeedApply(CoreOf(a)));
}

TEST_F(KeySyncTest, ApplyingToSynchronisedCurvesRewritesTheirOwnValues)
{
    QelAnimCurve* a = PublicCurve({{Sec(0), 1.0f}, {Sec(1), 2.0f}});
    QelAnimCurve* b = PublicCurve({{Sec(0), 5.0f}, {Sec(1), 6.0f}});
    const int changes = CoreOf(a)->GetValueChangeCount();
    QelAnimCurve* curves[] = {a, b};
    QelAnimCurveFilterKeySync filter;
    EXPECT_TRUE(filter.ApplyToCurves(curves, 2));
    EXPECT_EQ(Times(CoreOf(a)), SecondsToTicks({0, 1}));
    EXPECT_FLOAT_EQ(a->KeyGetValue(1), 2.0f);
    EXPECT_FLOAT_EQ(b->KeyGetValue(0), 5.0f);
    EXPECT_NE(CoreOf(a)->GetValueChangeCount(), changes);
    EXPECT_EQ(CoreOf(a)->GetBracketDepth(), 0);
}

TEST_F(KeySyncTest, FewerThanTwoCurvesAreRefused)
{
    QelAnimCurve* a = PublicCurve({{Sec(0), 1.0f}, {Sec(1), 2.0f}});
    QelAnimCurveFilterKeySync filter;
    EXPECT_STREQ(filter.GetName(), "FCurve Key Synchronizer");
    for (int count : {0, 1}) {
        QelAnimCurve* curves[] = {a};
        QelStatus status;
        EXPECT_FALSE(filter.ApplyToCurves(curves, count, &status));
        EXPECT_STREQ(status.GetErrorString(), "No key were changed by filter");
    }
    QelAnimCurve* withNull[] = {a, nullptr};
    EXPECT_FALSE(filter.ApplyToCurves(withNull, 2));
    QelStatus status(kQelStatusFailure);
    EXPECT_TRUE(filter.ApplyToCurve(a, &status));
    EXPECT_EQ(Times(CoreOf(a)), SecondsToTicks({0, 1}));

    ZFCurveFilterKeySync core;
    EXPECT_STREQ(core.GetName(), "FCurve Key Synchronizer");
    EXPECT_FALSE(core.Apply(CoreOf(a)));
    EXPECT_STREQ(core.GetStatus().GetErrorString(), "No keys were changed by filter");
    ZFCurve* one[] = {CoreOf(a)};
    EXPECT_FALSE(core.Apply(one, 1));
    EXPECT_STREQ(core.GetStatus().GetErrorString(), "No key were changed by filter");
}

TEST_F(KeySyncTest, CoreHandlesAtMostTwentyCurves)
{
    std::vector<ZFCurve*> curves;
    for (int i = 0; i < 21; ++i) {
        ZFCurve* curve = ZFCurve::Create();
        SetKeys(curve, {{Sec(i), float(i)}}, ZFCurveKeyFlag::kLinear);
        curves.push_back(curve);
    }
    ZFCurveFilterKeySync filter;
    EXPECT_FALSE(filter.Apply(curves.data(), 21));
    EXPECT_STREQ(filter.GetStatus().GetErrorString(), "Curve count is too high. No support above 20 curves");
    for (ZFCurve* curve : curves) EXPECT_EQ(curve->GetKeyCount(), 1);
    filter.Reset();
    EXPECT_TRUE(filter.Apply(curves.data(), 20));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(curves[size_t(i)]->GetKeyCount(), 20) << i;
    EXPECT_EQ(curves[20]->GetKeyCount(), 1);
    for (ZFCurve* curve : curves) ZFCurve::Destroy(curve);
}

TEST_F(KeySyncTest, CoreNodeFormsWorkOnTheChildrensCurves)
{
    const ZFCurveNodeType* number = ZFCurveNodeType::Find("Number");
    ZFCurveNode* root = ZFCurveNode::Create("R", number, 0, 0);
    const double starts[] = {0.0, 0.25, -1.0};
    for (int i = 0; i < 4; ++i) {
        ZFCurveNode* child = ZFCurveNode::Create("C", number, 0, 0);
        ASSERT_GE(root->Add(child), 0);
        if (i == 3) continue; // a child without curve is skipped
        child->SetCurve(ZFCurve::Create(), true);
        SetKeys(child->GetCurve(), {{Sec(starts[i]), 1.0f}, {Sec(starts[i] + 1), 2.0f}},
                ZFCurveKeyFlag::kLinear);
    }
    ZFCurveFilterKeySync filter;
    EXPECT_TRUE(filter.NeedApply(root, true));
    EXPECT_TRUE(filter.Apply(root, true));
    const std::vector<int64_t> all = SecondsToTicks({-1, 0, 0.25, 1, 1.25});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Times(root->Get(i)->GetCurve()), all) << i;
    EXPECT_FALSE(filter.NeedApply(root, true));
    EXPECT_TRUE(filter.GetStatus().IsSuccess());

    // Twenty children are refused by the need test.
    for (int i = 4; i < 20; ++i) ASSERT_GE(root->Add(ZFCurveNode::Create("C", number, 0, 0)), 0);
    EXPECT_FALSE(filter.NeedApply(root, true));
    EXPECT_STREQ(filter.GetStatus().GetErrorString(), "Curve count is too high. No support above 20 curves");
    ZFCurveNode::Destroy(root);
    EXPECT_FALSE(filter.Apply(static_cast<ZFCurveNode*>(nullptr), true));
}

TEST_F(KeySyncTest, PublicCurveNodeSynchronisesItsChannels)
{
    QelAnimCurveNode* curveNode = Animate(base, node->LclTranslation, {0, 0, 0});
    QelAnimCurve* x = PublicCurve({{Sec(0), 1.0f}, {Sec(2), 2.0f}});
    QelAnimCurve* y = PublicCurve({{Sec(1), 1.0f}});
    QelAnimCurve* z = PublicCurve({{Sec(3), 1.0f}});
    ASSERT_TRUE(curveNode->ConnectToChannel(x, 0) && curveNode->ConnectToChannel(y, 1) &&
                curveNode->ConnectToChannel(z, 2));
    QelAnimCurveFilterKeySync filter;
    QelStatus status;
    EXPECT_TRUE(filter.NeedApplyToCurveNode(curveNode, &status));
    EXPECT_TRUE(filter.ApplyToCurveNode(curveNode, &status));
    for (QelAnimCurve* curve : {x, y, z}) EXPECT_EQ(Times(CoreOf(curve)), SecondsToTicks({0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(x->KeyGetValue(1), 1.5f);
    EXPECT_FLOAT_EQ(z->KeyGetValue(0), 1.0f);
    EXPECT_FALSE(filter.NeedApplyToCurveNode(curveNode, &status));
}


// ---- Against one key at a time ----------------------------------------------------------------------

// The kinds of key the reference fixtures mix, so every tangent rule meets the new keys.
enum SyncKind { kSyncAuto, kSyncAutoClamp, kSyncAutoBreak, kSyncUser, kSyncUserBreak, kSyncWeighted, kSyncVelocity,
                kSyncTcb, kSyncLinear, kSyncConstant, kSyncConstantNext, kSyncKindCount };

struct SyncCurveSpec {
    std::vector<int64_t> times;
    int kindPhase = 0; // key i has kind (i + kindPhase) % kSyncKindCount; -1: plain default keys
    int preMode = ZFCurve::kExtrapolationConstant;
    int preCount = 0;
    int postMode = ZFCurve::kExtrapolationConstant;
    int postCount = 0;
    float defaultValue = 0.0f;
};

constexpr int64_t kSyncFrame = QelTime::kTicksPerSecond / 30;

// count key times from first, step apart.
std::vector<int64_t> SyncFrames(int64_t first, int64_t step, int count)
{
    std::vector<int64_t> out;
    for (int i = 0; i < count; ++i) out.push_back(first + i * step);
    return out;
}

// count distinct sorted pseudo-random times in [low, low + range).
std::vector<int64_t> SyncRandomTimes(uint64_t seed, int64_t low, int64_t range, int count)
{
    std::set<int64_t> times;
    while (int(times.size()) < count) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        times.insert(low + int64_t((seed >> 20) % uint64_t(range)));
    }
    return {times.begin(), times.end()};
}

void BuildSyncCurve(ZFCurve* curve, const SyncCurveSpec& spec)
{
    curve->ClearKeys();
    curve->SetDefaultValue(spec.defaultValue);
    using F = ZFCurveKeyFlag;
    for (size_t i = 0; i < spec.times.size(); ++i) {
        const float value = float(int((i * 37 + size_t(spec.kindPhase) * 11) % 23)) * 0.75f - 6.0f;
        const int index = curve->AppendKey(QelTime(spec.times[i]), value);
        ASSERT_EQ(index, int(i));
        if (spec.kindPhase < 0) continue;
        const float a = float(int(i % 7)) - 3.0f, b = float(int(i % 5)) * 0.5f - 1.0f;
        const QelTime t(spec.times[i]);
        switch ((int(i) + spec.kindPhase) % kSyncKindCount) {
        case kSyncAuto: curve->SetKey(index, t, value, F::kCubic, F::kTangentAuto, 0, 0, 0, 0.3f, 0.3f, 0, 0); break;
        case kSyncAutoClamp:
            curve->SetKey(index, t, value, F::kCubic, F::kTangentAuto | F::kClamp, 0, 0, 0, 0.3f, 0.3f, 0, 0);
            break;
        case kSyncAutoBreak:
            curve->SetKey(index, t, value, F::kCubic, F::kTangentAutoBreak, 20.0f, -40.0f, 0, 0.3f, 0.3f, 0, 0);
            break;
        case kSyncUser: curve->SetKey(index, t, value, F::kCubic, F::kTangentUser, a, a, 0, 0.3f, 0.3f, 0, 0); break;
        case kSyncUserBreak:
            curve->SetKey(index, t, value, F::kCubic, F::kTangentUserBreak, a, b, 0, 0.3f, 0.3f, 0, 0);
            break;
        case kSyncWeighted:
            curve->SetKey(index, t, value, F::kCubic, F::kTangentUser, a, b, F::kWeightedMask, 0.15f, 0.6f, 0, 0);
            break;
        case kSyncVelocity:
            curve->SetKey(index, t, value, F::kCubic, F::kTangentUser, a, b, F::kVelocityMask, 0.3f, 0.3f, 0.4f,
                          -0.25f);
            break;
        case kSyncTcb: curve->SetKeyTCB(index, t, value, 0.3f, -0.2f, 0.1f); break;
        case kSyncLinear: curve->SetKey(index, t, value, F::kLinear, 0, 0, 0, 0, 0.3f, 0.3f, 0, 0); break;
        case kSyncConstant: curve->SetKey(index, t, value, F::kConstant, 0, 0, 0, 0, 0.3f, 0.3f, 0, 0); break;
        case kSyncConstantNext:
            curve->SetKey(index, t, value, F::kConstant, F::kConstantNext, 0, 0, 0, 0.3f, 0.3f, 0, 0);
            break;
        default: break;
        }
    }
    curve->SetPreExtrapolation(spec.preMode, uint32_t(spec.preCount));
    curve->SetPostExtrapolation(spec.postMode, uint32_t(spec.postCount));
}

// The synchronisation done the plain way: the merged times with the one-tick rule, then each
// time inserted into every curve through its own insertion, valued from an untouched copy.
void ReferenceSync(const std::vector<ZFCurve*>& curves, QelTime start, QelTime stop)
{
    std::set<int64_t> all;
    for (const ZFCurve* c : curves)
        for (int i = 0; i < c->GetKeyCount(); ++i) all.insert(c->GetKeyTime(i).Get());
    std::vector<int64_t> chosen;
    int64_t after = start.Get() > QelTime::kMinusInfinite ? start.Get() - 1 : QelTime::kMinusInfinite;
    for (int64_t t : all) {
        if (t <= after) continue;
        if (t > stop.Get()) break;
        chosen.push_back(t);
        if (t >= stop.Get()) break;
        after = t + 1;
    }
    std::vector<ZFCurve*> copies;
    for (ZFCurve* c : curves) {
        copies.push_back(c->Duplicate(QelTime(QelTime::kMinusInfinite), QelTime(QelTime::kInfinite)));
        c->BeginChanges();
    }
    for (int64_t t : chosen) {
        for (size_t c = 0; c < curves.size(); ++c) {
            const float value = copies[c]->Evaluate(QelTime(t));
            const int index = curves[c]->InsertKey(QelTime(t));
            if (index >= 0 && index < curves[c]->GetKeyCount() && curves[c]->GetKeyTime(index).Get() == t)
                curves[c]->PutKeyValue(index, value);
        }
    }
    for (size_t c = 0; c < curves.size(); ++c) {
        curves[c]->EndChanges();
        ZFCurve::Destroy(copies[c]);
    }
}

// Every key field compared bit for bit (NaNs from far extrapolation included).
void ExpectSameKeys(const ZFCurve* actual, const ZFCurve* expected)
{
    ASSERT_EQ(actual->GetKeyCount(), expected->GetKeyCount());
    for (int i = 0; i < expected->GetKeyCount(); ++i) {
        const ZFCurveKeyData a = actual->GetKeyData(i), e = expected->GetKeyData(i);
        ASSERT_EQ(a.mTime.Get(), e.mTime.Get()) << "key " << i;
        EXPECT_EQ(std::bit_cast<uint32_t>(a.mValue), std::bit_cast<uint32_t>(e.mValue))
            << "key " << i << ": " << a.mValue << " instead of " << e.mValue;
        EXPECT_EQ(a.mFlags, e.mFlags) << "key " << i;
        for (int w = 0; w < 4; ++w) EXPECT_EQ(a.mData[w], e.mData[w]) << "key " << i << " word " << w;
    }
    EXPECT_EQ(actual->GetBracketDepth(), 0);
    EXPECT_TRUE(actual->CheckStorage());
}

TEST_F(KeySyncTest, MatchesInsertingOneKeyAtATime)
{
    using C = ZFCurve;
    constexpr int64_t F = kSyncFrame;
    const int64_t far = INT64_MAX / 4;
    struct Fixture {
        const char* what;
        std::vector<SyncCurveSpec> curves;
        QelTime start = kOpenStart, stop = kOpenStop;
    };
    const std::vector<SyncCurveSpec> interleaved = {
        {SyncFrames(0, F, 60), 0}, {SyncFrames(F / 3, F, 60), 3}, {SyncFrames(2 * F / 3, F, 60), 7}};
    const Fixture fixtures[] = {
        {"interleaved", interleaved},
        {"interleaved, bounded span ending on a key", interleaved, QelTime(10 * F + 1), QelTime(40 * F)},
        {"interleaved, span from a key to a tick before one", interleaved, QelTime(5 * F), QelTime(30 * F - 1)},
        {"interleaved, open start", interleaved, kOpenStart, QelTime(20 * F + F / 3)},
        {"interleaved, open stop", interleaved, QelTime(50 * F), kOpenStop},
        {"coincident and one tick apart",
         {{{0, F, 2 * F, 3 * F, 4 * F}, 1},
          {{0, F + 1, 2 * F, 3 * F - 1, 4 * F + 1, 5 * F}, 5},
          {{F + 2, 2 * F + 1, 6 * F}, 9}}},
        {"dense curve into a sparse one, before, between and after its keys",
         {{{0, 100 * F}, 2}, {SyncRandomTimes(7, -10 * F, 120 * F, 150), 4}}},
        {"keys at the far ends of time",
         {{{-far, 0, far}, 3}, {{-far / 2, 1, INT64_MAX}, 6}, {{QelTime::kMinusInfinite + 1, 2 * F}, 8}},
         QelTime(INT64_MIN), QelTime(INT64_MAX)},
        {"curves with no key and with one key",
         {{{}, 0, C::kExtrapolationConstant, 0, C::kExtrapolationConstant, 0, 2.5f},
          {{3 * F}, 4},
          {SyncFrames(F / 2, F, 20), 1}}},
        {"repeated and mirrored extrapolation",
         {{SyncFrames(20 * F, F, 12), 7, C::kExtrapolationRepetition, 2, C::kExtrapolationMirror, 3},
          {SyncFrames(F / 4, 2 * F, 30), 5, C::kExtrapolationMirror, 1, C::kExtrapolationRepetition, 0},
          {SyncFrames(10 * F + 7, 3 * F, 8), 2, C::kExtrapolationKeepSlope, 0, C::kExtrapolationKeepSlope, 0}}},
        {"default keys, many per block",
         {{SyncRandomTimes(11, 0, 4000 * F, 400), -1}, {SyncRandomTimes(12, 0, 4000 * F, 300), -1}}},
        {"mixed keys, many per block",
         {{SyncRandomTimes(21, 0, 900 * F, 300), 0},
          {SyncRandomTimes(22, 0, 900 * F, 250), 4},
          {SyncRandomTimes(23, -50 * F, 1000 * F, 200), 8},
          {SyncRandomTimes(24, 300 * F, 100 * F, 120), 10}}},
        {"already synchronised", {{SyncFrames(0, F, 30), 0}, {SyncFrames(0, F, 30), 6}}},
    };
    for (const Fixture& fixture : fixtures) {
        for (const bool core : {false, true}) {
            SCOPED_TRACE(std::string(fixture.what) + (core ? " (core)" : " (public)"));
            std::vector<QelAnimCurve*> curves;
            std::vector<ZFCurve*> expected;
            for (const SyncCurveSpec& spec : fixture.curves) {
                QelAnimCurve* curve = QelAnimCurveZFCurve::Create(manager, "curve");
                ASSERT_NE(curve, nullptr);
                // The public curve's own extrapolation is pushed into the core it hands out.
                curve->SetPreExtrapolation(spec.preMode);
                curve->SetPreExtrapolationCount(spec.preCount);
                curve->SetPostExtrapolation(spec.postMode);
                curve->SetPostExtrapolationCount(spec.postCount);
                BuildSyncCurve(CoreOf(curve), spec);
                curves.push_back(curve);
                expected.push_back(ZFCurve::Create());
                BuildSyncCurve(expected.back(), spec);
            }
            ReferenceSync(expected, fixture.start, fixture.stop);
            EXPECT_TRUE(Sync(curves, core, fixture.start, fixture.stop));
            for (size_t c = 0; c < curves.size(); ++c) {
                SCOPED_TRACE("curve " + std::to_string(c));
                ExpectSameKeys(CoreOf(curves[c]), expected[c]);
                ZFCurve::Destroy(expected[c]);
                curves[c]->Destroy();
            }
        }
    }
}

} // namespace
