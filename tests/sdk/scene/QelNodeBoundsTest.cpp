// A node's box, picking and animation interval at a time: rotated boxes, skinned and shape-deformed
// meshes, triangle hits with and without back-face culling, and the key range over a subtree.
#include "../animation/QelAnimLayerTestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <initializer_list>

namespace {

const QelTime kZero(0);
const QelTime kUnset(QelTime::kInfinite);

class NodeBoundsTest : public AnimLayerSceneTest {
protected:
    void SetUp() override
    {
        AnimLayerSceneTest::SetUp();
        ASSERT_TRUE(scene->AddNode(node));
    }

    // A mesh on the node with the points and, optionally, triangles over them.
    QelMesh* AddMesh(QelNode* owner, std::initializer_list<QelVector4> points,
                     std::initializer_list<std::initializer_list<int>> polygons = {})
    {
        QelMesh* mesh = QelMesh::Create(manager, "mesh");
        if (!mesh || !mesh->InitControlPoints(int(points.size()))) return nullptr;
        int i = 0;
        for (const QelVector4& p : points) mesh->SetControlPointAt(p, i++);
        for (const auto& polygon : polygons) {
            mesh->BeginPolygon();
            for (int v : polygon) mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
        return owner->AddNodeAttribute(mesh) ? mesh : nullptr;
    }

    // A skin whose one bone, at the translation and bound at the origin, carries every point.
    QelNode* SkinToBone(QelMesh* mesh, const QelVector4& translation)
    {
        QelSkin* skin = QelSkin::Create(manager, "skin");
        QelNode* bone = QelNode::Create(manager, "bone");
        QelCluster* cluster = QelCluster::Create(manager, "cluster");
        if (!skin || !bone || !cluster || !scene->AddNode(bone) || mesh->AddDeformer(skin) < 0) return nullptr;
        bone->LclTranslation.Set(QelDouble3(translation.x, translation.y, translation.z));
        cluster->SetLink(bone);
        for (int i = 0; i < mesh->GetControlPointsCount(); ++i) cluster->AddIndexAndWeight(i, 1.0);
        skin->AddCluster(cluster);
        return bone;
    }

    // A blend shape whose one target moves every point by offset, at the percent on the base layer.
    void ShapeBy(QelMesh* mesh, const QelVector4& offset, double percent)
    {
        QelBlendShape* blendShape = QelBlendShape::Create(manager, "blend");
        QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "channel");
        QelShape* shape = QelShape::Create(manager, "target");
        ASSERT_TRUE(blendShape && channel && shape && blendShape->AddBlendShapeChannel(channel));
        ASSERT_GE(mesh->AddDeformer(blendShape), 0);
        const int count = mesh->GetControlPointsCount();
        ASSERT_TRUE(shape->InitControlPoints(count));
        for (int i = 0; i < count; ++i) shape->SetControlPointAt(mesh->GetControlPointAt(i) + offset, i);
        ASSERT_TRUE(channel->AddTargetShape(shape, 100.0));
        // Shapes follow the weight curve only: a rising one, at percent at 0 s.
        Animate(base, channel->DeformPercent, {percent}, {1});
    }
};

TEST_F(NodeBoundsTest, WithoutMeshesTheBoxStaysEmpty)
{
    QelVector4 lower, upper, center(5, 5, 5, 5);
    EXPECT_FALSE(node->EvaluateBoundingBox(lower, upper, center, kZero));
    EXPECT_EQ(lower, QelVector4(DBL_MAX, DBL_MAX, DBL_MAX, 0));
    EXPECT_EQ(upper, QelVector4(-DBL_MAX, -DBL_MAX, -DBL_MAX, 0));
    EXPECT_EQ(center, QelVector4(0, 0, 0, 0));
}

TEST_F(NodeBoundsTest, ARotatedNodesBoxHoldsEveryCorner)
{
    ASSERT_NE(AddMesh(node, {{-1, -1, -1, 1}, {1, 1, 1, 1}}), nullptr);
    node->LclRotation.Set(QelDouble3(0, 0, 45));
    node->LclTranslation.Set(QelDouble3(0, 0, 3));
    QelVector4 lower, upper, center;
    ASSERT_TRUE(node->EvaluateBoundingBox(lower, upper, center));
    // Turned 45 degrees the unit cube reaches sqrt(2) on x and y; its two extremes alone land on x = 0.
    const double r = std::sqrt(2.0);
    EXPECT_XYZ_NEAR(lower, -r, -r, 2);
    EXPECT_XYZ_NEAR(upper, r, r, 4);
    EXPECT_XYZ_NEAR(center, 0, 0, 3);
}

TEST_F(NodeBoundsTest, DeformedMeshesBoundTheirPointsInSceneSpace)
{
    QelMesh* skinned = AddMesh(node, {{0, 0, 0, 1}, {1, 2, 3, 1}});
    ASSERT_NE(skinned, nullptr);
    ASSERT_NE(SkinToBone(skinned, QelVector4(10, 0, 0, 0)), nullptr);
    node->LclTranslation.Set(QelDouble3(0, 100, 0));

    // The skin puts its points in scene space by itself.
    QelVector4 lower, upper, center;
    EXPECT_EQ(QelNode::EvaluateDeformedBounds(lower, upper, kZero, node, skinned), 1);
    EXPECT_XYZ_NEAR(lower, 10, 0, 0);
    EXPECT_XYZ_NEAR(upper, 11, 2, 3);
    // At the unset time nothing is deformed: the static box through the node's placement.
    ASSERT_TRUE(node->EvaluateBoundingBox(lower, upper, center, kUnset));
    EXPECT_XYZ_NEAR(lower, 0, 100, 0);
    EXPECT_XYZ_NEAR(upper, 1, 102, 3);

    // A shape-deformed mesh after the skinned one is still placed by the node.
    QelMesh* shaped = AddMesh(node, {{0, 0, 0, 1}, {1, 1, 1, 1}});
    ASSERT_NE(shaped, nullptr);
    ShapeBy(shaped, QelVector4(0, 0, 10, 0), 50.0);
    EXPECT_EQ(QelNode::EvaluateDeformedBounds(lower, upper, kZero, node, shaped), 2);
    EXPECT_XYZ_NEAR(lower, 0, 100, 5);
    EXPECT_XYZ_NEAR(upper, 1, 101, 6);
    ASSERT_TRUE(node->EvaluateBoundingBox(lower, upper, center, kZero));
    EXPECT_XYZ_NEAR(lower, 0, 0, 0);
    EXPECT_XYZ_NEAR(upper, 11, 101, 6);

    // Neither: no deformation reported, the bounds left empty.
    QelMesh* plain = AddMesh(node, {{0, 0, 0, 1}});
    EXPECT_EQ(QelNode::EvaluateDeformedBounds(lower, upper, kZero, node, plain), 0);
    EXPECT_EQ(lower, QelVector4(DBL_MAX, DBL_MAX, DBL_MAX, 0));
    QelVector4 points[1] = {{0, 0, 0, 1}};
    QelNode::EvaluateGlobalVertices(points, node, plain, kZero);
    EXPECT_XYZ_NEAR(points[0], 0, 100, 0);
}

TEST_F(NodeBoundsTest, RayTriangleCases)
{
    const QelVector4 a(0, 0, 0, 1), b(1, 0, 0, 1), e(0, 1, 0, 1);
    struct Case {
        const char* what;
        QelVector4 origin, direction;
        bool hitPlain, hitCulled;
        double t;
    } const cases[] = {
        {"front face", {0.25, 0.25, 5, 1}, {0, 0, -1, 0}, true, true, 5},
        {"back face", {0.25, 0.25, -2, 1}, {0, 0, 1, 0}, true, false, 2},
        {"outside", {2, 2, 5, 1}, {0, 0, -1, 0}, false, false, 0},
        {"grazing the edge in the plane", {-1, 0, 0, 1}, {1, 0, 0, 0}, false, false, 0},
        {"behind the origin", {0.25, 0.25, 5, 1}, {0, 0, 1, 0}, false, false, 0},
        {"on a vertex", {0, 0, 1, 1}, {0, 0, -1, 0}, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double t = -1.0;
        EXPECT_EQ(QelRayTriangleIntersect(t, c.origin, c.direction, a, b, e, false), c.hitPlain);
        if (c.hitPlain) {
            EXPECT_NEAR(t, c.t, 1e-12);
        }
        t = -1.0;
        EXPECT_EQ(QelRayTriangleIntersect(t, c.origin, c.direction, a, b, e, true), c.hitCulled);
        if (!c.hitCulled) {
            EXPECT_EQ(t, -1.0);
        }
    }
}

TEST_F(NodeBoundsTest, RaysHitTheNearestTriangleOfTriangleMeshesOnly)
{
    // Two facing-up triangles at z = 0 and z = 2, placed 10 up the y axis.
    QelMesh* mesh = AddMesh(node,
                            {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 2, 1}, {1, 0, 2, 1}, {0, 1, 2, 1}},
                            {{0, 1, 2}, {3, 4, 5}});
    ASSERT_NE(mesh, nullptr);
    node->LclTranslation.Set(QelDouble3(0, 10, 0));
    QelVector4 hit(7, 7, 7, 7);
    const QelVector4 down(0, 0, -1, 0);
    ASSERT_TRUE(node->EvaluateRayIntersection(hit, QelVector4(0.2, 10.2, 9, 1), down, false, kZero));
    EXPECT_EQ(hit, QelVector4(0.2, 10.2, 2, 1));
    // From below the faces point away: hit without culling, missed with it.
    const QelVector4 up(0, 0, 1, 0);
    ASSERT_TRUE(node->EvaluateRayIntersection(hit, QelVector4(0.2, 10.2, -9, 1), up, false, kZero));
    EXPECT_EQ(hit, QelVector4(0.2, 10.2, 0, 1));
    hit = QelVector4(7, 7, 7, 7);
    EXPECT_FALSE(node->EvaluateRayIntersection(hit, QelVector4(0.2, 10.2, -9, 1), up, true, kZero));
    EXPECT_EQ(hit, QelVector4(7, 7, 7, 7));

    // A mesh with a quadrilateral is not tested at all, nor are indices outside the points.
    QelNode* quadNode = QelNode::Create(manager, "quad");
    ASSERT_TRUE(scene->AddNode(quadNode));
    ASSERT_NE(AddMesh(quadNode, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}, {0, 1, 2, 3}}),
              nullptr);
    EXPECT_FALSE(quadNode->EvaluateRayIntersection(hit, QelVector4(0.2, 0.2, 5, 1), down, false, kZero));
    QelNode* badNode = QelNode::Create(manager, "bad");
    ASSERT_TRUE(scene->AddNode(badNode));
    ASSERT_NE(AddMesh(badNode, {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 7}}), nullptr);
    EXPECT_FALSE(badNode->EvaluateRayIntersection(hit, QelVector4(0.2, 0.2, 5, 1), down, false, kZero));

    // A skinned mesh is picked where the skin puts it.
    ASSERT_NE(SkinToBone(mesh, QelVector4(50, 0, 0, 0)), nullptr);
    ASSERT_TRUE(node->EvaluateRayIntersection(hit, QelVector4(50.2, 0.2, 9, 1), down, false, kZero));
    EXPECT_EQ(hit, QelVector4(50.2, 0.2, 2, 1));
}

TEST_F(NodeBoundsTest, AnimationIntervalCoversTheSubtreeInOneLayer)
{
    QelTimeSpan span;
    EXPECT_FALSE(node->GetAnimationInterval(span));
    EXPECT_GT(span.GetStart(), span.GetStop()); // empty

    QelNode* child = QelNode::Create(manager, "child");
    ASSERT_TRUE(scene->AddNode(child) && node->AddChild(child));
    // A linear curve through 0 s and 100 s on the child's translation in the base layer.
    Animate(base, child->LclTranslation, {0}, {1});
    ASSERT_TRUE(node->GetAnimationInterval(span));
    EXPECT_EQ(span, QelTimeSpan(QelTime(0), QelTime(100 * QelTime::kTicksPerSecond)));
    // The second layer has nothing; the stack given explicitly is the same as the scene's first.
    EXPECT_FALSE(node->GetAnimationInterval(span, stack, 1));
    EXPECT_FALSE(node->GetAnimationInterval(span, stack, 5));
    ASSERT_TRUE(child->GetAnimationInterval(span, stack, 0));

    // The default attribute's properties count as the node's own.
    QelNode* lone = QelNode::Create(manager, "lone");
    ASSERT_TRUE(scene->AddNode(lone));
    QelMesh* mesh = AddMesh(lone, {{0, 0, 0, 1}});
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(lone->SetDefaultNodeAttributeIndex(0));
    EXPECT_FALSE(lone->GetAnimationInterval(span, stack, 1));
    QelAnimCurveNode* curveNode = Animate(layer, mesh->BBoxMax, {0, 0, 0}, {0, 2});
    ASSERT_NE(curveNode, nullptr);
    ASSERT_TRUE(lone->GetAnimationInterval(span, stack, 1));
    EXPECT_EQ(span, QelTimeSpan(QelTime(0), QelTime(100 * QelTime::kTicksPerSecond)));

    // Outside a scene there is no first stack.
    QelNode* outside = QelNode::Create(manager, "outside");
    EXPECT_FALSE(outside->GetAnimationInterval(span));
}

} // namespace
