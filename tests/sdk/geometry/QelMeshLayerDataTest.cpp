#include "QelMeshTestSupport.h"

#include <algorithm>

namespace {

std::vector<double> Doubles(QelLayerElementArray* array)
{
    std::vector<double> items;
    for (int i = 0; array && i < array->GetCount(); ++i) items.push_back(array->GetAt<double>(i));
    return items;
}

TEST_F(MeshTest, InitialisersPrepareLayerZerosElements)
{
    QelMesh* mesh = NewMesh({}, {{0}, {0}, {0}, {0}, {0}});
    mesh->InitMaterialIndices(3);
    QelLayerElementMaterial* materials = mesh->GetLayer(0)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetMappingMode(), QelMappingMode::ByPolygon);
    EXPECT_EQ(materials->GetReferenceMode(), QelReferenceMode::IndexToDirect);
    EXPECT_EQ(Items(materials->GetIndexArray()), std::vector<int>(5, 0));
    mesh->InitMaterialIndices(1);
    EXPECT_EQ(materials->GetIndexCount(), 0) << "no control points";
    EXPECT_EQ(materials->GetMappingMode(), QelMappingMode::ByPolygon) << "mapping left as it was";
    mesh->InitMaterialIndices(9);
    EXPECT_EQ(materials->GetMappingMode(), QelMappingMode::AllSame);
    EXPECT_EQ(materials->GetIndexCount(), 1);
    QelLayerElementArray* indices = nullptr;
    EXPECT_TRUE(mesh->GetMaterialIndices(&indices));
    EXPECT_EQ(indices, materials->GetIndexArray());
    EXPECT_FALSE(mesh->GetMaterialIndices(nullptr));

    mesh->InitTextureIndices(3, 20);
    EXPECT_TRUE(mesh->GetTextureIndices(&indices, 20));
    EXPECT_EQ(Items(indices), std::vector<int>(5, 0));
    EXPECT_FALSE(mesh->GetTextureIndices(&indices, 21));
    EXPECT_EQ(indices, nullptr);

    struct UVCase {
        int mapping;
        QelMappingMode mode;
        QelReferenceMode reference;
    };
    const UVCase uvCases[] = {{1, QelMappingMode::ByControlPoint, QelReferenceMode::Direct},
                              {2, QelMappingMode::ByPolygonVertex, QelReferenceMode::IndexToDirect},
                              {5, QelMappingMode::AllSame, QelReferenceMode::Direct},
                              {7, QelMappingMode::None, QelReferenceMode::Direct}};
    for (const UVCase& c : uvCases) {
        mesh->AddTextureUV(QelVector2(1, 2), 14);
        mesh->InitTextureUV(c.mapping, 14);
        QelLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs(14);
        ASSERT_NE(uvs, nullptr);
        EXPECT_EQ(uvs->GetMappingMode(), c.mode) << c.mapping;
        EXPECT_EQ(uvs->GetReferenceMode(), c.reference) << c.mapping;
        EXPECT_EQ(uvs->GetDirectCount(), 0);
        EXPECT_EQ(uvs->GetIndexCount(), 0);
    }
    mesh->InitTextureUVCount(3, 14);
    mesh->AddTextureUV(QelVector2(0.5, 0.25), 14);
    EXPECT_EQ(mesh->GetTextureUVCount(14), 4);
    EXPECT_EQ(mesh->GetTextureUVCount(15), 0);
    QelLayerElementArray* direct = nullptr;
    ASSERT_TRUE(mesh->GetTextureUV(&direct, 14));
    EXPECT_EQ(direct->GetAt<QelVector2>(3).y, 0.25);
    EXPECT_FALSE(mesh->GetTextureUV(&direct, 15));

    mesh->InitTextureUV(1, 17);
    QelArray<int> channels;
    EXPECT_EQ(mesh->GetUVChannels(channels, 0).GetCount(), 2);
    EXPECT_EQ(channels[0], 14);
    EXPECT_EQ(channels[1], 17);
    EXPECT_EQ(mesh->GetUVChannels(channels, 3).GetCount(), 0);
    EXPECT_EQ(mesh->GetUVLayerCount(), 1);
}

TEST_F(MeshTest, TextureUVIndicesNeedAByPolygonVertexIndexedElement)
{
    QelMesh* mesh = NewMesh(std::vector<QelVector4>(4), {{0, 1, 2}, {0, 2, 3}});
    mesh->InitTextureUV(1, 14);
    EXPECT_EQ(mesh->GetTextureUVIndex(0, 0, 14), -1) << "mapped by control point";
    mesh->SetTextureUVIndex(0, 0, 4, 14);
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs(14)->GetIndexCount(), 0);

    mesh->InitTextureUV(2, 14);
    EXPECT_EQ(mesh->GetTextureUVIndex(1, 2, 14), -1) << "index array still empty";
    mesh->SetTextureUVIndex(1, 2, 4, 14);
    EXPECT_EQ(Items(mesh->GetLayer(0)->GetUVs(14)->GetIndexArray()), (std::vector<int>{0, 0, 0, 0, 0, 4}));
    EXPECT_EQ(mesh->GetTextureUVIndex(1, 2, 14), 4);
    EXPECT_EQ(mesh->GetTextureUVIndex(1, 3, 14), -1);
    mesh->SetTextureUVIndex(2, 0, 1, 14);
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs(14)->GetIndexCount(), 6);
}

TEST_F(MeshTest, CreasesAndHolesNeedTheirOwnElement)
{
    QelMesh* mesh = NewCube();
    mesh->BuildEdges();
    EXPECT_FALSE(mesh->SetEdgeCrease(0, 1.0)) << "no element";
    EXPECT_EQ(mesh->GetEdgeCrease(0), 0.0);

    QelLayerElement* creases = mesh->CreateElementEdgeCrease();
    creases->SetMappingMode(QelMappingMode::ByEdge);
    EXPECT_FALSE(mesh->SetEdgeCrease(0, 1.0)) << "empty direct array";
    creases->GetDirectArray()->SetCount(12);
    EXPECT_TRUE(mesh->SetEdgeCrease(11, 0.5));
    EXPECT_EQ(mesh->GetEdgeCrease(11), 0.5);
    EXPECT_FALSE(mesh->SetEdgeCrease(12, 0.5));
    QelArray<double> values;
    for (int i = 0; i < 11; ++i) values.Add(double(i));
    EXPECT_FALSE(mesh->SetEdgeCreases(&values)) << "shorter than the direct array";
    values.Add(11.0);
    EXPECT_TRUE(mesh->SetEdgeCreases(&values));
    QelLayerElementArray* array = nullptr;
    ASSERT_TRUE(mesh->GetEdgeCreases(&array));
    EXPECT_EQ(Doubles(array)[7], 7.0);
    creases->SetReferenceMode(QelReferenceMode::IndexToDirect);
    EXPECT_EQ(mesh->GetEdgeCrease(7), 0.0) << "another reference counts as missing";

    // Edge count bound and direct-array bound both hold.
    QelLayerElement* vertex = mesh->CreateElementVertexCrease();
    vertex->SetMappingMode(QelMappingMode::ByControlPoint);
    vertex->GetDirectArray()->SetCount(4);
    EXPECT_TRUE(mesh->SetVertexCrease(3, 2.0));
    EXPECT_FALSE(mesh->SetVertexCrease(5, 2.0)) << "a control point past the direct array";
    EXPECT_EQ(mesh->GetVertexCrease(3), 2.0);
    EXPECT_TRUE(mesh->GetVertexCreases(&array));

    QelLayerElement* holes = mesh->CreateElementHole();
    holes->SetMappingMode(QelMappingMode::ByPolygon);
    holes->GetDirectArray()->SetCount(6);
    EXPECT_TRUE(mesh->SetPolygonHole(2, true));
    EXPECT_TRUE(mesh->GetPolygonHole(2));
    EXPECT_FALSE(mesh->GetPolygonHole(1));
    EXPECT_FALSE(mesh->SetPolygonHole(6, true));
    EXPECT_FALSE(mesh->SetPolygonHoles(nullptr));
}

// Three quads in a row: 0 1 2 3 over 4 5 6 7.
class RemovalTest : public MeshTest {
protected:
    QelMesh* NewRow()
    {
        std::vector<QelVector4> points;
        for (int i = 0; i < 8; ++i) points.emplace_back(double(i % 4), double(i / 4), 0.0, 1.0);
        QelMesh* mesh = NewMesh(points, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}});
        mesh->BuildEdges();
        return mesh;
    }
    template <typename Element> Element* Make(QelMesh* mesh, int type, QelMappingMode mapping,
                                              QelReferenceMode reference)
    {
        auto* element = static_cast<Element*>(mesh->GetLayer(0)->CreateLayerElementOfType(type));
        element->SetMappingMode(mapping);
        element->SetReferenceMode(reference);
        return element;
    }
};

TEST_F(RemovalTest, RemovingTheMiddleQuadKeepsEdgesAndLayerDataInStep)
{
    QelMesh* mesh = NewRow();
    ASSERT_EQ(Edges(mesh), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 9, 10}));
    auto* smoothing = Make<QelLayerElementSmoothing>(mesh, 8, QelMappingMode::ByEdge, QelReferenceMode::Direct);
    for (int e = 0; e < 10; ++e) smoothing->GetDirectArray()->Add<int>(e);
    auto* creases = Make<QelLayerElementCrease>(mesh, 10, QelMappingMode::ByEdge, QelReferenceMode::IndexToDirect);
    for (int e = 0; e < 10; ++e) creases->GetIndexArray()->Add<int>(e);
    creases->GetDirectArray()->Add<double>(0.5);
    auto* groups = Make<QelLayerElementPolygonGroup>(mesh, 5, QelMappingMode::ByPolygon, QelReferenceMode::Direct);
    for (int p = 0; p < 3; ++p) groups->GetDirectArray()->Add<int>(10 + p);
    ASSERT_TRUE(mesh->GenerateNormals(false, false, false));
    QelLayerElementNormal* normals = mesh->GetLayer(0)->GetNormals();
    normals->GetDirectArray()->SetAt<QelVector4>(8, QelVector4(8, 8, 8, 8));  // first corner of the last quad
    auto* holes = Make<QelLayerElementHole>(mesh, 11, QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct);
    holes->GetDirectArray()->SetCount(12);

    EXPECT_EQ(mesh->RemovePolygon(1), 1);
    EXPECT_EQ(Edges(mesh), (std::vector<int>{0, 1, 2, 3, 7, 4, 5, 6})) << "2-6 moves to the last quad's corner";
    EXPECT_EQ(Vertices(mesh), (std::vector<int>{0, 1, 5, 4, 2, 3, 7, 6}));
    EXPECT_EQ(mesh->GetPolygonStart(1), 4);
    EXPECT_EQ(Items(smoothing->GetDirectArray()), (std::vector<int>{0, 1, 2, 3, 5, 7, 8, 9}));
    EXPECT_EQ(Items(creases->GetIndexArray()), (std::vector<int>{0, 1, 2, 3, 5, 7, 8, 9}));
    EXPECT_EQ(Items(groups->GetDirectArray()), (std::vector<int>{10, 12}));
    EXPECT_EQ(normals->GetDirectCount(), 8);
    EXPECT_EQ(normals->GetDirectItem(4).x, 8.0);
    EXPECT_EQ(holes->GetDirectCount(), 12) << "holes mapped by corner are left alone";
    EXPECT_EQ(mesh->GetControlPointsCount(), 8) << "points are never removed";

    // The edges still match a fresh build over the remaining quads, up to order.
    QelMesh* fresh = NewMesh(std::vector<QelVector4>(8), {{0, 1, 5, 4}, {2, 3, 7, 6}});
    fresh->BuildEdges();
    std::vector<int> kept = Edges(mesh), built = Edges(fresh);
    std::sort(kept.begin(), kept.end());
    std::sort(built.begin(), built.end());
    EXPECT_EQ(kept, built);

    EXPECT_EQ(mesh->RemovePolygon(-1), -1);
    EXPECT_EQ(mesh->RemovePolygon(2), -1);
}

TEST_F(RemovalTest, DirectMaterialsBecomeIndexedBeforeRemoval)
{
    QelMesh* mesh = NewRow();
    mesh->InitMaterialIndices(3);
    QelLayerElementMaterial* materials = mesh->GetLayer(0)->GetMaterials();
    materials->SetReferenceMode(QelReferenceMode::Direct);
    materials->GetIndexArray()->Clear();
    for (const char* name : {"A", "B", "C"}) materials->GetDirectArray()->Add<void*>(NewMaterial(name));
    EXPECT_EQ(mesh->RemovePolygon(0), 0);
    EXPECT_EQ(materials->GetReferenceMode(), QelReferenceMode::IndexToDirect);
    EXPECT_EQ(Items(materials->GetIndexArray()), (std::vector<int>{1, 2}));
    EXPECT_EQ(materials->GetDirectCount(), 3);
}

TEST_F(RemovalTest, BadPolygonsAreFoundAndRemovedTogether)
{
    QelMesh* mesh = NewMesh(std::vector<QelVector4>(4), {{0, 1, 2}, {0, 1, 1}, {1, 2, 3}, {0, 1, 2, 0}});
    EXPECT_TRUE(mesh->HasBadPolygons());
    QelArray<int> found;
    found.Add(99);
    EXPECT_TRUE(mesh->FindBadPolygons(found, false));
    ASSERT_EQ(found.GetCount(), 3) << "appended, not emptied";
    EXPECT_EQ(found[1], 1);
    EXPECT_EQ(found[2], 3);
    EXPECT_EQ(mesh->RemoveBadPolygons(), 2);
    EXPECT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(Vertices(mesh), (std::vector<int>{0, 1, 2, 1, 2, 3}));
    EXPECT_FALSE(mesh->HasBadPolygons());
    EXPECT_EQ(mesh->RemoveBadPolygons(), 0);

    // A batch ignores repeats and indices outside the polygons.
    QelArray<int> list;
    for (int p : {1, -1, 1, 7}) list.Add(p);
    EXPECT_EQ(mesh->RemovePolygons(list), 1);
    EXPECT_EQ(Vertices(mesh), (std::vector<int>{0, 1, 2}));
}

TEST_F(RemovalTest, BatchRemovalMatchesRemovingOneByOneFromTheLast)
{
    // A strip of quads over a grid where every third quad repeats a point; edges and per-edge,
    // per-polygon and per-corner data ride along.
    auto build = [&]() {
        const int columns = 12;
        std::vector<QelVector4> points(2 * (columns + 1));
        std::vector<Polygon> polygons;
        for (int c = 0; c < columns; ++c) {
            Polygon quad = {c, c + 1, columns + 2 + c, columns + 1 + c};
            if (c % 3 == 1) quad[2] = quad[1];
            polygons.push_back(quad);
            if (c % 4 == 2) polygons.push_back({c, c + 1, c});
        }
        QelMesh* mesh = NewMesh(points, polygons);
        mesh->BuildEdges();
        auto* smoothing = Make<QelLayerElementSmoothing>(mesh, 8, QelMappingMode::ByEdge, QelReferenceMode::Direct);
        for (int e = 0; e < mesh->GetEdgeCount(); ++e) smoothing->GetDirectArray()->Add<int>(e);
        auto* groups = Make<QelLayerElementPolygonGroup>(mesh, 5, QelMappingMode::ByPolygon, QelReferenceMode::Direct);
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) groups->GetDirectArray()->Add<int>(p);
        mesh->InitTextureUV(2, 14);
        for (int k = 0; k < mesh->GetPolygonVertexCount(); ++k) mesh->GetLayer(0)->GetUVs(14)->GetIndexArray()->Add<int>(k);
        return mesh;
    };
    QelMesh* batch = build();
    QelMesh* single = build();
    QelArray<int> bad;
    single->FindBadPolygons(bad, false);
    ASSERT_GT(bad.GetCount(), 4);
    EXPECT_EQ(batch->RemoveBadPolygons(), bad.GetCount());
    for (int i = bad.GetCount() - 1; i >= 0; --i) EXPECT_EQ(single->RemovePolygon(bad[i]), bad[i]);

    EXPECT_EQ(Vertices(batch), Vertices(single));
    EXPECT_EQ(Edges(batch), Edges(single));
    for (int type : {5, 8}) {
        QelLayerElement* a = batch->GetLayer(0)->GetLayerElementOfType(type);
        QelLayerElement* b = single->GetLayer(0)->GetLayerElementOfType(type);
        EXPECT_EQ(Items(a->GetDirectArray()), Items(b->GetDirectArray())) << type;
    }
    EXPECT_EQ(Items(batch->GetLayer(0)->GetUVs(14)->GetIndexArray()),
              Items(single->GetLayer(0)->GetUVs(14)->GetIndexArray()));
    // Every surviving edge still names a pair of one of the remaining polygons.
    for (int e = 0; e < batch->GetEdgeCount(); ++e) EXPECT_GE(batch->GetEdgePolygon(e), 0) << e;
}

TEST_F(RemovalTest, RemoveEdgesDropsTheirByEdgeItems)
{
    QelMesh* mesh = NewMesh(std::vector<QelVector4>(4), {{0, 1, 2, 3}});
    mesh->BuildEdges();
    auto* visibility = Make<QelLayerElementVisibility>(mesh, 13, QelMappingMode::ByEdge, QelReferenceMode::Direct);
    for (bool v : {true, false, true, false}) visibility->GetDirectArray()->Add<bool>(v);
    QelArray<int> list;
    EXPECT_EQ(mesh->RemoveEdges(list), 0);
    list.Add(1);
    list.Add(4);
    EXPECT_EQ(mesh->RemoveEdges(list), -1) << "last index past the edges";
    EXPECT_EQ(mesh->GetEdgeCount(), 4);
    list[1] = 3;
    EXPECT_EQ(mesh->RemoveEdges(list), 2);
    EXPECT_EQ(Edges(mesh), (std::vector<int>{0, 2}));
    ASSERT_EQ(visibility->GetDirectCount(), 2);
    EXPECT_TRUE(visibility->GetDirectItem(0));
    EXPECT_TRUE(visibility->GetDirectItem(1));

    // Without layer 0 the edges go and the result is -1.
    QelMesh* bare = QelMesh::Create(manager, "Bare");
    bare->SetEdgeCount(3);
    QelArray<int> one;
    one.Add(0);
    EXPECT_EQ(bare->RemoveEdges(one), -1);
    EXPECT_EQ(bare->GetEdgeCount(), 2);
}

} // namespace
