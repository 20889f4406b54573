// Mesh vertex and smoothing utilities: unsharing control points for corner normals with targets
// and skins following, edge smoothing read off the normals, and the small helpers.
#include "QelConverterTestSupport.h"

#include <algorithm>

namespace {

class MeshVerticesTest : public ConverterTest {
protected:
    // The cube with 24 corner normals (w = polygon vertex) and a target of its own points.
    QelMesh* NormalCube()
    {
        QelMesh* cube = NewCube();
        std::vector<QelVector4> normals;
        for (int pv = 0; pv < 24; ++pv) normals.emplace_back(0, 0, 1, pv);
        auto* element = AddElement<QelLayerElementNormal, QelVector4>(cube, 0, QelMappingMode::ByPolygonVertex,
                                                                      QelReferenceMode::Direct, normals);
        cube->GetLayer(0)->SetNormals(element);
        return cube;
    }
};

} // namespace

TEST(QelConverterHelpers, RayWeightsAndIntSearch)
{
    double a = 0, b = 0, c = 0;
    ASSERT_TRUE(QelRayTriangleWeights(QelVector4(0.25, 0.5, 1, 1), QelVector4(0, 0, -1, 0), QelVector4(0, 0, 0, 1),
                                      QelVector4(1, 0, 0, 1), QelVector4(0, 1, 0, 1), a, b, c));
    EXPECT_DOUBLE_EQ(a, 0.25);
    EXPECT_DOUBLE_EQ(b, 0.5);  // the weight of the third corner
    EXPECT_DOUBLE_EQ(c, 0.25); // the weight of the second
    EXPECT_FALSE(QelRayTriangleWeights(QelVector4(5, 5, 1, 1), QelVector4(0, 0, -1, 0), QelVector4(0, 0, 0, 1),
                                       QelVector4(1, 0, 0, 1), QelVector4(0, 1, 0, 1), a, b, c));
    const int values[] = {4, 7, 4, 9};
    EXPECT_EQ(QelFindIntIndex(4, 1, values, 4), 2);
    EXPECT_EQ(QelFindIntIndex(9, 0, values, 3), -1);
    EXPECT_EQ(QelFindIntIndex(7, 0, nullptr, 4), -1);
}

TEST_F(MeshVerticesTest, EveryCornerGetsItsOwnPointWithTargetsAndSkinFollowing)
{
    for (int mode : {kQelClusterAdditive, kQelClusterNormalize}) {
        QelMesh* cube = NormalCube();
        std::vector<QelVector4> lifted;
        for (int k = 0; k < 8; ++k) lifted.push_back(cube->GetControlPointAt(k) + QelVector4(0, 0, 5, 0));
        AddBlendShape(cube, {{lifted}});
        QelShape* target = cube->GetShape(0, 0, 0);
        target->CreateLayer();
        auto* targetNormals = QelLayerElementNormal::Create(target, "");
        targetNormals->SetMappingMode(QelMappingMode::ByPolygonVertex);
        for (int pv = 0; pv < 24; ++pv) targetNormals->GetDirectArray()->Add(QelVector4(1, 0, 0, pv));
        target->GetLayer(0)->SetNormals(targetNormals);
        QelNode* bone = AddNode("bone", nullptr);
        QelSkin* skin = AddSkin(cube, {{bone, {{0, 0.5}, {5, 1.0}}}});
        skin->GetCluster(0)->SetMode(mode);
        const std::vector<int> before = Vertices(cube);
        std::vector<QelVector4> points;
        for (int k = 0; k < 8; ++k) points.push_back(cube->GetControlPointAt(k));

        ASSERT_TRUE(converter->UnshareVerticesForNormals(cube));
        ASSERT_EQ(cube->GetControlPointsCount(), 24);
        for (int pv = 0; pv < 24; ++pv) {
            EXPECT_EQ(cube->GetPolygonVertices()[pv], pv);
            ExpectVector(cube->GetControlPointAt(pv), points[before[pv]]);
            EXPECT_DOUBLE_EQ(target->GetControlPointAt(pv).z, points[before[pv]].z + 5);
        }
        EXPECT_EQ(cube->GetLayer(0)->GetNormals()->GetMappingMode(), QelMappingMode::ByControlPoint);
        EXPECT_DOUBLE_EQ(cube->GetLayer(0)->GetNormals()->GetDirectItem(7).w, 7);
        EXPECT_EQ(targetNormals->GetMappingMode(), QelMappingMode::ByControlPoint);

        ASSERT_EQ(skin->GetClusterCount(), 1);
        const QelCluster* cluster = skin->GetCluster(0);
        EXPECT_EQ(cluster->GetLink(), bone);
        std::vector<int> fromZero;
        for (int pv = 0; pv < 24; ++pv)
            if (before[pv] == 0) fromZero.push_back(pv);
        ASSERT_EQ(fromZero.size(), 3u);
        for (int pv : fromZero) {
            const int* end = cluster->GetIndexes() + cluster->GetIndexCount();
            const int* at = std::find(static_cast<const int*>(cluster->GetIndexes()), end, pv);
            ASSERT_NE(at, end) << pv;
            // Additive keeps 0.5; normalised, the only cluster on the point makes it 1.
            EXPECT_DOUBLE_EQ(cluster->GetWeights()[at - cluster->GetIndexes()], mode == kQelClusterAdditive ? 0.5 : 1.0);
        }
        EXPECT_EQ(cluster->GetIndexCount(), 6);
        EXPECT_EQ(cluster->GetMode(), mode == kQelClusterNormalize ? kQelClusterTotalOne : mode);
    }
}

TEST_F(MeshVerticesTest, UnsharingNeedsOneNormalPerCornerEverywhere)
{
    QelMesh* byPoint = NewCube();
    byPoint->GetLayer(0)->SetNormals(AddElement<QelLayerElementNormal, QelVector4>(
        byPoint, 0, QelMappingMode::ByControlPoint, QelReferenceMode::Direct, std::vector<QelVector4>(8)));
    EXPECT_FALSE(converter->UnshareVerticesForNormals(byPoint));
    EXPECT_EQ(byPoint->GetControlPointsCount(), 8);
    QelMesh* cube = NormalCube();
    AddBlendShape(cube, {{std::vector<QelVector4>(8)}}); // a target without normals
    EXPECT_FALSE(converter->UnshareVerticesForNormals(cube));
    EXPECT_EQ(cube->GetControlPointsCount(), 8);
    EXPECT_EQ(cube->GetLayer(0)->GetNormals()->GetMappingMode(), QelMappingMode::ByPolygonVertex);
    EXPECT_FALSE(converter->UnshareVerticesForNormals(nullptr));
}

TEST_F(MeshVerticesTest, EdgesAreSmoothWhereBothSidesShareTheirNormals)
{
    // Two triangles over the edge 1-2, equal normals at both ends from both sides.
    QelMesh* pair = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(1, 1, 0)}, {{0, 1, 2}, {2, 1, 3}});
    const std::vector<QelVector4> normals = {{0, 0, 1, 0}, {0, 1, 1, 0}, {1, 0, 1, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}, {0, 0, 1, 0}};
    pair->GetLayer(0)->SetNormals(AddElement<QelLayerElementNormal, QelVector4>(
        pair, 0, QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct, normals));
    ASSERT_TRUE(converter->NormalsToEdgeSmoothing(pair));
    ASSERT_EQ(pair->GetEdgeCount(), 5);
    QelLayerElementSmoothing* smoothing = pair->GetLayer(0)->GetSmoothing();
    ASSERT_NE(smoothing, nullptr);
    EXPECT_EQ(smoothing->GetMappingMode(), QelMappingMode::ByEdge);
    for (int e = 0; e < 5; ++e) {
        int s, t;
        pair->GetEdgeEndpoints(e, s, t);
        const bool shared = (s == 1 && t == 2) || (s == 2 && t == 1);
        EXPECT_EQ(smoothing->GetDirectItem(e), shared ? 1 : 0) << s << "-" << t;
    }
    // A different normal on one side makes it hard; the old element gives way to a new one.
    auto* n = pair->GetLayer(0)->GetNormals();
    n->GetDirectArray()->SetAt(3, QelVector4(0, 0, -1, 0));
    ASSERT_TRUE(converter->NormalsToEdgeSmoothing(pair));
    EXPECT_NE(pair->GetLayer(0)->GetSmoothing(), smoothing);
    EXPECT_EQ(Items(pair->GetLayer(0)->GetSmoothing()->GetDirectArray()), (std::vector<int>{0, 0, 0, 0, 0}));

    // Three triangles around one edge: never smooth.
    QelMesh* fan = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, -1, 0), Point(0, 0, 1)},
                           {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}});
    fan->GetLayer(0)->SetNormals(AddElement<QelLayerElementNormal, QelVector4>(
        fan, 0, QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct, std::vector<QelVector4>(9, {0, 0, 1, 0})));
    ASSERT_TRUE(converter->NormalsToEdgeSmoothing(fan));
    bool reversed = false;
    const int shared = fan->FindEdge(0, 1, reversed);
    EXPECT_EQ(fan->GetLayer(0)->GetSmoothing()->GetDirectItem(shared), 0);

    // Normals by point: every edge smooth. Index reference: refused, no element.
    QelMesh* points = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)}, {{0, 1, 2}});
    points->GetLayer(0)->SetNormals(AddElement<QelLayerElementNormal, QelVector4>(
        points, 0, QelMappingMode::ByControlPoint, QelReferenceMode::Direct, std::vector<QelVector4>(3)));
    ASSERT_TRUE(converter->NormalsToEdgeSmoothing(points));
    EXPECT_EQ(Items(points->GetLayer(0)->GetSmoothing()->GetDirectArray()), (std::vector<int>{1, 1, 1}));
    QelMesh* indexed = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)}, {{0, 1, 2}});
    indexed->GetLayer(0)->SetNormals(AddElement<QelLayerElementNormal, QelVector4>(
        indexed, 0, QelMappingMode::ByPolygonVertex, QelReferenceMode::Index, std::vector<QelVector4>(3), {0, 1, 2}));
    EXPECT_FALSE(converter->NormalsToEdgeSmoothing(indexed));
    EXPECT_EQ(indexed->GetLayer(0)->GetSmoothing(), nullptr);
}
