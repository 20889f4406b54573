// Removing parent scale compensation: static scales divided by the parent's, scaling curves
// divided by the parent's static scale or compensated against its curve, the units factor of the
// settings, the nodes left alone, and a vanishing parent scale.
#include "QelSceneTestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"

#include <cmath>

namespace {

class ScaleCompensationTest : public SceneTestBase {
protected:
    void SetUp() override
    {
        SceneTestBase::SetUp();
        scene = QelScene::Create(manager, "File");
        settings = QelIOSettings::Create(manager, "IOSRoot");
        parent = AddNode("Parent", scene->GetRootNode(), {2.0, 4.0, 0.5});
        child = AddNode("Child", parent, {4.0, 6.0, 8.0});
        child->SetTransformationInheritType(2);
    }

    QelNode* AddNode(const char* name, QelNode* under, QelDouble3 scale)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        EXPECT_TRUE(under->AddChild(node));
        node->LclScaling.Set(scale);
        return node;
    }
    QelAnimLayer* Layer()
    {
        if (!layer) {
            QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take");
            layer = QelAnimLayer::CreateInContainer(stack, "Base");
            scene->AddMember(layer);
        }
        return layer;
    }
    QelAnimCurve* ScaleCurve(QelNode* node, const char* channel, std::initializer_list<std::pair<double, float>> keys)
    {
        QelAnimCurve* curve = node->LclScaling.GetCurve(Layer(), "Lcl Scaling", channel, true);
        EXPECT_NE(curve, nullptr);
        for (const auto& [seconds, value] : keys) {
            QelTime time;
            time.SetSeconds(seconds);
            curve->KeyAdd(time, QelAnimCurveKey(time, value));
        }
        return curve;
    }
    static int Inherit(const QelNode* node)
    {
        int type = 0;
        return node->GetTransformationInheritType(type);
    }

    QelScene* scene = nullptr;
    QelIOSettings* settings = nullptr;
    QelNode* parent = nullptr;
    QelNode* child = nullptr;
    QelAnimLayer* layer = nullptr;
};

TEST_F(ScaleCompensationTest, StaticScaleIsDividedByTheParents)
{
    scene->RemoveParentScaleCompensation(scene->GetRootNode(), settings);
    const QelDouble3 scale = child->LclScaling.Get<QelDouble3>();
    EXPECT_DOUBLE_EQ(scale[0], 2.0);
    EXPECT_DOUBLE_EQ(scale[1], 1.5);
    EXPECT_DOUBLE_EQ(scale[2], 16.0);
    EXPECT_EQ(Inherit(child), 1);
    // The parent inherits already and hangs below the root: untouched.
    EXPECT_DOUBLE_EQ(parent->LclScaling.Get<QelDouble3>()[0], 2.0);
    // A second run finds nothing to do.
    scene->RemoveParentScaleCompensation(scene->GetRootNode(), settings);
    EXPECT_DOUBLE_EQ(child->LclScaling.Get<QelDouble3>()[0], 2.0);
}

TEST_F(ScaleCompensationTest, ChildrenAreHandledBeforeTheirParents)
{
    QelNode* grandchild = AddNode("Grandchild", child, {8.0, 8.0, 8.0});
    grandchild->SetTransformationInheritType(2);
    scene->RemoveParentScaleCompensation(parent, settings);
    // The grandchild is divided by the child's scale as it was before the child changed.
    EXPECT_DOUBLE_EQ(grandchild->LclScaling.Get<QelDouble3>()[0], 2.0);
    EXPECT_DOUBLE_EQ(child->LclScaling.Get<QelDouble3>()[0], 2.0);
}

TEST_F(ScaleCompensationTest, VanishingParentScaleStaysFinite)
{
    parent->LclScaling.Set(QelDouble3(0.0, -0.0, 1e-9));
    scene->RemoveParentScaleCompensation(scene->GetRootNode(), nullptr);
    const QelDouble3 scale = child->LclScaling.Get<QelDouble3>();
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isfinite(scale[c])) << c;
    EXPECT_DOUBLE_EQ(scale[0], 4.0 / 1e-6);
}

TEST_F(ScaleCompensationTest, CurvesAreDividedByTheParentsStaticScale)
{
    QelAnimCurve* x = ScaleCurve(child, "X", {{0.0, 4.0f}, {1.0, 8.0f}});
    scene->RemoveParentScaleCompensation(scene->GetRootNode(), settings);
    ASSERT_EQ(x->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(x->KeyGetValue(0), 2.0f);
    EXPECT_FLOAT_EQ(x->KeyGetValue(1), 4.0f);
    // The other channels got curves of their own, without keys.
    QelAnimCurve* y = child->LclScaling.GetCurve(Layer(), "Lcl Scaling", "Y", false);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->KeyGetCount(), 0);
    EXPECT_EQ(Inherit(child), 1);
}

TEST_F(ScaleCompensationTest, CurvesAreCompensatedAgainstTheParentsCurve)
{
    QelAnimCurve* x = ScaleCurve(child, "X", {{0.0, 4.0f}, {1.0, 8.0f}});
    ScaleCurve(parent, "X", {{0.0, 2.0f}, {1.0, 4.0f}});
    scene->RemoveParentScaleCompensation(scene->GetRootNode(), settings);
    // 4..8 over 2..4 is 2 throughout: the reducer keeps one key.
    ASSERT_GE(x->KeyGetCount(), 1);
    EXPECT_LE(x->KeyGetCount(), 2);
    for (int i = 0; i < x->KeyGetCount(); ++i) EXPECT_NEAR(x->KeyGetValue(i), 2.0f, 1e-4f);
}

TEST_F(ScaleCompensationTest, UnitsFactorScalesTheCurvesOfTopLevelParents)
{
    settings->SetDoubleProp("Import|AdvOptGrp|UnitsGrp|UnitsScale", 2.0);
    QelAnimCurve* x = ScaleCurve(child, "X", {{0.0, 4.0f}, {1.0, 8.0f}});
    scene->RemoveParentScaleCompensation(scene->GetRootNode(), settings);
    // Divided by the parent's 2, then by the units factor 2.
    EXPECT_FLOAT_EQ(x->KeyGetValue(0), 1.0f);
    EXPECT_FLOAT_EQ(x->KeyGetValue(1), 2.0f);
}

TEST_F(ScaleCompensationTest, NodesThatInheritOrHangBelowTheRootAreLeftAlone)
{
    child->SetTransformationInheritType(1);
    QelNode* top = AddNode("Top", scene->GetRootNode(), {3.0, 3.0, 3.0});
    top->SetTransformationInheritType(2);
    scene->RemoveParentScaleCompensation(scene->GetRootNode(), settings);
    EXPECT_DOUBLE_EQ(child->LclScaling.Get<QelDouble3>()[0], 4.0);
    EXPECT_DOUBLE_EQ(top->LclScaling.Get<QelDouble3>()[0], 3.0);
    EXPECT_EQ(Inherit(top), 2);
    scene->RemoveParentScaleCompensation(nullptr, settings);
}

} // namespace
