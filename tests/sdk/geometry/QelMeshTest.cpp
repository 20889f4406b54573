#include "QelMeshTestSupport.h"

namespace {

TEST_F(MeshTest, ClassIsRegisteredAsGeometryMesh)
{
    EXPECT_TRUE(QelMesh::ClassId.Is(QelGeometry::ClassId));
    EXPECT_EQ(manager->FindClassByFileType("Geometry", "Mesh"), QelMesh::ClassId);
    QelMesh* mesh = QelMesh::Create(manager, "M");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetAttributeType(), QelAttributeType::Mesh);
    EXPECT_STREQ(mesh->GetTypePrefix().Buffer(), "Geometry::");
    EXPECT_EQ(mesh->CountProperties(), 6) << "the geometry base's properties only";

    EXPECT_EQ(QelMesh::CreateInContainer(nullptr, "X"), nullptr);
    QelMesh* inside = QelMesh::CreateInContainer(mesh, "Inner");
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->GetManager(), manager);
}

TEST_F(MeshTest, EmptyMeshAnswersEveryQueryWithMinusOne)
{
    QelMesh* mesh = NewMesh({}, {});
    EXPECT_TRUE(mesh->IsTriangleMesh());
    EXPECT_EQ(mesh->GetPolygonVertices(), nullptr);
    EXPECT_EQ(mesh->GetPolygonCount(), 0);
    EXPECT_EQ(mesh->GetPolygonSize(0), -1);
    EXPECT_EQ(mesh->GetPolygonStart(0), -1);
    EXPECT_EQ(mesh->GetPolygonGroup(0), -1);
    EXPECT_EQ(mesh->GetPolygonVertex(0, 0), -1);
    EXPECT_EQ(mesh->GetLayerCount(), 0);
    // A corner without an open polygon is dropped, so the polygons stay contiguous.
    mesh->AddPolygon(0, -1);
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 0);
}

TEST_F(MeshTest, PolygonsAreBuiltContiguously)
{
    QelMesh* mesh = NewMesh(std::vector<QelVector4>(4), {{0, 1, 2}, {2, 1, 3}});
    ASSERT_EQ(mesh->GetPolygonCount(), 2);
    EXPECT_EQ(Vertices(mesh), (std::vector<int>{0, 1, 2, 2, 1, 3}));
    const int records[2][3] = {{0, 3, -1}, {3, 3, -1}};
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(mesh->GetPolygonStart(p), records[p][0]);
        EXPECT_EQ(mesh->GetPolygonSize(p), records[p][1]);
        EXPECT_EQ(mesh->GetPolygonGroup(p), records[p][2]);
    }
    EXPECT_TRUE(mesh->IsTriangleMesh());
    EXPECT_EQ(mesh->GetPolygonVertex(1, 2), 3);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 3), -1) << "v equal to the size";
    EXPECT_EQ(mesh->GetPolygonVertex(1, -1), -1);
    EXPECT_EQ(mesh->GetPolygonSize(2), -1) << "p equal to the count";
    EXPECT_EQ(mesh->GetPolygonVertex(-1, 0), -1);
    ASSERT_NE(mesh->GetLayer(0), nullptr) << "BeginPolygon makes layer 0";
    EXPECT_EQ(mesh->GetLayer(0)->GetMaterials(), nullptr) << "material -1 makes no element";

    mesh->BeginPolygon(-1, -1, 7, false);
    for (int c : {0, 1, 2, 3}) mesh->AddPolygon(c);
    EXPECT_EQ(mesh->GetPolygonGroup(2), 7);
    EXPECT_FALSE(mesh->IsTriangleMesh());
    EXPECT_TRUE(mesh->ValidatePolygonVertices());
}

TEST_F(MeshTest, PolygonsInitialisedInOneGoReplaceTheOldOnesOrLeaveNone)
{
    struct Case {
        const char* name;
        std::vector<int> sizes;
        int vertexCount;
        bool made;
    };
    const Case cases[] = {
        {"triangle and quad", {3, 4}, 7, true},
        {"empty polygon between", {3, 0, 3}, 6, true},
        {"sizes short of the count", {3, 3}, 7, false},
        {"sizes past the count", {3, 4}, 6, false},
        {"negative size", {3, -1, 4}, 6, false},
        {"no polygon", {}, 3, false},
        {"no corner", {0}, 0, false},
    };
    for (const Case& c : cases) {
        QelMesh* mesh = NewMesh(std::vector<QelVector4>(4), {{0, 1, 2}});
        int* corners = mesh->InitPolygons(int(c.sizes.size()), c.vertexCount, [&](int i) { return c.sizes[size_t(i)]; });
        ASSERT_EQ(corners != nullptr, c.made) << c.name;
        if (!c.made) {
            EXPECT_EQ(mesh->GetPolygonCount(), 0) << c.name;
            EXPECT_EQ(mesh->GetPolygonVertexCount(), 0) << c.name;
            continue;
        }
        for (int k = 0; k < c.vertexCount; ++k) corners[k] = k % 4;
        ASSERT_EQ(mesh->GetPolygonCount(), int(c.sizes.size())) << c.name;
        int start = 0;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
            EXPECT_EQ(mesh->GetPolygonStart(p), start) << c.name;
            EXPECT_EQ(mesh->GetPolygonSize(p), c.sizes[size_t(p)]) << c.name;
            EXPECT_EQ(mesh->GetPolygonGroup(p), -1) << c.name;
            start += c.sizes[size_t(p)];
        }
        EXPECT_TRUE(mesh->ValidatePolygonVertices()) << c.name;
        std::vector<int> expected;
        for (int k = 0; k < c.vertexCount; ++k) expected.push_back(k % 4);
        EXPECT_EQ(Vertices(mesh), expected) << c.name;
    }
}

TEST_F(MeshTest, PolygonsAppendedInOneGoMatchThemBuiltOneByOne)
{
    // Each case appends to a mesh of one triangle whose material and texture elements are set up
    // as given (-1: no element), once in one call and once polygon by polygon.
    struct Case {
        const char* name;
        int materialMapping;
        int textureMapping;
        int material;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {"no elements", -1, -1, 2, {3, 4, 1}},
        {"materials by polygon", 3, -1, 2, {3, 3, 3}},
        {"materials all same", 5, -1, 4, {3, 2}},
        {"material -1 by polygon", 3, -1, -1, {4}},
        {"textures by polygon take -1", 3, 3, 1, {3, 0, 3}},
        {"nothing appended", 3, 3, 1, {}},
    };
    auto make = [&](const Case& c) {
        QelMesh* mesh = NewMesh(std::vector<QelVector4>(4), {{0, 1, 2}});
        if (c.materialMapping >= 0) mesh->InitMaterialIndices(c.materialMapping);
        if (c.textureMapping >= 0) mesh->InitTextureIndices(c.textureMapping, 14);
        return mesh;
    };
    for (const Case& c : cases) {
        std::vector<int> corners;
        for (int size : c.sizes)
            for (int k = 0; k < size; ++k) corners.push_back(int(corners.size()) % 4);
        QelMesh* one = make(c);
        size_t at = 0;
        for (int size : c.sizes) {
            one->BeginPolygon(c.material, -1, -1, true);
            for (int k = 0; k < size; ++k) one->AddPolygon(corners[at++]);
            one->EndPolygon();
        }
        QelMesh* bulk = make(c);
        ASSERT_TRUE(bulk->AppendPolygons(c.sizes.data(), int(c.sizes.size()), corners.data(), c.material)) << c.name;
        ASSERT_EQ(bulk->GetPolygonCount(), one->GetPolygonCount()) << c.name;
        for (int p = 0; p < one->GetPolygonCount(); ++p) {
            EXPECT_EQ(bulk->GetPolygonStart(p), one->GetPolygonStart(p)) << c.name;
            EXPECT_EQ(bulk->GetPolygonSize(p), one->GetPolygonSize(p)) << c.name;
            EXPECT_EQ(bulk->GetPolygonGroup(p), one->GetPolygonGroup(p)) << c.name;
        }
        EXPECT_EQ(Vertices(bulk), Vertices(one)) << c.name;
        QelLayerElementMaterial* materials = one->GetLayer(0)->GetMaterials();
        QelLayerElementTexture* textures = one->GetLayer(0)->GetTextures(14);
        ASSERT_EQ(bulk->GetLayer(0)->GetMaterials() != nullptr, materials != nullptr) << c.name;
        ASSERT_EQ(bulk->GetLayer(0)->GetTextures(14) != nullptr, textures != nullptr) << c.name;
        if (materials) EXPECT_EQ(Items(bulk->GetLayer(0)->GetMaterials()->GetIndexArray()), Items(materials->GetIndexArray())) << c.name;
        if (textures) EXPECT_EQ(Items(bulk->GetLayer(0)->GetTextures(14)->GetIndexArray()), Items(textures->GetIndexArray())) << c.name;
    }
    // The first polygon of an empty mesh makes the material element, as BeginPolygon does.
    QelMesh* empty = NewMesh(std::vector<QelVector4>(4), {});
    const int three[] = {3};
    const int corners[] = {0, 1, 2};
    ASSERT_TRUE(empty->AppendPolygons(three, 1, corners, 5));
    ASSERT_NE(empty->GetLayer(0), nullptr);
    EXPECT_NE(empty->GetLayer(0)->GetMaterials(), nullptr);
    // Polygons without corners are polygons too, on a mesh that has no corner yet.
    QelMesh* bare = NewMesh(std::vector<QelVector4>(4), {});
    const int none[] = {0, 0};
    ASSERT_TRUE(bare->AppendPolygons(none, 2, nullptr, -1));
    EXPECT_EQ(bare->GetPolygonCount(), 2);
    EXPECT_EQ(bare->GetPolygonVertexCount(), 0);
    // A negative size or count appends nothing.
    const int negative[] = {3, -1};
    EXPECT_FALSE(empty->AppendPolygons(negative, 2, corners, 5));
    EXPECT_FALSE(empty->AppendPolygons(three, -1, corners, 5));
    EXPECT_EQ(empty->GetPolygonCount(), 1);
    EXPECT_EQ(empty->GetPolygonVertexCount(), 3);
}

TEST_F(MeshTest, BadControlPointIndicesAreReported)
{
    QelMesh* mesh = NewMesh(std::vector<QelVector4>(3), {{0, 1, 2}, {2, 7, 1}, {0, -4, 1}});
    int firstBad = 0;
    EXPECT_FALSE(mesh->ValidatePolygonVertices(&firstBad));
    EXPECT_EQ(firstBad, 4);
    mesh->SetControlPointAt(QelVector4(), 7);
    EXPECT_FALSE(mesh->ValidatePolygonVertices(&firstBad));
    EXPECT_EQ(firstBad, 7) << "negative index";
}

TEST_F(MeshTest, MaterialAndTextureIndicesFollowTheElementsMapping)
{
    QelMesh* mesh = NewMesh(std::vector<QelVector4>(4), {});
    mesh->BeginPolygon(5, -1, -1, false);
    QelLayer* layer = mesh->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    QelLayerElementMaterial* materials = layer->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_STREQ(materials->GetName(), "");
    EXPECT_EQ(materials->GetMappingMode(), QelMappingMode::None);
    EXPECT_EQ(materials->GetIndexCount(), 0) << "mapping none stores nothing";

    mesh->InitMaterialIndices(3);
    EXPECT_EQ(Items(materials->GetIndexArray()), (std::vector<int>{0}));
    mesh->BeginPolygon(5, -1, -1, false);
    mesh->BeginPolygon(-1, -1, -1, false);
    EXPECT_EQ(Items(materials->GetIndexArray()), (std::vector<int>{0, 5, -1}));

    // Legacy texture indices go to channel 14; the element is made only by the first polygon.
    QelMesh* textured = NewMesh(std::vector<QelVector4>(4), {});
    textured->BeginPolygon(-1, 3, -1, true);
    QelLayerElementTexture* textures = textured->GetLayer(0)->GetTextures(14);
    ASSERT_NE(textures, nullptr);
    textured->InitTextureIndices(3, 14);
    textured->BeginPolygon(-1, 4, -1, true);
    EXPECT_EQ(Items(textures->GetIndexArray()), (std::vector<int>{0, 4}));

    int channels[31];
    for (int& c : channels) c = -1;
    channels[16] = 2;
    QelMesh* ext = NewMesh(std::vector<QelVector4>(4), {});
    ext->BeginPolygonExt(-1, channels);
    EXPECT_EQ(ext->GetLayer(0)->GetTextures(14), nullptr);
    EXPECT_NE(ext->GetLayer(0)->GetTextures(16), nullptr);
}

TEST_F(MeshTest, AddPolygonStoresUVIndicesOnAnIndexToDirectElement)
{
    QelMesh* mesh = NewMesh(std::vector<QelVector4>(4), {});
    mesh->InitTextureUV(2, 14);
    mesh->BeginPolygon();
    mesh->AddPolygon(0, -1);
    mesh->AddPolygon(1, -1);
    mesh->AddPolygon(2, 7);
    QelLayerElementUV* uvs = mesh->GetLayer(0)->GetUVs(14);
    ASSERT_NE(uvs, nullptr);
    EXPECT_EQ(Items(uvs->GetIndexArray()), (std::vector<int>{0, 0, 7}));
    EXPECT_EQ(mesh->GetPolygonSize(0), 3);

    // Without an element the first UV index makes one, named "" and mapped by nothing yet.
    QelMesh* plain = NewMesh(std::vector<QelVector4>(4), {});
    plain->BeginPolygon();
    plain->AddPolygon(0, 3);
    ASSERT_NE(plain->GetLayer(0)->GetUVs(14), nullptr);
    EXPECT_EQ(plain->GetLayer(0)->GetUVs(14)->GetIndexCount(), 0);
}

TEST_F(MeshTest, SubdivisionSettingsAreStoredAndDivisionLevelsNeverNegative)
{
    QelMesh* mesh = NewMesh({}, {});
    mesh->SetPreviewDivisionLevels(-3);
    mesh->SetRenderDivisionLevels(-1);
    EXPECT_EQ(mesh->GetPreviewDivisionLevels(), 0);
    EXPECT_EQ(mesh->GetRenderDivisionLevels(), 0);
    mesh->SetPreviewDivisionLevels(2);
    mesh->SetRenderDivisionLevels(4);
    mesh->SetSmoothness(3);
    mesh->SetBoundaryRule(1);
    mesh->SetDisplaySubdivisions(true);
    mesh->SetPreserveBorders(true);
    mesh->SetPreserveHardEdges(true);
    mesh->SetPropagateEdgeHardness(true);

    QelMesh* copy = QelMesh::Create(manager, "Copy");
    copy->Copy(*mesh);
    EXPECT_EQ(copy->GetPreviewDivisionLevels(), 2);
    EXPECT_EQ(copy->GetRenderDivisionLevels(), 4);
    EXPECT_EQ(copy->GetSmoothness(), 3);
    EXPECT_EQ(copy->GetBoundaryRule(), 1);
    EXPECT_TRUE(copy->GetDisplaySubdivisions() && copy->GetPreserveBorders() && copy->GetPreserveHardEdges() &&
                copy->GetPropagateEdgeHardness());

    mesh->Reset();
    EXPECT_EQ(mesh->GetPreviewDivisionLevels(), 0);
    EXPECT_FALSE(mesh->GetPropagateEdgeHardness());
}

TEST_F(MeshTest, CopyContentClearAndReset)
{
    QelMesh* mesh = NewCube();
    ASSERT_TRUE(mesh->BuildEdges());
    QelArray<QelMeshPolygon> sourcePolygons;
    sourcePolygons.Add(QelMeshPolygon{0, 3, -1});
    mesh->SetSourceTopology(&sourcePolygons, nullptr, 3);

    QelMesh* copy = QelMesh::Create(manager, "Copy");
    copy->Copy(*mesh);
    EXPECT_EQ(Vertices(copy), Vertices(mesh));
    EXPECT_EQ(Edges(copy), Edges(mesh));
    EXPECT_EQ(copy->GetControlPointsCount(), 8);
    EXPECT_EQ(copy->GetSourcePolygons(), nullptr) << "the source topology is not copied";

    mesh->ContentClear();
    EXPECT_EQ(mesh->GetPolygonCount(), 6);
    EXPECT_EQ(mesh->GetEdgeCount(), 12);
    EXPECT_EQ(mesh->GetControlPointsCount(), 0);
    EXPECT_EQ(mesh->GetSourcePolygons(), nullptr);
    EXPECT_EQ(mesh->GetSourceControlPointCount(), 0);

    copy->SetSourceTopology(&sourcePolygons, nullptr, 3);
    copy->BeginEdgeLookup();
    copy->Reset();
    EXPECT_EQ(copy->GetPolygonCount(), 0);
    EXPECT_EQ(copy->GetPolygonVertexCount(), 0);
    EXPECT_EQ(copy->GetEdgeCount(), 0);
    EXPECT_EQ(copy->GetLayerCount(), 0);
    EXPECT_FALSE(copy->IsEdgeLookupActive());
    EXPECT_EQ(copy->GetSourcePolygons(), nullptr);
    copy->Compact();
    mesh->Compact();
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 24);
}

} // namespace
