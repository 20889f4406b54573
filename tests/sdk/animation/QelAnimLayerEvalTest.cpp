// Layers through the classic evaluator: the first layer writes, later layers fold in by weight and
// blend mode, muted layers are skipped, the bypass bits force override, an animated weight is read
// at the time, and property values fold every layer in.
#include "QelAnimLayerTestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/object/QelValueHolder.h"
#include "sdk/scene/QelLimits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using AnimLayerEvalTest = AnimLayerSceneTest;

const QelTime kOneSecond(QelTime::kTicksPerSecond);

TEST_F(AnimLayerEvalTest, AnimationThroughTheBaseLayerEqualsTheSameStaticTransform)
{
    QelNode* parent = QelNode::Create(manager, "parent");
    ASSERT_TRUE(parent->AddChild(node));
    parent->LclTranslation.Set(QelDouble3(0, 5, 0));
    parent->LclRotation.Set(QelDouble3(0, 30, 0));
    node->SetRotationPivot(0, QelVector4(0, 1, 0, 0));
    node->SetScalingOffset(0, QelVector4(0.5, 0, 0, 0));
    node->InheritType.Set(1);
    // The base layer writes whatever its weight and mode say.
    base->Weight.Set(50.0);
    base->BlendMode.Set(1);
    Animate(base, node->LclTranslation, {1, 2, 3});
    Animate(base, node->LclRotation, {10, 20, 30});
    Animate(base, node->LclScaling, {2, 3, 4});
    const QelAffineMatrix animated = evaluator->GetNodeGlobalTransform(node, QelTime(7));
    EXPECT_XYZ_NEAR(Translation(QelTime(7)), 1, 2, 3);

    // The same values as static ones, through an evaluator without stack.
    node->LclTranslation.Set(QelDouble3(1, 2, 3));
    node->LclRotation.Set(QelDouble3(10, 20, 30));
    node->LclScaling.Set(QelDouble3(2, 3, 4));
    const QelAffineMatrix still = manager->GetDefaultEvaluator()->GetNodeGlobalTransform(node, QelTime(7));
    EXPECT_EQ(animated.Compare(still, 1e-12), 0);
}

TEST_F(AnimLayerEvalTest, WithoutAnimationOrAtTheUnsetTimeTheStaticValuesStand)
{
    node->LclTranslation.Set(QelDouble3(4, 5, 6));
    EXPECT_XYZ_NEAR(Translation(), 4, 5, 6);
    Animate(base, node->LclTranslation, {1, 2, 3});
    EXPECT_XYZ_NEAR(Translation(QelTime(QelTime::kInfinite)), 4, 5, 6);
    EXPECT_XYZ_NEAR(Translation(), 1, 2, 3);
    // Only the translation is animated: the rotation and scaling keep their values.
    EXPECT_XYZ_NEAR(Scaling(), 1, 1, 1);
}

TEST_F(AnimLayerEvalTest, LimitsClampTheBlendedValue)
{
    Animate(base, node->LclTranslation, {6, 0, 0});
    Animate(layer, node->LclTranslation, {2, 0, 0});
    QelLimits& limits = node->GetTranslationLimits();
    limits.SetMaxActive(true, false, false);
    limits.SetMax(QelDouble3(5, 0, 0));
    node->TranslationActive.Set(true);
    EXPECT_XYZ_NEAR(Translation(), 5, 0, 0);
    node->TranslationActive.Set(false);
    EXPECT_XYZ_NEAR(Translation(), 8, 0, 0);
}

TEST_F(AnimLayerEvalTest, TranslationBlendModesFoldTheSecondLayerByItsWeight)
{
    Animate(base, node->LclTranslation, {1, 1, 1});
    Animate(layer, node->LclTranslation, {2, 4, 6});
    layer->Weight.Set(50.0);
    struct Case {
        int mode;
        int bypass; // value type whose bypass bit is set, 0 for none
        double x, y, z;
    };
    const Case cases[] = {
        {0, 0, 2, 3, 4},       // additive
        {1, 0, 1, 2, 3},       // override
        {2, 0, 1.5, 2.5, 3.5}, // override-passthrough
        {7, 0, 1, 1, 1},       // unknown: unchanged
        {0, 14, 1, 2, 3},      // a vector's bypass bit makes additive an override
        {0, 12, 2, 3, 4},      // another type's bit does not
    };
    for (const Case& c : cases) {
        layer->BlendMode.Set(c.mode);
        layer->SetBlendModeBypass(24, false);
        if (c.bypass) layer->SetBlendModeBypass(c.bypass, true);
        EXPECT_XYZ_NEAR(Translation(), c.x, c.y, c.z);
    }
}

TEST_F(AnimLayerEvalTest, MutedLayersAreSkippedAndSoloIsOnlyCarried)
{
    Animate(base, node->LclTranslation, {10, 10, 10});
    Animate(layer, node->LclTranslation, {1, 2, 3});
    EXPECT_XYZ_NEAR(Translation(), 11, 12, 13);

    // A muted first layer: the second one still blends, onto the reset value 0.
    base->Mute.Set(true);
    EXPECT_XYZ_NEAR(Translation(), 1, 2, 3);

    base->Mute.Set(false);
    layer->Mute.Set(true);
    EXPECT_XYZ_NEAR(Translation(), 10, 10, 10);

    layer->Mute.Set(false);
    layer->Solo.Set(true);
    base->Lock.Set(true);
    EXPECT_XYZ_NEAR(Translation(), 11, 12, 13);

    // Every layer muted: the static value.
    base->Mute.Set(true);
    layer->Mute.Set(true);
    node->LclTranslation.Set(QelDouble3(7, 8, 9));
    EXPECT_XYZ_NEAR(Translation(), 7, 8, 9);
}

TEST_F(AnimLayerEvalTest, ScalingFoldsByPowersOrAdditively)
{
    Animate(base, node->LclScaling, {2, 2, 2});
    Animate(layer, node->LclScaling, {3, 3, 3});
    EXPECT_XYZ_NEAR(Scaling(), 6, 6, 6);
    layer->Weight.Set(50.0);
    const double root3 = 2.0 * std::sqrt(3.0);
    EXPECT_XYZ_NEAR(Scaling(), root3, root3, root3);
    layer->ScaleAccumulationMode.Set(1);
    EXPECT_XYZ_NEAR(Scaling(), 3.5, 3.5, 3.5);
}

TEST_F(AnimLayerEvalTest, AScalingAnimatedOnlyInALaterLayerStartsFromZero)
{
    node->LclScaling.Set(QelDouble3(5, 5, 5));
    Animate(layer, node->LclScaling, {3, 3, 3});
    EXPECT_XYZ_NEAR(Scaling(), 0, 0, 0);
    layer->ScaleAccumulationMode.Set(1);
    EXPECT_XYZ_NEAR(Scaling(), 3, 3, 3);
}

TEST_F(AnimLayerEvalTest, RotationsFoldAsQuaternionsByLayerOrPerChannel)
{
    Animate(base, node->LclRotation, {0, 0, 90});
    Animate(layer, node->LclRotation, {0, 0, 90});
    // By layer: a half turn about Z, whichever equivalent angles come out.
    QelAffineMatrix expected;
    expected.SetEulerXYZ(QelVector4(0, 0, 180, 0));
    QelAffineMatrix actual;
    actual.SetEulerXYZ(Rotation());
    EXPECT_EQ(actual.Compare(expected, 1e-9), 0);

    layer->BlendMode.Set(1);
    layer->Weight.Set(50.0);
    EXPECT_XYZ_NEAR(Rotation(), 0, 0, 45);

    // By channel, an unknown mode leaves the angles alone; by layer it gives the identity.
    layer->BlendMode.Set(3);
    layer->RotationAccumulationMode.Set(1);
    EXPECT_XYZ_NEAR(Rotation(), 0, 0, 90);
    layer->RotationAccumulationMode.Set(0);
    EXPECT_XYZ_NEAR(Rotation(), 0, 0, 0);
}

TEST_F(AnimLayerEvalTest, AnAnimatedWeightIsReadAtTheTime)
{
    Animate(base, node->LclTranslation, {0, 0, 0});
    Animate(layer, node->LclTranslation, {4, 8, 12});
    // The weight goes from 0 % at time 0 up by 25 % per second.
    Animate(layer, layer->Weight, {0}, {25});
    EXPECT_XYZ_NEAR(Translation(QelTime(0)), 0, 0, 0);
    EXPECT_XYZ_NEAR(Translation(kOneSecond), 1, 2, 3);
    EXPECT_XYZ_NEAR(Translation(QelTime(2 * QelTime::kTicksPerSecond)), 2, 4, 6);
}

TEST_F(AnimLayerEvalTest, AOneChannelCurveNodeFoldsIntoTheFirstValueOnly)
{
    node->LclTranslation.Set(QelDouble3(1, 1, 1));
    Animate(base, node->LclTranslation, {1, 1, 1});
    Animate(layer, node->LclTranslation, {5});
    EXPECT_XYZ_NEAR(Translation(), 6, 1, 1);
}

TEST_F(AnimLayerEvalTest, ABaseCurveNodeWiderThanTheRunningVectorWritesItsFirstFourChannels)
{
    Animate(base, node->LclTranslation, {1, 2, 3, 4, 5, 6, 7});
    Animate(layer, node->LclTranslation, {1, 1, 1, 1, 1, 1, 1});
    EXPECT_XYZ_NEAR(Translation(), 2, 3, 4);
}

TEST_F(AnimLayerEvalTest, ResultsFollowTheTimeAndAreComputedOncePerTime)
{
    QelAnimCurveNode* curveNode = Animate(base, node->LclTranslation, {0, 0, 0}, {1, 2, 3});
    const QelVector4& first = evaluator->GetNodeLocalTranslation(node, kOneSecond);
    EXPECT_XYZ_NEAR(first, 1, 2, 3);
    // Cached for the time: a second request computes nothing.
    EXPECT_TRUE(evaluator->IsNodeEvaluated(node));
    EXPECT_EQ(&evaluator->GetNodeLocalTranslation(node, kOneSecond), &first);
    // A key edit drops the result: the next request at the same time sees the new key.
    QelAnimCurve* x = curveNode->GetCurve(0);
    ASSERT_NE(x, nullptr);
    x->KeySetValue(1, 200.0f);
    EXPECT_FALSE(evaluator->IsNodeEvaluated(node));
    EXPECT_XYZ_NEAR(evaluator->GetNodeLocalTranslation(node, kOneSecond), 2, 2, 3);
    EXPECT_XYZ_NEAR(evaluator->GetNodeLocalTranslation(node, QelTime(3 * QelTime::kTicksPerSecond)), 6, 6, 9);
}

TEST_F(AnimLayerEvalTest, CurveNodeLookupsAreRememberedUntilThePropertyIsInvalidated)
{
    QelAnimCurveNode* first = Animate(base, node->LclTranslation, {1, 2, 3});
    EXPECT_EQ(evaluator->GetPropertyCurveNode(node->LclTranslation, base), first);
    EXPECT_EQ(evaluator->GetPropertyCurveNode(node->LclTranslation, layer), nullptr);
    EXPECT_TRUE(evaluator->HasCurveNode(node->LclTranslation, base));

    // A curve node connected to the property but in no layer of the stack does not count.
    Animate(nullptr, node->LclRotation, {45, 0, 0});
    EXPECT_XYZ_NEAR(Rotation(), 0, 0, 0);

    // Connecting and disconnecting curve nodes invalidates the property by itself.
    node->LclTranslation.DisconnectSourceObject(first);
    EXPECT_EQ(evaluator->GetPropertyCurveNode(node->LclTranslation, base), nullptr);
    QelAnimCurveNode* second = Animate(base, node->LclTranslation, {4, 5, 6});
    EXPECT_EQ(evaluator->GetPropertyCurveNode(node->LclTranslation, base), second);
    EXPECT_XYZ_NEAR(Translation(), 4, 5, 6);
}

TEST_F(AnimLayerEvalTest, PropertyValuesFoldEveryLayerTheFirstOneIncluded)
{
    Animate(base, node->LclTranslation, {2, 4, 6});
    base->Weight.Set(50.0);
    const QelPropertyEvalState* state = evaluator->GetPropertyEvalState(node->LclTranslation, QelTime(0));
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->evaluated);
    const QelValueHolder* value = evaluator->GetPropertyValue(node->LclTranslation, QelTime(0));
    ASSERT_EQ(value, state->GetValue());
    EXPECT_EQ(value->GetValueType(), kQelValueVector);
    EXPECT_EQ(value->GetComponentCount(), 3);
    const QelDouble3 v = value->Get<QelDouble3>();
    EXPECT_DOUBLE_EQ(v[0], 1.0);
    EXPECT_DOUBLE_EQ(v[1], 2.0);
    EXPECT_DOUBLE_EQ(v[2], 3.0);
    // The node's own evaluation writes the first layer as it is.
    EXPECT_XYZ_NEAR(Translation(), 2, 4, 6);

    // A scalar over two layers, the second one additive at full weight.
    QelTestObject* object = NewTestObject("object");
    QelProperty size = object->FindProperty("Size");
    ASSERT_TRUE(size.IsValid());
    EXPECT_DOUBLE_EQ(evaluator->GetPropertyValue(size, QelTime(0))->Get<double>(), kTestSizeDefault);
    Animate(base, size, {8});
    Animate(layer, size, {1});
    EXPECT_DOUBLE_EQ(evaluator->GetPropertyValue(size, QelTime(0))->Get<double>(), 5.0);
    // Static at the unset time.
    EXPECT_DOUBLE_EQ(evaluator->GetPropertyValue(size, QelTime(QelTime::kInfinite))->Get<double>(), kTestSizeDefault);
}

TEST_F(AnimLayerEvalTest, PropertiesWithoutNumbersAreNotEvaluated)
{
    const QelPropertyEvalState* text = evaluator->GetPropertyEvalState(stack->Description, QelTime(0));
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->evaluated);
    ASSERT_NE(text->GetValue(), nullptr);
    EXPECT_EQ(text->GetValue()->GetComponentCount(), 0);
    const QelPropertyEvalState* time = evaluator->GetPropertyEvalState(stack->LocalStart, QelTime(0));
    ASSERT_NE(time, nullptr);
    EXPECT_FALSE(time->evaluated);
    const QelPropertyEvalState* invalid = evaluator->GetPropertyEvalState(QelProperty(), QelTime(0));
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(invalid->GetValue(), nullptr);
    EXPECT_FALSE(invalid->evaluated);
    EXPECT_EQ(evaluator->GetPropertyValue(QelProperty(), QelTime(0)), nullptr);
}

TEST_F(AnimLayerEvalTest, ChangingTheCurrentStackResetsTheSceneEvaluator)
{
    Animate(base, node->LclTranslation, {1, 2, 3});
    EXPECT_XYZ_NEAR(evaluator->GetNodeLocalTranslation(node, QelTime(0)), 1, 2, 3);
    QelAnimStack* other = QelAnimStack::CreateInContainer(scene, "Other");
    scene->SetCurrentAnimationStack(other);
    EXPECT_FALSE(evaluator->IsNodeEvaluated(node));
    EXPECT_XYZ_NEAR(evaluator->GetNodeLocalTranslation(node, QelTime(0)), 0, 0, 0);
}

TEST_F(AnimLayerEvalTest, ADestroyedSceneEvaluatorIsForgottenByItsScene)
{
    evaluator->Destroy();
    EXPECT_EQ(scene->GetAnimationEvaluator(), nullptr);
    // Another evaluator does not touch the scene's link.
    QelAnimEvalClassic* other = QelAnimEvalClassic::CreateInContainer(scene, "other");
    scene->SetAnimationEvaluator(other);
    QelAnimEvalClassic::Create(manager, "loose")->Destroy();
    EXPECT_EQ(scene->GetAnimationEvaluator(), other);
}

} // namespace
