// Splitting meshes per material: names and buckets, dense renumbering of control points, the
// elements, skins and blend shapes of each part, the extra bucket of unassigned polygons, and the
// cases that change nothing or refuse.
#include "QelConverterTestSupport.h"

#include "sdk/object/QelColor.h"
#include "sdk/object/QelDataType.h"

namespace {

class SplitTest : public ConverterTest {
protected:
    // Three quads in a row with materials 1, 0, 1 on a node "Box" with two materials.
    void SetUp() override
    {
        ConverterTest::SetUp();
        std::vector<QelVector4> points;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) points.push_back(Point(x, y, 0));
        mesh = NewMesh(points, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}});
        box = AddNode("Box", mesh);
        box->AddMaterial(NewMaterial("red"));
        box->AddMaterial(NewMaterial("blue"));
        SetPolygonMaterials(mesh, {1, 0, 1});
    }

    std::vector<QelMesh*> Parts(QelNode* node) const
    {
        std::vector<QelMesh*> parts;
        for (int i = 0; i < node->GetNodeAttributeCount(); ++i)
            if (node->GetNodeAttributeByIndex(i) != mesh) parts.push_back(static_cast<QelMesh*>(node->GetNodeAttributeByIndex(i)));
        return parts;
    }

    static std::vector<std::pair<int, double>> Influences(const QelCluster* cluster)
    {
        std::vector<std::pair<int, double>> pairs;
        for (int k = 0; k < cluster->GetIndexCount(); ++k) pairs.emplace_back(cluster->GetIndexes()[k], cluster->GetWeights()[k]);
        return pairs;
    }

    QelMesh* mesh = nullptr;
    QelNode* box = nullptr;
};

} // namespace

TEST_F(SplitTest, TwoMaterialsGiveTwoDenselyNumberedMeshesWithTheirElements)
{
    QelNode* instance = AddNode("Instance", mesh);
    std::vector<QelVector4> normals;
    for (int pv = 0; pv < 12; ++pv) normals.emplace_back(0, 0, 1, pv);
    mesh->GetLayer(0)->SetNormals(AddElement<QelLayerElementNormal, QelVector4>(
        mesh, 0, QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct, normals));
    // UVs per control point through an index array; colours per polygon.
    std::vector<QelVector2> uvs;
    std::vector<int> uvIndices;
    for (int c = 0; c < 8; ++c) {
        uvs.emplace_back(c, 0);
        uvIndices.push_back(7 - c);
    }
    mesh->GetLayer(0)->SetUVs(AddElement<QelLayerElementUV, QelVector2>(mesh, 0, QelMappingMode::ByControlPoint,
                                                                         QelReferenceMode::IndexToDirect, uvs, uvIndices),
                              14);
    mesh->GetLayer(0)->SetVertexColors(AddElement<QelLayerElementVertexColor, QelColor>(
        mesh, 0, QelMappingMode::ByPolygon, QelReferenceMode::Direct,
        {QelColor(0.1, 0, 0), QelColor(0.2, 0, 0), QelColor(0.3, 0, 0)}));
    // User data per polygon vertex: an int and a double column.
    QelArray<QelDataType> types;
    types.Add(QelGetStandardDataType(kQelDataTypeInteger));
    types.Add(QelGetStandardDataType(kQelDataTypeNumber));
    QelArray<const char*> names;
    names.Add("id");
    names.Add("weight");
    QelLayerElementUserData* data = QelLayerElementUserData::Create(mesh, "data", 3, types, names);
    data->SetMappingMode(QelMappingMode::ByPolygonVertex);
    for (int pv = 0; pv < 12; ++pv) {
        data->GetColumnArray(0)->Add<int>(100 + pv);
        data->GetColumnArray(1)->Add<double>(pv / 2.0);
    }
    mesh->GetLayer(0)->SetUserData(data);
    const int meshes = Members(QelMesh::ClassId);

    ASSERT_TRUE(converter->SplitSceneMeshesByMaterial(scene, true));
    EXPECT_EQ(Members(QelMesh::ClassId), meshes + 1); // two parts in place of one
    for (QelNode* node : {box, instance}) {
        ASSERT_EQ(node->GetNodeAttributeCount(), 2);
        EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), 0);
    }
    auto* first = static_cast<QelMesh*>(box->GetNodeAttributeByIndex(0));
    auto* second = static_cast<QelMesh*>(box->GetNodeAttributeByIndex(1));
    EXPECT_STREQ(first->GetName(), "Box_Material0");
    EXPECT_STREQ(second->GetName(), "Box_Material1");
    EXPECT_EQ(instance->GetNodeAttributeByIndex(0), first);

    const struct {
        QelMesh* part;
        int material;
        std::vector<int> sourcePoints; // new index -> source point
        std::vector<int> polygons;     // source polygons in order
    } parts[] = {{first, 0, {1, 2, 6, 5}, {1}}, {second, 1, {0, 1, 5, 4, 2, 3, 7, 6}, {0, 2}}};
    for (const auto& p : parts) {
        SCOPED_TRACE(p.part->GetName());
        ASSERT_EQ(p.part->GetControlPointsCount(), int(p.sourcePoints.size()));
        for (int n = 0; n < int(p.sourcePoints.size()); ++n)
            ExpectVector(p.part->GetControlPointAt(n), Point(p.sourcePoints[n] % 4, p.sourcePoints[n] / 4, 0));
        std::vector<int> expectedCorners;
        for (int n = 0; n < int(p.sourcePoints.size()); ++n) expectedCorners.push_back(n);
        EXPECT_EQ(Triangles(p.part), expectedCorners);
        const QelLayer* layer = p.part->GetLayer(0);
        EXPECT_EQ(layer->GetMaterials()->GetMappingMode(), QelMappingMode::AllSame);
        EXPECT_EQ(layer->GetMaterials()->GetReferenceMode(), QelReferenceMode::IndexToDirect);
        EXPECT_EQ(Items(layer->GetMaterials()->GetIndexArray()), (std::vector<int>{p.material}));
        // Corner values follow their polygon vertex, point values their point, polygon values
        // their polygon.
        int q = 0;
        for (int i = 0; i < int(p.polygons.size()); ++i) {
            const int sourcePolygon = p.polygons[i];
            EXPECT_NEAR(layer->GetVertexColors()->GetDirectItem(i).GetRed(), 0.1 * (sourcePolygon + 1), 1e-12);
            for (int v = 0; v < 4; ++v, ++q) {
                const int pv = 4 * sourcePolygon + v;
                EXPECT_DOUBLE_EQ(layer->GetNormals()->GetDirectItem(q).w, pv);
                EXPECT_EQ(layer->GetUserData()->GetColumnArray(0)->GetAt<int>(q), 100 + pv);
                EXPECT_DOUBLE_EQ(layer->GetUserData()->GetColumnArray(1)->GetAt<double>(q), pv / 2.0);
            }
        }
        const QelLayerElementUV* uv = layer->GetUVs(14);
        ASSERT_EQ(uv->GetReferenceMode(), QelReferenceMode::IndexToDirect);
        for (int n = 0; n < int(p.sourcePoints.size()); ++n) {
            const int at = uv->GetIndexArray()->GetAt<int>(n);
            EXPECT_DOUBLE_EQ(const_cast<QelLayerElementUV*>(uv)->GetDirectItem(at).x, 7 - p.sourcePoints[n]);
        }
        EXPECT_STREQ(layer->GetUserData()->GetColumnName(1), "weight");
    }
}

TEST_F(SplitTest, SkinsAndBlendShapesAreRenumberedAndCurvesShared)
{
    QelNode* bone = AddNode("bone", nullptr);
    QelNode* other = AddNode("other", nullptr);
    QelSkin* skin = AddSkin(mesh, {{bone, {{0, 0.5}, {1, 0.25}, {6, 1.0}}}, {other, {{7, 1.0}}}});
    skin->AddControlPointIndex(1, 0.3);
    skin->AddControlPointIndex(7, 0.9);
    std::vector<QelVector4> target;
    for (int c = 0; c < 8; ++c) target.push_back(Point(c % 4, c / 4, 10 + c));
    AddBlendShape(mesh, {{target}});
    QelShape* oldShape = mesh->GetShape(0, 0, 0);
    for (int c : {1, 5, 7}) oldShape->AddControlPointIndex(c);
    std::vector<QelVector4> shapeNormals;
    for (int pv = 0; pv < 12; ++pv) shapeNormals.emplace_back(0, 1, 0, pv);
    oldShape->CreateLayer();
    auto* normals = QelLayerElementNormal::Create(oldShape, "");
    normals->SetMappingMode(QelMappingMode::ByPolygonVertex);
    for (const QelVector4& n : shapeNormals) normals->GetDirectArray()->Add<QelVector4>(n);
    oldShape->GetLayer(0)->SetNormals(normals);
    QelAnimStack* stack = QelAnimStack::CreateInContainer(scene, "take");
    QelAnimLayer* layer = QelAnimLayer::CreateInContainer(stack, "base");
    QelAnimCurve* curve = AnimateChannel(mesh, 0, 0, layer, {{0, 0.0f}, {1, 100.0f}});
    ASSERT_NE(curve, nullptr);

    ASSERT_TRUE(converter->SplitMeshByMaterial(mesh, true));
    ASSERT_EQ(box->GetNodeAttributeCount(), 2);
    const struct {
        std::vector<std::pair<int, double>> bone, other, blend;
        std::vector<int> sourcePoints, shapeIndices, polygons;
    } expected[] = {
        {{{0, 0.25}, {2, 1.0}}, {}, {{0, 0.3}}, {1, 2, 6, 5}, {0, 3}, {1}},
        {{{0, 0.5}, {1, 0.25}, {7, 1.0}}, {{6, 1.0}}, {{1, 0.3}, {6, 0.9}}, {0, 1, 5, 4, 2, 3, 7, 6}, {1, 2, 6}, {0, 2}},
    };
    for (int k = 0; k < 2; ++k) {
        auto* part = static_cast<QelMesh*>(box->GetNodeAttributeByIndex(k));
        SCOPED_TRACE(part->GetName());
        auto* partSkin = static_cast<QelSkin*>(part->GetDeformer(0, kQelDeformerSkin));
        ASSERT_NE(partSkin, nullptr);
        ASSERT_EQ(partSkin->GetClusterCount(), 2);
        EXPECT_EQ(partSkin->GetCluster(0)->GetLink(), bone);
        EXPECT_EQ(Influences(partSkin->GetCluster(0)), expected[k].bone);
        EXPECT_EQ(Influences(partSkin->GetCluster(1)), expected[k].other);
        std::vector<std::pair<int, double>> blend;
        for (int i = 0; i < partSkin->GetControlPointIndicesCount(); ++i)
            blend.emplace_back(partSkin->GetControlPointIndices()[i], partSkin->GetControlPointBlendWeights()[i]);
        EXPECT_EQ(blend, expected[k].blend);

        ASSERT_EQ(part->GetShapeCount(), 1);
        QelShape* shape = part->GetShape(0, 0, 0);
        ASSERT_NE(shape, oldShape);
        ASSERT_EQ(shape->GetControlPointsCount(), int(expected[k].sourcePoints.size()));
        for (int n = 0; n < shape->GetControlPointsCount(); ++n)
            EXPECT_DOUBLE_EQ(shape->GetControlPointAt(n).z, 10 + expected[k].sourcePoints[n]);
        EXPECT_EQ(std::vector<int>(shape->GetControlPointIndices(),
                                   shape->GetControlPointIndices() + shape->GetControlPointIndicesCount()),
                  expected[k].shapeIndices);
        // The target's corner normals follow the corners into the part.
        QelLayerElementNormal* shapeNormals = shape->GetLayer(0)->GetNormals();
        ASSERT_EQ(shapeNormals->GetDirectCount(), 4 * int(expected[k].polygons.size()));
        for (int q = 0; q < shapeNormals->GetDirectCount(); ++q)
            EXPECT_DOUBLE_EQ(shapeNormals->GetDirectItem(q).w, 4 * expected[k].polygons[q / 4] + q % 4);
        const QelBlendShapeChannel* channel = static_cast<QelBlendShape*>(part->GetDeformer(0, kQelDeformerBlendShape))
                                                  ->GetBlendShapeChannel(0);
        EXPECT_EQ(channel->GetTargetShapeCount(), 1);
        EXPECT_EQ(channel->GetFullWeightCount(), 1);
        // The new channel is driven by the very same curve.
        EXPECT_EQ(part->GetShapeChannelCurve(0, 0, layer, false), curve);
    }
    // The source went, its curve stayed.
    EXPECT_EQ(Members(QelAnimCurve::ClassId), 1);
    EXPECT_EQ(curve->KeyGetCount(), 2);
}

TEST_F(SplitTest, UnassignedPolygonsGoToAnExtraBucketAndUnusedMaterialsGetNoMesh)
{
    // One material and polygons without: buckets 0 and 1.
    box->RemoveMaterial(box->GetMaterial(1));
    SetPolygonMaterials(mesh, {-1, 0, 7});
    ASSERT_TRUE(converter->SplitMeshByMaterial(mesh, true));
    ASSERT_EQ(box->GetNodeAttributeCount(), 2);
    auto* extra = static_cast<QelMesh*>(box->GetNodeAttributeByIndex(1));
    EXPECT_STREQ(extra->GetName(), "Box_Material1");
    EXPECT_EQ(extra->GetPolygonCount(), 2);
    EXPECT_EQ(Items(extra->GetLayer(0)->GetMaterials()->GetIndexArray()), (std::vector<int>{1}));

    // Three materials, the middle one unused: meshes 0 and 2 only.
    QelMesh* second = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)}, {{0, 1, 2}, {0, 2, 1}});
    QelNode* node = AddNode("Tri", second);
    for (const char* name : {"a", "b", "c"}) node->AddMaterial(NewMaterial(name));
    SetPolygonMaterials(second, {2, 0});
    ASSERT_TRUE(converter->SplitMeshByMaterial(second, true));
    ASSERT_EQ(node->GetNodeAttributeCount(), 2);
    EXPECT_STREQ(node->GetNodeAttributeByIndex(0)->GetName(), "Tri_Material0");
    EXPECT_STREQ(node->GetNodeAttributeByIndex(1)->GetName(), "Tri_Material2");
}

TEST_F(SplitTest, WithoutReplaceTheSourceStaysTheDefault)
{
    ASSERT_TRUE(converter->SplitMeshByMaterial(mesh, false));
    ASSERT_EQ(box->GetNodeAttributeCount(), 3);
    EXPECT_EQ(box->GetNodeAttribute(), mesh);
    EXPECT_EQ(Parts(box).size(), 2u);
    EXPECT_EQ(mesh->GetPolygonCount(), 3);
}

TEST_F(SplitTest, MeshesThatNeedNoSplitOrCannotBeSplit)
{
    // One material: unchanged.
    box->RemoveMaterial(box->GetMaterial(1));
    SetPolygonMaterials(mesh, {0, 0, 0});
    EXPECT_TRUE(converter->SplitMeshByMaterial(mesh, true));
    EXPECT_EQ(box->GetNodeAttribute(), mesh);
    EXPECT_EQ(box->GetNodeAttributeCount(), 1);

    // No material element, or one that is not by polygon: unchanged.
    QelMesh* plain = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)}, {{0, 1, 2}});
    QelNode* node = AddNode("Plain", plain);
    node->AddMaterial(NewMaterial("a"));
    node->AddMaterial(NewMaterial("b"));
    EXPECT_TRUE(converter->SplitMeshByMaterial(plain, true));
    SetPolygonMaterials(plain, {1})->SetMappingMode(QelMappingMode::AllSame);
    EXPECT_TRUE(converter->SplitMeshByMaterial(plain, true));
    EXPECT_EQ(node->GetNodeAttribute(), plain);

    // Refusals: no node, two material layers, a corner naming no point.
    QelMesh* loose = NewMesh({Point(0, 0, 0)}, {{0, 0, 0}});
    EXPECT_FALSE(converter->SplitMeshByMaterial(loose, true));
    EXPECT_FALSE(converter->SplitMeshByMaterial(nullptr, true));
    while (plain->GetLayerCount() < 2) plain->CreateLayer();
    plain->GetLayer(1)->SetMaterials(QelLayerElementMaterial::Create(plain, ""));
    plain->GetLayer(0)->GetMaterials()->SetMappingMode(QelMappingMode::ByPolygon);
    EXPECT_FALSE(converter->SplitMeshByMaterial(plain, true));
    QelMesh* broken = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)}, {{0, 1, 9}, {0, 1, 2}});
    QelNode* holder = AddNode("Broken", broken);
    holder->AddMaterial(NewMaterial("x"));
    holder->AddMaterial(NewMaterial("y"));
    SetPolygonMaterials(broken, {0, 1});
    EXPECT_FALSE(converter->SplitMeshByMaterial(broken, true));
    EXPECT_EQ(holder->GetNodeAttributeCount(), 1);
    EXPECT_FALSE(converter->SplitSceneMeshesByMaterial(nullptr, true));
    EXPECT_FALSE(converter->SplitSceneMeshesByMaterial(scene, true)); // the broken mesh fails
}
