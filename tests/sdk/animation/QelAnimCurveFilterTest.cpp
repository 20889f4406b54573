// The two curve filter bases: key ranges of a span at both levels (they differ at the stop), the
// public gathering from curves, curve nodes, objects and stacks, the status conventions, the core
// node walk (children first, deep trees), Reset and ClearTimeSpan.
#include "QelAnimLayerTestSupport.h"
#include "ZFCurveNodeTestSupport.h"

#include "sdk/animation/QelAnimCurveFilter.h"
#include "sdk/animation/ZFCurveFilter.h"
#include "sdk/object/QelStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Records the curves it is handed; answers false to every per-curve question and reports a
// failure naming the curve, so that overwriting and pass-through of the status show.
class RecordingFilter : public QelAnimCurveFilter {
public:
    bool NeedApplyToCurve(QelAnimCurve* curve, QelStatus* status) override
    {
        asked.push_back(curve);
        return false;
    }
    bool ApplyToCurve(QelAnimCurve* curve, QelStatus* status) override
    {
        applied.push_back(curve);
        if (status) status->SetCodeAndMessage(kQelStatusFailure, curve->GetName());
        return false;
    }
    std::vector<QelAnimCurve*> asked;
    std::vector<QelAnimCurve*> applied;
};

class RecordingCoreFilter : public ZFCurveFilter {
public:
    RecordingCoreFilter() : ZFCurveFilter("recorder") {}
    using ZFCurveFilter::Apply;
    using ZFCurveFilter::NeedApply;
    bool NeedApply(ZFCurve* curve) override
    {
        asked.push_back(curve);
        return false;
    }
    bool Apply(ZFCurve* curve) override
    {
        applied.push_back(curve);
        ReportFailure("applied");
        return false;
    }
    std::vector<ZFCurve*> asked;
    std::vector<ZFCurve*> applied;
};

class CurveFilterTest : public AnimLayerSceneTest {
protected:
    // A public curve with keys at the times (seconds), values 0, 1, 2, ...
    QelAnimCurve* Curve(const char* name, std::initializer_list<double> seconds)
    {
        QelAnimCurve* curve = QelAnimCurveZFCurve::Create(manager, name);
        EXPECT_NE(curve, nullptr);
        if (!curve) return nullptr;
        float value = 0.0f;
        for (double s : seconds) curve->KeySetValue(curve->KeyAddDefault(NodeSec(s)), value++);
        return curve;
    }
};

// ---- Key ranges --------------------------------------------------------------------------------

TEST_F(CurveFilterTest, KeyRangeOfASpanAtBothLevels)
{
    const double kNone = 1e30; // an open end
    struct Case {
        const char* what;
        double start, stop;
        int publicStart, publicStop, coreStart, coreStop;
    };
    // Keys at 0, 1 and 2 s.
    const Case cases[] = {
        {"unbounded", -kNone, kNone, 0, 2, 0, 2},
        {"stop between keys", -kNone, 1.5, 0, 2, 0, 1},
        {"start between keys", 0.5, kNone, 0, 2, 0, 2},
        {"span inside one interval", 0.2, 0.8, 0, 1, 0, 0},
        {"span on key times", 1.0, 2.0, 1, 2, 1, 2},
        {"span before the first key", -5.0, -1.0, 0, 0, 0, 0},
        {"span after the last key", 5.0, 9.0, 2, 2, 2, 2},
        {"inverted span", 1.5, 0.5, 1, 1, 1, 0},
    };
    QelAnimCurve* curve = Curve("c", {0.0, 1.0, 2.0});
    ZFCurve* core = static_cast<QelAnimCurveZFCurve*>(curve)->GetZFCurve();
    RecordingFilter pub;
    RecordingCoreFilter zf;
    for (const Case& c : cases) {
        const QelTime start = c.start == -kNone ? QelTime(QelTime::kMinusInfinite) : NodeSec(c.start);
        const QelTime stop = c.stop == kNone ? QelTime(QelTime::kInfinite) : NodeSec(c.stop);
        pub.SetStart(start);
        pub.SetStop(stop);
        zf.SetStart(start);
        zf.SetStop(stop);
        EXPECT_EQ(pub.GetStartKeyIndex(*curve), c.publicStart) << c.what;
        EXPECT_EQ(pub.GetStopKeyIndex(*curve), c.publicStop) << c.what;
        EXPECT_EQ(zf.GetStartKeyIndex(*core), c.coreStart) << c.what;
        EXPECT_EQ(zf.GetStopKeyIndex(*core), c.coreStop) << c.what;
    }
}

TEST_F(CurveFilterTest, KeyRangeOfEmptyAndSingleKeyCurves)
{
    QelAnimCurve* empty = Curve("empty", {});
    QelAnimCurve* single = Curve("single", {3.0});
    RecordingFilter pub;
    RecordingCoreFilter zf;
    EXPECT_EQ(pub.GetStartKeyIndex(*empty), -1);
    EXPECT_EQ(pub.GetStopKeyIndex(*empty), -1);
    EXPECT_EQ(zf.GetStartKeyIndex(*static_cast<QelAnimCurveZFCurve*>(empty)->GetZFCurve()), -1);
    EXPECT_EQ(zf.GetStopKeyIndex(*static_cast<QelAnimCurveZFCurve*>(empty)->GetZFCurve()), -1);
    const ZFCurve* core = static_cast<QelAnimCurveZFCurve*>(single)->GetZFCurve();
    for (const auto& [start, stop] : {std::pair{-9.0, -8.0}, {1.0, 2.0}, {3.0, 3.0}, {4.0, 1.0}, {7.0, 9.0}}) {
        pub.SetStart(NodeSec(start));
        pub.SetStop(NodeSec(stop));
        zf.SetStart(NodeSec(start));
        zf.SetStop(NodeSec(stop));
        EXPECT_EQ(pub.GetStartKeyIndex(*single), 0) << start;
        EXPECT_EQ(pub.GetStopKeyIndex(*single), 0) << start;
        EXPECT_EQ(zf.GetStartKeyIndex(*core), 0) << start;
        EXPECT_EQ(zf.GetStopKeyIndex(*core), 0) << start;
    }
}

// ---- Span and reset ----------------------------------------------------------------------------

TEST_F(CurveFilterTest, ResetAndClearTimeSpanRestoreTheWidestSpan)
{
    RecordingFilter pub;
    EXPECT_EQ(pub.GetStart().Get(), -INT64_MAX);
    EXPECT_EQ(pub.GetStop().Get(), INT64_MAX);
    EXPECT_EQ(pub.GetName(), nullptr);
    pub.SetStart(NodeSec(1));
    pub.SetStop(NodeSec(2));
    pub.Reset();
    EXPECT_EQ(pub.GetStart().Get(), -INT64_MAX);
    EXPECT_EQ(pub.GetStop().Get(), INT64_MAX);
    pub.SetStart(NodeSec(1));
    pub.SetStop(NodeSec(2));
    QelAnimCurveFilter::ClearTimeSpan(&pub);
    EXPECT_EQ(pub.GetStart().Get(), INT64_MIN + 1);
    EXPECT_EQ(pub.GetStop().Get(), INT64_MAX);
    QelAnimCurveFilter::ClearTimeSpan(nullptr);

    RecordingCoreFilter zf;
    EXPECT_STREQ(zf.GetName(), "recorder");
    zf.SetStart(NodeSec(1));
    zf.SetStop(NodeSec(2));
    zf.Apply(static_cast<QelAnimCurveZFCurve*>(Curve("c", {0.0}))->GetZFCurve());
    EXPECT_EQ(zf.GetStatus().GetCode(), kQelStatusFailure);
    zf.Reset();
    EXPECT_EQ(zf.GetStatus().GetCode(), kQelStatusSuccess);
    EXPECT_STREQ(zf.GetStatus().GetErrorString(), "");
    EXPECT_EQ(zf.GetStart().Get(), -INT64_MAX);
    EXPECT_EQ(zf.GetStop().Get(), INT64_MAX);
}

// ---- Public gathering ----------------------------------------------------------------------------

TEST_F(CurveFilterTest, CurveArraysVisitEveryCurveInOrderAndAnswerTrue)
{
    QelAnimCurve* a = Curve("a", {0.0});
    QelAnimCurve* b = Curve("b", {0.0});
    QelAnimCurve* c = Curve("c", {0.0});
    QelAnimCurve* curves[] = {a, b, c};
    RecordingFilter filter;
    QelStatus status;
    // Every curve says no; the gathered answer is still yes.
    EXPECT_TRUE(filter.NeedApplyToCurves(curves, 3, &status));
    EXPECT_EQ(filter.asked, (std::vector<QelAnimCurve*>{a, b, c}));
    // Every curve fails; the array still succeeds, the last report stays.
    EXPECT_TRUE(filter.ApplyToCurves(curves, 3, &status));
    EXPECT_EQ(filter.applied, (std::vector<QelAnimCurve*>{a, b, c}));
    EXPECT_STREQ(status.GetErrorString(), "c");
    // Nothing to visit.
    filter.applied.clear();
    EXPECT_TRUE(filter.ApplyToCurves(curves, 0, &status));
    EXPECT_TRUE(filter.ApplyToCurves(nullptr, 5, nullptr));
    EXPECT_TRUE(filter.applied.empty());
}

TEST_F(CurveFilterTest, CurveNodeGathersChannelsInOrderAndEachChannelsCurves)
{
    QelAnimCurveNode* curveNode = Animate(base, node->LclTranslation, {0, 0, 0});
    QelAnimCurve* x1 = Curve("x1", {0.0, 1.0});
    QelAnimCurve* x2 = Curve("x2", {0.0});
    QelAnimCurve* z1 = Curve("z1", {});
    ASSERT_TRUE(curveNode->ConnectToChannel(x1, 0));
    ASSERT_TRUE(curveNode->ConnectToChannel(z1, 2));
    ASSERT_TRUE(curveNode->ConnectToChannel(x2, 0));
    RecordingFilter filter;
    QelStatus status;
    EXPECT_TRUE(filter.ApplyToCurveNode(curveNode, &status));
    EXPECT_EQ(filter.applied, (std::vector<QelAnimCurve*>{x1, x2, z1}));
    EXPECT_TRUE(filter.NeedApplyToCurveNode(curveNode, &status));
    EXPECT_EQ(filter.asked, (std::vector<QelAnimCurve*>{x1, x2, z1}));
}

TEST_F(CurveFilterTest, CurveNodeWithoutKeyedCurveIsRefusedWithStatusUntouched)
{
    struct Case {
        const char* what;
        bool withCurve;
    };
    for (const Case c : {Case{"no curve", false}, Case{"curve without keys", true}}) {
        QelAnimCurveNode* curveNode = Animate(base, node->LclScaling, {1, 1, 1});
        if (c.withCurve) {
            ASSERT_TRUE(curveNode->ConnectToChannel(Curve("empty", {}), 1));
        }
        RecordingFilter filter;
        QelStatus status(kQelStatusInvalidParameter);
        EXPECT_FALSE(filter.ApplyToCurveNode(curveNode, &status)) << c.what;
        EXPECT_FALSE(filter.NeedApplyToCurveNode(curveNode, &status)) << c.what;
        EXPECT_EQ(status.GetCode(), kQelStatusInvalidParameter) << c.what;
        EXPECT_TRUE(filter.applied.empty() && filter.asked.empty()) << c.what;
    }
    RecordingFilter filter;
    EXPECT_FALSE(filter.ApplyToCurveNode(nullptr, nullptr));
}

TEST_F(CurveFilterTest, ObjectAndStackGatherTheirCurvesOnce)
{
    QelAnimCurveNode* t = Animate(base, node->LclTranslation, {0, 0, 0});
    QelAnimCurveNode* r = Animate(layer, node->LclRotation, {0, 0, 0});
    QelNode* other = QelNode::Create(manager, "other");
    QelAnimCurveNode* s = Animate(base, other->LclScaling, {1, 1, 1});
    QelAnimCurve* tc = Curve("t", {0.0});
    QelAnimCurve* rc = Curve("r", {0.0});
    QelAnimCurve* sc = Curve("s", {0.0});
    ASSERT_TRUE(t->ConnectToChannel(tc, 0) && r->ConnectToChannel(rc, 1) && s->ConnectToChannel(sc, 2));

    struct Case {
        const char* what;
        QelObject* object;
        QelAnimStack* stack;
        bool stackForm;
        bool result;
        std::vector<QelAnimCurve*> curves; // in any order
    };
    const Case cases[] = {
        {"object", node, stack, false, true, {tc, rc}},
        {"other object", other, stack, false, true, {sc}},
        {"null object", nullptr, stack, false, false, {}},
        {"null stack for the object", node, nullptr, false, false, {}},
        {"stack", nullptr, stack, true, true, {tc, rc, sc}},
        {"null stack", nullptr, nullptr, true, false, {}},
    };
    for (const Case& c : cases) {
        RecordingFilter filter;
        const bool applied = c.stackForm ? filter.ApplyToStack(c.stack) : filter.ApplyToObject(c.object, c.stack);
        const bool needed =
            c.stackForm ? filter.NeedApplyToStack(c.stack) : filter.NeedApplyToObject(c.object, c.stack);
        EXPECT_EQ(applied, c.result) << c.what;
        EXPECT_EQ(needed, c.result) << c.what;
        std::vector<QelAnimCurve*> got = filter.applied;
        std::vector<QelAnimCurve*> want = c.curves;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.what;
        EXPECT_EQ(filter.asked.size(), want.size()) << c.what;
    }
}

TEST_F(CurveFilterTest, CoreCurvesOfAPublicArraySkipNulls)
{
    QelAnimCurve* a = Curve("a", {0.0});
    QelAnimCurve* b = Curve("b", {0.0});
    QelAnimCurve* curves[] = {a, nullptr, b};
    ZFCurve* cores[3] = {};
    EXPECT_EQ(QelAnimCurveFilter::GetZFCurves(curves, 3, cores), 2);
    EXPECT_EQ(cores[0], static_cast<QelAnimCurveZFCurve*>(a)->GetZFCurve());
    EXPECT_EQ(cores[1], static_cast<QelAnimCurveZFCurve*>(b)->GetZFCurve());
    EXPECT_EQ(cores[2], nullptr);
    EXPECT_EQ(QelAnimCurveFilter::GetZFCurves(nullptr, 3, cores), 0);
}

// ---- Core walk ---------------------------------------------------------------------------------

class CoreFilterWalkTest : public ZFCurveNodeFixture {};

TEST_F(CoreFilterWalkTest, NodeFormsVisitChildrenFirstThenTheNodesOwnCurve)
{
    const ZFCurveNodeType* number = ZFCurveNodeType::Find("Number");
    ZFCurveNode* root = Keep(ZFCurveNode::Create("root", number, 0, 0));
    ZFCurveNode* a = ZFCurveNode::Create("a", number, 0, 0);
    ZFCurveNode* a1 = ZFCurveNode::Create("a1", number, 0, 0);
    ZFCurveNode* b = ZFCurveNode::Create("b", number, 0, 0);
    ZFCurveNode* noCurve = ZFCurveNode::Create("none", number, 0, 0);
    ASSERT_GE(root->Add(a), 0);
    ASSERT_GE(a->Add(a1), 0);
    ASSERT_GE(root->Add(noCurve), 0);
    ASSERT_GE(root->Add(b), 0);
    for (ZFCurveNode* n : {root, a, a1, b}) Keys(n, {{0.0, 1.0f}});

    struct Case {
        bool recursive;
        std::vector<ZFCurve*> order;
    };
    const Case cases[] = {
        {true, {a1->GetCurve(), a->GetCurve(), b->GetCurve(), root->GetCurve()}},
        {false, {root->GetCurve()}},
    };
    for (const Case& c : cases) {
        RecordingCoreFilter filter;
        EXPECT_TRUE(filter.Apply(root, c.recursive));
        EXPECT_EQ(filter.applied, c.order) << c.recursive;
        EXPECT_TRUE(filter.NeedApply(root, c.recursive));
        EXPECT_EQ(filter.asked, c.order) << c.recursive;
    }
    RecordingCoreFilter filter;
    EXPECT_FALSE(filter.Apply(static_cast<ZFCurveNode*>(nullptr), true));
    ZFCurve* curves[] = {a->GetCurve(), nullptr, b->GetCurve()};
    EXPECT_TRUE(filter.Apply(curves, 3));
    EXPECT_TRUE(filter.NeedApply(curves, 0));
    EXPECT_EQ(filter.applied, (std::vector<ZFCurve*>{a->GetCurve(), b->GetCurve()}));
}

TEST_F(CoreFilterWalkTest, DeepTreesAreWalkedWithoutRecursion)
{
    const ZFCurveNodeType* number = ZFCurveNodeType::Find("Number");
    ZFCurveNode* root = Keep(ZFCurveNode::Create("root", number, 0, 0));
    ZFCurveNode* tip = root;
    constexpr int kDepth = 50000;
    for (int i = 0; i < kDepth; ++i) {
        ZFCurveNode* child = ZFCurveNode::Create("n", number, 0, 0);
        ASSERT_GE(tip->Add(child), 0);
        tip = child;
    }
    Keys(tip, {{0.0, 1.0f}});
    Keys(root, {{0.0, 2.0f}});
    RecordingCoreFilter filter;
    EXPECT_TRUE(filter.Apply(root, true));
    EXPECT_EQ(filter.applied, (std::vector<ZFCurve*>{tip->GetCurve(), root->GetCurve()}));
}

} // namespace
