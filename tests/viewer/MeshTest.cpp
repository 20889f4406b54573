#include "tests/viewer/DrawObjectTestSupport.h"

#include "platform/gfx/GfxResource.h"
#include "sdk/shading/QelFileTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "tests/sdk/core/QelFileTestSupport.h"
#include "viewer/MeshTriangles.h"
#include "viewer/render/Material.h"

namespace {

using namespace ViewerTest;
using namespace Tessarin;

TEST(VertexLayouts, TheFiveLayoutsAndTheirStrides)
{
    BuildVertexLayouts();
    EXPECT_EQ(LineLayout.GetStride(), 6);
    EXPECT_EQ(MeshLayout.GetStride(), 12);
    EXPECT_EQ(SkinnedMeshLayout.GetStride(), 14);
    EXPECT_EQ(TangentMeshLayout.GetStride(), 18);
    EXPECT_EQ(SkinnedTangentMeshLayout.GetStride(), 20);
    int offset = 0, format = 0;
    ASSERT_TRUE(SkinnedTangentMeshLayout.FindElement(kSemanticBlendWeight, 0, &offset, &format));
    EXPECT_EQ(offset, 19);
    EXPECT_EQ(format, kFormatByte4);
    ASSERT_TRUE(MeshLayout.FindElement(kSemanticTexCoord, 2, &offset));
    EXPECT_EQ(offset, 10);
    EXPECT_FALSE(MeshLayout.HasElement(kSemanticTangent));
    // Component counts by format code.
    const int sizes[11] = {0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 0};
    for (int f = 0; f <= 10; ++f) EXPECT_EQ(VertexLayout::GetComponentCount(f), sizes[f]) << f;
    // A second element of a taken name is laid out but not found.
    VertexLayout twice;
    twice.AddElement({kSemanticNormal, 0, kFormatFloat3});
    twice.AddElement({kSemanticNormal, 0, kFormatFloat2});
    EXPECT_EQ(twice.GetStride(), 5);
    ASSERT_TRUE(twice.FindElement(kSemanticNormal, 0, &offset, &format));
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(format, kFormatFloat3);
    // Copies compare equal; another order does not.
    EXPECT_TRUE(VertexLayout(TangentMeshLayout).IsSameAs(TangentMeshLayout));
    EXPECT_FALSE(SkinnedMeshLayout.IsSameAs(TangentMeshLayout));
    EXPECT_EQ(GetVertexLayout(5), nullptr);
}

TEST(VertexBuffers, LineBuffersCopyOrClear)
{
    BuildVertexLayouts();
    const float data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const uint32_t indices[2] = {1, 0};
    VertexBuffer lines(data, 2, indices, 2);
    EXPECT_EQ(lines.GetStride(), 6);
    EXPECT_EQ(lines.GetVertexDataSize(), 48u);
    EXPECT_EQ(lines.GetIndexDataSize(), 8u);
    EXPECT_EQ(lines.GetIndexData()[0], 1u);
    // The element of a vertex, none past the last vertex or for an element the layout lacks.
    float colour[3];
    std::memcpy(colour, lines.GetElement(1, kSemanticColor, 0), 12);
    EXPECT_EQ(colour[0], 10.0f);
    EXPECT_EQ(lines.GetVertex(2), nullptr);
    EXPECT_EQ(lines.GetElement(0, kSemanticNormal, 0), nullptr);
    VertexBuffer copy(lines);
    EXPECT_EQ(std::memcmp(copy.GetVertexData(), lines.GetVertexData(), 48), 0);
    EXPECT_NE(copy.GetVertexData(), lines.GetVertexData());
    VertexBuffer cleared(nullptr, 3, nullptr, 4);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(cleared.GetVertexData()[i], 0u);
    EXPECT_EQ(cleared.GetIndexCount(), 4);
}

class MeshBuildTest : public DrawObjectFixture {
protected:
    // A base mesh draw object, which keeps its vertices.
    Mesh* Build(QelMesh* mesh, QelObject* material = nullptr)
    {
        Hold(mesh, material);
        return new Mesh(mesh, viewport.get());
    }
};

TEST_F(MeshBuildTest, NormalsByPolygonVertexExpandTheVertices)
{
    QelMesh* square = MakeMesh(SquarePoints(), SquareTriangles());
    AddNormals(square, QelMappingMode::ByPolygonVertex, std::vector<QelVector4>(6, QelVector4(0, 0, 1, 0)));
    Mesh* mesh = Build(square);
    ASSERT_TRUE(mesh->IsValid());
    EXPECT_FALSE(mesh->IsIndexed());
    ASSERT_NE(mesh->GetVertexBuffer(), nullptr);
    EXPECT_EQ(mesh->GetVertexBuffer()->GetVertexCount(), 6);
    EXPECT_EQ(mesh->GetVertexBuffer()->GetIndexCount(), 0);
    EXPECT_TRUE(mesh->GetLayout().IsSameAs(MeshLayout));
    // Corner 4 is the second triangle's middle corner: point 2.
    EXPECT_EQ(mesh->GetVertexControlPoint(4), 2);
    EXPECT_EQ(Floats(mesh->GetVertexBuffer(), 4, kSemanticPosition, 0, 3), (std::vector<float>{1, 1, 0}));
    EXPECT_EQ(Floats(mesh->GetVertexBuffer(), 4, kSemanticNormal, 0, 3), (std::vector<float>{0, 0, 1}));
}

TEST_F(MeshBuildTest, PerControlPointChannelsDrawIndexed)
{
    QelMesh* square = MakeMesh(SquarePoints(), SquareTriangles());
    AddNormals(square, QelMappingMode::ByControlPoint, std::vector<QelVector4>(4, QelVector4(0, 0, 1, 0)));
    AddUVs(square, QelMappingMode::ByControlPoint, {{0, 0}, {1, 0}, {1, 1}, {0.25, 0.75}});
    Mesh* mesh = Build(square);
    ASSERT_TRUE(mesh->IsIndexed());
    const VertexBuffer* vb = mesh->GetVertexBuffer();
    EXPECT_EQ(vb->GetVertexCount(), 4);
    ASSERT_EQ(vb->GetIndexCount(), 6);
    const uint32_t expected[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(std::memcmp(vb->GetIndexData(), expected, sizeof(expected)), 0);
    // One UV set feeds all three coordinate sets, v negated.
    for (int set = 0; set < 3; ++set)
        EXPECT_EQ(Floats(vb, 3, kSemanticTexCoord, set, 2), (std::vector<float>{0.25f, -0.75f})) << set;
}

TEST_F(MeshBuildTest, IndexedUVsReadThroughTheirIndexArray)
{
    QelMesh* square = MakeMesh(SquarePoints(), SquareTriangles());
    AddNormals(square, QelMappingMode::ByControlPoint, std::vector<QelVector4>(4, QelVector4(0, 0, 1, 0)));
    AddUVs(square, QelMappingMode::ByPolygonVertex, {{0.5, 0.5}, {0.1, 0.9}}, 0, QelReferenceMode::IndexToDirect,
           {0, 0, 1, 0, 1, 0});
    AddUVs(square, QelMappingMode::ByControlPoint, {{9, 9}, {8, 8}, {7, 7}, {6, 6}}, 1);
    Mesh* mesh = Build(square);
    EXPECT_FALSE(mesh->IsIndexed());
    const VertexBuffer* vb = mesh->GetVertexBuffer();
    EXPECT_EQ(Floats(vb, 2, kSemanticTexCoord, 0, 2), (std::vector<float>{0.1f, -0.9f}));
    // The second set comes from the second layer; the third repeats the first.
    EXPECT_EQ(Floats(vb, 2, kSemanticTexCoord, 1, 2), (std::vector<float>{7, -7}));
    EXPECT_EQ(Floats(vb, 2, kSemanticTexCoord, 2, 2), (std::vector<float>{0.1f, -0.9f}));
}

TEST_F(MeshBuildTest, ShortAndDamagedPolygonsAreLeftOut)
{
    // A two-corner polygon and one naming a point that does not exist draw nothing.
    QelMesh* odd = MakeMesh(SquarePoints(), {{0, 1, 2}, {0, 2}, {0, 2, 9}, {0, 2, 3}});
    AddNormals(odd, QelMappingMode::ByControlPoint, std::vector<QelVector4>(4, QelVector4(0, 0, 1, 0)));
    EXPECT_EQ(CountMeshTriangles(odd), 2);
    Mesh* mesh = Build(odd);
    ASSERT_TRUE(mesh->IsValid());
    ASSERT_TRUE(mesh->IsIndexed());
    const VertexBuffer* vb = mesh->GetVertexBuffer();
    ASSERT_EQ(vb->GetIndexCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_LT(vb->GetIndexData()[i], 4u);
    // Expanded, the by-polygon-vertex data is read at each kept corner's own polygon vertex.
    QelMesh* expanded = MakeMesh(SquarePoints(), {{0, 1}, {0, 1, 2}});
    std::vector<QelVector4> normals = {{1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}};
    AddNormals(expanded, QelMappingMode::ByPolygonVertex, normals);
    Mesh* second = Build(expanded);
    ASSERT_EQ(second->GetVertexBuffer()->GetVertexCount(), 3);
    EXPECT_EQ(Floats(second->GetVertexBuffer(), 1, kSemanticNormal, 0, 3), (std::vector<float>{0, 1, 0}));
}

TEST_F(MeshBuildTest, NormalMapWithoutUVsKeepsThePlainLayout)
{
    QelSurfacePhong* phong = QelSurfacePhong::CreateInContainer(scene, "Bumpy");
    QelScratchFolder folder;
    const std::string path = folder / "normal.png";
    ASSERT_TRUE(WritePng(path, {{128, 128, 255, 255}}, 1, 1));
    QelFileTexture* normalMap = QelFileTexture::CreateInContainer(scene, "Normals");
    normalMap->SetFileName(path.c_str());
    phong->NormalMap.ConnectSourceObject(normalMap);
    // No UVs: no tangents can be made, the normal map is switched off.
    QelMesh* bare = MakeMesh(SquarePoints(), SquareTriangles());
    Mesh* plain = Build(bare, phong);
    ASSERT_TRUE(plain->IsValid());
    EXPECT_TRUE(plain->GetLayout().IsSameAs(MeshLayout));
    EXPECT_FALSE(plain->GetMaterial()->IsTextureEnabled(kSlotNormal));
    // With UVs the mesh gets a tangent frame (another material, as the first one was changed).
    QelSurfacePhong* again = QelSurfacePhong::CreateInContainer(scene, "Bumpy2");
    again->NormalMap.ConnectSourceObject(normalMap);
    QelMesh* mapped = MakeMesh(SquarePoints(), SquareTriangles());
    AddUVs(mapped, QelMappingMode::ByControlPoint, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    Mesh* tangent = Build(mapped, again);
    EXPECT_TRUE(tangent->GetLayout().IsSameAs(TangentMeshLayout));
    EXPECT_TRUE(tangent->GetMaterial()->IsTextureEnabled(kSlotNormal));
    const std::vector<float> t = Floats(tangent->GetVertexBuffer(), 0, kSemanticTangent, 0, 3);
    EXPECT_NEAR(t[0], 1.0f, 1e-5);
}

TEST_F(MeshBuildTest, PatchIndicesNameTheNeighboursCopies)
{
    // Two triangles sharing the edge from (1, 0) to (0, 1) through different points, one of them
    // less than 1e-5 away.
    QelMesh* mesh = MakeMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 0.000001, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}},
                             {{0, 1, 2}, {3, 4, 5}});
    QelArray<uint32_t> patches;
    ASSERT_TRUE(Mesh::BuildPatchIndices(mesh, true, &patches));
    ASSERT_EQ(patches.GetCount(), 18);
    const uint32_t first[9] = {0, 1, 2, 0, 1, 3, 5, 2, 0};
    const uint32_t second[9] = {3, 4, 5, 3, 4, 4, 5, 2, 1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(patches[i], first[i]) << i;
        EXPECT_EQ(patches[9 + i], second[i]) << i;
    }
    // Expanded meshes name corners.
    ASSERT_TRUE(Mesh::BuildPatchIndices(mesh, false, &patches));
    EXPECT_EQ(patches[5], 3u);
    EXPECT_EQ(patches[6], 5u);
}

TEST_F(MeshBuildTest, PatchesStopAtOneHundredThousandPolygons)
{
    std::vector<std::vector<int>> triangles(Mesh::kMaxPatchPolygons, std::vector<int>{0, 1, 2});
    QelMesh* limit = MakeMesh(SquarePoints(), triangles);
    QelArray<uint32_t> patches;
    EXPECT_TRUE(Mesh::BuildPatchIndices(limit, true, &patches));
    EXPECT_EQ(patches.GetCount(), 9 * Mesh::kMaxPatchPolygons);
    limit->BeginPolygon(-1, -1, -1, false);
    for (int c : {0, 2, 3}) limit->AddPolygon(c, -1);
    limit->EndPolygon();
    EXPECT_FALSE(Mesh::BuildPatchIndices(limit, true, &patches));
}

// Meshes drawn by the renderer's own draw objects.
class MeshDrawTest : public DrawObjectFixture {};

TEST_F(MeshDrawTest, DeviceBuffersFollowTheIndexing)
{
    QelMesh* indexedMesh = MakeMesh(SquarePoints(), SquareTriangles());
    AddNormals(indexedMesh, QelMappingMode::ByControlPoint, std::vector<QelVector4>(4, QelVector4(0, 0, 1, 0)));
    Hold(indexedMesh, nullptr, "A");
    QelMesh* expandedMesh = MakeMesh(SquarePoints(), SquareTriangles());
    Hold(expandedMesh, nullptr, "B");
    AddCamera(0.5, 0.5, 5, 0.5, 0.5, 0);
    Show();
    auto* a = DrawObjectOf<MeshDX11>(indexedMesh);
    auto* b = DrawObjectOf<MeshDX11>(expandedMesh);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->GetGpuIndexBuffer(), nullptr);
    EXPECT_EQ(a->GetGpuIndexCount(), 6u);
    EXPECT_EQ(a->GetGpuStride(), 48u);
    EXPECT_NE(a->GetGpuPatchIndexBuffer(), nullptr);
    EXPECT_EQ(a->GetGpuPatchIndexCount(), 18u);
    EXPECT_TRUE(a->HasShaders());
    // Generated normals are per polygon vertex: the second mesh is expanded.
    EXPECT_EQ(b->GetGpuIndexBuffer(), nullptr);
    EXPECT_EQ(b->GetGpuVertexCount(), 6u);
    // Static meshes keep only their device copy.
    EXPECT_EQ(a->GetVertexBuffer(), nullptr);
    EXPECT_GE(Mesh::totalPolygonCount, 4);
    // Both draw: the square covers the middle of the frame.
    const std::vector<Rgba> pixels = Frame();
    const Rgba middle = At(pixels, 32, 32);
    EXPECT_FALSE(middle.r == 128 && middle.g == 128 && middle.b == 128);
}

} // namespace
