// Animated pivot conversion: flattening a small animated hierarchy to the plain pivot setup keeps
// every global transform at the sampled times, the filter preparation picks the slots the pivot
// differences call for, and a frame rate without a usable period leaves the curves alone.
#include "../QelTransformTestSupport.h"
#include "../animation/QelAnimLayerTestSupport.h"
#include "QelSceneNodeTestSupport.h"

#include "sdk/animation/QelAnimCurveFilterMatrixConverter.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

class NodePivotAnimationTest : public AnimLayerSceneTest {
protected:
    // Keys on the property's channel in the base layer: (frame, value) pairs, cubic auto.
    void Key(QelProperty& property, int channel, std::initializer_list<std::pair<int, float>> keys)
    {
        QelAnimCurveNode* curveNode = property.GetCurveNode(base, true);
        ASSERT_NE(curveNode, nullptr);
        QelAnimCurve* curve = curveNode->GetCurve(channel);
        if (!curve) curve = curveNode->CreateCurve(curveNode->GetName(), channel);
        ASSERT_NE(curve, nullptr);
        for (const auto& [frame, value] : keys) {
            const int key = curve->KeyAddDefault(Frame30(frame));
            curve->KeySetValue(key, value);
        }
    }

    // A parent and a child, each with every pivot term and animated translation, rotation and
    // scaling in the stack.
    void BuildAnimatedPair(int childInheritType, int quaternionMode = 0)
    {
        parent = MakeSceneNode(scene, "parent");
        parent->LclTranslation.Set(QelDouble3(1, -2, 3));
        parent->LclRotation.Set(QelDouble3(15, -30, 60));
        parent->LclScaling.Set(QelDouble3(2, 2, 2));
        parent->SetRotationActive(true);
        parent->SetRotationOrder(0, 4);
        parent->SetRotationOffset(0, V(0.5, 1, -1));
        parent->SetRotationPivot(0, V(2, -1, 0.5));
        parent->SetScalingOffset(0, V(-0.25, 3, 1));
        parent->SetScalingPivot(0, V(1, 1, -2));
        parent->SetPreRotation(0, V(10, 0, -20));
        parent->SetPostRotation(0, V(0, 35, 5));
        Key(parent->LclTranslation, 0, {{0, 1.0f}, {12, 4.0f}, {30, -2.0f}});
        Key(parent->LclRotation, 2, {{0, 60.0f}, {15, 200.0f}, {30, 90.0f}});
        Key(parent->LclRotation, 0, {{0, 15.0f}, {30, 45.0f}});
        if (quaternionMode) {
            // The curves are read in the tree's order, so the pivot order stays XYZ here.
            parent->SetRotationOrder(0, 0);
            parent->SetQuaternionInterpolation(0, quaternionMode);
            parent->LclRotation.GetCurveNode(base, false)->SetQuaternionInterpolation(uint16_t(quaternionMode));
        }

        child = MakeSceneNode(scene, "child", parent);
        child->LclTranslation.Set(QelDouble3(4, 0, -1));
        child->LclRotation.Set(QelDouble3(-45, 10, 0));
        child->LclScaling.Set(QelDouble3(1, 3, 0.5));
        child->SetTransformationInheritType(childInheritType);
        child->SetRotationActive(true);
        child->SetRotationOrder(0, 5);
        child->SetRotationPivot(0, V(-1, 0.5, 2));
        child->SetScalingOffset(0, V(0, 0, 1));
        child->SetScalingPivot(0, V(0.5, 0.5, 0.5));
        child->SetPreRotation(0, V(0, 25, 0));
        child->SetPostRotation(0, V(-15, 0, 0));
        Key(child->LclTranslation, 1, {{0, 0.0f}, {20, 3.0f}});
        Key(child->LclRotation, 1, {{0, 10.0f}, {10, -80.0f}, {30, 30.0f}});
        Key(child->LclScaling, 0, {{0, 1.0f}, {30, 2.5f}});
        Key(child->LclScaling, 2, {{5, 0.5f}, {25, 1.5f}});
    }

    std::vector<QelAffineMatrix> Globals(const std::vector<QelTime>& times)
    {
        std::vector<QelAffineMatrix> out;
        for (QelTime t : times)
            for (QelNode* n : {parent, child}) out.push_back(n->EvaluateGlobalTransform(t, 0, false, true));
        return out;
    }

    QelNode* parent = nullptr;
    QelNode* child = nullptr;
};

TEST_F(NodePivotAnimationTest, FlatteningKeepsWorldPlacementAtSampledTimes)
{
    struct Case {
        const char* name;
        int childInheritType;
        bool clearLimits;
        int quaternionMode;
    };
    const Case cases[] = {{"RrSs, limits kept", 0, false, 0},
                          {"RSrs, limits cleared", 1, true, 0},
                          {"parent rotation interpolated by quaternion", 0, false, 1}};
    const std::vector<QelTime> times = {Frame30(0), Frame30(5), Frame30(12), Frame30(15), Frame30(23), Frame30(30)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildAnimatedPair(c.childInheritType, c.quaternionMode);
        const std::vector<QelAffineMatrix> before = Globals(times);

        scene->GetRootNode()->FlattenPivotsAndAnimation(30.0, false, true, c.clearLimits);

        // Nothing of the old setup is left to evaluate.
        for (QelNode* n : {parent, child}) {
            const QelVector4 zero(0, 0, 0, 0);
            EXPECT_EQ(n->GetRotationPivot(0).Compare(zero, 1e-12), 0);
            EXPECT_EQ(n->GetScalingOffset(0).Compare(zero, 1e-12), 0);
            EXPECT_EQ(n->GetPreRotation(0).Compare(zero, 1e-12), 0);
            int order = -1;
            n->GetRotationOrder(0, order);
            EXPECT_EQ(order, 0);
        }
        const std::vector<QelAffineMatrix> after = Globals(times);
        for (size_t i = 0; i < before.size(); ++i)
            ExpectMatrixNear(after[i], before[i], 2e-4, i % 2 ? "child" : "parent");

        parent->Destroy();
        child->Destroy();
    }
}

TEST_F(NodePivotAnimationTest, PreparationPicksTheSlotsOfEachDifference)
{
    using Setup = void (*)(QelNode*);
    struct Case {
        const char* name;
        Setup setup;
        bool needed;
        std::vector<std::pair<int, QelAffineMatrix>> slots; // every other slot stays unused
        bool orderChange;
    };
    const Case cases[] = {
        {"same sets", [](QelNode*) {}, false, {}, false},
        {"rotation pivots",
         [](QelNode* n) {
             n->SetRotationPivot(0, V(1, 2, 3));
             n->SetRotationPivot(1, V(0, 2, 1));
         },
         true, {{11, TranslationMatrix(V(1, 0, 2))}}, false},
        {"scaling pivot and offset",
         [](QelNode* n) {
             n->SetScalingPivot(0, V(0, 0, 4));
             n->SetScalingOffset(1, V(1, 0, 0));
         },
         true, {{12, TranslationMatrix(V(0, 0, 4))}, {8, TranslationMatrix(V(-1, 0, 0))}}, false},
        {"an inactive destination counts as zero",
         [](QelNode* n) {
             n->SetRotationPivot(0, V(1, 0, 0));
             n->SetRotationPivot(1, V(5, 5, 5));
             n->SetPivotState(0, 0);
         },
         true, {{11, TranslationMatrix(V(1, 0, 0))}}, false},
        {"equal pre-rotations",
         [](QelNode* n) {
             n->SetRotationActive(true);
             n->SetPreRotation(0, V(0, 0, 30));
             n->SetPreRotation(1, V(0, 0, 30));
         },
         false, {{9, RotationMatrix(V(0, 0, 30))}}, false},
        {"different pre-rotations",
         [](QelNode* n) {
             n->SetRotationActive(true);
             n->SetPreRotation(0, V(0, 0, 30));
             n->SetPreRotation(1, V(0, 0, 10));
         },
         true, {{3, RotationMatrix(V(0, 0, 20))}}, false},
        {"equal post-rotations",
         [](QelNode* n) {
             n->SetRotationActive(true);
             n->SetPostRotation(0, V(40, 0, 0));
             n->SetPostRotation(1, V(40, 0, 0));
         },
         false, {{10, RotationMatrix(V(-40, 0, 0))}}, false},
        {"post-rotation dropped",
         [](QelNode* n) {
             n->SetRotationActive(true);
             n->SetPostRotation(0, V(40, 0, 0));
         },
         true, {{4, RotationMatrix(V(-40, 0, 0))}}, false},
        {"pre-rotation while rotation is inactive",
         [](QelNode* n) { n->SetPreRotation(0, V(0, 0, 30)); }, false, {}, false},
        {"pre-rotation in a limit-only rotation space",
         [](QelNode* n) {
             n->SetRotationActive(true);
             n->SetRotationSpaceForLimitOnly(0, true);
             n->SetPreRotation(0, V(0, 0, 30));
             n->SetRotationOrder(0, 3);
         },
         false, {}, false},
        {"rotation orders", [](QelNode* n) { n->SetRotationOrder(0, 2); }, true, {}, true},
        {"quaternion interpolation", [](QelNode* n) { n->SetQuaternionInterpolation(0, 1); }, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelNode* n = MakeSceneNode(scene, "prepared");
        c.setup(n);
        // Both sets take part unless the case activated only the source.
        if (n->GetPivots().GetState(0) != 0) {
            n->SetPivotState(0, 0);
            n->SetPivotState(1, 0);
        }
        QelAnimCurveFilterMatrixConverter filter;
        QelNode::GeometrySet geometries;
        int from = 0, to = 1;
        EXPECT_EQ(n->PreparePivotConversionFilter(filter, from, to, 30.0, true, geometries), c.needed);
        for (int slot = 0; slot < QelMatrixConverterSet::kSlotCount; ++slot) {
            bool expected = false;
            for (const auto& [s, m] : c.slots) {
                if (s != slot) continue;
                expected = true;
                ExpectMatrixNear(filter.GetMatrix(slot), m, 1e-9, "slot");
            }
            EXPECT_EQ(filter.GetSourceSet().IsUsed(slot), expected) << "slot " << slot;
        }
        EXPECT_EQ(filter.GetOrderChange(), c.orderChange);
        EXPECT_EQ(filter.GetPeriod(), QelTime(QelTime::kTicksPerSecond / 30));
        EXPECT_TRUE(filter.GetFilterFlag());
        EXPECT_FALSE(filter.GetLimitReport());
        n->Destroy();
    }
}

TEST_F(NodePivotAnimationTest, RateWithoutAPeriodLeavesTheCurvesAlone)
{
    QelNode* n = MakeSceneNode(scene, "n");
    n->SetRotationPivot(0, V(1, 0, 0));
    n->SetRotationOffset(0, V(0, 0, 2));
    Key(n->LclRotation, 2, {{0, 0.0f}, {30, 90.0f}});
    for (double rate : {0.0, -30.0, 1e-320}) {
        SCOPED_TRACE(rate);
        n->SetPivotState(0, 0);
        n->ConvertPivotAnimationTree(stack, 1, rate, false);
        QelAnimCurveNode* rotation = n->LclRotation.GetCurveNode(base, false);
        ASSERT_NE(rotation, nullptr);
        ASSERT_NE(rotation->GetCurve(2), nullptr);
        EXPECT_EQ(rotation->GetCurve(2)->KeyGetCount(), 2);
        EXPECT_FLOAT_EQ(rotation->GetCurve(2)->KeyGetValue(1), 90.0f);
        EXPECT_EQ(rotation->GetCurve(0), nullptr);
    }
}

TEST_F(NodePivotAnimationTest, EveryStackIsConvertedWhenNoneIsNamed)
{
    QelAnimStack* second = QelAnimStack::CreateInContainer(scene, "Second");
    QelAnimLayer* secondBase = QelAnimLayer::CreateInContainer(second, "Base");
    ASSERT_TRUE(second && secondBase);
    QelNode* n = MakeSceneNode(scene, "n");
    n->SetRotationPivot(0, V(1, 0, 0));
    n->SetPivotState(0, 0);
    n->SetPivotState(1, 0);
    for (QelAnimLayer* l : {base, secondBase}) {
        QelAnimCurveNode* rotation = n->LclRotation.GetCurveNode(l, true);
        ASSERT_NE(rotation, nullptr);
        QelAnimCurve* curve = rotation->CreateCurve(rotation->GetName(), 2);
        ASSERT_NE(curve, nullptr);
        curve->KeySetValue(curve->KeyAddDefault(Frame30(0)), 0.0f);
        curve->KeySetValue(curve->KeyAddDefault(Frame30(30)), 90.0f);
    }
    n->ConvertPivotAnimationTree(nullptr, 1, 30.0, false);
    // Each stack's translation now carries the pivot's swing: at 90 degrees (1, -1, 0).
    for (QelAnimLayer* l : {base, secondBase}) {
        QelAnimCurveNode* translation = n->LclTranslation.GetCurveNode(l, false);
        ASSERT_NE(translation, nullptr);
        QelAnimCurve* y = translation->GetCurve(1);
        ASSERT_NE(y, nullptr);
        EXPECT_NEAR(y->Evaluate(Frame30(30)), -1.0, 1e-4);
        EXPECT_NEAR(translation->GetCurve(0)->Evaluate(Frame30(30)), 1.0, 1e-4);
    }
}

TEST_F(NodePivotAnimationTest, WithoutStacksOnlyTheStaticValuesMove)
{
    QelScene* bare = QelScene::Create(manager, "bare");
    ASSERT_NE(bare, nullptr);
    QelNode* n = QelNode::CreateInContainer(bare, "n");
    ASSERT_TRUE(n && bare->GetRootNode()->AddChild(n));
    n->LclRotation.Set(QelDouble3(0, 0, 90));
    n->SetRotationPivot(0, V(1, 0, 0));
    n->SetRotationOffset(0, V(0, 0, 2));
    const QelAffineMatrix before = n->EvaluateGlobalTransform(QelTime(0), 0, false, true);

    bare->GetRootNode()->FlattenPivotsAndAnimation(30.0, false, true, false);

    // Pivot (1, 0, 0) turned 90 degrees about Z leaves the origin at (1, -1, 0); the offset adds 2 in Z.
    const QelDouble3 t = n->LclTranslation.Get<QelDouble3>();
    EXPECT_NEAR(t[0], 1.0, 1e-6);
    EXPECT_NEAR(t[1], -1.0, 1e-6);
    EXPECT_NEAR(t[2], 2.0, 1e-6);
    ExpectMatrixNear(n->EvaluateGlobalTransform(QelTime(0), 0, false, true), before, 1e-6, "node");
    // The curve nodes made for the conversion are gone again.
    EXPECT_EQ(n->LclTranslation.GetSourceObjectCount(QelAnimCurveNode::ClassId), 0);
    EXPECT_EQ(n->LclRotation.GetSourceObjectCount(QelAnimCurveNode::ClassId), 0);
}

} // namespace
