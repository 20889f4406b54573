// Layer plotting: merging layers into the base layer, solving a target layer for a source, reduced
// plotting, stepped plotting of constant keys and the flag stage.
#include "ZFCurveNodeTestSupport.h"

#include "sdk/animation/ZFCurveNodePlotOptions.h"

#include <cmath>
#include <vector>

namespace {

using Flag = ZFCurveKeyFlag;

constexpr int64_t kPeriod = 1539538600; // 1/30 s
constexpr int64_t kStep = 384884650;    // 1/120 s

class ZFCurveNodePlotTest : public ZFCurveNodeFixture {
protected:
    // The blended values at a time, without the cache.
    static std::vector<double> Blend(ZFCurveNode* n, QelTime t)
    {
        std::vector<double> v(size_t(n->GetValueCount()));
        n->Evaluate(v.data(), t, nullptr, false);
        return v;
    }
    // A two-layer translation node: smooth base keys on X and Y, an additive layer on X.
    ZFCurveNode* TwoLayers()
    {
        ZFCurveNode* t = Vector(kZFTypeLclTranslation, 0, 0, 0);
        Keys(t->Get(0), {{0.0, 0.0f}, {1.0, 10.0f}, {2.0, 0.0f}});
        Keys(t->Get(1), {{0.0, 1.0f}, {2.0, 3.0f}});
        Keys(t->GetLayer(1, true)->Get(0), {{0.5, 0.0f}, {1.5, 4.0f}});
        return t;
    }
    // Expected blended values at every sample of start..stop (the sample after stop included).
    static std::vector<std::vector<double>> Samples(ZFCurveNode* n, int64_t start, int64_t stop)
    {
        std::vector<std::vector<double>> all;
        for (int64_t t = start;; t += kPeriod) {
            all.push_back(Blend(n, QelTime(t)));
            if (t > stop) break;
        }
        return all;
    }
};

TEST_F(ZFCurveNodePlotTest, MergingALayerIntoTheBaseSamplesTheSum)
{
    ZFCurveNode* t = TwoLayers();
    const float color[3] = {0.1f, 0.2f, 0.3f};
    t->Get(0)->GetCurve()->SetColor(color);
    t->Get(0)->GetCurve()->SetOwnerTag(7);
    const int64_t second = QelTime::kTicksPerSecond;
    const auto expected = Samples(t, 0, second);
    t->PlotLayers(nullptr, 0, ZFCurveNode::kPlotReplaceTarget, QelTime(0), QelTime(second), QelTime(kPeriod), nullptr,
                  nullptr, false, nullptr);
    const ZFCurve* x = t->Get(0)->GetCurve();
    ASSERT_EQ(x->GetKeyCount(), 32);
    ASSERT_EQ(expected.size(), 32u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(x->GetKeyTime(i).Get(), i * kPeriod);
        EXPECT_FLOAT_EQ(x->GetKeyValue(i), float(expected[size_t(i)][0])) << i;
        EXPECT_FLOAT_EQ(t->Get(1)->GetCurve()->GetKeyValue(i), float(expected[size_t(i)][1])) << i;
    }
    EXPECT_EQ(x->GetColor()[1], 0.2f);
    EXPECT_EQ(x->GetOwnerTag(), 7);
    EXPECT_EQ(ChainIds(t), (std::vector<int>{0, 1})); // the layers stay
}

TEST_F(ZFCurveNodePlotTest, RotationPlotsNeverJumpByWholeTurns)
{
    ZFCurveNode* r = Vector(kZFTypeLclRotation, 0, 0, 0);
    Keys(r->Get(0), {{0.0, 0.0f}, {2.0, 720.0f}});
    r->Get(0)->GetCurve()->SetKeysInterpolation(false, Flag::kLinear);
    Keys(r->GetLayer(1, true)->Get(2), {{0.0, 10.0f}});
    const int64_t stop = 2 * QelTime::kTicksPerSecond;
    r->PlotLayers(nullptr, 0, ZFCurveNode::kPlotReplaceTarget, QelTime(0), QelTime(stop), QelTime(kPeriod), nullptr,
                  nullptr, false, nullptr);
    for (int c = 0; c < 3; ++c) {
        const ZFCurve* curve = r->Get(c)->GetCurve();
        ASSERT_GT(curve->GetKeyCount(), 60);
        for (int i = 1; i < curve->GetKeyCount(); ++i)
            EXPECT_LT(std::fabs(curve->GetKeyValue(i) - curve->GetKeyValue(i - 1)), 90.0f) << c << " " << i;
    }
    // X turns on past 180 instead of wrapping.
    EXPECT_GT(r->Get(0)->GetCurve()->GetKeyValue(40), 300.0f);
}

TEST_F(ZFCurveNodePlotTest, ReducedPlotKeepsSourceKeyTimesAndFollowsTheBlend)
{
    ZFCurveNodePlotReduction reduction;
    reduction.mEnabled = true;
    const int64_t stop = 2 * QelTime::kTicksPerSecond;

    ZFCurveNode* full = TwoLayers();
    const auto expected = Samples(full, 0, stop);
    full->PlotLayers(nullptr, 0, ZFCurveNode::kPlotReplaceTarget, QelTime(0), QelTime(stop), QelTime(kPeriod), nullptr,
                     nullptr, false, nullptr);

    ZFCurveNode* reduced = TwoLayers();
    reduced->PlotLayers(nullptr, 0, ZFCurveNode::kPlotReplaceTarget, QelTime(0), QelTime(stop), QelTime(kPeriod),
                        nullptr, nullptr, false, &reduction);
    const ZFCurve* x = reduced->Get(0)->GetCurve();
    const ZFCurve* fullX = full->Get(0)->GetCurve();
    EXPECT_LT(x->GetKeyCount(), fullX->GetKeyCount() / 2);
    for (double s : {0.0, 0.5, 1.0, 1.5, 2.0}) {
        const double d = x->FindKeyIndex(NodeSec(s));
        EXPECT_EQ(d, std::floor(d)) << "no key at " << s;
    }
    // Within the refine tolerance of the blend at every sample.
    for (size_t i = 0; i < expected.size(); ++i) {
        const QelTime at(int64_t(i) * kPeriod);
        EXPECT_NEAR(x->Evaluate(at), expected[i][0], reduction.mRefineTolerance) << i;
        EXPECT_NEAR(reduced->Get(1)->GetCurve()->Evaluate(at), expected[i][1], reduction.mRefineTolerance) << i;
        EXPECT_FLOAT_EQ(fullX->Evaluate(at), float(expected[i][0])) << i;
    }

    // Keep samples plots the whole sampling: the grid plus the probes around each source key.
    reduction.mKeepSamples = true;
    ZFCurveNode* kept = TwoLayers();
    kept->PlotLayers(nullptr, 0, ZFCurveNode::kPlotReplaceTarget, QelTime(0), QelTime(stop), QelTime(kPeriod), nullptr,
                     nullptr, false, &reduction);
    EXPECT_GT(kept->Get(0)->GetCurve()->GetKeyCount(), fullX->GetKeyCount());
    const double probe = kept->Get(0)->GetCurve()->FindKeyIndex(QelTime(QelTime::kTicksPerSecond / 2 - kStep));
    EXPECT_EQ(probe, std::floor(probe));
}

TEST_F(ZFCurveNodePlotTest, ConstantKeysPlotAsSteps)
{
    ZFCurveNode* t = Vector(kZFTypeLclTranslation, 0, 0, 0);
    Keys(t->Get(0), {{0.0, 1.0f}, {1.0, 5.0f}, {2.0, 2.0f}});
    Keys(t->Get(1), {{1.0, 7.0f}});
    Keys(t->Get(2), {{0.0, 3.0f}});
    for (int c = 0; c < 3; ++c) {
        ZFCurve* curve = t->Get(c)->GetCurve();
        curve->SetKeysInterpolation(false, Flag::kConstant);
        for (int k = 0; k < curve->GetKeyCount(); ++k) curve->SetKeyConstantMode(k, 0);
    }
    t->Get(1)->GetCurve()->SetKeyConstantMode(0, Flag::kConstantNext);
    EXPECT_TRUE(t->HasOnlyInterpolation(Flag::kConstant, true));

    ZFCurveNodePlotReduction reduction;
    reduction.mEnabled = true;
    const int64_t second = QelTime::kTicksPerSecond;
    t->PlotLayers(nullptr, 0, ZFCurveNode::kPlotReplaceTarget, QelTime(0), QelTime(3 * second), QelTime(kPeriod),
                  nullptr, nullptr, false, &reduction);
    const ZFCurve* x = t->Get(0)->GetCurve();
    ASSERT_EQ(x->GetKeyCount(), 4);
    EXPECT_EQ(x->GetKeyTime(0).Get(), 0);
    EXPECT_EQ(x->GetKeyTime(1).Get(), second);
    EXPECT_EQ(x->GetKeyTime(2).Get(), second + kStep); // standard and next mixed at 1 s
    EXPECT_EQ(x->GetKeyTime(3).Get(), 2 * second);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Flag::IsConstant(x->GetKeyFlags(i)));
        EXPECT_EQ(x->GetKeyFlags(i) & Flag::kConstantNext, 0u);
    }
    EXPECT_EQ(x->GetKeyValue(1), 5.0f);
    EXPECT_EQ(t->Get(1)->GetCurve()->GetKeyValue(2), 7.0f); // Y stepped late: its new value a step after
}

TEST_F(ZFCurveNodePlotTest, SolvingATargetLayerReproducesTheSource)
{
    ZFCurveNode* t = Vector(kZFTypeLclTranslation, 1, 2, 3);
    Keys(t->GetLayer(2, true)->Get(0), {{0.0, 10.0f}});
    ZFCurveNode* source = Vector(kZFTypeLclTranslation, 0, 5, 5);
    Keys(source->Get(0), {{0.0, 0.0f}, {1.0, 30.0f}});
    const int64_t second = QelTime::kTicksPerSecond;
    t->PlotLayers(nullptr, 1, ZFCurveNode::kPlotReplaceTarget, QelTime(0), QelTime(second), QelTime(kPeriod), nullptr,
                  source, false, nullptr);
    EXPECT_EQ(ChainIds(t), (std::vector<int>{0, 1, 2}));
    for (int i = 0; i <= 30; i += 5) {
        const QelTime at(i * kPeriod);
        const std::vector<double> got = Blend(t, at);
        EXPECT_NEAR(got[0], source->Get(0)->GetCurve()->Evaluate(at), 1e-4) << i;
        EXPECT_NEAR(got[1], 5, 1e-5);
    }
}

TEST_F(ZFCurveNodePlotTest, FlagStageClearsRemovesAndPastes)
{
    const int64_t second = QelTime::kTicksPerSecond;
    // Clear every layer but the target, then replace the target: the blend stays where it was.
    ZFCurveNode* t = TwoLayers();
    Keys(t->GetLayer(2, true)->Get(1), {{0.0, 1.0f}, {2.0, 2.0f}});
    const std::vector<double> before = Blend(t, NodeSec(0.5));
    t->PlotLayers(nullptr, 0, ZFCurveNode::kPlotClearLayers | ZFCurveNode::kPlotReplaceTarget, QelTime(0),
                  QelTime(2 * second), QelTime(kPeriod), nullptr, nullptr, false, nullptr);
    EXPECT_EQ(ChainIds(t), (std::vector<int>{0, 1, 2}));
    const std::vector<double> after = Blend(t, NodeSec(0.5));
    EXPECT_NEAR(after[0], before[0], 1e-4);
    EXPECT_NEAR(after[1], before[1], 1e-4);
    EXPECT_EQ(t->FindLayer(2)->Get(1)->GetCurve()->Evaluate(NodeSec(1.0)), 0.0f);

    // Remove: id 0 clears the base's keys, other ids go; the plot itself goes nowhere.
    ZFCurveNode* r = TwoLayers();
    r->GetLayer(3, true);
    QelArray<int> ids;
    ids.Add(0);
    ids.Add(1);
    r->PlotLayers(&ids, 3, ZFCurveNode::kPlotRemoveLayers, QelTime(0), QelTime(second), QelTime(kPeriod), nullptr,
                  nullptr, false, nullptr);
    EXPECT_EQ(ChainIds(r), (std::vector<int>{0, 3}));
    EXPECT_EQ(r->Get(0)->GetCurve()->GetKeyCount(), 0);

    // Paste into a new target layer over part of the interval, and give a destination a copy.
    ZFCurveNode* p = TwoLayers();
    ZFCurveNode* destination = Vector(kZFTypeLclTranslation, 0, 0, 0);
    p->PlotLayers(nullptr, 4, ZFCurveNode::kPlotPasteIntoTarget, QelTime(second / 2), QelTime(second),
                  QelTime(kPeriod), destination, nullptr, false, nullptr);
    EXPECT_EQ(ChainIds(p), (std::vector<int>{0, 1, 4}));
    const ZFCurve* pasted = p->FindLayer(4)->Get(0)->GetCurve();
    EXPECT_GT(pasted->GetKeyCount(), 10);
    EXPECT_GE(pasted->GetKeyTime(0).Get(), second / 2);
    EXPECT_EQ(destination->Get(0)->GetCurve()->GetKeyCount(), 17); // 1/2 s .. 1 s and one after
}

TEST_F(ZFCurveNodePlotTest, InterpolationTestsAndRefusedRanges)
{
    ZFCurveNode* empty = Keep(ZFCurveNode::CreateForType(kZFTypeLclTranslation, "T"));
    empty->CreateCurves();
    EXPECT_FALSE(empty->HasOnlyInterpolation(Flag::kConstant, true));
    ZFCurveNode* t = TwoLayers();
    bool all = true, any = false;
    EXPECT_EQ(t->TestKeyInterpolation(Flag::kCubic, true, all, any), 0);
    EXPECT_TRUE(all);
    EXPECT_TRUE(any);
    EXPECT_FALSE(t->HasOnlyInterpolation(Flag::kConstant, false));

    // A period that is not positive, or an interval needing more samples than the limit, plots nothing.
    const int keys = t->Get(0)->GetCurve()->GetKeyCount();
    t->PlotLayers(nullptr, 0, ZFCurveNode::kPlotReplaceTarget, QelTime(0), QelTime(QelTime::kTicksPerSecond),
                  QelTime(0), nullptr, nullptr, false, nullptr);
    t->PlotLayers(nullptr, 0, ZFCurveNode::kPlotReplaceTarget, QelTime(-QelTime::kInfinite / 2),
                  QelTime(QelTime::kInfinite / 2), QelTime(kPeriod), nullptr, nullptr, false, nullptr);
    EXPECT_EQ(t->Get(0)->GetCurve()->GetKeyCount(), keys);
    // start > stop: empty curves replace the target's.
    t->PlotLayers(nullptr, 0, ZFCurveNode::kPlotReplaceTarget, QelTime(10), QelTime(0), QelTime(kPeriod), nullptr,
                  nullptr, false, nullptr);
    EXPECT_EQ(t->Get(0)->GetCurve()->GetKeyCount(), 0);
}

} // namespace
