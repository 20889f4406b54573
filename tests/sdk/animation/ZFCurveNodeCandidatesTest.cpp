// Curve-node values and candidates: the inverse of layer blending, values written into a layer's
// curve caches, candidates held, keyed and read back, and cache snapshots.
#include "ZFCurveNodeTestSupport.h"

#include "sdk/animation/ZFCurveNodeSnapshot.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelVector4.h"

#include <cmath>
#include <vector>

namespace {

class ZFCurveNodeCandidatesTest : public ZFCurveNodeFixture {
protected:
    // A one-channel node of the layer type whose chain holds one constant key per layer value.
    ZFCurveNode* Chain(int layerType, std::initializer_list<std::pair<int, float>> layers)
    {
        ZFCurveNode* n = Keep(ZFCurveNode::Create("v", kZFTypeNumber, layerType, 0));
        for (const auto& [id, value] : layers) {
            ZFCurveNode* l = id == 0 ? n : n->GetLayer(id, true);
            Keys(l, {{0.0, value}});
        }
        return n;
    }
    static std::vector<double> Blend(ZFCurveNode* n, double seconds)
    {
        std::vector<double> v(size_t(n->GetValueCount()));
        n->Evaluate(v.data(), NodeSec(seconds), nullptr, false);
        return v;
    }
};

TEST_F(ZFCurveNodeCandidatesTest, ContributionInvertsAdditiveAndMultiplicativeBlending)
{
    ZFCurveNode* add = Chain(ZFCurveNode::kLayerAdditive, {{0, 2.0f}, {1, 3.0f}});
    const double total = 10.0;
    double out = 0;
    EXPECT_EQ(add->GetLayerContribution(&out, &total, NodeSec(0), 1, nullptr), &out + 1);
    EXPECT_EQ(out, 8.0);
    add->GetLayerContribution(&out, &total, NodeSec(0), 0, nullptr);
    EXPECT_EQ(out, 7.0);

    ZFCurveNode* mul = Chain(ZFCurveNode::kLayerMultiplicative, {{0, 2.0f}, {1, 3.0f}, {2, 1.5f}});
    const double product = 12.0;
    mul->GetLayerContribution(&out, &product, NodeSec(0), 1, nullptr);
    EXPECT_DOUBLE_EQ(out, 4.0);

    // Writing that contribution as layer 1's value reproduces the total.
    add->SetValue(NodeSec(0), &out, 1);
    EXPECT_EQ(add->FindLayer(1)->GetCurve()->GetCachedValue(), float(out));
}

TEST_F(ZFCurveNodeCandidatesTest, RotationContributionComposesToTheTotal)
{
    ZFCurveNode* r = Vector(kZFTypeLclRotation, 30, 0, 0);
    ZFCurveNode* above = r->GetLayer(2, true);
    Keys(above->Get(1), {{0.0, 20.0f}});
    const double total[3] = {10, 40, 70};
    double w[3];
    ASSERT_EQ(r->GetLayerContribution(w, total, NodeSec(0), 1, nullptr), w + 3);
    // base x layer 1 x layer 2 gives the total's rotation.
    QelAffineMatrix base, mine, top, wanted;
    base.SetRotation(QelVector4(30, 0, 0, 0));
    mine.SetRotation(QelVector4(w[0], w[1], w[2], 0));
    top.SetRotation(QelVector4(0, 20, 0, 0));
    wanted.SetRotation(QelVector4(10, 40, 70, 0));
    const QelAffineMatrix got = base * mine * top;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(got.Get(i, j), wanted.Get(i, j), 1e-9);
}

TEST_F(ZFCurveNodeCandidatesTest, QuaternionContributionTakesTheNearHemisphere)
{
    ZFCurveNode* q = Keep(ZFCurveNode::CreateForType(kZFTypeLclQuaternion, "Q"));
    q->SetLayerType(ZFCurveNode::kLayerQuaternion);
    ASSERT_EQ(q->GetCount(), 4);
    const float h = float(std::sqrt(0.5));
    Keys(q->Get(0), {{0.0, 0.0f}});
    Keys(q->Get(1), {{0.0, 0.0f}});
    Keys(q->Get(2), {{0.0, h}});
    Keys(q->Get(3), {{0.0, h}});
    q->GetLayer(1, true);
    const double total[4] = {0, 0, -1, 0}; // 180 about Z, on the far side of the base
    double w[4];
    ASSERT_EQ(q->GetLayerContribution(w, total, NodeSec(0), 1, nullptr), w + 4);
    // conj(base) x (0, 0, 1, 0): the remaining 90 degrees about Z.
    EXPECT_NEAR(w[0], 0, 1e-6);
    EXPECT_NEAR(w[1], 0, 1e-6);
    EXPECT_NEAR(w[2], h, 1e-6);
    EXPECT_NEAR(w[3], h, 1e-6);
}

TEST_F(ZFCurveNodeCandidatesTest, SetValueMakesTheMissingLayerBetweenOthers)
{
    ZFCurveNode* t = Vector(kZFTypeLclTranslation, 1, 2, 3);
    t->GetLayer(1, true);
    t->GetLayer(3, true);
    const double values[3] = {7, 8, 9};
    EXPECT_EQ(t->SetValue(NodeSec(2), values, 2), values + 3);
    EXPECT_EQ(ChainIds(t), (std::vector<int>{0, 1, 2, 3}));
    const ZFCurve* written = t->FindLayer(2)->Get(1)->GetCurve();
    EXPECT_EQ(written->GetCachedTime(), NodeSec(2));
    EXPECT_EQ(written->GetCachedValue(), 8.0);
    EXPECT_EQ(written->GetDefaultValue(), 8.0f); // a curve without keys takes it as its default
    for (int id : {0, 1, 3}) EXPECT_FALSE(t->FindLayer(id)->Get(1)->GetCurve()->HasCachedValue()) << id;
    EXPECT_EQ(t->Get(1)->GetCurve()->GetDefaultValue(), 0.0f); // keyed base: default untouched
}

TEST_F(ZFCurveNodeCandidatesTest, CandidateOnAnUnkeyedTreeBecomesTheTargetLayersDefaults)
{
    ZFCurveNode* t = Keep(ZFCurveNode::CreateForType(kZFTypeLclTranslation, "T"));
    t->CreateCurves();
    ZFCurveNode* one = t->GetLayer(1, true);
    Keys(one->Get(0), {{0.0, 0.0f}}); // X is keyed (in layer 1): its defaults stay
    t->Get(0)->GetCurve()->SetDefaultValue(5);
    t->Get(1)->GetCurve()->SetDefaultValue(2);
    const double candidate[3] = {10, 20, 30};
    EXPECT_EQ(t->SetCandidate(NodeSec(1), candidate, 1), candidate + 3);
    EXPECT_EQ(t->GetCacheState(), ZFCurveNode::kCandidatePending);
    EXPECT_TRUE(t->IsCacheValid());
    EXPECT_EQ(one->Get(0)->GetCurve()->GetDefaultValue(), 0.0f);
    EXPECT_EQ(one->Get(1)->GetCurve()->GetDefaultValue(), 18.0f);
    EXPECT_EQ(one->Get(2)->GetCurve()->GetDefaultValue(), 30.0f);
    // Evaluation answers the candidate at its time from the cache.
    double cached[3];
    t->Evaluate(cached, NodeSec(1), nullptr, true);
    EXPECT_EQ(cached[0], 10);
    EXPECT_EQ(cached[2], 30);
    t->InvalidateCache(0, true);
    const std::vector<double> blended = Blend(t, 1);
    EXPECT_EQ(blended[1], 20); // the new defaults give the candidate
    EXPECT_EQ(blended[2], 30);
}

TEST_F(ZFCurveNodeCandidatesTest, CandidateIsKeyedIntoALayeredNodeAndCleared)
{
    ZFCurveNode* t = Vector(kZFTypeLclTranslation, 1, 2, 3);
    ZFCurveNode* one = t->GetLayer(1, true);
    Keys(one->Get(0), {{0.0, 10.0f}, {4.0, 10.0f}});
    const double candidate[3] = {50, 60, 70};
    t->SetCandidate(NodeSec(2), candidate, 1);

    // The layer's candidate: what it must hold so the chain gives 50, 60, 70.
    double got[3];
    QelTime at;
    ASSERT_NE(t->GetCandidate(got, at, 1), nullptr);
    EXPECT_EQ(t->GetCacheState(), ZFCurveNode::kCandidateWritten);
    EXPECT_EQ(at, NodeSec(2));
    EXPECT_EQ(got[0], 49);
    EXPECT_EQ(got[1], 58);
    EXPECT_EQ(got[2], 67);

    int hint = 0;
    ASSERT_TRUE(t->KeyCandidate(&hint, 1, nullptr, false, ZFCurveKeyFlag::kCubic, ZFCurveKeyFlag::kTangentAuto, 0,
                                true, QelTime(QelTime::kInfinite), 0.0));
    EXPECT_EQ(one->Get(0)->GetCurve()->GetKeyCount(), 3);
    EXPECT_EQ(one->Get(1)->GetCurve()->GetKeyCount(), 1);
    EXPECT_EQ(t->GetCacheStatus(), ZFCurveNode::kCacheInvalid);
    std::vector<double> blended = Blend(t, 2);
    EXPECT_NEAR(blended[0], 50, 1e-4);
    EXPECT_NEAR(blended[1], 60, 1e-4);
    EXPECT_NEAR(blended[2], 70, 1e-4);
    EXPECT_EQ(t->Get(0)->GetCurve()->GetKeyCount(), 1); // the base layer is not keyed

    // Keying the neutral value at the same time clears the layer's contribution there (X only).
    const uint8_t onlyX[3] = {1, 0, 0};
    t->KeyCandidate(&hint, 1, onlyX, true, ZFCurveKeyFlag::kCubic, ZFCurveKeyFlag::kTangentAuto, 0, true, NodeSec(2),
                    0.0);
    blended = Blend(t, 2);
    EXPECT_NEAR(blended[0], 1, 1e-4);
    EXPECT_NEAR(blended[1], 60, 1e-4);
}

TEST_F(ZFCurveNodeCandidatesTest, CandidateTimesAreWarpedOnce)
{
    ZFCurveNode* n = Chain(ZFCurveNode::kLayerAdditive, {{0, 1.0f}});
    ZFCurveNode* warp = ZFCurveNode::Create("warp", kZFTypeTimeWarp, 1, 0);
    Keys(warp, {{0.0, 0.0f}, {10.0, 20.0f}}); // t -> 2t
    warp->GetCurve()->SetKeysInterpolation(false, ZFCurveKeyFlag::kLinear);
    warp->AddReference();
    n->SetTimeWarp(warp);
    const double candidate = 8.0;
    n->SetCandidate(NodeSec(1), &candidate, 0);
    EXPECT_EQ(n->GetCachedTime(), NodeSec(2));
    double v = 0;
    n->Evaluate(&v, NodeSec(1), nullptr, true);
    EXPECT_EQ(v, 8.0);
    QelTime at;
    ASSERT_NE(n->GetCandidate(&v, at, 0), nullptr);
    EXPECT_EQ(at, NodeSec(2));
    EXPECT_EQ(v, 8.0);
    int hint = 0;
    n->KeyCandidate(&hint, 0, nullptr, false, ZFCurveKeyFlag::kCubic, ZFCurveKeyFlag::kTangentAuto, 0, true,
                    QelTime(QelTime::kInfinite), 0.0);
    const ZFCurve* c = n->GetCurve();
    ASSERT_EQ(c->GetKeyCount(), 2);
    EXPECT_EQ(c->GetKeyTime(1), NodeSec(2));
    EXPECT_EQ(c->GetKeyValue(1), 8.0f);
    n->SetTimeWarp(nullptr);
    ZFCurveNode::Release(warp);
}

TEST_F(ZFCurveNodeCandidatesTest, CandidateOfAMissingLayerIsNeutral)
{
    ZFCurveNode* s = Vector(kZFTypeLclScaling, 2, 2, 2);
    double out[3] = {9, 9, 9};
    QelTime at;
    EXPECT_EQ(s->GetCandidate(out, at, 4), nullptr);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(s->GetNextLayer(), nullptr);

    // A pending candidate for a layer that does not exist is computed, not written.
    const double candidate[3] = {4, 6, 8};
    s->SetCandidate(NodeSec(0), candidate, 4);
    EXPECT_EQ(s->GetNextLayer(), nullptr); // every channel is keyed: no defaults to set
    ASSERT_NE(s->GetCandidate(out, at, 4), nullptr);
    EXPECT_EQ(at, NodeSec(0));
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(out[2], 4);
    EXPECT_EQ(s->GetNextLayer(), nullptr);
}

TEST_F(ZFCurveNodeCandidatesTest, SnapshotRestoresCachesAndDropsLayersMadeSince)
{
    ZFCurveNode* t = Vector(kZFTypeLclTranslation, 1, 2, 3);
    t->GetLayer(2, true);
    const double candidate[3] = {5, 6, 7};
    t->SetCandidate(NodeSec(1), candidate, 2);
    t->CommitCandidate(2);
    t->FindLayer(2)->Get(0)->GetCurve()->SetDefaultValue(0.5f);

    ZFCurveNodeSnapshot* snapshot = ZFCurveNodeSnapshot::Create();
    ASSERT_NE(snapshot, nullptr);
    t->SaveState(snapshot);
    ASSERT_NE(snapshot->mNextLayer, nullptr);
    EXPECT_EQ(snapshot->mNextLayer->mLayerId, 2);
    EXPECT_EQ(snapshot->mChildren.GetCount(), 3);

    const ZFCurve* layerX = t->FindLayer(2)->Get(0)->GetCurve();
    const QelTime xTime = layerX->GetCachedTime();
    const double xValue = layerX->GetCachedValue();
    const double values[3] = {1, 1, 1};
    t->SetValue(NodeSec(9), values, 2);
    t->SetValue(NodeSec(9), values, 1);
    t->SetValue(NodeSec(9), values, 5);
    t->FindLayer(2)->Get(0)->GetCurve()->SetDefaultValue(3);
    EXPECT_EQ(ChainIds(t), (std::vector<int>{0, 1, 2, 5}));

    t->RestoreState(snapshot, true);
    EXPECT_EQ(ChainIds(t), (std::vector<int>{0, 2}));
    EXPECT_EQ(t->GetCacheState(), ZFCurveNode::kCandidateWritten);
    EXPECT_EQ(t->GetCachedTime(), NodeSec(1));
    EXPECT_EQ(t->GetCachedValues()[1], 6);
    EXPECT_EQ(layerX->GetCachedTime(), xTime);
    EXPECT_EQ(layerX->GetCachedValue(), xValue);
    EXPECT_EQ(layerX->GetDefaultValue(), 0.5f);
    // Saving again replaces the records.
    t->SaveState(snapshot);
    EXPECT_EQ(snapshot->mChildren.GetCount(), 3);
    ZFCurveNodeSnapshot::Destroy(snapshot);
}

} // namespace
