// The rotation unroll filters: the unrolling cases at both levels (whole turns, the flipped triple,
// the first reference, the spheric order, a one-key span, the quality test), the continuity
// offsets of the Euler write-back against the plain span replacement, tangent forcing on flipped
// keys, the refusals with their messages, temporaries, and the settings the filters start from.
#include "QelAnimLayerTestSupport.h"
#include "QelCurveTestSupport.h"

#include "sdk/animation/QelAnimCurveFilterUnroll.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveFilterUnroll.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/object/QelStatus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct UnrollCase {
    const char* name;
    int order;
    bool qualityTest;
    std::vector<double> times; // seconds
    RotationTriples keys;
    double start, stop; // seconds; NaN for the open ends
    RotationTriples expected;
};

constexpr double kOpen = __builtin_nan("");

const UnrollCase kUnrollCases[] = {
    {"whole turn toward the previous key", 0, false, {0, 1}, {{170, 0, 0}, {-170, 0, 0}}, kOpen, kOpen,
     {{170, 0, 0}, {190, 0, 0}}},
    {"flipped triple of the same rotation", 0, false, {0, 1}, {{0, 0, 0}, {180, 180, 180}}, kOpen, kOpen,
     {{0, 0, 0}, {0, 0, 0}}},
    {"first key of the curve unrolled against zero", 0, false, {0, 1}, {{350, 0, 0}, {355, 0, 0}}, kOpen, kOpen,
     {{-10, 0, 0}, {-5, 0, 0}}},
    {"spheric order leaves the keys alone", 6, false, {0, 1, 2}, {{350, 0, 0}, {-170, 0, 0}, {180, 180, 180}}, kOpen,
     kOpen, {{350, 0, 0}, {-170, 0, 0}, {180, 180, 180}}},
    {"a span holding one key changes nothing", 0, false, {0, 1, 2}, {{0, 0, 0}, {350, 0, 0}, {10, 0, 0}}, 1.0, 1.5,
     {{0, 0, 0}, {350, 0, 0}, {10, 0, 0}}},
    {"a later span starts from its own first key", 0, false, {0, 1, 2}, {{0, 0, 0}, {350, 0, 0}, {-5, 0, 0}}, 1.0,
     2.0, {{0, 0, 0}, {350, 0, 0}, {355, 0, 0}}},
    // (30, 89, 30) is nearly the rotation (0, 90, 0) although far from it in angles: with the
    // quality test it is written but the next key is still measured from (0, 90, 0), whose
    // nearest equivalent of (195, 89, 30) is the flipped (15, 91, -150).
    {"quality test keeps the reference over a misleading key", 0, true, {0, 1, 2},
     {{0, 90, 0}, {30, 89, 30}, {195, 89, 30}}, kOpen, kOpen, {{0, 90, 0}, {30, 89, 30}, {15, 91, -150}}},
    {"without the quality test every key is the next reference", 0, false, {0, 1, 2},
     {{0, 90, 0}, {30, 89, 30}, {195, 89, 30}}, kOpen, kOpen, {{0, 90, 0}, {30, 89, 30}, {195, 89, 30}}},
};

class UnrollFilterTest : public AnimLayerSceneTest {
protected:
    // Key values per key across the three curves (core or public curves).
    template <class Curve> static RotationTriples Triples(Curve* const c[3])
    {
        RotationTriples out(size_t(CurveKeyCount(c[0])));
        for (int k = 0; k < CurveKeyCount(c[0]); ++k)
            for (int axis = 0; axis < 3; ++axis) out[size_t(k)].push_back(CurveKeyValue(c[axis], k));
        return out;
    }
    static void ExpectTriples(const RotationTriples& got, const RotationTriples& want, const std::string& what)
    {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t k = 0; k < got.size(); ++k)
            for (size_t axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(got[k][axis], want[k][axis], 1e-4) << what << ", key " << k << " axis " << axis;
    }
    template <typename Filter>
    static void SetSpan(Filter& f, double start, double stop)
    {
        if (start == start) f.SetStart(Sec(start));
        if (stop == stop) f.SetStop(Sec(stop));
    }
    int SceneCurveCount() const { return scene->GetSourceObjectCount<QelAnimCurve>(); }
};

TEST_F(UnrollFilterTest, CoreNodeUnrollsEachCase)
{
    for (const UnrollCase& c : kUnrollCases) {
        ZFCurveNode* tree = MakeRotationTree(c.times, c.keys, c.order);
        ASSERT_NE(tree, nullptr);
        ZFCurveFilterUnroll filter;
        filter.SetQualityTest(c.qualityTest);
        filter.SetPrecision(0.25);
        SetSpan(filter, c.start, c.stop);
        EXPECT_TRUE(filter.Apply(tree, true)) << c.name;
        EXPECT_EQ(filter.GetStatus().GetCode(), 0) << c.name;
        ZFCurve* curves[3] = {tree->Get(0)->GetCurve(), tree->Get(1)->GetCurve(), tree->Get(2)->GetCurve()};
        ExpectTriples(Triples(curves), c.expected, c.name);
        ZFCurveNode::Destroy(tree);
    }
}

TEST_F(UnrollFilterTest, PublicCurvesUnrollEachCase)
{
    const int before = SceneCurveCount();
    for (const UnrollCase& c : kUnrollCases) {
        QelAnimCurve* curves[3];
        for (int axis = 0; axis < 3; ++axis)
            ASSERT_NE(curves[axis] = MakeAxisCurve(scene, c.times, c.keys, axis), nullptr);
        QelAnimCurveFilterUnroll filter;
        filter.SetRotationOrder(c.order);
        filter.SetQualityTest(c.qualityTest);
        filter.SetPrecision(0.25);
        SetSpan(filter, c.start, c.stop);
        QelStatus status(kQelStatusFailure);
        EXPECT_TRUE(filter.ApplyToCurves(curves, 3, &status)) << c.name;
        EXPECT_EQ(status.GetCode(), 0) << c.name;
        ExpectTriples(Triples(curves), c.expected, c.name);
        for (QelAnimCurve* curve : curves) curve->Destroy();
    }
    // The working copies went with each call.
    EXPECT_EQ(SceneCurveCount(), before);
}

// Curves the unrolling would not change (continuous already, as a reader keys them) keep their
// keys untouched: nothing is removed, added back or rewritten.
TEST_F(UnrollFilterTest, PublicContinuousCurvesAreNotWrittenBack)
{
    const int before = SceneCurveCount();
    const std::vector<double> times = {0, 1, 2, 3};
    const RotationTriples keys = {{170, 0, 0}, {185, 10, 0}, {200, 20, 0}, {215, 30, 0}};
    QelAnimCurve* curves[3];
    for (int axis = 0; axis < 3; ++axis) ASSERT_NE(curves[axis] = MakeAxisCurve(scene, times, keys, axis), nullptr);
    ZFCurve* cores[3];
    for (int axis = 0; axis < 3; ++axis) {
        cores[axis] = static_cast<QelAnimCurveZFCurve*>(curves[axis])->GetZFCurve();
        cores[axis]->BeginChanges();
        cores[axis]->DiscardPendingEvent();
    }
    QelAnimCurveFilterUnroll filter;
    QelStatus status(kQelStatusFailure);
    EXPECT_TRUE(filter.ApplyToCurves(curves, 3, &status));
    EXPECT_EQ(status.GetCode(), 0);
    for (ZFCurve* core : cores) {
        EXPECT_EQ(core->GetPendingEvent().mType & (ZFCurveEventType::kKeyAdded | ZFCurveEventType::kKeyRemoved |
                                                   ZFCurveEventType::kKeyValue) & 0x3800u,
                  0u);
        core->EndChanges();
    }
    ExpectTriples(Triples(curves), keys, "continuous");
    EXPECT_EQ(SceneCurveCount(), before + 3);
    for (QelAnimCurve* curve : curves) curve->Destroy();
}

// Over every key and without a flip, the public filter unrolls the curves where they lie: each key
// must end as the unrolled copy of it would, to the bit (a -0 turned +0, whole turns added, tangents
// and weights as they were). A flip refuses the in-place form and leaves the keys alone.
TEST_F(UnrollFilterTest, WholeCurvesUnrolledInPlaceEndAsTheirUnrolledCopies)
{
    const struct {
        const char* name;
        RotationTriples keys;
        bool userTangentInside;
        bool inPlace;
    } cases[] = {
        {"zeros of the first key signed", {{-0.0, 10, -0.0}, {5, -0.0, 1}, {6, 0, 2}}, false, true},
        {"whole turns past 180, user tangents inside",
         {{170, -0.0, 0}, {-175, 20, 0}, {-160, 30, 5}, {170, 30, 5}, {-179.5, 31, 6}}, true, true},
        {"a flipped triple", {{0, 0, 0}, {10, 0, 0}, {190, 180, 190}}, false, false},
        {"continuous keys stay as they are", {{10, 20, 30}, {15, 25, 35}, {40, 30, 80}, {100, 20, 130}}, false,
         true},
        {"a -0 after a key above it turns +0", {{5, 1, 1}, {-0.0, 2, 2}, {1, 3, 3}}, false, true},
        {"a -0 after a key below it stays", {{-5, 1, 1}, {-0.0, 2, 2}, {1, 3, 3}}, false, true},
        {"a middle angle of 90 shares the outer angles' step", {{10, 80, 5}, {20, 90, 0}, {25, 89, 3}}, false, true},
        {"a middle angle of -90 shares them the other way", {{10, -80, 5}, {20, -90, 0}, {25, -89, 3}}, false, true},
        {"every axis under half a turn but the flip nearer", {{0, 0, 0}, {100, 100, 100}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> times;
        for (size_t k = 0; k < c.keys.size(); ++k) times.push_back(double(k));
        QelAnimCurve* curves[3];
        ZFCurve* cores[3];
        ZFCurve* unrolled[3];
        ZFCurve* untouched[3];
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_NE(curves[axis] = MakeAxisCurve(scene, times, c.keys, axis), nullptr);
            if (c.userTangentInside) {
                curves[axis]->KeySetTangentMode(1, ZFCurveKeyFlag::kTangentUser);
                curves[axis]->KeySetLeftSlope(1, 2.5f + float(axis));
                curves[axis]->KeySetRightSlope(1, -1.5f);
            }
            cores[axis] = static_cast<QelAnimCurveZFCurve*>(curves[axis])->GetZFCurve();
            unrolled[axis] = ZFCurve::Create();
            unrolled[axis]->CopyFrom(cores[axis], true);
            untouched[axis] = ZFCurve::Create();
            untouched[axis]->CopyFrom(cores[axis], true);
        }
        const int last = int(c.keys.size()) - 1;
        ZFCurveFilterUnroll::UnrollKeys(unrolled, 0, last, ZFCurveFilterUnroll::UnrollSettings{});
        ZFCurve* trial[3];
        for (int axis = 0; axis < 3; ++axis) {
            trial[axis] = ZFCurve::Create();
            trial[axis]->CopyFrom(cores[axis], true);
        }
        EXPECT_EQ(ZFCurveFilterUnroll::UnrollInPlace(trial, 0, last, ZFCurveFilterUnroll::UnrollSettings{}), c.inPlace);
        ZFCurve* const* trialWant = c.inPlace ? unrolled : untouched;

        QelAnimCurveFilterUnroll filter;
        QelStatus status(kQelStatusFailure);
        EXPECT_TRUE(filter.ApplyToCurves(curves, 3, &status));
        for (int axis = 0; axis < 3; ++axis) {
            for (const auto& [got, want] : {std::pair<ZFCurve*, ZFCurve*>{cores[axis], unrolled[axis]},
                                            std::pair<ZFCurve*, ZFCurve*>{trial[axis], trialWant[axis]}}) {
                ASSERT_EQ(got->GetKeyCount(), want->GetKeyCount());
                for (int k = 0; k <= last; ++k) {
                    SCOPED_TRACE("axis " + std::to_string(axis) + ", key " + std::to_string(k));
                    const float fields[2][5] = {
                        {got->GetKeyValue(k), got->GetLeftSlope(k), got->GetRightSlope(k), got->GetLeftWeight(k),
                         got->GetRightWeight(k)},
                        {want->GetKeyValue(k), want->GetLeftSlope(k), want->GetRightSlope(k), want->GetLeftWeight(k),
                         want->GetRightWeight(k)}};
                    EXPECT_EQ(std::memcmp(fields[0], fields[1], sizeof fields[0]), 0)
                        << fields[0][0] << " against " << fields[1][0];
                    EXPECT_EQ(got->GetKeyTime(k), want->GetKeyTime(k));
                    EXPECT_EQ(got->GetKeyFlags(k), want->GetKeyFlags(k));
                }
            }
        }
        for (int axis = 0; axis < 3; ++axis) {
            ZFCurve::Destroy(unrolled[axis]);
            ZFCurve::Destroy(untouched[axis]);
            ZFCurve::Destroy(trial[axis]);
            curves[axis]->Destroy();
        }
    }
}

// Times 0, 1, ... count - 1, with the one at `at` moved by `shift`.
std::vector<double> Ramp(int count, int at = -1, double shift = 0.0)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) times.push_back(i == at ? i + shift : i);
    return times;
}

// Aligned curves let the unrolling take key k of every curve for key k of the first: only equal
// counts, equal times and strictly rising times may pass, or a search by time could find another key.
TEST_F(UnrollFilterTest, KeysAreAlignedOnlyAtTheSameStrictlyRisingTimes)
{
    const struct {
        const char* name;
        std::vector<double> times[3];
        bool aligned;
    } cases[] = {
        {"same times", {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}}, true},
        {"no keys", {{}, {}, {}}, true},
        {"one key fewer", {{0, 1, 2}, {0, 1}, {0, 1, 2}}, false},
        {"one time apart", {{0, 1, 2}, {0, 1, 2}, {0, 1.5, 2}}, false},
        {"a time repeated", {{0, 1, 1}, {0, 1, 1}, {0, 1, 1}}, false},
        // Past the first block of keys: a difference or a repeat late in the curves still counts.
        {"long, same times", {Ramp(100), Ramp(100), Ramp(100)}, true},
        {"long, one time apart", {Ramp(100), Ramp(100, 90, 0.5), Ramp(100)}, false},
        {"long, a time repeated at a block's start", {Ramp(100, 42, -1.0), Ramp(100, 42, -1.0), Ramp(100, 42, -1.0)},
         false},
        {"long, a time repeated at the end", {Ramp(100, 99, -1.0), Ramp(100, 99, -1.0), Ramp(100, 99, -1.0)}, false},
    };
    for (const auto& c : cases) {
        ZFCurve* curves[3];
        for (int axis = 0; axis < 3; ++axis) {
            curves[axis] = ZFCurve::Create();
            for (double t : c.times[axis]) ASSERT_GE(curves[axis]->AppendKey(Sec(t), 1.0f), 0) << c.name;
        }
        EXPECT_EQ(ZFCurveFilterUnroll::KeysAligned(curves), c.aligned) << c.name;
        for (ZFCurve* curve : curves) ZFCurve::Destroy(curve);
    }
}

TEST_F(UnrollFilterTest, CoreThreeCurvesAreUnrolledThroughALentNode)
{
    ZFCurve* curves[3];
    for (int axis = 0; axis < 3; ++axis) {
        curves[axis] = ZFCurve::Create();
        curves[axis]->AppendKey(Sec(0), axis == 0 ? 170.0f : 0.0f);
        curves[axis]->AppendKey(Sec(1), axis == 0 ? -170.0f : 0.0f);
    }
    ZFCurveFilterUnroll filter;
    EXPECT_TRUE(filter.Apply(curves, 3));
    ExpectTriples(Triples(curves), {{170, 0, 0}, {190, 0, 0}}, "three curves");
    // The curves are still the caller's.
    for (ZFCurve* c : curves) ZFCurve::Destroy(c);
}

// Keys after the span must still join the unrolled keys: the Euler write-back moves them by the
// whole turns the span gained, the plain replacement does not.
TEST_F(UnrollFilterTest, EulerWriteBackOffsetsTheKeysAfterTheSpan)
{
    const std::vector<double> times = {0, 1, 2, 3};
    const RotationTriples keys = {{0, 0, 0}, {170, 0, 0}, {-170, 0, 0}, {-160, 0, 0}};
    const RotationTriples joined = {{0, 0, 0}, {170, 0, 0}, {190, 0, 0}, {200, 0, 0}};
    const RotationTriples plain = {{0, 0, 0}, {170, 0, 0}, {190, 0, 0}, {-160, 0, 0}};

    QelAnimCurve* curves[3];
    QelAnimCurveNode* cn = MakeRotationCurveNode(scene, node, times, keys, curves);
    ASSERT_NE(cn, nullptr);
    QelAnimCurveFilterUnroll filter;
    SetSpan(filter, 1.0, 2.0);
    QelStatus status;
    EXPECT_TRUE(filter.ApplyToCurveNode(cn, &status));
    EXPECT_EQ(status.GetCode(), 0);
    ExpectTriples(Triples(curves), joined, "after a rotation node");

    // The same keys on a fresh filter, handed over as bare curves.
    QelAnimCurve* bare[3];
    for (int axis = 0; axis < 3; ++axis) ASSERT_NE(bare[axis] = MakeAxisCurve(scene, times, keys, axis), nullptr);
    QelAnimCurveFilterUnroll fresh;
    SetSpan(fresh, 1.0, 2.0);
    EXPECT_TRUE(fresh.ApplyToCurves(bare, 3, nullptr));
    ExpectTriples(Triples(bare), plain, "bare curves");
    // Once it has seen a rotation node the same filter joins bare curves too.
    QelAnimCurve* again[3];
    for (int axis = 0; axis < 3; ++axis) ASSERT_NE(again[axis] = MakeAxisCurve(scene, times, keys, axis), nullptr);
    EXPECT_TRUE(filter.ApplyToCurves(again, 3, nullptr));
    ExpectTriples(Triples(again), joined, "bare curves after a rotation node");

    // The core node filter pastes with the same offsets.
    ZFCurveNode* tree = MakeRotationTree(times, keys, 0);
    ZFCurveFilterUnroll core;
    SetSpan(core, 1.0, 2.0);
    EXPECT_TRUE(core.Apply(tree, true));
    ZFCurve* cores[3] = {tree->Get(0)->GetCurve(), tree->Get(1)->GetCurve(), tree->Get(2)->GetCurve()};
    ExpectTriples(Triples(cores), joined, "core node");
    ZFCurveNode::Destroy(tree);
}

// Outside the span the curves are not synchronised, so X's key index in the span is not Y's or
// Z's: keys are matched by time (Y and Z hold only the two keys of the span).
TEST_F(UnrollFilterTest, CurvesWithDifferentKeysBeforeTheSpanAreMatchedByTime)
{
    const std::vector<double> xTimes = {0, 0.2, 1, 2}, yzTimes = {1, 2};
    // At 2 s the triple is (180, 180, 180): the same rotation as (0, 0, 0) at 1 s, found only when
    // Y and Z are read at 2 s.
    const RotationTriples xKeys = {{50, 0, 0}, {60, 0, 0}, {0, 0, 0}, {180, 0, 0}};
    const RotationTriples yzKeys = {{0, 0, 0}, {0, 180, 180}};

    QelAnimCurve* curves[3] = {MakeAxisCurve(scene, xTimes, xKeys, 0), MakeAxisCurve(scene, yzTimes, yzKeys, 1),
                               MakeAxisCurve(scene, yzTimes, yzKeys, 2)};
    QelAnimCurveFilterUnroll filter;
    SetSpan(filter, 1.0, 2.0);
    EXPECT_TRUE(filter.ApplyToCurves(curves, 3, nullptr));
    ASSERT_EQ(curves[0]->KeyGetCount(), 4);
    ASSERT_EQ(curves[1]->KeyGetCount(), 2);
    EXPECT_NEAR(curves[0]->KeyGetValue(1), 60.0, 1e-4);
    EXPECT_NEAR(curves[0]->KeyGetValue(3), 0.0, 1e-4);
    EXPECT_NEAR(curves[1]->KeyGetValue(1), 0.0, 1e-4);
    EXPECT_NEAR(curves[2]->KeyGetValue(1), 0.0, 1e-4);

    ZFCurve* cores[3];
    for (int axis = 0; axis < 3; ++axis) cores[axis] = ZFCurve::Create();
    for (size_t k = 0; k < xTimes.size(); ++k) cores[0]->AppendKey(Sec(xTimes[k]), float(xKeys[k][0]));
    for (int axis = 1; axis < 3; ++axis)
        for (size_t k = 0; k < yzTimes.size(); ++k) cores[axis]->AppendKey(Sec(yzTimes[k]), float(yzKeys[k][axis]));
    ZFCurveFilterUnroll core;
    SetSpan(core, 1.0, 2.0);
    EXPECT_TRUE(core.Apply(cores, 3));
    ASSERT_EQ(cores[1]->GetKeyCount(), 2);
    EXPECT_NEAR(cores[0]->GetKeyValue(1), 60.0, 1e-4);
    EXPECT_NEAR(cores[0]->GetKeyValue(3), 0.0, 1e-4);
    EXPECT_NEAR(cores[1]->GetKeyValue(1), 0.0, 1e-4);
    EXPECT_NEAR(cores[2]->GetKeyValue(1), 0.0, 1e-4);
    for (ZFCurve* c : cores) ZFCurve::Destroy(c);
}

TEST_F(UnrollFilterTest, ContinuityOffsetsCountTurnsAndFlips)
{
    struct Case {
        const char* name;
        double a[3], b[3];
        bool flip;
        double offset[3];
    } const cases[] = {
        {"same triple", {10, 20, 30}, {10, 20, 30}, false, {0, 0, 0}},
        {"one turn up", {-170, 0, 0}, {190, 0, 0}, false, {360, 0, 0}},
        {"two turns down", {700, 0, 10}, {-20, 0, 10}, false, {-720, 0, 0}},
        // (180, 180, 180) flipped is (360, 0, 360): a whole turn short of (0, 0, 0) on x and z.
        {"flipped", {180, 180, 180}, {0, 0, 0}, true, {-180, 180, -180}},
    };
    for (const Case& c : cases) {
        double offset[3];
        EXPECT_EQ(ZFCurveFilterUnroll::ContinuityOffset(0, c.a, c.b, offset), c.flip) << c.name;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(offset[i], c.offset[i], 1e-9) << c.name << " axis " << i;
    }
}

TEST_F(UnrollFilterTest, QualityMeasureComparesRotationAngleWithAngleDistance)
{
    const double zero[3] = {0, 0, 0};
    const double quarter[3] = {90, 0, 0};
    const double turn[3] = {360, 0, 0};
    // A plain quarter turn: the angle equals the distance.
    EXPECT_NEAR(ZFCurveFilterUnroll::QualityMeasure(zero, quarter), 1.0, 1e-9);
    // A whole turn is no rotation at all.
    EXPECT_NEAR(ZFCurveFilterUnroll::QualityMeasure(zero, turn), 0.0, 1e-6);
    // Coinciding triples.
    EXPECT_EQ(ZFCurveFilterUnroll::QualityMeasure(quarter, quarter), 100.0);
}

TEST_F(UnrollFilterTest, ForcedAutoTangentsOnFlippedUserKeys)
{
    const std::vector<double> times = {0, 1, 2};
    const RotationTriples keys = {{0, 0, 0}, {180, 180, 180}, {0, 0, 0}};
    for (bool force : {false, true}) {
        QelAnimCurve* curves[3];
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_NE(curves[axis] = MakeAxisCurve(scene, times, keys, axis), nullptr);
            for (int k = 0; k < 3; ++k) {
                curves[axis]->KeySetInterpolation(k, ZFCurveKeyFlag::kCubic);
                curves[axis]->KeySetTangentMode(k, ZFCurveKeyFlag::kTangentUser);
                curves[axis]->KeySetRightSlope(k, 40.0f);
                curves[axis]->KeySetLeftSlope(k, 40.0f);
            }
        }
        QelAnimCurveFilterUnroll filter;
        filter.SetForceAutoTangents(force);
        EXPECT_TRUE(filter.ApplyToCurves(curves, 3, nullptr));
        ExpectTriples(Triples(curves), {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, force ? "forced" : "kept");
        for (QelAnimCurve* c : curves) {
            // Only the flipped middle key changes kind; the others stay user keys.
            EXPECT_EQ(c->KeyGetTangentMode(0), ZFCurveKeyFlag::kTangentUser);
            if (force) {
                EXPECT_EQ(c->KeyGetTangentMode(1, true), 0x6100u);
                EXPECT_NEAR(c->KeyGetLeftSlope(1), 0.0f, 1e-6);
                EXPECT_NEAR(c->KeyGetRightSlope(1), 0.0f, 1e-6);
            } else {
                EXPECT_EQ(c->KeyGetTangentMode(1), ZFCurveKeyFlag::kTangentUser);
                EXPECT_NEAR(c->KeyGetRightSlope(1), 40.0f, 1e-4);
            }
            c->Destroy();
        }
    }
}

TEST_F(UnrollFilterTest, PublicRefusalsReportAndLeaveCurvesAlone)
{
    const std::vector<double> times = {0, 1};
    const RotationTriples keys = {{170, 0, 0}, {-170, 0, 0}};
    QelAnimCurve* curves[3];
    QelAnimCurveNode* rotation = MakeRotationCurveNode(scene, node, times, keys, curves);
    ASSERT_NE(rotation, nullptr);
    QelAnimCurve* empty[3];
    for (int axis = 0; axis < 3; ++axis) ASSERT_NE(empty[axis] = QelAnimCurve::Create(scene, "empty"), nullptr);
    QelAnimCurve* withNull[3] = {curves[0], nullptr, curves[2]};
    // Curve 0 without keys, the others keyed only before the span: nothing lands in the span.
    QelAnimCurve* late[3] = {empty[0], curves[1], curves[2]};

    QelAnimCurveNode* still = QelAnimCurveNode::CreateTypedCurveNode(node->LclRotation, scene);
    QelAnimCurveNode* moving = QelAnimCurveNode::CreateTypedCurveNode(node->LclTranslation, scene);
    QelAnimCurveNode* twoCurves = QelAnimCurveNode::CreateTypedCurveNode(node->LclRotation, scene);
    ASSERT_TRUE(still && moving && twoCurves);
    ASSERT_TRUE(moving->ConnectToChannel(MakeAxisCurve(scene, times, keys, 0), 0));
    ASSERT_TRUE(twoCurves->ConnectToChannel(MakeAxisCurve(scene, times, keys, 0), 0));
    ASSERT_TRUE(twoCurves->ConnectToChannel(MakeAxisCurve(scene, times, keys, 1), 1));

    QelAnimCurveFilterUnroll filter;
    filter.SetStart(Sec(5));
    struct Case {
        const char* name;
        std::function<bool(QelStatus*)> run;
        const char* message;
    } const cases[] = {
        {"two curves", [&](QelStatus* s) { return filter.ApplyToCurves(curves, 2, s); },
         "Number of animation curves is not 3"},
        {"a null curve", [&](QelStatus* s) { return filter.ApplyToCurves(withNull, 3, s); },
         "Not enough animation curves found"},
        {"no keys anywhere", [&](QelStatus* s) { return filter.ApplyToCurves(empty, 3, s); }, "No keys"},
        {"nothing keyed in the span", [&](QelStatus* s) { return filter.ApplyToCurves(late, 3, s); },
         "No key to be filtered"},
        {"node without keys", [&](QelStatus* s) { return filter.ApplyToCurveNode(still, s); },
         "At least one of the 3 channels should have one or more animation keys"},
        {"translation node", [&](QelStatus* s) { return filter.ApplyToCurveNode(moving, s); },
         "Not an Euler rotation node"},
        {"rotation node with two curves", [&](QelStatus* s) { return filter.ApplyToCurveNode(twoCurves, s); },
         "Number of animation curves is not 3"},
        {"need: translation node", [&](QelStatus* s) { return filter.NeedApplyToCurveNode(moving, s); },
         "Not an Euler rotation node"},
    };
    const int sceneCurves = SceneCurveCount();
    for (const Case& c : cases) {
        QelStatus status;
        EXPECT_FALSE(c.run(&status)) << c.name;
        EXPECT_EQ(status.GetCode(), kQelStatusFailure) << c.name;
        EXPECT_STREQ(status.GetErrorString(), c.message) << c.name;
        EXPECT_EQ(SceneCurveCount(), sceneCurves) << c.name << ": temporaries left behind";
    }
    ExpectTriples(Triples(curves), keys, "refused curves");

    // One curve, an object or a stack: never an Euler triple.
    EXPECT_FALSE(filter.ApplyToCurve(curves[0], nullptr));
    EXPECT_FALSE(filter.NeedApplyToCurve(curves[0], nullptr));
    EXPECT_FALSE(filter.ApplyToObject(node, stack, nullptr));
    EXPECT_FALSE(filter.ApplyToStack(stack, nullptr));
    EXPECT_FALSE(filter.NeedApplyToStack(stack, nullptr));
    QelStatus status;
    EXPECT_FALSE(filter.NeedApplyToCurves(curves, 2, &status));
    EXPECT_EQ(status.GetCode(), kQelStatusFailure);
    EXPECT_TRUE(filter.NeedApplyToCurves(curves, 3, &status));
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_TRUE(filter.NeedApplyToCurveNode(rotation, &status));
    EXPECT_STREQ(filter.GetName(), "Unroll Filter");
}

TEST_F(UnrollFilterTest, CoreRefusalsReportInTheFiltersStatus)
{
    const std::vector<double> times = {0, 1};
    const RotationTriples keys = {{170, 0, 0}, {-170, 0, 0}};
    ZFCurveNode* tree = MakeRotationTree(times, keys, 0);
    ZFCurveNode* plain = MakeRotationTree(times, keys, 0);
    plain->SetLayerType(ZFCurveNode::kLayerNone);
    ZFCurveNode* keyless = MakeRotationTree({}, {}, 0);
    ZFCurveNode* curveless = MakeRotationTree(times, keys, 0);
    curveless->FindDescendant("Y")->SetCurve(nullptr, true);
    ZFCurve* lone = tree->Get(0)->GetCurve();
    ZFCurve* pair[2] = {tree->Get(0)->GetCurve(), tree->Get(1)->GetCurve()};

    struct Case {
        const char* name;
        std::function<bool(ZFCurveFilterUnroll&)> run;
        const char* message;
    } const cases[] = {
        {"one curve", [&](ZFCurveFilterUnroll& f) { return f.Apply(lone); }, "Works only on rotation CurveNodes"},
        {"two curves", [&](ZFCurveFilterUnroll& f) { return f.Apply(pair, 2); }, "Works only on rotation CurveNodes"},
        {"not a rotation", [&](ZFCurveFilterUnroll& f) { return f.Apply(plain, true); },
         "Works only on rotation CurveNodes"},
        {"a channel without curve", [&](ZFCurveFilterUnroll& f) { return f.Apply(curveless, true); },
         "Works only on rotation CurveNodes"},
        {"no key", [&](ZFCurveFilterUnroll& f) { return f.Apply(keyless, true); }, "No key to be filtered"},
        {"null node", [&](ZFCurveFilterUnroll& f) { return f.Apply(static_cast<ZFCurveNode*>(nullptr), true); },
         "Works only on rotation CurveNodes"},
    };
    for (const Case& c : cases) {
        ZFCurveFilterUnroll filter;
        EXPECT_FALSE(c.run(filter)) << c.name;
        EXPECT_EQ(filter.GetStatus().GetCode(), kQelStatusFailure) << c.name;
        EXPECT_STREQ(filter.GetStatus().GetErrorString(), c.message) << c.name;
    }
    EXPECT_FLOAT_EQ(tree->Get(0)->GetCurve()->GetKeyValue(1), -170.0f);
    for (ZFCurveNode* n : {tree, plain, keyless, curveless}) ZFCurveNode::Destroy(n);
}

TEST_F(UnrollFilterTest, SettingsComeFromTheCurveNodeCore)
{
    ZFCurveNode::SetUnrollPrecision(0.5);
    ZFCurveNode::SetUnrollQualityTest(true);
    QelAnimCurveFilterUnroll pub;
    ZFCurveFilterUnroll core;
    EXPECT_EQ(pub.GetPrecision(), 0.5);
    EXPECT_TRUE(pub.GetQualityTest());
    EXPECT_EQ(core.GetPrecision(), 0.5);
    EXPECT_TRUE(core.GetQualityTest());
    EXPECT_STREQ(core.GetName(), "Unroll Filter");

    pub.SetPrecision(0.1);
    pub.SetForceAutoTangents(true);
    pub.SetStart(Sec(1));
    core.SetPrecision(0.1);
    core.Apply(static_cast<ZFCurve*>(nullptr));
    ZFCurveNode::SetUnrollPrecision(0.25);
    ZFCurveNode::SetUnrollQualityTest(false);
    pub.Reset();
    core.Reset();
    EXPECT_EQ(pub.GetPrecision(), 0.25);
    EXPECT_FALSE(pub.GetQualityTest());
    EXPECT_FALSE(pub.GetForceAutoTangents());
    EXPECT_EQ(pub.GetStart(), QelTime(QelTime::kMinusInfinite));
    EXPECT_EQ(core.GetPrecision(), 0.25);
    EXPECT_EQ(core.GetStatus().GetCode(), 0);
}

} // namespace
