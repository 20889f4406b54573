// Merging node meshes into one world-space mesh: points, polygons and edges with their offsets,
// element types merged or skipped by their mappings, skins joined per bone, materials gathered,
// instances, and the refusals.
#include "QelConverterTestSupport.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/object/QelDataType.h"

#include <cmath>

namespace {

class MergeTest : public ConverterTest {
protected:
    QelNode* CubeNode(const char* name, double x, QelMesh** made = nullptr)
    {
        QelMesh* cube = NewCube();
        cube->BuildEdges();
        QelNode* node = AddNode(name, cube);
        QelDouble3 t(x, 0, 0);
        node->LclTranslation.Set(&t, kQelValueVector, true);
        if (made) *made = cube;
        return node;
    }

    QelMesh* Merge(std::initializer_list<QelNode*> nodes, QelNode** node = nullptr)
    {
        QelArray<QelNode*> list;
        for (QelNode* n : nodes) list.Add(n);
        QelNode* merged = converter->MergeNodeMeshes(list, "Merged", scene);
        if (node) *node = merged;
        return merged ? static_cast<QelMesh*>(merged->GetNodeAttribute()) : nullptr;
    }
};

} // namespace

TEST_F(MergeTest, TwoCubesBecomeOneWorldSpaceMesh)
{
    QelNode* a = CubeNode("a", 0);
    QelNode* b = CubeNode("b", 10);
    QelNode* node = nullptr;
    QelMesh* merged = Merge({a, b}, &node);
    ASSERT_NE(merged, nullptr);
    EXPECT_STREQ(node->GetName(), "Merged");
    EXPECT_EQ(node->GetScene(), scene);
    EXPECT_EQ(merged->GetScene(), scene);
    ASSERT_EQ(merged->GetControlPointsCount(), 16);
    ASSERT_EQ(merged->GetPolygonCount(), 12);
    for (int k = 0; k < 8; ++k) {
        ExpectVector(merged->GetControlPointAt(k), static_cast<QelMesh*>(a->GetNodeAttribute())->GetControlPointAt(k));
        EXPECT_NEAR(merged->GetControlPointAt(8 + k).x, 10 + (k & 1), 1e-12);
    }
    for (int p = 0; p < 6; ++p)
        for (int v = 0; v < 4; ++v) EXPECT_EQ(merged->GetPolygonVertex(6 + p, v), merged->GetPolygonVertex(p, v) + 8);
    ASSERT_EQ(merged->GetEdgeCount(), 24);
    for (int e = 0; e < 12; ++e) {
        int s0, t0, s1, t1;
        merged->GetEdgeEndpoints(e, s0, t0);
        merged->GetEdgeEndpoints(12 + e, s1, t1);
        EXPECT_EQ(s1, s0 + 8);
        EXPECT_EQ(t1, t0 + 8);
    }
    // The sources are untouched.
    EXPECT_EQ(static_cast<QelMesh*>(b->GetNodeAttribute())->GetControlPointAt(1).x, 1.0);
    // No material anywhere: no material element.
    EXPECT_EQ(merged->GetElementMaterialCount(), 0);
}

TEST_F(MergeTest, IndexedUVsAreAppendedAndTheirIndicesShifted)
{
    QelMesh *first, *second;
    QelNode* a = CubeNode("a", 0, &first);
    QelNode* b = CubeNode("b", 5, &second);
    const struct {
        QelMesh* mesh;
        int values;
    } sets[] = {{first, 4}, {second, 6}};
    for (const auto& set : sets) {
        std::vector<QelVector2> uvs;
        for (int i = 0; i < set.values; ++i) uvs.emplace_back(set.values, i);
        std::vector<int> indices;
        for (int pv = 0; pv < 24; ++pv) indices.push_back(pv % set.values);
        set.mesh->GetLayer(0)->SetUVs(AddElement<QelLayerElementUV, QelVector2>(
                                          set.mesh, 0, QelMappingMode::ByPolygonVertex, QelReferenceMode::IndexToDirect, uvs, indices),
                                      15);
    }
    QelMesh* merged = Merge({a, b});
    ASSERT_NE(merged, nullptr);
    QelLayerElementUV* uv = merged->GetLayer(0)->GetUVs(14);
    ASSERT_NE(uv, nullptr);
    EXPECT_STREQ(uv->GetName(), "MergedUVSet0");
    EXPECT_EQ(uv->GetMappingMode(), QelMappingMode::ByPolygonVertex);
    EXPECT_EQ(uv->GetReferenceMode(), QelReferenceMode::IndexToDirect);
    ASSERT_EQ(uv->GetDirectCount(), 10);
    ASSERT_EQ(uv->GetIndexCount(), 48);
    for (int pv = 0; pv < 24; ++pv) {
        EXPECT_EQ(uv->GetIndexArray()->GetAt<int>(pv), pv % 4);
        EXPECT_EQ(uv->GetIndexArray()->GetAt<int>(24 + pv), 4 + pv % 6);
        EXPECT_DOUBLE_EQ(uv->GetDirectItem(uv->GetIndexArray()->GetAt<int>(24 + pv)).x, 6.0);
    }
}

TEST_F(MergeTest, ElementsMergeOnlyWhenTheMappingsAgree)
{
    QelMesh *first, *second;
    QelNode* a = CubeNode("a", 0, &first);
    QelNode* b = CubeNode("b", 3, &second);
    // Normals by corner and by point: not merged. Groups by polygon on both: merged.
    first->GetLayer(0)->SetNormals(AddElement<QelLayerElementNormal, QelVector4>(
        first, 0, QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct, std::vector<QelVector4>(24, {0, 0, 1, 0})));
    second->GetLayer(0)->SetNormals(AddElement<QelLayerElementNormal, QelVector4>(
        second, 0, QelMappingMode::ByControlPoint, QelReferenceMode::Direct, std::vector<QelVector4>(8, {0, 0, 1, 0})));
    for (QelMesh* mesh : {first, second})
        mesh->GetLayer(0)->SetPolygonGroups(AddElement<QelLayerElementPolygonGroup, int>(
            mesh, 0, QelMappingMode::ByPolygon, QelReferenceMode::IndexToDirect, {mesh == first ? 1 : 2}, {0, 0, 0, 0, 0, 0}));
    // Creases on the first only: zeros for the second. Visibility on the second only: true for
    // the first. User data on the first only: zero rows for the second.
    first->GetLayer(0)->SetEdgeCrease(AddElement<QelLayerElementCrease, double>(
        first, 0, QelMappingMode::ByEdge, QelReferenceMode::Direct, std::vector<double>(12, 0.5)));
    second->GetLayer(0)->SetVisibility(AddElement<QelLayerElementVisibility, bool>(
        second, 0, QelMappingMode::ByPolygon, QelReferenceMode::Direct, {false, true, false, true, false, true}));
    QelArray<QelDataType> types;
    types.Add(QelGetStandardDataType(kQelDataTypeNumber));
    QelArray<const char*> names;
    names.Add("heat");
    QelLayerElementUserData* data = QelLayerElementUserData::Create(first, "data", 1, types, names);
    data->SetMappingMode(QelMappingMode::ByPolygon);
    for (int p = 0; p < 6; ++p) data->GetColumnArray(0)->Add<double>(p + 0.5);
    first->GetLayer(0)->SetUserData(data);

    QelMesh* merged = Merge({a, b});
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetElementNormalCount(), 0);
    auto* groups = static_cast<QelLayerElementPolygonGroup*>(merged->GetElementPolygonGroup(0));
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->GetReferenceMode(), QelReferenceMode::Direct);
    EXPECT_EQ(Items(groups->GetDirectArray()), (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}));
    auto* creases = static_cast<QelLayerElementCrease*>(merged->GetElementEdgeCrease(0));
    ASSERT_NE(creases, nullptr);
    ASSERT_EQ(creases->GetDirectCount(), 24);
    EXPECT_DOUBLE_EQ(creases->GetDirectItem(11), 0.5);
    EXPECT_DOUBLE_EQ(creases->GetDirectItem(12), 0.0);
    auto* visibility = static_cast<QelLayerElementVisibility*>(merged->GetElementVisibility(0));
    ASSERT_NE(visibility, nullptr);
    ASSERT_EQ(visibility->GetDirectCount(), 12);
    EXPECT_TRUE(visibility->GetDirectItem(0));
    EXPECT_FALSE(visibility->GetDirectItem(6));
    EXPECT_TRUE(visibility->GetDirectItem(7));
    auto* mergedData = static_cast<QelLayerElementUserData*>(merged->GetElementUserData(0));
    ASSERT_NE(mergedData, nullptr);
    ASSERT_EQ(mergedData->GetColumnArray(0)->GetCount(), 12);
    EXPECT_DOUBLE_EQ(mergedData->GetColumnArray(0)->GetAt<double>(5), 5.5);
    EXPECT_DOUBLE_EQ(mergedData->GetColumnArray(0)->GetAt<double>(6), 0.0);
}

TEST_F(MergeTest, SkinsOnTheSameBoneShareOneCluster)
{
    QelMesh *first, *second;
    QelNode* a = CubeNode("a", 0, &first);
    QelNode* b = CubeNode("b", 3, &second);
    QelNode* bone = AddNode("bone", nullptr);
    QelNode* tip = AddNode("tip", nullptr);
    AddSkin(first, {{bone, {{0, 1.0}, {1, 0.5}}}});
    AddSkin(second, {{tip, {{2, 1.0}}}, {bone, {{3, 0.25}}}});
    QelMesh* merged = Merge({a, b});
    auto* skin = static_cast<QelSkin*>(merged->GetDeformer(0, kQelDeformerSkin));
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetClusterCount(), 2);
    QelCluster* boneCluster = skin->GetCluster(0);
    EXPECT_EQ(boneCluster->GetLink(), bone);
    ASSERT_EQ(boneCluster->GetIndexCount(), 3);
    EXPECT_EQ(boneCluster->GetIndexes()[2], 11);
    EXPECT_DOUBLE_EQ(boneCluster->GetWeights()[2], 0.25);
    EXPECT_TRUE(boneCluster->GetTransformMatrix().IsIdentity(1e-12));
    EXPECT_EQ(skin->GetCluster(1)->GetLink(), tip);
    EXPECT_EQ(skin->GetCluster(1)->GetIndexes()[0], 10);
}

TEST_F(MergeTest, MaterialsAreGatheredOnceAndMissingOnesDropTheElement)
{
    QelMesh *first, *second;
    QelNode* a = CubeNode("a", 0, &first);
    QelNode* b = CubeNode("b", 3, &second);
    QelObject* shared = NewMaterial("shared");
    QelObject* own = NewMaterial("own");
    a->AddMaterial(shared);
    b->AddMaterial(own);
    b->AddMaterial(shared);
    SetPolygonMaterials(first, {0, 0, 0, 0, 0, 0});
    SetPolygonMaterials(second, {0, 1, 0, 1, 0, 9});
    QelNode* node = nullptr;
    QelMesh* merged = Merge({a, b}, &node);
    ASSERT_EQ(node->GetMaterialCount(), 2);
    EXPECT_EQ(node->GetMaterial(0), shared);
    EXPECT_EQ(node->GetMaterial(1), own);
    const QelLayerElementMaterial* element = merged->GetLayer(0)->GetMaterials();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetMappingMode(), QelMappingMode::ByPolygon);
    EXPECT_EQ(Items(element->GetIndexArray()), (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, -1}));

    // A node without any material: no material element, no material on the new node.
    QelNode* c = CubeNode("c", 6);
    QelNode* bare = nullptr;
    QelMesh* without = Merge({a, c}, &bare);
    EXPECT_EQ(without->GetElementMaterialCount(), 0);
    EXPECT_EQ(bare->GetMaterialCount(), 0);
}

TEST_F(MergeTest, AnInstanceIsPlacedTwiceWithTheNormalsOfItsFirstNode)
{
    QelMesh* cube = NewCube();
    std::vector<QelVector4> normals;
    for (int c = 0; c < 8; ++c) normals.emplace_back(1, 0, 0, 0);
    cube->GetLayer(0)->SetNormals(AddElement<QelLayerElementNormal, QelVector4>(
        cube, 0, QelMappingMode::ByControlPoint, QelReferenceMode::Direct, normals));
    QelNode* turned = AddNode("turned", cube);
    QelNode* moved = AddNode("moved", cube);
    QelDouble3 rotation(0, 0, 90), offset(0, 0, 7);
    turned->LclRotation.Set(&rotation, kQelValueVector, true);
    moved->LclTranslation.Set(&offset, kQelValueVector, true);
    moved->SetGeometricTranslation(0, QelVector4(1, 0, 0, 0));
    QelMesh* merged = Merge({turned, moved});
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->GetControlPointsCount(), 16);
    // Point 1 (1, 0, 0): turned to (0, 1, 0); moved by the translation and the geometric offset.
    ExpectVector(merged->GetControlPointAt(1), Point(0, 1, 0));
    ExpectVector(merged->GetControlPointAt(9), Point(2, 0, 7));
    const auto* n = static_cast<QelLayerElementNormal*>(merged->GetElementNormal(0));
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(const_cast<QelLayerElementNormal*>(n)->GetDirectCount(), 16);
    for (int k : {0, 8}) {
        const QelVector4 v = const_cast<QelLayerElementNormal*>(n)->GetDirectItem(k);
        EXPECT_NEAR(v.x, 0, 1e-9);
        EXPECT_NEAR(v.y, 1, 1e-9);
    }
}

TEST_F(MergeTest, NothingToMergeGivesNull)
{
    QelArray<QelNode*> none;
    EXPECT_EQ(converter->MergeNodeMeshes(none, "x", scene), nullptr);
    QelNode* a = CubeNode("a", 0);
    QelNode* empty = AddNode("empty", nullptr);
    const int nodes = Members(QelNode::ClassId);
    EXPECT_EQ(Merge({a, empty}), nullptr);
    // The new node and its mesh stay in the scene.
    EXPECT_EQ(Members(QelNode::ClassId), nodes + 1);
}
