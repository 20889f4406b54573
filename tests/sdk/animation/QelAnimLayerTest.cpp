// Animation layers: registration, defaults, reset, the blend-mode bypass bits and membership in
// stacks.
#include "QelAnimLayerTestSupport.h"

#include "sdk/core/QelDouble4.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class AnimLayerTest : public ObjectModelTest {};

void ExpectLayerDefaults(const QelAnimLayer* layer)
{
    EXPECT_EQ(layer->Weight.Get<double>(), 100.0);
    EXPECT_FALSE(layer->Mute.Get<bool>());
    EXPECT_FALSE(layer->Solo.Get<bool>());
    EXPECT_FALSE(layer->Lock.Get<bool>());
    const QelDouble3 color = layer->Color.Get<QelDouble3>();
    EXPECT_DOUBLE_EQ(color[0], 0.8);
    EXPECT_DOUBLE_EQ(color[1], 0.8);
    EXPECT_DOUBLE_EQ(color[2], 0.8);
    EXPECT_EQ(layer->BlendMode.Get<int>(), 0);
    EXPECT_EQ(layer->RotationAccumulationMode.Get<int>(), 0);
    EXPECT_EQ(layer->ScaleAccumulationMode.Get<int>(), 0);
    EXPECT_EQ(layer->BlendModeBypass.Get<unsigned long long>(), 0u);
}

TEST_F(AnimLayerTest, IsRegisteredAsACollectionWithItsFileTypeAndPrefix)
{
    EXPECT_EQ(QelManager::FindClass("QelAnimLayer"), QelAnimLayer::ClassId);
    EXPECT_EQ(QelAnimLayer::ClassId.GetParent(), QelCollection::ClassId);
    EXPECT_STREQ(QelAnimLayer::ClassId.GetFileTypeName(false), "AnimationLayer");
    EXPECT_EQ(manager->FindClassByFileType("AnimationLayer", nullptr), QelAnimLayer::ClassId);
    QelAnimLayer* layer = QelAnimLayer::Create(manager, "Layer0");
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->GetTypePrefix().Buffer(), "AnimLayer::");
    EXPECT_TRUE(layer->GetObjectFlags(kQelObjectFlagNotify));
    EXPECT_EQ(QelAnimLayer::Create(nullptr, "x"), nullptr);
    EXPECT_EQ(QelAnimLayer::CreateInContainer(nullptr, "x"), nullptr);
}

TEST_F(AnimLayerTest, NewLayersHoldTheDefaultsAndOnlyWeightIsAnimatable)
{
    // The second layer's properties come from the class template the first one built.
    QelAnimLayer* first = QelAnimLayer::Create(manager, "a");
    QelAnimLayer* second = QelAnimLayer::Create(manager, "b");
    for (const QelAnimLayer* layer : {first, second}) {
        ExpectLayerDefaults(layer);
        const QelProperty properties[] = {layer->Weight, layer->Mute, layer->Solo, layer->Lock, layer->Color,
                                          layer->BlendMode, layer->RotationAccumulationMode,
                                          layer->ScaleAccumulationMode, layer->BlendModeBypass};
        for (const QelProperty& p : properties) {
            ASSERT_TRUE(p.IsValid());
            EXPECT_TRUE(p.GetFlag(kQelPropertyFlagDeclared)) << p.GetName().Buffer();
            EXPECT_EQ(p.GetFlag(kQelPropertyFlagAnimatable), p == layer->Weight) << p.GetName().Buffer();
        }
        EXPECT_EQ(layer->Color.GetDataType(), QelGetStandardDataType(kQelDataTypeColor));
        EXPECT_EQ(layer->BlendModeBypass.GetDataType(), QelGetStandardDataType(kQelDataTypeULongLong));
    }
}

TEST_F(AnimLayerTest, ResetWritesEveryDefaultBack)
{
    QelAnimLayer* layer = QelAnimLayer::Create(manager, "a");
    layer->Weight.Set(25.0);
    layer->Mute.Set(true);
    layer->Solo.Set(true);
    layer->Lock.Set(true);
    layer->Color.Set(QelDouble3(0.1, 0.2, 0.3));
    layer->BlendMode.Set(2);
    layer->RotationAccumulationMode.Set(1);
    layer->ScaleAccumulationMode.Set(1);
    layer->SetBlendModeBypass(24, true);
    layer->Reset();
    ExpectLayerDefaults(layer);
    EXPECT_TRUE(layer->Weight.GetFlag(kQelPropertyFlagAnimatable));
}

TEST_F(AnimLayerTest, BlendModeBypassKeepsOneBitPerValueTypeAndTwentyFourForAll)
{
    QelAnimLayer* layer = QelAnimLayer::Create(manager, "a");
    struct Step {
        int valueType;
        bool state;
        uint64_t expected;
    };
    const Step steps[] = {
        {14, true, uint64_t(1) << 14},
        {1, true, (uint64_t(1) << 14) | 2u},
        {14, false, 2u},
        {0, true, 2u},  // outside 1 .. 24: nothing
        {25, true, 2u},
        {-3, true, 2u},
        {23, true, 2u | (uint64_t(1) << 23)},
        {24, true, 16777215u},
        {24, false, 0u},
    };
    for (const Step& step : steps) {
        layer->SetBlendModeBypass(step.valueType, step.state);
        EXPECT_EQ(layer->BlendModeBypass.Get<unsigned long long>(), step.expected) << step.valueType;
    }
    layer->SetBlendModeBypass(24, true);
    for (int v = 1; v <= 23; ++v) EXPECT_TRUE(layer->GetBlendModeBypass(v)) << v;
    // Bit 0 is set too, but no value type reads it; 24 is not a value type of its own.
    EXPECT_FALSE(layer->GetBlendModeBypass(0));
    EXPECT_FALSE(layer->GetBlendModeBypass(24));
    EXPECT_FALSE(layer->GetBlendModeBypass(-1));
    EXPECT_FALSE(layer->GetBlendModeBypass(64));
}

TEST_F(AnimLayerTest, StacksListTheirLayersInConnectionOrder)
{
    QelAnimStack* stack = QelAnimStack::Create(manager, "Take");
    EXPECT_EQ(stack->GetLayerCount(), 0);
    EXPECT_EQ(stack->GetLayer(0), nullptr);
    QelAnimLayer* first = QelAnimLayer::CreateInContainer(stack, "Base");
    QelTestObject* other = NewTestObject("notALayer");
    ASSERT_TRUE(stack->AddMember(other));
    QelAnimLayer* second = QelAnimLayer::Create(manager, "Second");
    ASSERT_TRUE(stack->AddMember(second));

    // Other members are not layers.
    EXPECT_EQ(stack->GetLayerCount(), 2);
    EXPECT_EQ(stack->GetLayer(0), first);
    EXPECT_EQ(stack->GetLayer(1), second);
    EXPECT_EQ(stack->GetLayer(2), nullptr);
    EXPECT_EQ(stack->GetLayer(-1), nullptr);
    EXPECT_TRUE(stack->IsMember(first));

    // Destroying a layer takes it out; destroying the stack without recursion leaves its layers.
    first->Destroy();
    EXPECT_EQ(stack->GetLayerCount(), 1);
    EXPECT_EQ(stack->GetLayer(0), second);
    stack->Destroy(false);
    EXPECT_STREQ(second->GetName(), "Second");
    EXPECT_EQ(second->GetRootProperty().GetDestinationObjectCount(), 0);
}

} // namespace

namespace {

using AnimLayerCurveNodeTest = AnimLayerSceneTest;

TEST_F(AnimLayerCurveNodeTest, CreateCurveNodeConnectsATypedNodeToTheLayerAndTheProperty)
{
    node->LclTranslation.Set(QelDouble3(1, 2, 3));
    QelAnimCurveNode* made = base->CreateCurveNode(node->LclTranslation);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(base->IsMember(made));
    EXPECT_TRUE(node->LclTranslation.IsConnectedSourceObject(made));
    EXPECT_TRUE(node->LclTranslation.GetFlag(kQelPropertyFlagAnimated));
    EXPECT_EQ(made->GetScene(), scene);
    EXPECT_EQ(evaluator->GetPropertyCurveNode(node->LclTranslation, base), made);
    // The new node holds the property's value, so the evaluation does not move.
    EXPECT_XYZ_NEAR(Translation(), 1, 2, 3);
}

TEST_F(AnimLayerCurveNodeTest, CreateCurveNodeRefusesWhatCannotBeAnimated)
{
    // Not animatable.
    EXPECT_EQ(base->CreateCurveNode(node->Show), nullptr);
    EXPECT_EQ(node->Show.GetSourceObjectCount(), 0);
    EXPECT_FALSE(node->Show.GetFlag(kQelPropertyFlagAnimated));
    QelProperty invalid;
    EXPECT_EQ(base->CreateCurveNode(invalid), nullptr);
    // A layer in no scene.
    QelAnimLayer* loose = QelAnimLayer::Create(manager, "loose");
    EXPECT_EQ(loose->CreateCurveNode(node->LclRotation), nullptr);
    EXPECT_EQ(node->LclRotation.GetSourceObjectCount(), 0);
    EXPECT_EQ(loose->GetRootProperty().GetSourceObjectCount(), 0);
}

} // namespace
