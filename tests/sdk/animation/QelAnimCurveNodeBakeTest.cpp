// Baking a stack's layers into its base layer: refusals that change nothing, the new curve nodes
// keyed with the blended values, the curve nodes and layers that go, what stays, the sample
// times and the local span.
#include "QelAnimLayerTestSupport.h"

#include <gtest/gtest.h>

namespace {

QelTime Seconds(int64_t s) { return QelTime(s * QelTime::kTicksPerSecond); }

using AnimStackBakeTest = AnimLayerSceneTest;

TEST_F(AnimStackBakeTest, RefusalsChangeNothing)
{
    // Two layers animating nothing; the scene's current stack is another one.
    QelAnimStack* other = QelAnimStack::CreateInContainer(scene, "Other");
    scene->SetCurrentAnimationStack(other);
    EXPECT_FALSE(stack->BakeLayers(evaluator, Seconds(0), Seconds(10), Seconds(5)));
    EXPECT_EQ(stack->GetLayerCount(), 2);
    EXPECT_EQ(scene->GetCurrentAnimationStack(), other);

    Animate(layer, node->LclTranslation, {1, 2, 3});
    EXPECT_FALSE(stack->BakeLayers(nullptr, Seconds(0), Seconds(10), Seconds(5)));
    EXPECT_FALSE(stack->BakeLayers(evaluator, Seconds(0), Seconds(10), QelTime(0)));
    EXPECT_EQ(stack->GetLayerCount(), 2);
    // One layer: nothing to merge.
    layer->Destroy();
    EXPECT_FALSE(stack->BakeLayers(evaluator, Seconds(0), Seconds(10), Seconds(5)));
    // A stack in no scene.
    QelAnimStack* loose = QelAnimStack::Create(manager, "loose");
    QelAnimLayer::CreateInContainer(loose, "a");
    QelAnimLayer::CreateInContainer(loose, "b");
    EXPECT_FALSE(loose->BakeLayers(evaluator, Seconds(0), Seconds(10), Seconds(5)));
}

TEST_F(AnimStackBakeTest, LayersFoldIntoNewBaseCurveNodes)
{
    QelAnimCurveNode* baseT = Animate(base, node->LclTranslation, {1, 2, 3}, {1, 0, 0});
    QelAnimCurveNode* layerT = Animate(layer, node->LclTranslation, {10, 20, 30}, {0, 2, 0});
    QelAnimCurveNode* baseR = Animate(base, node->LclRotation, {0, 0, 45});
    layer->Weight.Set(50.0);
    QelVector4 expected[3];
    for (int j = 0; j < 3; ++j) expected[j] = Translation(Seconds(5 * j));
    EXPECT_XYZ_NEAR(expected[2], 1 + 10 + 5, 2 + 20, 3 + 15);

    ASSERT_TRUE(stack->BakeLayers(evaluator, Seconds(0), Seconds(10), Seconds(5)));
    ASSERT_EQ(stack->GetLayerCount(), 1);
    EXPECT_EQ(stack->GetLayer(0), base);
    EXPECT_EQ(scene->GetCurrentAnimationStack(), stack);

    // The translation has one new curve node "T" with three curves of three keys.
    ASSERT_EQ(node->LclTranslation.GetSourceObjectCount(QelAnimCurveNode::ClassId), 1);
    QelAnimCurveNode* baked = node->LclTranslation.GetCurveNode(base);
    ASSERT_NE(baked, nullptr);
    EXPECT_NE(baked, baseT);
    EXPECT_NE(baked, layerT);
    EXPECT_STREQ(baked->GetName(), "T");
    ASSERT_EQ(baked->GetChannelsCount(), 3);
    const double expectedValues[3][3] = {{expected[0].x, expected[0].y, expected[0].z},
                                         {expected[1].x, expected[1].y, expected[1].z},
                                         {expected[2].x, expected[2].y, expected[2].z}};
    for (int k = 0; k < 3; ++k) {
        QelAnimCurve* curve = baked->GetCurve(k);
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->KeyGetCount(), 3);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(curve->KeyGetTime(j), Seconds(5 * j));
            EXPECT_FLOAT_EQ(curve->KeyGetValue(j), float(expectedValues[j][k]));
        }
    }
    EXPECT_XYZ_NEAR(Translation(Seconds(10)), expected[2].x, expected[2].y, expected[2].z);
    // The rotation, animated in the base layer only, keeps its curve node.
    EXPECT_EQ(node->LclRotation.GetCurveNode(base), baseR);
    // The local span was 0..0: it becomes the union of the base layer's curve intervals.
    EXPECT_EQ(stack->GetLocalTimeSpan(), QelTimeSpan(Seconds(0), Seconds(10)));
}

TEST_F(AnimStackBakeTest, SampleTimesAndTheLocalSpan)
{
    stack->SetLocalTimeSpan(QelTimeSpan(Seconds(0), Seconds(11)));
    QelTestObject* object = NewTestObject("object");
    ASSERT_TRUE(scene->AddMember(object));
    QelProperty size = object->FindProperty("Size");
    size.ModifyFlag(kQelPropertyFlagAnimatable, true);
    Animate(layer, size, {4});
    ASSERT_TRUE(stack->BakeLayers(evaluator, Seconds(0), Seconds(11), Seconds(5)));
    QelAnimCurveNode* baked = size.GetCurveNode(base);
    ASSERT_NE(baked, nullptr);
    QelAnimCurve* curve = baked->GetCurve(0);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->KeyGetCount(), 4);
    EXPECT_EQ(curve->KeyGetTime(3), Seconds(15));
    EXPECT_FLOAT_EQ(curve->KeyGetValue(3), 4.0f);
    // Baked over exactly the local span: the span stays.
    EXPECT_EQ(stack->GetLocalTimeSpan(), QelTimeSpan(Seconds(0), Seconds(11)));
}

} // namespace
