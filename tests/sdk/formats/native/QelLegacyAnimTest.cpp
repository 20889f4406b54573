// Legacy animation support: curve and curve-node handles, animated queries, shared animation,
// merged core layers, takes split from a stack, and curve comparison and re-keying.
#include "../../object/QelObjectTestSupport.h"

#include "sdk/animation/QelAnimCurveFilterResample.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/formats/native/QelCurveHandle.h"
#include "sdk/formats/native/QelCurveNodeHandle.h"
#include "sdk/formats/native/QelLegacyAnim.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "../../animation/ZFCurveTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Flag = ZFCurveKeyFlag;

class LegacyAnimTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        scene = QelScene::Create(manager, "scene");
        stack = QelAnimStack::CreateInContainer(scene, "Take");
        layer = QelAnimLayer::CreateInContainer(scene, "Base");
        node = QelNode::Create(manager, "node");
        ASSERT_TRUE(scene && stack && layer && node && stack->AddMember(layer));
    }
    // A curve on the channel of the property's curve node in the layer, with (seconds, value) keys.
    QelAnimCurve* Animate(QelProperty& property, int channel, std::initializer_list<std::pair<double, float>> keys,
                          QelAnimLayer* in = nullptr)
    {
        QelAnimCurveNode* curveNode = property.GetCurveNode(in ? in : layer, true);
        if (!curveNode) return nullptr;
        QelAnimCurve* curve = curveNode->CreateCurve(curveNode->GetName(), channel);
        if (!curve) return nullptr;
        for (const auto& [t, v] : keys) curve->KeySetValue(curve->KeyAddDefault(Sec(t)), v);
        return curve;
    }
    QelAnimCurveZFCurve* Curve(std::initializer_list<std::pair<double, float>> keys)
    {
        QelAnimCurveZFCurve* curve = QelAnimCurveZFCurve::Create(manager, "curve");
        for (const auto& [t, v] : keys) curve->KeySetValue(curve->KeyAddDefault(Sec(t)), v);
        return curve;
    }

    QelScene* scene = nullptr;
    QelAnimStack* stack = nullptr;
    QelAnimLayer* layer = nullptr;
    QelNode* node = nullptr;
};

TEST_F(LegacyAnimTest, CurveHandlesAnswerForCoresAndObjects)
{
    // Not a curve object: empty.
    const QelCurveHandle none = QelCurveHandle::FromObject(layer);
    EXPECT_EQ(none.GetCurve(), nullptr);
    EXPECT_EQ(none.GetKeyCount(), 0);
    EXPECT_EQ(none.GetDefaultValue(), 0.0f);
    EXPECT_EQ(none.GetPreExtrapolation(), 1);
    EXPECT_EQ(none.GetPostExtrapolationCount(), 0);

    QelAnimCurveZFCurve* object = Curve({{0, 1}, {1, 2}});
    object->SetPostExtrapolation(ZFCurve::kExtrapolationRepetition);
    object->SetPostExtrapolationCount(3);
    QelCurveHandle handle = QelCurveHandle::FromObject(object);
    ASSERT_TRUE(handle.IsObject());
    EXPECT_EQ(handle.GetKeyCount(), 2);
    EXPECT_EQ(handle.GetPostExtrapolation(), ZFCurve::kExtrapolationRepetition); // the object's own values
    EXPECT_EQ(handle.GetPostExtrapolationCount(), 3);
    handle.SetDefaultValue(4);
    EXPECT_EQ(object->PeekZFCurve()->GetDefaultValue(), 4.0f);

    // A bare core copied into the object; then handed to it.
    ZFCurve* core = ZFCurve::Create();
    core->AppendKey(Sec(0), 7);
    core->SetPreExtrapolation(ZFCurve::kExtrapolationMirror, 2);
    QelCurveHandle bare = QelCurveHandle::FromCurve(core);
    EXPECT_FALSE(bare.IsObject());
    bare.CopyTo(object);
    EXPECT_EQ(object->KeyGetCount(), 1);
    EXPECT_EQ(object->GetPreExtrapolation(), ZFCurve::kExtrapolationMirror);
    EXPECT_EQ(handle.GetPreExtrapolationCount(), 2);
    bare.SetCurve(nullptr); // cores take no curve
    handle.SetCurve(core);
    EXPECT_EQ(object->PeekZFCurve(), core);
    handle.Destroy();
    EXPECT_EQ(handle.GetCurve(), nullptr);
}

TEST_F(LegacyAnimTest, CurveNodeHandlesWalkChannelsLayersAndTimeWarps)
{
    EXPECT_EQ(QelCurveNodeHandle().GetChildCount(), 0);
    EXPECT_EQ(QelCurveNodeHandle().GetName(), nullptr);
    QelCurveNodeHandle t(ZFCurveNode::CreateForType(kZFTypeLclTranslation, "T"));
    t.Get()->CreateCurves();
    EXPECT_EQ(t.GetChildCount(), 3);
    EXPECT_TRUE(t.GetChild(3).IsEmpty());
    EXPECT_STREQ(t.FindChild("y").GetName(), "Y");
    EXPECT_TRUE(t.FindChild(nullptr).IsEmpty());
    EXPECT_EQ(t.GetChannelCurve(-1), nullptr); // the node's own curve: none
    EXPECT_NE(t.GetChannelCurve(2), nullptr);
    EXPECT_EQ(t.GetChannelCurve(3), nullptr);
    ZFCurve* replacement = ZFCurve::Create();
    t.SetChannelCurve(replacement, 1);
    EXPECT_EQ(t.GetChannelCurve(1), replacement);
    t.SetChannelCurve(ZFCurve::Create(), -1);
    EXPECT_NE(t.GetChannelCurve(-1), nullptr);
    t.Get()->GetLayer(2, true);
    EXPECT_EQ(t.GetLayer(2).Get()->GetLayerId(), 2);
    EXPECT_TRUE(t.GetLayer(1).IsEmpty());

    // A time warp over a curve object's core: named after the object, one use for its creator.
    QelAnimCurveZFCurve* object = Curve({{0, 0}, {1, 2}});
    EXPECT_TRUE(QelCurveNodeHandle::CreateTimeWarp(layer, "x").IsEmpty());
    QelCurveNodeHandle warp = QelCurveNodeHandle::CreateTimeWarp(object, "fallback");
    ASSERT_FALSE(warp.IsEmpty());
    EXPECT_STREQ(warp.GetName(), "curve");
    EXPECT_EQ(warp.Get()->GetType(), kZFTypeTimeWarp);
    EXPECT_EQ(warp.GetChannelCurve(-1), object->PeekZFCurve());
    EXPECT_EQ(warp.Get()->GetReferenceCount(), 1);
    t.Get()->SetTimeWarp(warp.Get());
    EXPECT_EQ(t.GetTimeWarp().Get(), warp.Get());
    t.Destroy(); // releases its use of the warp
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(warp.Get()->GetReferenceCount(), 1);
    warp.Destroy(); // the core stays with its object
    EXPECT_EQ(object->KeyGetCount(), 2);
    EXPECT_EQ(object->Evaluate(Sec(1)), 2.0f);
}

TEST_F(LegacyAnimTest, TimeWarpsComeFromTheScenesTableForTheStack)
{
    QelAnimCurveNode* curveNode = node->LclTranslation.GetCurveNode(layer, true);
    ASSERT_NE(curveNode, nullptr);
    QelAnimCurveZFCurve* warpCurve = Curve({{0, 0}, {1, 1}});
    ASSERT_TRUE(curveNode->GetRootProperty().ConnectSourceObject(warpCurve));
    QelIdMap* table = scene->AddTakeTimeWarpSet("Take");
    ASSERT_NE(table, nullptr);
    table->Add(5, warpCurve);
    ZFCurveNode* warp = ZFCurveNode::Create("warp", kZFTypeTimeWarp, 0, 0);
    warp->AddReference();
    QelIdMap set;
    set.Add(5, warp);

    QelCurveNodeHandle held = QelCurveNodeHandle::Create("held");
    held.ApplyTimeWarp(curveNode, &set);
    EXPECT_EQ(held.Get()->GetTimeWarp(), warp);
    EXPECT_EQ(warp->GetReferenceCount(), 2);
    // Another stack's name finds nothing: the warp stays.
    stack->SetName("Other");
    held.ApplyTimeWarp(curveNode, nullptr);
    held.ApplyTimeWarp(curveNode, &set);
    EXPECT_EQ(held.Get()->GetTimeWarp(), warp);
    held.Destroy();
    // The set resolves the channel records' ids while a scope holds it, on this thread only; an
    // inner scope gives the outer set back when it ends.
    {
        const QelTimeWarpScope scope(&set);
        EXPECT_EQ(ZFCurveNode::FindTimeWarp(5), warp);
        ZFCurveNode* seenElsewhere = warp;
        std::thread([&] { seenElsewhere = ZFCurveNode::FindTimeWarp(5); }).join();
        EXPECT_EQ(seenElsewhere, nullptr);
        {
            QelIdMap other;
            const QelTimeWarpScope inner(&other);
            EXPECT_EQ(ZFCurveNode::FindTimeWarp(5), nullptr);
        }
        EXPECT_EQ(ZFCurveNode::FindTimeWarp(5), warp);
    }
    EXPECT_EQ(ZFCurveNode::FindTimeWarp(5), nullptr);
    ZFCurveNode::Release(warp);
}

TEST_F(LegacyAnimTest, AnimatedQueriesLookAtFirstCurvesWithKeys)
{
    EXPECT_FALSE(QelLegacyAnim::IsObjectAnimated(node));
    EXPECT_FALSE(QelLegacyAnim::IsObjectAnimated(nullptr));
    ASSERT_NE(Animate(node->LclRotation, 1, {{0, 5}}), nullptr);
    EXPECT_TRUE(QelLegacyAnim::IsObjectAnimated(node));
    EXPECT_FALSE(QelLegacyAnim::IsPropertyAnimated(node, nullptr, "Y"));
    EXPECT_TRUE(QelLegacyAnim::IsPropertyAnimated(node, "Lcl Rotation", "Y"));
    EXPECT_FALSE(QelLegacyAnim::IsPropertyAnimated(node, "Lcl Rotation", nullptr)); // channel 0 has no curve
    EXPECT_FALSE(QelLegacyAnim::IsPropertyAnimated(node, "Lcl Rotation", "W"));
    EXPECT_FALSE(QelLegacyAnim::IsPropertyAnimated(node, "Lcl Translation", "X"));
    EXPECT_FALSE(QelLegacyAnim::IsPropertyAnimated(node, "NoSuchProperty", "X"));
}

TEST_F(LegacyAnimTest, SharedAnimationConnectsTheSameCurves)
{
    QelAnimLayer* second = QelAnimLayer::CreateInContainer(scene, "Second");
    ASSERT_TRUE(stack->AddMember(second));
    QelAnimCurve* curve = Animate(node->LclScaling, 2, {{0, 3}});
    ASSERT_NE(curve, nullptr);
    QelLegacyAnim::ShareAnimation(node->LclTranslation, node->LclScaling, stack);
    QelAnimCurveNode* shared = node->LclTranslation.GetCurveNode(layer, false);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetCurve(2), curve);
    EXPECT_EQ(node->LclTranslation.GetCurveNode(second, false), nullptr); // no source node there
}

TEST_F(LegacyAnimTest, TakesKeepTheKeysOfTheirSpan)
{
    Animate(node->LclTranslation, 0, {{0.5, 1}, {1.0, 2}, {2.0, 3}, {2.0001, 4}, {3.0, 5}});
    layer->Weight.Set(50.0);
    const QelLegacyTake takes[] = {{"One", Sec(1), Sec(2)}, {"All", Sec(0), Sec(10)}};
    QelArray<QelAnimStack*> made;
    EXPECT_EQ(QelLegacyAnim::SplitTakes(scene, takes, 2, stack, made), QelLegacyAnim::kSplitDone);
    ASSERT_EQ(made.GetCount(), 2);
    EXPECT_STREQ(made[0]->GetName(), "One");
    EXPECT_EQ(made[0]->GetLocalTimeSpan().GetStop(), Sec(2));
    EXPECT_EQ(made[0]->GetReferenceTimeSpan().GetStart(), Sec(1));
    ASSERT_EQ(made[0]->GetLayerCount(), 1);
    QelAnimLayer* copied = made[0]->GetLayer(0);
    EXPECT_STREQ(copied->GetName(), "Base");
    EXPECT_EQ(copied->GetWeight(), 50.0);
    QelAnimCurveNode* curveNode = node->LclTranslation.GetCurveNode(copied, false);
    ASSERT_NE(curveNode, nullptr);
    const QelAnimCurve* kept = curveNode->GetCurve(0);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->KeyGetCount(), 2); // 1 s and exactly 2 s; 2.0001 s is out
    EXPECT_EQ(kept->KeyGetTime(1), Sec(2));
    EXPECT_EQ(kept->KeyGetValue(1), 3.0f);
    EXPECT_EQ(node->LclTranslation.GetCurveNode(made[1]->GetLayer(0), false)->GetCurve(0)->KeyGetCount(), 5);

    QelArray<QelAnimStack*> none;
    EXPECT_EQ(QelLegacyAnim::SplitTakes(nullptr, takes, 2, stack, none), QelLegacyAnim::kSplitNothingToDo);
    EXPECT_EQ(QelLegacyAnim::SplitTakes(scene, takes, 0, stack, none), QelLegacyAnim::kSplitNothingToDo);
    EXPECT_EQ(QelLegacyAnim::SplitTakes(scene, takes, 2, nullptr, none), QelLegacyAnim::kSplitNothingToDo);
    EXPECT_EQ(QelLegacyAnim::SplitTakes(scene, takes, -1, stack, none), QelLegacyAnim::kSplitDone);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(LegacyAnimTest, CurvesCompareByKeysAndTangents)
{
    QelAnimCurveZFCurve* a = Curve({{0, 1}, {1, 2}, {2, 0}});
    QelAnimCurveZFCurve* b = Curve({{0, 1}, {1, 2}, {2, 0}});
    EXPECT_TRUE(QelLegacyAnim::CurvesEqual(a, b));
    EXPECT_FALSE(QelLegacyAnim::CurvesEqual(a, nullptr));
    b->KeySetTangentMode(1, Flag::kTangentUser);
    EXPECT_FALSE(QelLegacyAnim::CurvesEqual(a, b));
}

TEST_F(LegacyAnimTest, RekeyingSamplesEveryPeriod)
{
    QelAnimCurveZFCurve* source = Curve({{0, 0}, {1, 10}});
    for (int i = 0; i < 2; ++i) source->KeySetInterpolation(i, Flag::kLinear);
    QelAnimCurveZFCurve* target = Curve({{5, 5}});
    QelLegacyAnim::RekeyInto(source, target, Sec(0), Sec(1), Sec(0.3), Flag::kLinear, 0, true);
    ASSERT_EQ(target->KeyGetCount(), 5); // 0, 0.3, 0.6, 0.9 and the end
    EXPECT_NEAR(target->KeyGetValue(2), 6.0, 1e-4);
    EXPECT_EQ(target->KeyGetTime(4), Sec(1));
    EXPECT_EQ(target->KeyGetInterpolation(1), Flag::kLinear);
    QelLegacyAnim::RekeyInto(source, target, Sec(1), Sec(1), Sec(0.3), Flag::kLinear, 0, true);
    EXPECT_EQ(target->KeyGetCount(), 5); // start not before stop: nothing

    QelLegacyAnim::RekeyKeepingTangents(source, target, Sec(0), Sec(1), Sec(0.5), false);
    ASSERT_EQ(target->KeyGetCount(), 3);
    EXPECT_EQ(target->KeyGetInterpolation(1), Flag::kLinear); // from the source key it falls on

    // In place from the first key, the start snapped up to a multiple of the period.
    QelAnimCurveZFCurve* curve = Curve({{0.1, 0}, {1, 9}});
    QelLegacyAnim::RekeyInPlace(curve, Sec(0.25), QelTime(QelTime::kMinusInfinite), QelTime(QelTime::kInfinite), true);
    ASSERT_EQ(curve->KeyGetCount(), 4); // 0.25, 0.5, 0.75, 1
    EXPECT_EQ(curve->KeyGetTime(0), Sec(0.25));
    EXPECT_EQ(curve->KeyGetTime(3), Sec(1));
    EXPECT_EQ(curve->KeyGetValue(3), 9.0f);

    // A stop off the grid gets no key of its own, snapped or not.
    for (const bool snap : {true, false}) {
        SCOPED_TRACE(snap);
        QelAnimCurveZFCurve* late = Curve({{snap ? 0.1 : 0.0, 1}, {1.1, 11}});
        QelLegacyAnim::RekeyInPlace(late, Sec(0.25), QelTime(QelTime::kMinusInfinite), QelTime(QelTime::kInfinite), snap);
        ASSERT_EQ(late->KeyGetCount(), snap ? 4 : 5);
        for (int k = 0; k < late->KeyGetCount(); ++k)
            EXPECT_EQ(late->KeyGetTime(k), Sec(snap ? 0.25 * (k + 1) : 0.25 * k)) << k;
    }
}

TEST_F(LegacyAnimTest, MergedCoreLayersLandInTheBaseCurves)
{
    QelAnimCurve* x = Animate(node->LclTranslation, 0, {{0, 0}, {1, 10}});
    ASSERT_NE(x, nullptr);
    QelAnimCurveNode* curveNode = node->LclTranslation.GetCurveNode(layer, false);
    ZFCurveNode* tree = curveNode->GetZFCurveNode(false);
    ASSERT_NE(tree, nullptr);
    ZFCurveNode* over = tree->GetLayer(1, true);
    ASSERT_NE(over, nullptr);
    over->Get(0)->GetCurve()->AppendKey(Sec(0), 5.0f);
    over->Get(0)->GetCurve()->AppendKey(Sec(1), 5.0f);
    const QelTime half = Sec(0.5);
    double before[3];
    tree->Evaluate(before, half, nullptr, false);

    const bool reduce = ZFCurveNode::GetReduceKeysAfterConversion();
    ZFCurveNode::SetReduceKeysAfterConversion(false);
    QelLegacyAnim::MergeLayers(node, layer);
    ZFCurveNode::SetReduceKeysAfterConversion(reduce);
    // The curve object keeps its core and holds the plotted sum: 31 samples to 1 s and one after.
    ASSERT_EQ(x->KeyGetCount(), 32);
    EXPECT_NEAR(x->Evaluate(half), before[0], 1e-3);
    EXPECT_NEAR(x->KeyGetValue(0), 5.0, 1e-6);
    QelLegacyAnim::MergeLayers(nullptr, layer);
    QelLegacyAnim::MergeLayers(node, nullptr);
}

TEST(LegacyTimeShiftFilter, KeepsAScaleBesideItsShift)
{
    QelAnimCurveFilterTSS filter;
    EXPECT_EQ(filter.GetScale(), 1.0);
    filter.SetScale(2.5);
    filter.SetShift(QelTime(7));
    EXPECT_EQ(filter.GetScale(), 2.5);
    filter.Reset();
    EXPECT_EQ(filter.GetScale(), 1.0);
    EXPECT_EQ(filter.GetShift(), QelTime(0));
}

} // namespace
