// The converter's scene passes: triangulating a scene (shared, replaced and kept attributes, the
// record of the source topology, blend-shape animation carried over, other attribute kinds left
// alone) and re-centring it around the origin.
#include "QelConverterTestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelSkeleton.h"

namespace {

class SceneConverterTest : public ConverterTest {
protected:
    QelMesh* NewQuad(double x = 0)
    {
        return NewMesh({Point(x, 0, 0), Point(x + 1, 0, 0), Point(x + 1, 1, 0), Point(x, 1, 0)}, {{0, 1, 2, 3}});
    }

    void Translate(QelNode* node, double x, double y, double z)
    {
        QelDouble3 t(x, y, z);
        node->LclTranslation.Set(&t, kQelValueVector, true);
    }
};

} // namespace

TEST_F(SceneConverterTest, ATriangleSceneIsLeftAsItIs)
{
    QelMesh* triangle = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)}, {{0, 1, 2}});
    QelMesh* empty = QelMesh::Create(manager, "empty");
    QelNode* a = AddNode("a", triangle);
    QelNode* b = AddNode("b", empty);
    const int meshes = Members(QelMesh::ClassId);
    EXPECT_TRUE(converter->TriangulateScene(scene, true, false));
    EXPECT_EQ(a->GetNodeAttribute(), triangle);
    EXPECT_EQ(b->GetNodeAttribute(), empty);
    EXPECT_EQ(Members(QelMesh::ClassId), meshes);
    EXPECT_EQ(converter->Triangulate(triangle, true, false), triangle);
    EXPECT_EQ(triangle->GetSourcePolygons(), nullptr);
}

TEST_F(SceneConverterTest, ASharedQuadIsReplacedOnEveryNodeAndRecordsItsSource)
{
    for (bool strip : {false, true}) {
        QelMesh* quad = NewQuad();
        QelNode* first = AddNode("first", quad);
        QelNode* second = AddNode("second", quad);
        const int meshes = Members(QelMesh::ClassId);
        int skipped = 0;
        ASSERT_TRUE(converter->TriangulateScene(scene, true, strip, &skipped));
        EXPECT_EQ(skipped, 0);
        QelNodeAttribute* made = first->GetNodeAttribute();
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->GetAttributeType(), QelAttributeType::Mesh);
        EXPECT_EQ(second->GetNodeAttribute(), made);
        EXPECT_EQ(first->GetNodeAttributeCount(), 1);
        EXPECT_EQ(second->GetNodeAttributeCount(), 1);
        EXPECT_EQ(Members(QelMesh::ClassId), meshes); // the quad went, the new mesh came
        auto* mesh = static_cast<QelMesh*>(made);
        EXPECT_TRUE(mesh->IsTriangleMesh());
        EXPECT_EQ(mesh->GetPolygonCount(), 2);
        ASSERT_NE(mesh->GetSourcePolygons(), nullptr);
        ASSERT_EQ(mesh->GetSourcePolygons()->GetCount(), 1);
        EXPECT_EQ((*mesh->GetSourcePolygons())[0].size, 4);
        ASSERT_NE(mesh->GetSourcePolygonVertices(), nullptr);
        EXPECT_EQ(mesh->GetSourcePolygonVertices()->GetCount(), 4);
        EXPECT_EQ(mesh->GetSourceControlPointCount(), 4);
        first->Destroy();
        second->Destroy();
    }
}

TEST_F(SceneConverterTest, WithoutReplaceTheOldAttributeStaysBesideTheNewDefault)
{
    QelMesh* quad = NewQuad();
    QelNode* node = AddNode("node", quad);
    QelNodeAttribute* made = converter->Triangulate(quad, false, false);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, quad);
    EXPECT_EQ(node->GetNodeAttributeCount(), 2);
    EXPECT_EQ(node->GetNodeAttributeByIndex(0), quad);
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), 1);
    EXPECT_EQ(node->GetNodeAttribute(), made);
    EXPECT_EQ(quad->GetNodeCount(), 1);
    EXPECT_EQ(made->GetScene(), scene);
}

TEST_F(SceneConverterTest, OtherAttributeKindsAreNeverConvertedNorDestroyed)
{
    QelNodeAttribute* others[] = {QelNull::Create(manager, "null"), QelCamera::Create(manager, "camera"),
                                  QelLight::Create(manager, "light"), QelSkeleton::Create(manager, "skeleton")};
    for (QelNodeAttribute* attribute : others) {
        ASSERT_NE(attribute, nullptr);
        AddNode("holder", attribute);
    }
    ASSERT_TRUE(converter->TriangulateScene(scene, true, false));
    for (QelNodeAttribute* attribute : others) {
        EXPECT_EQ(attribute->GetNodeCount(), 1);
        EXPECT_EQ(attribute->GetNode(0)->GetNodeAttribute(), attribute);
        EXPECT_EQ(converter->Triangulate(attribute, true, true), attribute);
    }
    EXPECT_EQ(converter->Triangulate(nullptr, true, false), nullptr);
    EXPECT_FALSE(converter->TriangulateScene(nullptr, true, false));
}

TEST_F(SceneConverterTest, BlendShapeAnimationFollowsTheNewMeshAndTheOldShapesGo)
{
    QelMesh* quad = NewQuad();
    AddNode("node", quad);
    const std::vector<QelVector4> shape = {Point(0, 0, 1), Point(1, 0, 1), Point(1, 1, 1), Point(0, 1, 1)};
    AddBlendShape(quad, {{shape}, {shape}});
    quad->SetShapeDeformPercent(0, 1, 40.0);
    QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "take");
    QelAnimLayer* base = QelAnimLayer::CreateInContainer(stack, "base");
    QelAnimLayer* over = QelAnimLayer::CreateInContainer(stack, "over");
    ASSERT_TRUE(stack && base && over);
    QelAnimCurve* baseCurve = AnimateChannel(quad, 0, 0, base, {{0, 10.0f}, {1, 20.0f}});
    QelAnimCurve* overCurve = AnimateChannel(quad, 0, 0, over, {{0, 1.0f}, {2, 5.0f}, {3, 6.0f}});
    ASSERT_TRUE(baseCurve && overCurve);
    ASSERT_EQ(Members(QelShape::ClassId), 2);

    ASSERT_TRUE(converter->TriangulateScene(scene, true, false));
    QelNode* node = scene->GetRootNode()->GetChild(0);
    auto* mesh = static_cast<QelGeometry*>(node->GetNodeAttribute());
    ASSERT_NE(mesh, quad);
    ASSERT_EQ(mesh->GetDeformerCount(kQelDeformerBlendShape), 1);
    const struct {
        QelAnimLayer* layer;
        std::vector<float> values;
    } layers[] = {{base, {10.0f, 20.0f}}, {over, {1.0f, 5.0f, 6.0f}}};
    for (const auto& l : layers) {
        QelAnimCurve* copy = mesh->GetShapeChannelCurve(0, 0, l.layer, false);
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->KeyGetCount(), int(l.values.size()));
        for (int k = 0; k < copy->KeyGetCount(); ++k) EXPECT_FLOAT_EQ(copy->KeyGetValue(k), l.values[k]);
        EXPECT_EQ(mesh->GetShapeChannelCurve(0, 1, l.layer, false), nullptr);
    }
    EXPECT_DOUBLE_EQ(mesh->GetShapeDeformPercent(0, 1), 40.0);
    // The old curves and the targets of the replaced mesh left with it.
    EXPECT_EQ(Members(QelAnimCurve::ClassId), 2);
    EXPECT_EQ(Members(QelShape::ClassId), 2);
    EXPECT_EQ(mesh->GetShapeCount(), 2);
    EXPECT_EQ(Members(QelBlendShapeChannel::ClassId), 2);
}

TEST_F(SceneConverterTest, RemovingBlendShapesCanLeaveTheirCurves)
{
    QelMesh* quad = NewQuad();
    AddNode("node", quad);
    AddBlendShape(quad, {{{Point(0, 0, 1)}}});
    QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "take");
    QelAnimLayer* layer = QelAnimLayer::CreateInContainer(stack, "base");
    QelAnimCurve* curve = AnimateChannel(quad, 0, 0, layer, {{0, 1.0f}});
    ASSERT_NE(curve, nullptr);
    converter->RemoveBlendShapes(quad, false);
    EXPECT_EQ(quad->GetDeformerCount(kQelDeformerBlendShape), 0);
    EXPECT_EQ(Members(QelBlendShapeChannel::ClassId), 0);
    EXPECT_EQ(Members(QelAnimCurveNode::ClassId), 0);
    EXPECT_EQ(Members(QelAnimCurve::ClassId), 1);
    converter->RemoveBlendShapes(nullptr, true);
}

TEST_F(SceneConverterTest, SkippedPolygonsAreCountedAcrossTheScene)
{
    AddNode("a", NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)}, {{0, 1, 2, 3}, {0, 1}}));
    AddNode("b", NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0)}, {{0, 1, 2}, {2}, {}}));
    int skipped = 0;
    ASSERT_TRUE(converter->TriangulateScene(scene, true, false, &skipped));
    EXPECT_EQ(skipped, 3);
}

// ---------------------------------------------------------------------------------------------
// Re-centring

TEST_F(SceneConverterTest, AScene10000AwayIsRecentredAnd9999IsNot)
{
    for (double distance : {9999.0, 10000.0, 25000.0}) {
        ASSERT_TRUE(scene->Clear());
        QelNode* a = AddNode("a", NewQuad(-0.5));
        QelNode* b = AddNode("b", NewQuad(-0.5));
        QelNode* child = AddNode("child", nullptr, b);
        // Box x from distance * 0.6 - 0.5 to distance * 0.6 + 0.5, y 0..1 around 0.5 with the offset.
        Translate(a, distance * 0.6, distance * 0.8 - 0.5, 0);
        Translate(b, distance * 0.6, distance * 0.8 - 0.5, 0);
        const bool moved = converter->RecenterScene(scene, 10000.0);
        QelNode* root = scene->GetRootNode();
        if (distance < 10000.0) {
            EXPECT_FALSE(moved);
            EXPECT_EQ(root->GetChildCount(), 2);
            continue;
        }
        ASSERT_TRUE(moved) << distance;
        ASSERT_EQ(root->GetChildCount(), 1);
        QelNode* recenter = root->GetChild(0);
        EXPECT_STREQ(recenter->GetName(), "Re-center Root Node");
        EXPECT_EQ(recenter->GetScene(), scene);
        const QelDouble3 t = recenter->LclTranslation.Get<QelDouble3>();
        EXPECT_NEAR(t[0], -distance * 0.6, 1e-6);
        EXPECT_NEAR(t[1], -distance * 0.8, 1e-6);
        EXPECT_NEAR(t[2], 0.0, 1e-9);
        ASSERT_EQ(recenter->GetChildCount(), 2);
        EXPECT_EQ(recenter->GetChild(0), a);
        EXPECT_EQ(recenter->GetChild(1), b);
        EXPECT_EQ(child->GetParent(), b);
        EXPECT_NEAR(a->LclTranslation.Get<QelDouble3>()[0], distance * 0.6, 1e-9);
        // The content now sits around the origin.
        QelVector4 lower, upper, center;
        ASSERT_TRUE(scene->ComputeBoundingBox(lower, upper, center));
        EXPECT_NEAR(center.Length(), 0.0, 1e-6);
    }
}

TEST_F(SceneConverterTest, RecentringNeedsChildrenAndShownBoxes)
{
    EXPECT_FALSE(converter->RecenterScene(nullptr, 10.0));
    EXPECT_FALSE(converter->RecenterScene(scene, 0.0)); // an empty root
    EXPECT_EQ(Members(QelNode::ClassId), 1);

    QelNode* hidden = AddNode("hidden", NewQuad(50000));
    QelNode* shown = AddNode("shown", nullptr); // no mesh: no box
    hidden->Show.Set<bool>(false);
    EXPECT_FALSE(converter->RecenterScene(scene, 10.0));
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 2);

    // Each node counts by its own "Show": a shown child of a hidden parent still has its box.
    AddNode("inner", NewQuad(50000), hidden);
    EXPECT_TRUE(converter->RecenterScene(scene, 10.0));
    EXPECT_EQ(shown->GetParent()->GetParent(), scene->GetRootNode());
}
