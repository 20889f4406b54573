#include "tests/viewer/DrawObjectTestSupport.h"
#include "tests/viewer/render/RenderTestMesh.h"

#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelDeformationEvaluator.h"
#include "sdk/rigging/QelSkin.h"
#include "tests/sdk/animation/QelAnimLayerTestSupport.h"
#include "viewer/Skin.h"
#include "viewer/render/ShaderConstants.h"

#include <cstring>
#include <vector>

namespace {

using namespace ViewerTest;
using namespace Tessarin;

constexpr int kRings = 9;
constexpr int kSides = 8;
constexpr double kHeight = 20.0;

// A bar standing on y = 0, 20 high: rings of eight points, bent by two bones. The lower bone
// holds the bottom, the upper one (at y = 10, turning about z at one degree a second) the top,
// both sharing the middle ring.
class SkinnedBarTest : public DrawObjectFixture {
protected:
    void Build()
    {
        QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "Take");
        QelAnimLayer* base = QelAnimLayer::CreateInContainer(stack, "Base");
        scene->AddMember(base);
        std::vector<QelVector4> points;
        std::vector<std::vector<int>> triangles;
        for (int r = 0; r < kRings; ++r)
            for (int s = 0; s < kSides; ++s) {
                const double a = 2.0 * M_PI * s / kSides;
                points.push_back({2.0 * std::cos(a), kHeight * r / (kRings - 1), -2.0 * std::sin(a), 1.0});
            }
        for (int r = 0; r + 1 < kRings; ++r)
            for (int s = 0; s < kSides; ++s) {
                const int a = r * kSides + s, b = r * kSides + (s + 1) % kSides;
                triangles.push_back({a, b, b + kSides});
                triangles.push_back({a, b + kSides, a + kSides});
            }
        mesh = MakeMesh(points, triangles);
        meshNode = Hold(mesh, nullptr, "Bar");
        lower = AddNode("Lower", nullptr);
        upper = AddNode("Upper", nullptr, lower);
        WriteVector(upper->LclTranslation, 0, 10, 0);
        MakeTestCurveNode(manager, scene, base, upper->LclRotation, {0, 0, 0}, {0, 0, 1});
        skin = QelSkin::CreateInContainer(scene, "Skin");
        mesh->AddDeformer(skin);
        QelCluster* bottom = Cluster(lower, QelAffineMatrix());
        QelCluster* top = Cluster(upper, QelAffineMatrix(QelVector4(0, 10, 0, 0), QelVector4(), QelVector4(1, 1, 1, 1)));
        for (int i = 0; i < int(points.size()); ++i) {
            const double y = points[size_t(i)].y;
            const double w = y < 9.0 ? 1.0 : (y > 11.0 ? 0.0 : 0.5);
            if (w > 0) bottom->AddIndexAndWeight(i, w);
            if (w < 1) top->AddIndexAndWeight(i, 1.0 - w);
        }
    }

    QelCluster* Cluster(QelNode* bone, const QelAffineMatrix& bind)
    {
        QelCluster* cluster = QelCluster::CreateInContainer(scene, "Cluster");
        cluster->SetLink(bone);
        cluster->SetTransformMatrix(QelAffineMatrix());
        cluster->SetTransformLinkMatrix(bind);
        skin->AddCluster(cluster);
        return cluster;
    }

    std::vector<QelVector4> Evaluator(QelTime time)
    {
        std::vector<QelVector4> points(size_t(mesh->GetControlPointsCount()));
        for (size_t i = 0; i < points.size(); ++i) points[i] = mesh->GetControlPointAt(int(i));
        QelDeformationEvaluator evaluator;
        EXPECT_TRUE(evaluator.Initialize(meshNode, mesh));
        EXPECT_TRUE(evaluator.ApplySkin(points.data(), time));
        return points;
    }

    static QelTime Seconds(int s) { return QelTime(int64_t(s) * QelTime::kTicksPerSecond); }

    QelMesh* mesh = nullptr;
    QelNode* meshNode = nullptr;
    QelNode* lower = nullptr;
    QelNode* upper = nullptr;
    QelSkin* skin = nullptr;
};

TEST_F(SkinnedBarTest, CpuSkinningGivesTheEvaluatorsPoints)
{
    // A 9_3 device skins on the CPU.
    Platform::Gfx::FeatureLevel level = Platform::Gfx::FeatureLevel::Level9_3;
    Open(64, 64, &level);
    if (IsSkipped() || HasFatalFailure()) return;
    Build();
    AddCamera(0, 10, 60, 0, 10, 0);
    Show();
    auto* bar = DrawObjectOf<Mesh>(mesh);
    ASSERT_TRUE(bar->IsDeformable());
    ASSERT_NE(bar->GetDeformedVertexBuffer(), nullptr);
    for (int seconds : {0, 45, 90}) {
        SCOPED_TRACE(seconds);
        renderer->EvaluateDrawObjects(Seconds(seconds));
        const std::vector<QelVector4> expected = Evaluator(Seconds(seconds));
        const VertexBuffer* deformed = bar->GetDeformedVertexBuffer();
        for (int j = 0; j < deformed->GetVertexCount(); ++j) {
            const QelVector4& e = expected[size_t(bar->GetVertexControlPoint(j))];
            const std::vector<float> got = Floats(deformed, j, kSemanticPosition, 0, 3);
            ASSERT_NEAR(got[0], e.x, 1e-4) << j;
            ASSERT_NEAR(got[1], e.y, 1e-4) << j;
            ASSERT_NEAR(got[2], e.z, 1e-4) << j;
        }
    }
    // At 90 s the top has turned a quarter to the left: its points lie at x < -8.
    const std::vector<QelVector4> top = Evaluator(Seconds(90));
    EXPECT_LT(top.back().x, -8.0);
}

TEST_F(SkinnedBarTest, GpuSkinningDrawsTheSamePointsAtTwoTimes)
{
    Build();
    AddCamera(0, 10, 50, 0, 10, 0);
    Show();
    renderer->ShowGrid = false;
    auto* bar = DrawObjectOf<MeshDX11>(mesh);
    ASSERT_FALSE(bar->IsDeformable());
    EXPECT_TRUE(bar->GetLayout().IsSameAs(SkinnedMeshLayout));
    renderer->ShadingMode = kShadingFaceted;
    const std::vector<Rgba> rest = Frame(Seconds(0));
    const std::vector<Rgba> bent = Frame(Seconds(45));
    ExpectFrame("skinned_bar_0s", rest);
    ExpectFrame("skinned_bar_45s", bent);

    // The same frame from the evaluator's points drawn as a plain mesh: GPU and CPU agree.
    const std::vector<QelVector4> points = Evaluator(Seconds(45));
    std::vector<TangentVertex> vertices;
    std::vector<uint32_t> indices;
    for (const QelVector4& p : points) vertices.push_back(MakeVertex(float(p.x), float(p.y), float(p.z), 0, 0, 1, 0, 0));
    for (int p = 0; p < mesh->GetPolygonCount(); ++p)
        for (int c = 0; c < 3; ++c) indices.push_back(uint32_t(mesh->GetPolygonVertex(p, c)));
    meshNode->Show.Set(false);
    QelMesh* stand = QelMesh::CreateInContainer(scene, "Stand-in");
    stand->InitControlPoints(1);
    AddNode("StandIn", stand);
    new RenderTestMesh(stand, viewport.get(), TangentMeshLayout, vertices.data(), uint32_t(vertices.size()), indices);
    Show();
    renderer->ShowGrid = false;
    renderer->ShadingMode = kShadingFaceted;
    const std::vector<Rgba> reference = Frame(Seconds(45));
    size_t differing = 0;
    for (size_t i = 0; i < bent.size(); ++i)
        differing += std::abs(bent[i].r - reference[i].r) + std::abs(bent[i].g - reference[i].g) > 6;
    EXPECT_LE(differing, 4u);
}

// The skins share one tbPerSkin: a skin whose matrices did not change since it loaded them (the
// second pass of a frame, a paused frame) does not load them again; new matrices are loaded. What
// the buffer holds is marked in between, so a load shows as the mark being overwritten.
TEST_F(SkinnedBarTest, UnchangedClusterMatricesAreNotLoadedAgain)
{
    Build();
    AddCamera(0, 10, 50, 0, 10, 0);
    Show();
    auto* drawn = DrawObjectOf<SkinDX11>(skin);
    ASSERT_NE(drawn, nullptr);
    Platform::Gfx::Buffer* buffer = renderer->GetConstantBuffer(RendererDX11::kTbPerSkin);
    Platform::Gfx::DeviceContext* context = renderer->GetContext();
    ASSERT_TRUE(buffer && context);
    // The first of the buffer's cluster matrices, after writing the mark over the whole buffer.
    auto markAndDraw = [&](bool evaluateAt10) {
        Platform::Gfx::MappedSubresource m;
        EXPECT_EQ(context->Map(buffer, 0, Platform::Gfx::MapType::WriteDiscard, 0, &m), Platform::Gfx::Result::Ok);
        std::memset(m.data, 0, sizeof(TbPerSkin));
        context->Unmap(buffer, 0);
        if (evaluateAt10) renderer->EvaluateDrawObjects(Seconds(10));
        EXPECT_TRUE(drawn->Draw());
        EXPECT_EQ(context->Map(buffer, 0, Platform::Gfx::MapType::WriteDiscard, 0, &m), Platform::Gfx::Result::Ok);
        float first[16];
        std::memcpy(first, m.data, sizeof(first));
        context->Unmap(buffer, 0);
        return std::vector<float>(first, first + 16);
    };
    Frame(Seconds(45));
    const std::vector<float> zero(16, 0.0f);
    EXPECT_EQ(markAndDraw(false), zero);
    EXPECT_NE(markAndDraw(true), zero);
    EXPECT_EQ(markAndDraw(false), zero);
}

TEST_F(SkinnedBarTest, InfluencesKeepTheFourStrongestInOrder)
{
    Build();
    // Point 0 gets five more clusters: weights 0.3, 0.9, 0.3, 0.05, 0.6 on top of the bottom's 1.0.
    QelNode* extra = AddNode("Extra", nullptr);
    std::vector<QelCluster*> clusters;
    for (double w : {0.3, 0.9, 0.3, 0.05, 0.6}) {
        QelCluster* c = Cluster(extra, QelAffineMatrix());
        c->AddIndexAndWeight(0, w);
        c->AddIndexAndWeight(100000, 1.0); // no such point
        c->AddIndexAndWeight(1, 0.0);      // no weight
        clusters.push_back(c);
    }
    auto* drawn = DrawObjectOf<Skin>(skin);
    ASSERT_EQ(drawn->GetClusterCount(), 7);
    const SkinInfluence* first = drawn->GetInfluence(0);
    const int expectedIndex[4] = {0, 3, 6, 2};
    const float expectedWeight[4] = {1.0f, 0.9f, 0.6f, 0.3f};
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(first->clusterIndex[e], expectedIndex[e]) << e;
        EXPECT_FLOAT_EQ(first->weight[e], expectedWeight[e]) << e;
    }
    // Point 1 keeps only the bottom bone; a point past the mesh has no record.
    EXPECT_EQ(drawn->GetInfluence(1)->clusterIndex[1], -1);
    EXPECT_EQ(drawn->GetInfluence(mesh->GetControlPointsCount()), nullptr);
}

TEST_F(SkinnedBarTest, AtMost255ClustersCount)
{
    Build();
    QelNode* extra = AddNode("Extra", nullptr);
    for (int i = 0; i < 300; ++i) Cluster(extra, QelAffineMatrix())->AddIndexAndWeight(1, 2.0 + i);
    auto* drawn = DrawObjectOf<Skin>(skin);
    EXPECT_EQ(drawn->GetClusterCount(), 255);
    // Heavier clusters past the 255th are not used.
    const SkinInfluence* influence = drawn->GetInfluence(1);
    for (int e = 0; e < 4; ++e) EXPECT_LT(influence->clusterIndex[e], 255);
    EXPECT_FLOAT_EQ(influence->weight[0], 2.0f + 252);
}

TEST_F(SkinnedBarTest, PartialWeightsAreNormalised)
{
    Platform::Gfx::FeatureLevel level = Platform::Gfx::FeatureLevel::Level9_3;
    Open(32, 32, &level);
    if (IsSkipped() || HasFatalFailure()) return;
    Build();
    // The top ring moves with the upper bone at weight 0.8 only.
    for (int c = 0; c < skin->GetClusterCount(); ++c) {
        QelCluster* cluster = skin->GetCluster(c);
        for (int i = 0; i < cluster->GetIndexCount(); ++i)
            if (cluster->GetIndexes()[i] >= (kRings - 1) * kSides) cluster->GetWeights()[i] *= 0.8;
    }
    AddCamera(0, 10, 60, 0, 10, 0);
    Show();
    auto* bar = DrawObjectOf<Mesh>(mesh);
    renderer->EvaluateDrawObjects(Seconds(90));
    // Normalised: the top ring turns all the way with its bone.
    const int last = bar->GetVertexCount() - 1;
    const int cp = bar->GetVertexControlPoint(last);
    const std::vector<float> moved = Floats(bar->GetDeformedVertexBuffer(), last, kSemanticPosition, 0, 3);
    const QelVector4 rest = mesh->GetControlPointAt(cp);
    EXPECT_NEAR(moved[0], -(rest.y - 10.0), 1e-4);
    EXPECT_NEAR(moved[1], 10.0 + rest.x, 1e-4);
}

TEST_F(SkinnedBarTest, DualQuaternionSkinsAreDrawnUndeformed)
{
    Platform::Gfx::FeatureLevel level = Platform::Gfx::FeatureLevel::Level9_3;
    Open(32, 32, &level);
    if (IsSkipped() || HasFatalFailure()) return;
    Build();
    skin->SetSkinningType(2);
    AddCamera(0, 10, 60, 0, 10, 0);
    Show();
    auto* bar = DrawObjectOf<Mesh>(mesh);
    renderer->EvaluateDrawObjects(Seconds(90));
    // The construction matrices (identity) stay: every vertex at rest.
    for (int j = 0; j < bar->GetVertexCount(); ++j) {
        const QelVector4 rest = mesh->GetControlPointAt(bar->GetVertexControlPoint(j));
        const std::vector<float> got = Floats(bar->GetDeformedVertexBuffer(), j, kSemanticPosition, 0, 3);
        ASSERT_NEAR(got[0], rest.x, 1e-5);
        ASSERT_NEAR(got[1], rest.y, 1e-5);
    }
}

} // namespace
