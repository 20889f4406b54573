#include "ZFCurveNodeTestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelVector4.h"

#include <cmath>
#include <vector>

namespace {

class ZFCurveNodeLayersTest : public ZFCurveNodeFixture {
protected:
    // Constant keys (one at 0 s) on each channel of a layer node.
    static void SetLayer(ZFCurveNode* layer, std::initializer_list<float> values)
    {
        int i = 0;
        for (float v : values) Keys(layer->Get(i++), {{0.0, v}});
    }
};

TEST_F(ZFCurveNodeLayersTest, AdditiveAndMultiplicativeLayersBlend)
{
    ZFCurveNode* t = Vector(kZFTypeLclTranslation, 1, 2, 3);
    ZFCurveNode* l1 = t->GetLayer(1, true);
    ZFCurveNode* l2 = t->GetLayer(2, true);
    ASSERT_NE(l1, nullptr);
    ASSERT_NE(l2, nullptr);
    EXPECT_EQ(ChainIds(t), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(l1->GetOwner(), t);
    // A fresh layer is neutral: empty curves whose default is the neutral value.
    EXPECT_EQ(l1->Get(0)->GetCurve()->GetKeyCount(), 0);
    double v[3];
    ASSERT_EQ(t->Evaluate(v, NodeSec(0), nullptr, false), v + 3);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
    SetLayer(l1, {10, 20, 30});
    SetLayer(l2, {100, 200, 300});
    t->Evaluate(v, NodeSec(0), nullptr, false);
    EXPECT_EQ(v[0], 111);
    EXPECT_EQ(v[1], 222);
    EXPECT_EQ(v[2], 333);
    EXPECT_EQ(t->EvaluateLayer(v, NodeSec(0), 1, nullptr), v + 3);
    EXPECT_EQ(v[1], 20);
    EXPECT_EQ(t->EvaluateLayer(v, NodeSec(0), 7, nullptr), v); // no such layer: nothing written
    EXPECT_EQ(t->GetKeyCount(true), 9);

    ZFCurveNode* s = Vector(kZFTypeLclScaling, 2, 3, 4);
    ZFCurveNode* m1 = s->GetLayer(1, true);
    EXPECT_EQ(m1->Get(2)->GetCurve()->GetDefaultValue(), 1.0f);
    s->Evaluate(v, NodeSec(0), nullptr, false);
    EXPECT_EQ(v[0], 2); // neutral multiplicative layer
    SetLayer(m1, {5, 0.5f, -1});
    SetLayer(s->GetLayer(2, true), {2, 2, 2});
    s->Evaluate(v, NodeSec(0), nullptr, false);
    EXPECT_EQ(v[0], 20);
    EXPECT_EQ(v[1], 3);
    EXPECT_EQ(v[2], -8);
    double neutral[4] = {9, 9, 9, 9};
    EXPECT_EQ(s->GetNeutralValues(neutral), neutral + 3);
    EXPECT_EQ(neutral[1], 1);
}

// Points through a matrix built from Euler angles, for comparing rotations without restating them.
QelVector4 Rotate(double x, double y, double z, const QelVector4& p)
{
    QelAffineMatrix m;
    m.SetRotation(QelVector4(x, y, z, 0));
    return m.TransformPoint(p);
}

TEST_F(ZFCurveNodeLayersTest, RotationLayersComposeBaseTimesLayer)
{
    ZFCurveNode* r = Vector(kZFTypeLclRotation, 90, 0, 0);
    SetLayer(r->GetLayer(1, true), {0, 0, 90});
    double v[3];
    ASSERT_EQ(r->Evaluate(v, NodeSec(0), nullptr, false), v + 3);
    // base x layer applies the layer first: Z 90 takes x to y, then X 90 takes y to z.
    const QelVector4 x = Rotate(v[0], v[1], v[2], QelVector4(1, 0, 0, 1));
    const QelVector4 y = Rotate(v[0], v[1], v[2], QelVector4(0, 1, 0, 1));
    EXPECT_NEAR(x.x, 0, 1e-9);
    EXPECT_NEAR(x.y, 0, 1e-9);
    EXPECT_NEAR(x.z, 1, 1e-9);
    EXPECT_NEAR(y.x, -1, 1e-9);
    EXPECT_NEAR(y.y, 0, 1e-9);
    EXPECT_NEAR(y.z, 0, 1e-9);
}

TEST_F(ZFCurveNodeLayersTest, QuaternionNodesAnswerEulerAnglesAndCacheThem)
{
    ZFCurveNode* q = Keep(ZFCurveNode::CreateForType(kZFTypeLclQuaternion, "Q"));
    q->SetLayerType(ZFCurveNode::kLayerQuaternion);
    ASSERT_EQ(q->GetCount(), 4);
    const float h = float(std::sqrt(0.5));
    SetLayer(q, {0, 0, h, h}); // 90 degrees about Z
    EXPECT_EQ(q->GetValueCount(), 3);
    double v[4] = {9, 9, 9, 9};
    ASSERT_EQ(q->Evaluate(v, NodeSec(0), nullptr, true), v + 3);
    EXPECT_NEAR(v[0], 0, 1e-4);
    EXPECT_NEAR(v[1], 0, 1e-4);
    EXPECT_NEAR(v[2], 90, 1e-4);
    EXPECT_EQ(v[3], 9);
    EXPECT_EQ(q->GetCacheStatus(), ZFCurveNode::kCacheValid);
    double again[3];
    q->EvaluateCached(again, NodeSec(0), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(again[i], v[i]);

    // A quaternion layer of 90 degrees about Z more.
    ZFCurveNode* layer = q->GetLayer(1, true);
    double neutral[4];
    EXPECT_EQ(layer->GetNeutralValues(neutral), neutral + 4);
    EXPECT_EQ(neutral[3], 1);
    SetLayer(layer, {0, 0, h, h});
    q->InvalidateCache(0, true);
    q->Evaluate(v, NodeSec(0), nullptr, true);
    EXPECT_NEAR(std::fabs(v[2]), 180, 1e-3);
}

TEST_F(ZFCurveNodeLayersTest, TimeWarpRemapsTime)
{
    ZFCurveNode* n = Keep(ZFCurveNode::Create("n", kZFTypeFloat, 1, 0));
    Keys(n, {{0.0, 0.0f}, {10.0, 100.0f}}); // cubic auto keys; compare with the curve itself
    ZFCurveNode* warp = ZFCurveNode::Create("warp", kZFTypeTimeWarp, 1, 0);
    Keys(warp, {{0.0, 1.0f}});
    warp->AddReference(); // held by the test as a builder would
    n->SetTimeWarp(warp);
    double v = 0;
    n->Evaluate(&v, NodeSec(7), nullptr, false);
    EXPECT_EQ(v, n->GetCurve()->Evaluate(NodeSec(1)));
    n->Evaluate(&v, NodeSec(3), nullptr, true);
    EXPECT_EQ(v, n->GetCurve()->Evaluate(NodeSec(1)));
    EXPECT_EQ(n->GetCachedTime(), NodeSec(1));

    // A hostile warp value (NaN) or a warp that warps itself does not crash or hang.
    Keys(warp, {{0.0, std::nanf("")}});
    n->Evaluate(&v, NodeSec(2), nullptr, false);
    warp->SetTimeWarp(warp);
    n->Evaluate(&v, NodeSec(2), nullptr, false);
    warp->SetTimeWarp(nullptr);
    ZFCurveNode::Release(warp);
}

TEST_F(ZFCurveNodeLayersTest, CacheAnswersUntilInvalidated)
{
    ZFCurveNode* n = Vector(kZFTypeLclTranslation, 1, 2, 3);
    double v[3];
    n->Evaluate(v, NodeSec(0), nullptr, true);
    Keys(n->Get(1), {{0.0, 50.0f}});
    n->Evaluate(v, NodeSec(0), nullptr, true);
    EXPECT_EQ(v[1], 2); // stale by design
    n->Evaluate(v, NodeSec(0), nullptr, false);
    EXPECT_EQ(v[1], 50);
    n->InvalidateCache(0, true);
    EXPECT_EQ(n->GetCacheStatus(), ZFCurveNode::kCacheInvalid);
    n->Evaluate(v, NodeSec(0), nullptr, true);
    EXPECT_EQ(v[1], 50);
    // Deleting keys invalidates the owner's cache.
    n->Evaluate(v, NodeSec(0), nullptr, true);
    EXPECT_TRUE(n->Get(1)->DeleteKeysAt(NodeSec(0), nullptr, 0));
    EXPECT_EQ(n->GetCacheStatus(), ZFCurveNode::kCacheInvalid);
}

TEST_F(ZFCurveNodeLayersTest, InsertingAndRemovingLayers)
{
    ZFCurveNode* n = Vector(kZFTypeLclTranslation, 0, 0, 0);
    n->GetLayer(2, true);
    n->GetLayer(5, true);
    ASSERT_EQ(ChainIds(n), (std::vector<int>{0, 2, 5}));
    ZFCurveNode* five = n->FindLayer(5);
    n->InsertLayer(3);
    EXPECT_EQ(ChainIds(n), (std::vector<int>{0, 2, 3, 5}));
    EXPECT_EQ(n->FindLayer(5), five); // the old successor was kept and linked behind
    n->InsertLayer(5);
    EXPECT_EQ(ChainIds(n), (std::vector<int>{0, 2, 3, 5}));
    EXPECT_EQ(n->FindLayerBefore(4)->GetLayerId(), 3);
    EXPECT_EQ(n->FindLayerInChain(4), nullptr);
    ZFCurveNode* three = n->RemoveLayer(3, false);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->GetNextLayer(), nullptr);
    ZFCurveNode::Destroy(three);
    EXPECT_EQ(n->RemoveLayer(2, true), nullptr);
    EXPECT_EQ(ChainIds(n), (std::vector<int>{0, 5}));
    EXPECT_EQ(n->RemoveLayer(0, true), nullptr);

    ZFCurveNode* flat = Vector(kZFTypeLclTranslation, 0, 0, 0);
    flat->SetLayered(false);
    EXPECT_FALSE(flat->Get(0)->IsLayered());
    EXPECT_EQ(flat->GetLayer(7, true), flat);
    EXPECT_EQ(flat->CreateLayer(1, true), nullptr);
    EXPECT_EQ(flat->GetNextLayer(), nullptr);
}

TEST_F(ZFCurveNodeLayersTest, SyncLayersMatchesTheSourceChain)
{
    ZFCurveNode* source = Vector(kZFTypeLclTranslation, 0, 0, 0);
    SetLayer(source->GetLayer(1, true), {1, 1, 1});
    SetLayer(source->GetLayer(3, true), {3, 3, 3});
    ZFCurveNode* target = Vector(kZFTypeLclTranslation, 0, 0, 0);
    target->GetLayer(2, true);
    target->GetLayer(3, true);
    target->SyncLayers(source, false);
    EXPECT_EQ(ChainIds(target), (std::vector<int>{0, 1, 3}));
    double v[3];
    target->EvaluateLayer(v, NodeSec(0), 3, nullptr);
    EXPECT_EQ(v[0], 3);
    target->EvaluateLayer(v, NodeSec(0), 1, nullptr);
    EXPECT_EQ(v[2], 1);
    // The copies own their curves.
    EXPECT_NE(target->FindLayer(1)->Get(0)->GetCurve(), source->FindLayer(1)->Get(0)->GetCurve());
    source->RemoveLayer(3, true);
    target->SyncLayers(source, false);
    EXPECT_EQ(ChainIds(target), (std::vector<int>{0, 1}));

    ZFCurveNode* copy = Keep(source->CloneRangeWithLayers(NodeSec(-1), NodeSec(1)));
    EXPECT_EQ(ChainIds(copy), (std::vector<int>{0, 1}));
    ZFCurveNode* into = Vector(kZFTypeLclTranslation, 0, 0, 0);
    EXPECT_EQ(into->CopyIntoLayer(4, source->FindLayer(1))->GetLayerId(), 4);
    into->Evaluate(v, NodeSec(0), nullptr, false);
    EXPECT_EQ(v[0], 1);
}

TEST_F(ZFCurveNodeLayersTest, MarkingAndLockingFollowLayers)
{
    ZFCurveNode* n = Vector(kZFTypeLclTranslation, 0, 0, 0);
    ZFCurveNode* l = n->GetLayer(1, true);
    n->SetMarked(true, false, true, 1);
    EXPECT_TRUE(n->Get(1)->IsMarked());
    EXPECT_TRUE(l->Get(1)->IsMarkedWithCurve());
    EXPECT_FALSE(n->IsMarked());
    n->SetMarked(true, false, false, 9); // no such channel: nothing marked
    EXPECT_FALSE(n->Get(2)->IsMarked());
    n->Lock();
    EXPECT_TRUE(l->Get(2)->IsLocked());
    n->Unlock();
    EXPECT_FALSE(l->IsLocked());
    n->SetQuaternionInterpolation(2);
    EXPECT_EQ(l->GetQuaternionInterpolation(), 2);
    n->SetRotationOrder(4);
    EXPECT_EQ(l->GetRotationOrder(), 4);
}

} // namespace
