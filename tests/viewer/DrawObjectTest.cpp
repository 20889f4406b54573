#include "tests/viewer/DrawObjectTestSupport.h"

#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelSkeleton.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "viewer/LineFigure.h"
#include "viewer/Marker.h"
#include "viewer/Null.h"
#include "viewer/Skeleton.h"
#include "viewer/render/Material.h"

namespace {

using namespace ViewerTest;
using namespace Tessarin;

class NodeTest : public DrawObjectFixture {};

TEST_F(NodeTest, AttributesBecomeChildren)
{
    QelNode* empty = Hold(nullptr, nullptr, "Empty");
    // A mesh without points gets no draw object and leaves the camera flag as it was.
    QelCamera* camera = QelCamera::CreateInContainer(scene, "Cam");
    QelNode* mixed = Hold(camera, nullptr, "Mixed");
    mixed->AddNodeAttribute(QelMesh::CreateInContainer(scene, "NoPoints"));
    auto* emptyNode = DrawObjectOf<Node>(empty);
    ASSERT_NE(emptyNode, nullptr);
    EXPECT_EQ(emptyNode->GetChildCount(), 0);
    EXPECT_TRUE(emptyNode->Evaluate(QelTime(0)));
    auto* mixedNode = DrawObjectOf<Node>(mixed);
    ASSERT_EQ(mixedNode->GetChildCount(), 1);
    EXPECT_EQ(mixedNode->GetChild(0)->GetSdkObject(), camera);
    EXPECT_TRUE(mixedNode->IsCameraNode());
    // The factory hands the same object out again.
    EXPECT_EQ(DrawObjectOf<Node>(mixed), mixedNode);
}

TEST_F(NodeTest, SizeScalesTheNodeOnceNotCompounded)
{
    QelNull* unit = QelNull::CreateInContainer(scene, "Unit");
    QelNull* big = QelNull::CreateInContainer(scene, "Big");
    big->Size.Set(200.0);
    QelNode* unitNode = Hold(unit, nullptr, "UnitNode");
    QelNode* bigNode = Hold(big, nullptr, "BigNode");
    WriteVector(bigNode->LclScaling, 3, 3, 3);
    EXPECT_FALSE(DrawObjectOf<Node>(unitNode)->HasSizeScale());
    auto* node = DrawObjectOf<Node>(bigNode);
    ASSERT_TRUE(node->HasSizeScale());
    for (int t = 0; t < 3; ++t) {
        ASSERT_TRUE(node->Evaluate(QelTime(t)));
        const QelVector4 s = node->GetGlobalTransform().GetScaling();
        EXPECT_NEAR(s.x, 6.0, 1e-9);
        EXPECT_NEAR(s.z, 6.0, 1e-9);
    }
}

TEST_F(NodeTest, EvaluationIsCachedExceptForCameras)
{
    QelNode* plain = Hold(nullptr, nullptr, "Plain");
    auto* node = DrawObjectOf<Node>(plain);
    node->Evaluate(QelTime(0));
    WriteVector(plain->LclTranslation, 5, 0, 0);
    node->Evaluate(QelTime(0));
    EXPECT_EQ(node->GetGlobalTransform().GetTranslation().x, 0.0);
    node->Invalidate();
    node->Evaluate(QelTime(0));
    EXPECT_EQ(node->GetGlobalTransform().GetTranslation().x, 5.0);
    // A camera node follows its node at once.
    QelNode* cameraNode = Hold(QelCamera::CreateInContainer(scene, "Cam"), nullptr, "CamNode");
    auto* camera = DrawObjectOf<Node>(cameraNode);
    camera->Evaluate(QelTime(0));
    WriteVector(cameraNode->LclTranslation, 0, 7, 0);
    camera->Evaluate(QelTime(0));
    EXPECT_EQ(camera->GetGlobalTransform().GetTranslation().y, 7.0);
}

TEST_F(NodeTest, InstancedMeshIsOneDrawObjectWithTwoParents)
{
    QelMesh* mesh = MakeMesh(SquarePoints(), SquareTriangles());
    QelNode* a = Hold(mesh, nullptr, "A");
    QelNode* b = Hold(mesh, nullptr, "B");
    AddCamera(0, 0, 10);
    Show();
    auto* drawn = DrawObjectOf<Mesh>(mesh);
    ASSERT_EQ(drawn->GetParentCount(), 2);
    EXPECT_EQ(drawn->GetParent(0), DrawObjectOf<Node>(a));
    EXPECT_EQ(drawn->GetParent(1), DrawObjectOf<Node>(b));
    EXPECT_EQ(renderer->GetOpaqueList().GetCount(), 1);
}

TEST_F(NodeTest, GeometricTransformMovesOnlyWhatTheNodeDraws)
{
    QelMesh* mesh = MakeMesh(SquarePoints(), SquareTriangles());
    QelNode* node = Hold(mesh, nullptr, "Node");
    node->SetGeometricTranslation(0, QelVector4(0, 0, 4, 0));
    auto* drawNode = DrawObjectOf<Node>(node);
    ASSERT_TRUE(drawNode->HasGeometricTransform());
    drawNode->Evaluate(QelTime(0));
    EXPECT_EQ(drawNode->GetGlobalTransform().GetTranslation().z, 4.0);
}

class OverlayFigureTest : public DrawObjectFixture {};

TEST_F(OverlayFigureTest, NullCrossAndMarkerShapes)
{
    QelNull* first = QelNull::CreateInContainer(scene, "N1");
    QelNull* second = QelNull::CreateInContainer(scene, "N2");
    Hold(first, nullptr, "A");
    Hold(second, nullptr, "B");
    auto* a = DrawObjectOf<NullDX11>(first);
    auto* b = DrawObjectOf<NullDX11>(second);
    ASSERT_TRUE(a && b && a->IsOverlay());
    const LineFigure* cross = Null::GetFigure();
    ASSERT_NE(cross, nullptr);
    ASSERT_EQ(cross->GetVertices()->GetVertexCount(), 6);
    const auto* v = reinterpret_cast<const float*>(cross->GetVertices()->GetVertexData());
    const float expected[6][6] = {{1, 0, 0, 1, 0, 0},  {-1, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0},
                                  {0, -1, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1},  {0, 0, -1, 0, 0, 1}};
    EXPECT_EQ(std::memcmp(v, expected, sizeof(expected)), 0);
    EXPECT_EQ(cross->GetUsers(), 2);
    // One null going does not take the figure from the other.
    ReleaseDrawObjects(first);
    ASSERT_NE(Null::GetFigure(), nullptr);
    EXPECT_NE(Null::GetFigure()->GetVertexBuffer(), nullptr);
    ReleaseDrawObjects(second);
    EXPECT_EQ(Null::GetFigure(), nullptr);

    // Marker shapes and colours by type.
    struct Kind {
        int type;
        int points;
        int indices;
        float colour[3];
    };
    const Kind kinds[4] = {{0, 8, 24, {1, 0, 0}}, {1, 8, 24, {0, 1, 1}}, {2, 24, 192, {1, 1, 0}}, {3, 24, 192, {1, 0, 0}}};
    for (const Kind& k : kinds) {
        QelMarker* marker = QelMarker::CreateInContainer(scene, "Marker");
        marker->SetType(k.type);
        Hold(marker, nullptr, "M");
        auto* drawn = DrawObjectOf<MarkerDX11>(marker);
        ASSERT_TRUE(drawn && drawn->IsValid());
        const LineFigure* figure = Marker::GetFigure(k.type);
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->GetVertices()->GetVertexCount(), k.points);
        EXPECT_EQ(figure->GetVertices()->GetIndexCount(), k.indices);
        const auto* data = reinterpret_cast<const float*>(figure->GetVertices()->GetVertexData());
        EXPECT_EQ(data[3], k.colour[0]);
        EXPECT_EQ(data[4], k.colour[1]);
        EXPECT_EQ(data[5], k.colour[2]);
        EXPECT_NE(figure->GetIndexBuffer(), nullptr);
    }
    // The bevelled box's constant, as single precision.
    const auto* bevel = reinterpret_cast<const float*>(Marker::GetFigure(2)->GetVertices()->GetVertexData());
    EXPECT_EQ(bevel[0], -0.75f);
    EXPECT_EQ(bevel[1], -0.3125689923763275f);
}

class SkeletonTest : public DrawObjectFixture {
protected:
    QelNode* Bone(const char* name, int type, QelNode* parent, double y)
    {
        QelSkeleton* skeleton = QelSkeleton::CreateInContainer(scene, name);
        skeleton->SetSkeletonType(type);
        QelNode* node = AddNode(name, skeleton, parent);
        WriteVector(node->LclTranslation, 0, y, 0);
        return node;
    }
    Skeleton* Of(QelNode* node) { return DrawObjectOf<Skeleton>(node->GetNodeAttribute()); }
};

TEST_F(SkeletonTest, LinksGoToShownNonEffectorParents)
{
    QelNode* root = Bone("Root", kQelSkeletonRoot, nullptr, 0);
    QelNode* limb = Bone("Limb", kQelSkeletonLimbNode, root, 10);
    QelNode* effector = Bone("Effector", kQelSkeletonEffector, limb, 5);
    QelNode* afterEffector = Bone("After", kQelSkeletonLimb, effector, 1);
    QelNode* hiddenParent = Bone("Hidden", kQelSkeletonLimb, nullptr, 0);
    hiddenParent->Show.Set(false);
    QelNode* underHidden = Bone("UnderHidden", kQelSkeletonLimb, hiddenParent, 3);
    QelNode* plain = AddNode("Plain", nullptr);
    QelNode* underPlain = Bone("UnderPlain", kQelSkeletonLimb, plain, 3);
    for (QelNode* n : {root, limb, effector, afterEffector, underHidden, underPlain}) {
        SCOPED_TRACE(n->GetName());
        ASSERT_NE(Of(n), nullptr);
        EXPECT_TRUE(Of(n)->IsValid());
    }
    EXPECT_EQ(Of(root)->GetParentLink(), nullptr);
    EXPECT_EQ(Of(limb)->GetParentLink(), DrawObjectOf<Node>(root));
    EXPECT_EQ(Of(effector)->GetParentLink(), nullptr); // effectors draw no link of their own
    EXPECT_EQ(Of(afterEffector)->GetParentLink(), nullptr);
    EXPECT_EQ(Of(underHidden)->GetParentLink(), nullptr);
    EXPECT_EQ(Of(underPlain)->GetParentLink(), nullptr);
    EXPECT_FALSE(Of(root)->Draw());
    // The line ends at the parent bone, seen from the bone's own node (rotated by 90 about z).
    WriteVector(limb->LclRotation, 0, 0, 90);
    Skeleton* link = Of(limb);
    DrawObjectOf<Node>(limb); // the node holding it
    ASSERT_TRUE(link->Evaluate(QelTime(0)));
    const auto* line = reinterpret_cast<const float*>(Skeleton::GetFigure()->GetVertexData());
    EXPECT_NEAR(line[6], -10.0f, 1e-5);
    EXPECT_NEAR(line[7], 0.0f, 1e-5);
    EXPECT_EQ(line[3], 1.0f);
    EXPECT_EQ(line[5], 0.0f);
    EXPECT_FALSE(Of(root)->Evaluate(QelTime(0)));
}

TEST_F(SkeletonTest, OverlayFiguresShowThroughEverything)
{
    QelNode* root = Bone("Root", kQelSkeletonRoot, nullptr, -10);
    Bone("Limb", kQelSkeletonLimb, root, 20);
    QelNull* null = QelNull::CreateInContainer(scene, "Null");
    null->Size.Set(500.0);
    Hold(null, nullptr, "NullNode");
    QelMarker* marker = QelMarker::CreateInContainer(scene, "Marker");
    marker->SetType(2);
    QelNode* markerNode = Hold(marker, nullptr, "MarkerNode");
    WriteVector(markerNode->LclTranslation, 8, 8, 0);
    marker->Size.Set(300.0);
    AddCamera(0, 0, 40);
    Show();
    renderer->ShowGrid = false;
    renderer->DisplayMode = 2;
    const std::vector<Rgba> figures = Frame();
    ExpectFrame("overlay_figures", figures);
    const auto colouredPixels = [](const std::vector<Rgba>& pixels) {
        size_t coloured = 0;
        for (const Rgba& p : pixels) coloured += !(p.r == 128 && p.g == 128 && p.b == 128);
        return coloured;
    };
    // A scene without geometry (a motion file's) shows them in the models-only mode too, and in
    // the mode that draws nothing they are not drawn.
    renderer->DisplayMode = 1;
    EXPECT_EQ(colouredPixels(Frame()), colouredPixels(figures));
    renderer->DisplayMode = 0;
    EXPECT_EQ(colouredPixels(Frame()), 0u);
}

TEST_F(SkeletonTest, ReleasingTheSceneDeletesEachDrawObjectOnce)
{
    // One material shared by two meshes, a bone chain and a cycle of links between nodes.
    QelSurfacePhong* shared = QelSurfacePhong::CreateInContainer(scene, "Shared");
    Hold(MakeMesh(SquarePoints(), SquareTriangles()), shared, "A");
    Hold(MakeMesh(SquarePoints(), SquareTriangles()), shared, "B");
    QelNode* root = Bone("Root", kQelSkeletonRoot, nullptr, 0);
    Bone("Limb", kQelSkeletonLimb, root, 1);
    AddCamera(0, 0, 10);
    Show();
    EXPECT_TRUE(Renderer::HasDrawObject(shared));
    ReleaseDrawObjects(scene);
    EXPECT_FALSE(Renderer::HasDrawObject(shared));
    EXPECT_FALSE(Renderer::HasDrawObject(root));
    // A second walk finds nothing more to delete.
    ReleaseDrawObjects(scene);
}

} // namespace
