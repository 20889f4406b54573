// Plot key reduction: key slopes matched to the sampled curve and keys inserted where the reduced
// curve strays from it.
#include "ZFCurveNodeTestSupport.h"

#include <cmath>

namespace {

using Flag = ZFCurveKeyFlag;

constexpr int64_t kProbe = 384884650; // 1/120 s

class ZFCurveNodePlotReduceTest : public ZFCurveNodeFixture {
protected:
    // A curve with linear keys at the given (seconds, value) pairs.
    static ZFCurve* Linear(ZFCurveNode* n, std::initializer_list<std::pair<double, float>> keys)
    {
        Keys(n, keys);
        n->GetCurve()->SetKeysInterpolation(false, Flag::kLinear);
        return n->GetCurve();
    }
    ZFCurveNode* Leaf(const char* name) { return Keep(ZFCurveNode::Create(name, kZFTypeNumber, 1, 0)); }
};

TEST_F(ZFCurveNodePlotReduceTest, SlopesWithinToleranceAreKept)
{
    ZFCurveNode* sampled = Leaf("s");
    ZFCurve* s = Linear(sampled, {{0.0, 0.0f}, {1.0, 10.0f}, {2.0, 0.0f}});
    ZFCurveNode* reduced = Leaf("r");
    ZFCurve* r = Linear(reduced, {{0.0, 0.0f}, {1.0, 10.0f}, {2.0, 0.0f}});
    const uint32_t before = r->GetKeyFlags(1);
    ZFCurveNode::MatchTangents(reduced, sampled, QelTime(kProbe), 1.0);
    EXPECT_EQ(r->GetKeyFlags(1), before); // linear keys match the linear samples

    // A cubic key at a corner of the samples gets user broken slopes from the finite differences.
    ZFCurveNode* cubic = Leaf("c");
    Keys(cubic, {{0.0, 0.0f}, {1.0, 10.0f}, {2.0, 0.0f}});
    ZFCurve* c = cubic->GetCurve();
    ZFCurveNode::MatchKeySlopes(1, c, s, QelTime(kProbe), 1.0);
    EXPECT_EQ(c->GetKeyFlags(1) & Flag::kTangentModeMask, Flag::kTangentUserBreak);
    EXPECT_NEAR(c->GetLeftSlope(1), 10.0, 1e-3);
    EXPECT_NEAR(c->GetRightSlope(1), -10.0, 1e-3);
    // The first key: no left slope to match, its right one from the samples.
    ZFCurveNode::MatchKeySlopes(0, c, s, QelTime(kProbe), 1.0);
    EXPECT_NEAR(c->GetRightSlope(0), 10.0, 1e-3);
    // Out of range, no curve or no probe: nothing.
    const uint32_t flags = c->GetKeyFlags(2);
    ZFCurveNode::MatchKeySlopes(3, c, s, QelTime(kProbe), 1.0);
    ZFCurveNode::MatchKeySlopes(2, c, nullptr, QelTime(kProbe), 1.0);
    ZFCurveNode::MatchKeySlopes(2, c, s, QelTime(0), 1.0);
    EXPECT_EQ(c->GetKeyFlags(2), flags);
}

TEST_F(ZFCurveNodePlotReduceTest, RefiningInsertsKeysOnlyWhereTheCurveStrays)
{
    ZFCurveNode* sampled = Leaf("s");
    Linear(sampled, {{0.0, 0.0f}, {0.5, 4.0f}, {1.0, 0.0f}});
    // Equal within the tolerance everywhere: no key.
    ZFCurveNode* close = Leaf("close");
    ZFCurve* c = Linear(close, {{0.0, 0.1f}, {0.5, 4.1f}, {1.0, 0.1f}});
    ZFCurveNode::RefineKeys(close, sampled, 0.25, 2, false, QelTime(kProbe), 1.0, false, nullptr, nullptr);
    EXPECT_EQ(c->GetKeyCount(), 3);

    // A straight reduced curve misses the peak: a key goes there with the sampled value.
    ZFCurveNode* straight = Leaf("r");
    ZFCurve* r = Linear(straight, {{0.0, 0.0f}, {1.0, 0.0f}});
    ZFCurveNode::RefineKeys(straight, sampled, 0.25, 2, true, QelTime(kProbe), 1.0, false, nullptr, nullptr);
    ASSERT_GE(r->GetKeyCount(), 3);
    const double d = r->FindKeyIndex(NodeSec(0.5));
    ASSERT_EQ(d, std::floor(d));
    EXPECT_EQ(r->GetKeyValue(int(d)), 4.0f);
    for (double t = 0.0; t <= 1.0; t += 1.0 / 30.0) EXPECT_NEAR(r->Evaluate(NodeSec(t)), sampled->GetCurve()->Evaluate(NodeSec(t)), 0.25) << t;
}

TEST_F(ZFCurveNodePlotReduceTest, ShortIntervalsAndQuarterStraysAreLeftAlone)
{
    // 2/120 s with two parts: a step of 1/120 s is not above the limit.
    ZFCurveNode* sampled = Leaf("s");
    ZFCurve* s = Linear(sampled, {{0.0, 0.0f}, {1.0 / 120.0, 50.0f}, {2.0 / 120.0, 0.0f}});
    ZFCurve* r = Linear(Leaf("r"), {{0.0, 0.0f}, {2.0 / 120.0, 0.0f}});
    ZFCurveNode::RefineInterval(QelTime(0), QelTime(2 * kProbe), r, s, 0.25, 2, false, QelTime(kProbe), 1.0, false,
                                nullptr, nullptr);
    EXPECT_EQ(r->GetKeyCount(), 2);

    // A bump at a quarter of the interval, with the midpoint on the curve: not found with two parts.
    ZFCurve* bump = Linear(Leaf("b"), {{0.0, 0.0f}, {0.25, 5.0f}, {0.4, 0.0f}, {1.0, 0.0f}});
    ZFCurve* flat = Linear(Leaf("f"), {{0.0, 0.0f}, {1.0, 0.0f}});
    ZFCurveNode::RefineInterval(QelTime(0), NodeSec(1.0), flat, bump, 0.25, 2, false, QelTime(kProbe), 1.0, false,
                                nullptr, nullptr);
    EXPECT_EQ(flat->GetKeyCount(), 2);
    // Four parts look at the quarter.
    ZFCurveNode::RefineInterval(QelTime(0), NodeSec(1.0), flat, bump, 0.25, 4, false, QelTime(kProbe), 1.0, false,
                                nullptr, nullptr);
    EXPECT_GT(flat->GetKeyCount(), 2);
}

TEST_F(ZFCurveNodePlotReduceTest, ChannelsKeptInStepGetKeysTogether)
{
    auto tree = [&](const char* name) {
        ZFCurveNode* t = Keep(ZFCurveNode::CreateForType(kZFTypeLclTranslation, name));
        t->CreateCurves();
        return t;
    };
    ZFCurveNode* sampled = tree("s");
    Linear(sampled->Get(0), {{0.0, 0.0f}, {0.5, 8.0f}, {1.0, 0.0f}});
    Linear(sampled->Get(1), {{0.0, 1.0f}, {1.0, 3.0f}});
    Linear(sampled->Get(2), {{0.0, 2.0f}, {1.0, 2.0f}});
    ZFCurveNode* reduced = tree("r");
    for (int c = 0; c < 3; ++c) {
        const ZFCurve* from = sampled->Get(c)->GetCurve();
        const float first = from->Evaluate(QelTime(0));
        const float last = from->Evaluate(NodeSec(1.0));
        Linear(reduced->Get(c), {{0.0, first}, {1.0, last}});
    }
    ZFCurveNode::RefineKeys(reduced, sampled, 0.25, 2, false, QelTime(kProbe), 1.0, true, nullptr, nullptr);
    const ZFCurve* x = reduced->Get(0)->GetCurve();
    const ZFCurve* y = reduced->Get(1)->GetCurve();
    ASSERT_GT(x->GetKeyCount(), 2);
    ASSERT_EQ(y->GetKeyCount(), x->GetKeyCount());
    EXPECT_EQ(reduced->Get(2)->GetCurve()->GetKeyCount(), x->GetKeyCount());
    for (int i = 0; i < x->GetKeyCount(); ++i) {
        EXPECT_EQ(y->GetKeyTime(i), x->GetKeyTime(i));
        EXPECT_FLOAT_EQ(y->GetKeyValue(i), sampled->Get(1)->GetCurve()->Evaluate(y->GetKeyTime(i)));
    }

    // Trees of different shapes are not refined.
    ZFCurveNode* other = Keep(ZFCurveNode::CreateForType(kZFTypeLclScaling, "o"));
    other->Delete(2);
    ZFCurveNode::RefineKeys(other, sampled, 0.25, 2, false, QelTime(kProbe), 1.0, true, nullptr, nullptr);
    ZFCurveNode::MatchTangents(other, sampled, QelTime(kProbe), 1.0);
}

} // namespace
