#include "tests/viewer/DrawObjectTestSupport.h"

#include "sdk/rigging/QelVertexCacheDeformer.h"
#include "viewer/CacheDeformer.h"

namespace {

using namespace ViewerTest;
using namespace Tessarin;

TEST(CacheDeformerMaps, FanCornersGoBackToThePolygonVertices)
{
    const int starts[3] = {0, 4, 9};
    const int sizes[3] = {4, 5, 3};
    const QelArray<int> map = CacheDeformer::BuildCornerMap(starts, sizes, 3);
    const std::vector<int> expected = {0, 1, 2, 0, 2, 3,                    // quadrilateral
                                       4, 5, 6, 4, 6, 7, 4, 7, 8,           // pentagon
                                       9, 10, 11};                          // triangle
    ASSERT_EQ(map.GetCount(), int(expected.size()));
    for (int i = 0; i < map.GetCount(); ++i) EXPECT_EQ(map[i], expected[size_t(i)]) << i;
}

TEST(CacheDeformerMaps, ChannelTypesNameTheirElements)
{
    const int semantics[6] = {kSemanticPosition, kSemanticNormal, kSemanticTexCoord, kSemanticTangent,
                              kSemanticBinormal, kSemanticPosition};
    for (int type = 0; type < 6; ++type) EXPECT_EQ(CacheDeformer::ElementOf(type).semantic, semantics[type]);
    EXPECT_EQ(CacheDeformer::ElementOf(2).format, kFormatFloat2);
    EXPECT_EQ(CacheDeformer::ElementOf(-1).semantic, kSemanticPosition);
}

class CacheDeformerTest : public DrawObjectFixture {
protected:
    QelVertexCacheDeformer* Deformer(QelMesh* mesh, int channelType)
    {
        QelVertexCacheDeformer* deformer = QelVertexCacheDeformer::CreateInContainer(scene, "Cache");
        deformer->ChannelType.Set(channelType);
        deformer->Active.Set(true);
        mesh->AddDeformer(deformer);
        return deformer;
    }
};

TEST_F(CacheDeformerTest, FramesLandOnTheirElementOnly)
{
    QelMesh* square = MakeMesh(SquarePoints(), SquareTriangles());
    AddNormals(square, QelMappingMode::ByControlPoint, std::vector<QelVector4>(4, QelVector4(0, 0, 1, 0)));
    Hold(square);
    auto* mesh = new Mesh(square, viewport.get());
    ASSERT_TRUE(mesh->IsIndexed());
    VertexBuffer target(*mesh->GetVertexBuffer());
    // Positions, three values a point.
    auto* positions = new CacheDeformer(Deformer(square, 0), viewport.get());
    positions->SetTargetBuffer(&target);
    const float frame[12] = {0, 0, 5, 1, 0, 5, 1, 1, 5, 0, 1, 5};
    ASSERT_TRUE(positions->ApplyValues(frame, 12));
    EXPECT_EQ(Floats(&target, 2, kSemanticPosition, 0, 3), (std::vector<float>{1, 1, 5}));
    // A frame short of the last point stops.
    EXPECT_FALSE(positions->ApplyValues(frame, 11));
    // Tangents on a mesh without a tangent frame are not written, over the position or anywhere.
    auto* tangents = new CacheDeformer(Deformer(square, 3), viewport.get());
    tangents->SetTargetBuffer(&target);
    const float other[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(tangents->ApplyValues(other, 12));
    EXPECT_EQ(Floats(&target, 2, kSemanticPosition, 0, 3), (std::vector<float>{1, 1, 5}));
    // Without a cache nothing plays: the mesh passes the deformers over and stays static.
    EXPECT_FALSE(positions->Evaluate(QelTime(0)));
    EXPECT_FALSE(CacheDeformer::CanPlay(positions->GetDeformer()));
}

TEST_F(CacheDeformerTest, TriangulatedMeshesReplayOnlyPositions)
{
    QelMesh* square = MakeMesh(SquarePoints(), SquareTriangles());
    QelArray<QelMeshPolygon> polygons;
    polygons.Add({0, 4, -1});
    QelArray<int> vertices;
    for (int i : {0, 1, 2, 3}) vertices.Add(i);
    square->SetSourceTopology(&polygons, &vertices, 4);
    Hold(square);
    QelVertexCacheDeformer* normals = Deformer(square, 1);
    QelVertexCacheDeformer* points = Deformer(square, 0);
    auto* n = new CacheDeformer(normals, viewport.get());
    auto* p = new CacheDeformer(points, viewport.get());
    EXPECT_FALSE(n->IsActive());
    EXPECT_TRUE(p->IsActive());
    // Normals are per polygon vertex here: points map through the untriangulated polygons.
    QelMesh* strip = MakeMesh(SquarePoints(), SquareTriangles());
    Hold(strip, nullptr, "Strip");
    auto* corners = new CacheDeformer(Deformer(strip, 1), viewport.get());
    EXPECT_FALSE(corners->IsPerControlPoint());
    EXPECT_EQ(corners->GetCornerToPoint().GetCount(), 6);
}

} // namespace
