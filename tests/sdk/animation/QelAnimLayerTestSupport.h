// Curve nodes for the layer tests: a QelAnimCurveNode in the scene, made a member of a layer and
// a source of the property it animates, the way layers and properties hold curve nodes. Each
// channel holds its value at time 0; a channel given a slope per second also gets a linear curve.
#pragma once

#include "../object/QelObjectTestSupport.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimCurveZFCurve.h"
#include "sdk/animation/QelAnimEvalClassic.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/animation/ZFCurveKey.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelTime.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <initializer_list>
#include <string>

// Channels "C0", "C1", ... with the start values; slopes (0 when not given) give linear curves
// through the value at 0 s and at 100 s. The node is made in the scene (when there is one) as an
// object of the class, a curve-node class.
inline QelAnimCurveNode* MakeTestCurveNode(QelManager* manager, QelScene* scene, QelAnimLayer* layer,
                                           QelProperty property, std::initializer_list<double> starts,
                                           std::initializer_list<double> slopes = {},
                                           const QelClassId& classId = QelAnimCurveNode::ClassId)
{
    auto* node = QelCast<QelAnimCurveNode>(manager->CreateObject(classId, "curveNode", scene));
    if (!node) return nullptr;
    int i = 0;
    for (double v : starts) node->AddChannel(("C" + std::to_string(i++)).c_str(), v);
    i = 0;
    for (double slope : slopes) {
        const int channel = i++;
        if (slope == 0.0) continue;
        QelAnimCurve* curve = QelAnimCurveZFCurve::Create(manager, "line");
        const double start = node->GetChannelValue(channel, 0.0f);
        for (int64_t seconds : {0, 100}) {
            const int key = curve->KeyAddDefault(QelTime(seconds * QelTime::kTicksPerSecond));
            curve->KeySetValue(key, float(start + slope * double(seconds)));
            curve->KeySetInterpolation(key, ZFCurveKeyFlag::kLinear);
        }
        node->ConnectToChannel(curve, channel);
    }
    if (layer) layer->AddMember(node);
    property.ConnectSourceObject(node);
    return node;
}

// A curve-node class registered at run time below QelAnimCurveNode, for tests that name their
// curve nodes by their own class.
class QelTestCurveNode : public QelAnimCurveNode {
public:
    inline static QelClassId ClassId;

    QelClassId GetClassId() const override { return ClassId; }

    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(QelTestCurveNode));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) QelTestCurveNode(manager, name), source);
    }
    static void Register(QelManager* manager)
    {
        ClassId = manager->RegisterRuntimeClass("QelTestCurveNode", QelAnimCurveNode::ClassId, &Allocate, nullptr,
                                                nullptr);
    }
    // In the layer's scene when it has one.
    static QelTestCurveNode* Make(QelManager* manager, QelAnimLayer* layer, QelProperty property,
                                  std::initializer_list<double> starts, std::initializer_list<double> slopes = {})
    {
        return static_cast<QelTestCurveNode*>(MakeTestCurveNode(
            manager, layer ? layer->GetScene() : nullptr, layer, property, starts, slopes, ClassId));
    }

private:
    QelTestCurveNode(QelManager* manager, const char* name) : QelAnimCurveNode(manager, name) {}
    ~QelTestCurveNode() override = default;
};

// A scene with its evaluator, one stack with a base layer and a second layer, and a node.
class AnimLayerSceneTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        QelTestCurveNode::Register(manager);
        scene = QelScene::Create(manager, "scene");
        ASSERT_NE(scene, nullptr);
        evaluator = static_cast<QelAnimEvalClassic*>(scene->GetAnimationEvaluator());
        ASSERT_NE(evaluator, nullptr);
        stack = QelAnimStack::CreateInContainer(scene, "Take");
        base = QelAnimLayer::CreateInContainer(stack, "Base");
        layer = QelAnimLayer::CreateInContainer(stack, "Layer");
        node = QelNode::Create(manager, "node");
        ASSERT_TRUE(stack && base && layer && node);
        // As the scene's own stack creation and the readers do, the layers are scene members too.
        ASSERT_TRUE(scene->AddMember(base) && scene->AddMember(layer));
        ASSERT_EQ(scene->GetCurrentAnimationStack(), stack);
    }
    QelAnimCurveNode* Animate(QelAnimLayer* in, QelProperty property, std::initializer_list<double> starts,
                              std::initializer_list<double> slopes = {})
    {
        return MakeTestCurveNode(manager, scene, in, property, starts, slopes);
    }

    // Local translation, rotation or scaling at the time, recomputed.
    QelVector4 Translation(QelTime time = QelTime(0))
    {
        return evaluator->GetNodeLocalTranslation(node, time, 0, false, true);
    }
    QelVector4 Rotation(QelTime time = QelTime(0))
    {
        return evaluator->GetNodeLocalRotation(node, time, 0, false, true);
    }
    QelVector4 Scaling(QelTime time = QelTime(0)) { return evaluator->GetNodeLocalScaling(node, time, 0, false, true); }

    QelScene* scene = nullptr;
    QelAnimEvalClassic* evaluator = nullptr;
    QelAnimStack* stack = nullptr;
    QelAnimLayer* base = nullptr;
    QelAnimLayer* layer = nullptr;
    QelNode* node = nullptr;
};

#define EXPECT_XYZ_NEAR(v, ex, ey, ez)                                                                                 \
    do {                                                                                                               \
        const QelVector4 expectXyzValue = (v);                                                                         \
        EXPECT_NEAR(expectXyzValue.x, (ex), 1e-9);                                                                     \
        EXPECT_NEAR(expectXyzValue.y, (ey), 1e-9);                                                                     \
        EXPECT_NEAR(expectXyzValue.z, (ez), 1e-9);                                                                     \
    } while (0)
