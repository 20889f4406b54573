// Blend-shape weights come from the channel's weight curve in the first layer of the current
// stack: a curve node holding a value but no curve weighs nothing.
#include "../animation/QelAnimLayerTestSupport.h"

#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelDeformationEvaluator.h"
#include "sdk/rigging/QelShape.h"

#include <gtest/gtest.h>

namespace {

class ShapeWeightCurveTest : public AnimLayerSceneTest {
protected:
    void SetUp() override
    {
        AnimLayerSceneTest::SetUp();
        mesh = QelMesh::Create(manager, "mesh");
        QelBlendShape* blendShape = QelBlendShape::Create(manager, "blend");
        channel = QelBlendShapeChannel::Create(manager, "channel");
        QelShape* target = QelShape::Create(manager, "target");
        ASSERT_TRUE(mesh && blendShape && channel && target && scene->AddNode(node));
        ASSERT_TRUE(mesh->InitControlPoints(1) && target->InitControlPoints(1));
        mesh->SetControlPointAt(QelVector4(0, 0, 0, 1), 0);
        target->SetControlPointAt(QelVector4(2, 0, 0, 1), 0);
        ASSERT_TRUE(node->AddNodeAttribute(mesh));
        ASSERT_EQ(mesh->AddDeformer(blendShape), 0);
        ASSERT_TRUE(blendShape->AddBlendShapeChannel(channel) && channel->AddTargetShape(target, 100.0));
    }

    double ShapedX()
    {
        QelVector4 point(0, 0, 0, 1);
        QelDeformationEvaluator evaluator;
        EXPECT_TRUE(evaluator.Initialize(node, mesh));
        EXPECT_TRUE(evaluator.ApplyShapes(&point, QelTime(0)));
        return point.x;
    }

    QelMesh* mesh = nullptr;
    QelBlendShapeChannel* channel = nullptr;
};

TEST_F(ShapeWeightCurveTest, OnlyACurveOnTheFirstLayerWeighs)
{
    // A curve in the second layer does not count.
    ASSERT_NE(mesh->GetShapeChannelCurve(0, 0, layer, true), nullptr);
    // A curve node on the first layer holding 50 but no curve weighs nothing.
    QelAnimCurveNode* curveNode = Animate(base, channel->DeformPercent, {50.0});
    ASSERT_NE(curveNode, nullptr);
    EXPECT_DOUBLE_EQ(ShapedX(), 0.0);

    // Its curve, made on request, starts from that value; then its keys decide.
    QelAnimCurve* curve = mesh->GetShapeChannelCurve(0, 0, base, true);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curveNode->GetCurve(0), curve);
    EXPECT_NEAR(ShapedX(), 1.0, 1e-6);
    curve->KeySetValue(curve->KeyAddDefault(QelTime(0)), 25.0f);
    EXPECT_NEAR(ShapedX(), 0.5, 1e-6);
}

} // namespace
