// Mesh utilities: the test cube, splitting shared control points (with normals, UVs, skin weights
// and blend-shape targets carried along), finding coincident points against a brute-force
// reference, merging a split mesh back, hostile inputs, and the diagnostic walks.
#include "../object/QelObjectTestSupport.h"
#include "QelMeshTestSupport.h"

#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>

namespace {

const std::vector<std::vector<int>> kCubeQuads = {{0, 1, 3, 2}, {2, 3, 5, 4}, {4, 5, 7, 6},
                                                  {6, 7, 1, 0}, {1, 7, 5, 3}, {6, 0, 2, 4}};
const std::vector<int> kCubeVertices = {0, 1, 3, 2, 2, 3, 5, 4, 4, 5, 7, 6, 6, 7, 1, 0, 1, 7, 5, 3, 6, 0, 2, 4};
const std::vector<int> kCubeEdges = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 15};

QelVector4 P(double x, double y, double z) { return QelVector4(x, y, z, 1.0); }
QelVector4 CubePoint(int i) { return QelVector4(double(i & 1), double((i >> 1) & 1), double(i >> 2), 1.0); }
QelVector4 CornerNormal(int pv) { return QelVector4(pv, -pv, 0.5 * pv, 0.0); }
QelVector2 CornerUV(int pv) { return QelVector2(pv * 0.25, 1.0 - pv * 0.125); }

// The reading of the coincidence rule, pair by pair as it is stated.
std::vector<int> BruteForceCoincident(const std::vector<QelVector4>& points, bool& found)
{
    std::vector<int> map(points.size(), -1);
    found = false;
    for (size_t j = 0; j < points.size(); ++j) {
        if (map[j] == -1) map[j] = int(j);
        for (size_t k = j + 1; k < points.size(); ++k)
            if (points[j].Distance(points[k]) < 1e-4) {
                map[k] = map[j];
                found = true;
            }
    }
    return map;
}

class MeshUtilitiesTest : public MeshTest {
protected:
    static QelLayer* Layer0(QelMesh* mesh) { return mesh->GetLayer(0); }

    // The item a corner reads from an element, through whatever mapping and reference it has.
    template <typename T> static T CornerItem(QelMesh* mesh, QelLayerElement* element, int p, int v)
    {
        int index = -1;
        EXPECT_TRUE(mesh->ResolveElementIndex(element, p, v, index)) << p << "/" << v;
        return element->GetDirectArray()->GetAt<T>(index);
    }

    // For each polygon vertex, the control point it named before a split.
    static std::vector<int> OldPoints(QelMesh* mesh) { return Vertices(mesh); }

    QelSkin* AddSkin(QelMesh* mesh, const std::vector<std::vector<std::pair<int, double>>>& clusters)
    {
        QelSkin* skin = QelSkin::Create(manager, "skin");
        EXPECT_GE(mesh->AddDeformer(skin), 0);
        for (const auto& pairs : clusters) {
            QelCluster* cluster = QelCluster::Create(manager, "cluster");
            EXPECT_TRUE(skin->AddCluster(cluster));
            for (const auto& [index, weight] : pairs) cluster->AddIndexAndWeight(index, weight);
        }
        return skin;
    }

    QelShape* AddTarget(QelMesh* mesh)
    {
        QelBlendShape* blendShape = QelBlendShape::Create(manager, "bs");
        QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "ch");
        QelShape* shape = QelShape::Create(manager, "target");
        EXPECT_GE(mesh->AddDeformer(blendShape), 0);
        EXPECT_TRUE(blendShape->AddBlendShapeChannel(channel));
        EXPECT_TRUE(channel->AddTargetShape(shape, 100.0));
        return shape;
    }

    static std::vector<std::pair<int, double>> Pairs(const QelCluster* cluster)
    {
        std::vector<std::pair<int, double>> pairs;
        for (int q = 0; q < cluster->GetIndexCount(); ++q)
            pairs.emplace_back(cluster->GetIndexes()[q], cluster->GetWeights()[q]);
        return pairs;
    }

    // Every polygon vertex distinct and the values exactly 0 .. count - 1.
    static void ExpectOneControlPointPerCorner(QelMesh* mesh)
    {
        std::vector<int> values = Vertices(mesh);
        std::sort(values.begin(), values.end());
        for (int k = 0; k < int(values.size()); ++k) ASSERT_EQ(values[k], k);
        EXPECT_EQ(mesh->GetControlPointsCount(), int(values.size()));
    }

    static int ObjectCount(QelManager* m) { return QelManagerTestAccess::Objects(m).GetCount(); }
};

TEST_F(MeshUtilitiesTest, TestCubeHasEightPointsAtTheOriginAndSixQuads)
{
    EXPECT_EQ(QelMesh::CreateTestCube(nullptr), nullptr);
    QelMesh* cube = QelMesh::CreateTestCube(manager);
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "TestMesh");
    EXPECT_EQ(cube->GetPolygonCount(), 6);
    for (int p = 0; p < 6; ++p) EXPECT_EQ(cube->GetPolygonSize(p), 4) << p;
    EXPECT_EQ(Vertices(cube), kCubeVertices);
    ASSERT_EQ(cube->GetControlPointsCount(), 8);
    for (int i = 0; i < 8; ++i) ExpectVector(cube->GetControlPointAt(i), QelVector4(0, 0, 0, 0));
    QelLayer* layer = Layer0(cube);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetMaterials(), nullptr);
    EXPECT_EQ(layer->GetTextures(QelLayer::kFirstChannel), nullptr);
    EXPECT_EQ(layer->GetUVs(QelLayer::kFirstChannel), nullptr);
    ASSERT_TRUE(cube->BuildEdges());
    EXPECT_EQ(Edges(cube), kCubeEdges);
}

TEST_F(MeshUtilitiesTest, SplitGivesEveryCornerItsOwnPointAndEdge)
{
    for (bool testCube : {true, false}) {
        SCOPED_TRACE(testCube ? "test cube" : "unit cube with positions");
        QelMesh* cube = testCube ? QelMesh::CreateTestCube(manager) : NewCube();
        ASSERT_TRUE(cube->BuildEdges());
        const std::vector<int> before = OldPoints(cube);

        ASSERT_TRUE(cube->SplitSharedControlPoints(14));
        EXPECT_EQ(cube->GetControlPointsCount(), 24);
        ExpectOneControlPointPerCorner(cube);
        const std::vector<int> after = Vertices(cube);
        for (int k = 0; k < 24; ++k) {
            // The first corner of each point keeps it; positions do not move.
            ExpectVector(cube->GetControlPointAt(after[k]), cube->GetControlPointAt(before[k]));
            if (!testCube) ExpectVector(cube->GetControlPointAt(after[k]), CubePoint(before[k]));
        }
        for (int c = 0; c < 8; ++c) {
            const int first = int(std::find(before.begin(), before.end(), c) - before.begin());
            EXPECT_EQ(after[first], c);
        }

        // The old edges stay, the corners that started none get one each, in corner order: every
        // corner now borders its own edge and no pair is named twice.
        std::vector<int> expectedEdges = kCubeEdges;
        for (int pv : {4, 8, 12, 14, 16, 17, 18, 19, 20, 21, 22, 23}) expectedEdges.push_back(pv);
        EXPECT_EQ(Edges(cube), expectedEdges);
        std::set<std::pair<int, int>> pairs;
        for (int e = 0; e < cube->GetEdgeCount(); ++e) {
            int a = -1, b = -1;
            cube->GetEdgeEndpoints(e, a, b);
            EXPECT_TRUE(pairs.insert({std::min(a, b), std::max(a, b)}).second) << e;
        }
        for (int p = 0; p < 6; ++p)
            for (int v = 0; v < 4; ++v) EXPECT_EQ(cube->GetEdgeStart(cube->GetEdgeOfPolygonVertex(p, v)), 4 * p + v);
    }
}

TEST_F(MeshUtilitiesTest, SplitTurnsCornerNormalsAndUVsIntoPerPointData)
{
    struct Case {
        const char* name;
        QelMappingMode normalMapping;
        QelReferenceMode normalReference;
        QelMappingMode uvMapping;
        QelReferenceMode uvReference;
    };
    const Case cases[] = {
        {"corner normals direct, corner UVs indexed", QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct,
         QelMappingMode::ByPolygonVertex, QelReferenceMode::IndexToDirect},
        {"corner normals indexed, corner UVs direct", QelMappingMode::ByPolygonVertex, QelReferenceMode::IndexToDirect,
         QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct},
        {"point normals direct, point UVs indexed", QelMappingMode::ByControlPoint, QelReferenceMode::Direct,
         QelMappingMode::ByControlPoint, QelReferenceMode::IndexToDirect},
        {"point normals indexed, point UVs direct", QelMappingMode::ByControlPoint, QelReferenceMode::IndexToDirect,
         QelMappingMode::ByControlPoint, QelReferenceMode::Direct},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelMesh* cube = NewCube();
        QelLayer* layer = Layer0(cube);
        ASSERT_NE(layer, nullptr);
        auto* normals = static_cast<QelLayerElementNormal*>(layer->CreateLayerElementOfType(1));
        auto* uvs = static_cast<QelLayerElementUV*>(layer->CreateLayerElementOfType(14, true));
        ASSERT_TRUE(normals && uvs);
        normals->SetMappingMode(c.normalMapping);
        normals->SetReferenceMode(c.normalReference);
        uvs->SetMappingMode(c.uvMapping);
        uvs->SetReferenceMode(c.uvReference);
        // Items per corner (or per point); indexed elements store them in reverse behind an index.
        const bool byCorner = c.normalMapping == QelMappingMode::ByPolygonVertex;
        const int items = byCorner ? 24 : 8;
        auto fill = [items](QelLayerElement* element, auto make) {
            const bool indexed = element->GetReferenceMode() != QelReferenceMode::Direct;
            element->GetDirectArray()->SetCount(items);
            if (indexed) element->GetIndexArray()->SetCount(items);
            for (int i = 0; i < items; ++i) {
                const int slot = indexed ? items - 1 - i : i;
                element->GetDirectArray()->SetAt(slot, make(i));
                if (indexed) element->GetIndexArray()->SetAt<int>(i, slot);
            }
        };
        fill(normals, CornerNormal);
        fill(uvs, CornerUV);
        const std::vector<int> before = OldPoints(cube);

        ASSERT_TRUE(cube->SplitSharedControlPoints(14));
        EXPECT_EQ(normals->GetMappingMode(), QelMappingMode::ByControlPoint);
        EXPECT_EQ(uvs->GetMappingMode(), QelMappingMode::ByControlPoint);
        EXPECT_EQ(uvs->GetReferenceMode(), QelReferenceMode::Direct);
        EXPECT_EQ(uvs->GetDirectArray()->GetCount(), 24);
        for (int p = 0; p < 6; ++p)
            for (int v = 0; v < 4; ++v) {
                const int pv = 4 * p + v;
                const int source = byCorner ? pv : before[pv];
                ExpectVector(CornerItem<QelVector4>(cube, normals, p, v), CornerNormal(source), "normal");
                const QelVector2 uv = CornerItem<QelVector2>(cube, uvs, p, v);
                EXPECT_DOUBLE_EQ(uv.x, CornerUV(source).x) << pv;
                EXPECT_DOUBLE_EQ(uv.y, CornerUV(source).y) << pv;
            }
    }
}

TEST_F(MeshUtilitiesTest, SplitKeepsPolygonNormalsAndDropsTheSmoothing)
{
    QelMesh* cube = NewCube();
    ASSERT_TRUE(cube->BuildEdges());
    QelLayer* layer = Layer0(cube);
    auto* normals = static_cast<QelLayerElementNormal*>(layer->CreateLayerElementOfType(1));
    normals->SetMappingMode(QelMappingMode::ByPolygon);
    normals->GetDirectArray()->SetCount(6);
    for (int p = 0; p < 6; ++p) normals->GetDirectArray()->SetAt(p, QelVector4(p, 0, 0, 0));
    QelLayerElement* smoothing = layer->CreateLayerElementOfType(8);
    ASSERT_NE(smoothing, nullptr);
    smoothing->SetMappingMode(QelMappingMode::ByEdge);

    ASSERT_TRUE(cube->SplitSharedControlPoints(14));
    EXPECT_EQ(normals->GetMappingMode(), QelMappingMode::ByPolygon);
    ASSERT_EQ(normals->GetDirectArray()->GetCount(), 6);
    for (int p = 0; p < 6; ++p) ExpectVector(normals->GetDirectArray()->GetAt<QelVector4>(p), QelVector4(p, 0, 0, 0));
    EXPECT_EQ(layer->GetSmoothing(), nullptr) << "by-edge smoothing no longer matches the edges";
    EXPECT_EQ(cube->GetElementSmoothingCount(), 0);
}

TEST_F(MeshUtilitiesTest, SplitCarriesSkinWeightsAndGrowsTargets)
{
    QelMesh* cube = NewCube();
    QelSkin* skin = AddSkin(cube, {{{0, 0.5}, {3, 0.25}, {99, 1.0}}, {{7, 0.75}}});
    QelShape* shape = AddTarget(cube);
    shape->InitControlPoints(8);
    for (int i = 0; i < 8; ++i) shape->SetControlPointAt(CubePoint(i) + QelVector4(0, 0, 10, 0), i);
    shape->InitNormals(8);
    QelLayerElementArray* shapeNormals = nullptr;
    ASSERT_TRUE(shape->GetNormals(&shapeNormals));
    for (int i = 0; i < 8; ++i) shapeNormals->SetAt(i, QelVector4(0, 0, i, 0));
    QelLayerElementUV* oldShapeUVs = shape->CreateElementUV("", 14);
    ASSERT_NE(oldShapeUVs, nullptr);
    oldShapeUVs->GetDirectArray()->SetCount(8);
    for (int i = 0; i < 8; ++i) oldShapeUVs->GetDirectArray()->SetAt(i, QelVector2(i, -i));
    const std::vector<int> before = OldPoints(cube);

    ASSERT_TRUE(cube->SplitSharedControlPoints(14));
    const std::vector<int> after = Vertices(cube);

    // Each new point of 0, 3 and 7 joins its cluster with the old weight; the bad index stays as it was.
    auto expectedPairs = [&](std::vector<std::pair<int, double>> pairs) {
        const size_t original = pairs.size();
        for (size_t q = 0; q < original; ++q)
            for (int k = 0; k < 24; ++k)
                if (before[k] == pairs[q].first && after[k] != before[k]) pairs.emplace_back(after[k], pairs[q].second);
        return pairs;
    };
    EXPECT_EQ(Pairs(skin->GetCluster(0)), expectedPairs({{0, 0.5}, {3, 0.25}, {99, 1.0}}));
    EXPECT_EQ(Pairs(skin->GetCluster(1)), expectedPairs({{7, 0.75}}));
    EXPECT_EQ(skin->GetCluster(0)->GetIndexCount(), 7);

    // The target follows point for point, its normals and UVs too; its UV element was replaced.
    ASSERT_EQ(shape->GetControlPointsCount(), 24);
    ASSERT_TRUE(shape->GetNormals(&shapeNormals));
    ASSERT_EQ(shapeNormals->GetCount(), 24);
    QelLayerElementUV* shapeUVs = shape->GetLayer(0)->GetUVs(14);
    ASSERT_NE(shapeUVs, nullptr);
    EXPECT_STREQ(shapeUVs->GetName(), "");
    ASSERT_EQ(shapeUVs->GetDirectArray()->GetCount(), 24);
    for (int k = 0; k < 24; ++k) {
        ExpectVector(shape->GetControlPointAt(after[k]), CubePoint(before[k]) + QelVector4(0, 0, 10, 0));
        ExpectVector(shapeNormals->GetAt<QelVector4>(after[k]), QelVector4(0, 0, before[k], 0));
        EXPECT_DOUBLE_EQ(shapeUVs->GetDirectArray()->GetAt<QelVector2>(after[k]).x, before[k]);
    }
}

TEST_F(MeshUtilitiesTest, SplitRefusesOrLeavesAloneWhatItCannotSplit)
{
    // No shared point: nothing moves.
    QelMesh* triangle = NewMesh({P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)}, {{0, 1, 2}});
    ASSERT_TRUE(triangle->BuildEdges());
    EXPECT_TRUE(triangle->SplitSharedControlPoints(14));
    EXPECT_EQ(Vertices(triangle), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(triangle->GetControlPointsCount(), 3);
    EXPECT_EQ(Edges(triangle), (std::vector<int>{0, 1, 2}));

    // No layer 0, or no control points: false and unchanged.
    QelMesh* bare = NewCube();
    bare->ClearLayers();
    EXPECT_FALSE(bare->SplitSharedControlPoints(14));
    EXPECT_EQ(Vertices(bare), kCubeVertices);
    EXPECT_EQ(bare->GetControlPointsCount(), 8);
    QelMesh* empty = NewMesh({}, {{0, 1, 2}});
    EXPECT_FALSE(empty->SplitSharedControlPoints(14));
    EXPECT_EQ(Vertices(empty), (std::vector<int>{0, 1, 2}));

    // A corner naming no point is passed over; an edge starting nowhere is ignored.
    QelMesh* hostile = NewMesh(std::vector<QelVector4>(4), {{0, 1, 2}, {2, 1, 9}, {3, -1, 2}});
    hostile->SetEdgeCount(2);
    hostile->SetEdgeStart(0, 0);
    hostile->SetEdgeStart(1, 1000);
    EXPECT_TRUE(hostile->SplitSharedControlPoints(14));
    const std::vector<int> values = Vertices(hostile);
    EXPECT_EQ(values[5], 9);
    EXPECT_EQ(values[7], -1);
    EXPECT_EQ(hostile->GetControlPointsCount(), 7) << "point 1 is shared twice, point 2 three times";
    for (int k : {0, 1, 2, 3, 4, 6, 8}) EXPECT_TRUE(values[k] >= 0 && values[k] < 7) << k;
}

TEST_F(MeshUtilitiesTest, FindCoincidentPoints)
{
    struct Case {
        const char* name;
        std::vector<QelVector4> points;
        std::vector<int> map;
        bool found;
    };
    const Case cases[] = {
        {"all at the origin", std::vector<QelVector4>(8), {0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"1e-3 apart", {P(0, 0, 0), P(1e-3, 0, 0), P(2e-3, 0, 0)}, {0, 1, 2}, false},
        {"a chain joins the first", {P(0, 0, 0), P(0.6e-4, 0, 0), P(1.2e-4, 0, 0)}, {0, 0, 0}, true},
        {"the later of two close points wins",
         {P(0, 0, 0), P(1.5e-4, 0, 0), P(0.75e-4, 0, 0)}, {0, 1, 1}, true},
        {"w is ignored", {QelVector4(1, 2, 3, 0), QelVector4(1, 2, 3, 5)}, {0, 0}, true},
        {"not finite points match nothing",
         {P(std::numeric_limits<double>::infinity(), 0, 0), P(std::numeric_limits<double>::infinity(), 0, 0),
          P(std::nan(""), 0, 0), P(std::nan(""), 0, 0)},
         {0, 1, 2, 3},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelMesh* mesh = NewMesh(c.points, {});
        QelArray<int> map;
        map.Add(42);
        EXPECT_EQ(mesh->FindCoincidentControlPoints(map), c.found);
        EXPECT_EQ(std::vector<int>(map.GetArray(), map.GetArray() + map.GetCount()), c.map);
    }
    QelMesh* none = NewMesh({}, {});
    QelArray<int> map;
    map.Add(1);
    EXPECT_FALSE(none->FindCoincidentControlPoints(map));
    EXPECT_EQ(map.GetCount(), 0);
}

TEST_F(MeshUtilitiesTest, FindCoincidentMatchesTheBruteForceReading)
{
    // Clusters of points around a few centres at several scales, some far apart and some right at
    // cell boundaries, so that neighbouring cells and overwrites are all exercised.
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> jitter(-1.2e-4, 1.2e-4);
    std::uniform_int_distribution<int> pick(0, 13);
    const double centres[14] = {0.0, 1e-4, 2e-4, -3e-4, 1.0, 1.0002, 1e6, -1e6, 5e14, 1e20, 0.5, 0.50015, 1e9, 3e10};
    for (int round = 0; round < 6; ++round) {
        std::vector<QelVector4> points;
        for (int i = 0; i < 400; ++i)
            points.emplace_back(centres[pick(random)] + jitter(random), centres[pick(random) % 3] + jitter(random),
                                jitter(random), 1.0);
        points.push_back(P(std::numeric_limits<double>::max(), 0, 0));
        points.push_back(P(-std::numeric_limits<double>::max(), 0, 0));
        points.push_back(P(std::numeric_limits<double>::max(), 0, 0));
        bool expectedFound = false;
        const std::vector<int> expected = BruteForceCoincident(points, expectedFound);
        QelMesh* mesh = NewMesh(points, {});
        QelArray<int> map;
        EXPECT_EQ(mesh->FindCoincidentControlPoints(map), expectedFound);
        EXPECT_EQ(std::vector<int>(map.GetArray(), map.GetArray() + map.GetCount()), expected) << round;
        mesh->Destroy();
    }
}

TEST_F(MeshUtilitiesTest, MergeAfterSplitRestoresTheCube)
{
    QelMesh* cube = NewCube();
    ASSERT_TRUE(cube->BuildEdges());
    ASSERT_TRUE(cube->GenerateNormals(true, true));
    QelSkin* skin = AddSkin(cube, {{{0, 0.5}, {3, 0.25}, {99, 1.0}}, {{7, 0.75}, {6, 0.125}}});
    QelShape* shape = AddTarget(cube);
    shape->InitControlPoints(8);
    for (int i = 0; i < 8; ++i) shape->SetControlPointAt(CubePoint(i) * 2.0, i);
    shape->AddControlPointIndex(7);
    shape->AddControlPointIndex(2);

    ASSERT_TRUE(cube->SplitSharedControlPoints(14));
    shape->AddControlPointIndex(20);
    ASSERT_EQ(cube->GetControlPointsCount(), 24);
    QelArray<QelVector4> splitNormals;
    ASSERT_TRUE(cube->GetPolygonVertexNormals(splitNormals));
    QelArray<int> map;
    ASSERT_TRUE(cube->FindCoincidentControlPoints(map));
    cube->MergeControlPoints(map);

    ASSERT_EQ(cube->GetControlPointsCount(), 8);
    EXPECT_EQ(Vertices(cube), kCubeVertices);
    for (int i = 0; i < 8; ++i) ExpectVector(cube->GetControlPointAt(i), CubePoint(i));
    EXPECT_EQ(Edges(cube), kCubeEdges);

    // Normals move to the corners, each keeping the one it had.
    QelLayerElementNormal* normals = Layer0(cube)->GetNormals();
    EXPECT_EQ(normals->GetMappingMode(), QelMappingMode::ByPolygonVertex);
    QelArray<QelVector4> mergedNormals;
    ASSERT_TRUE(cube->GetPolygonVertexNormals(mergedNormals));
    ASSERT_EQ(mergedNormals.GetCount(), 24);
    for (int k = 0; k < 24; ++k) ExpectVector(mergedNormals[k], splitNormals[k]);

    // Clusters name each merged point once, and nothing outside the mesh.
    EXPECT_EQ(Pairs(skin->GetCluster(0)), (std::vector<std::pair<int, double>>{{0, 0.5}, {3, 0.25}}));
    EXPECT_EQ(Pairs(skin->GetCluster(1)), (std::vector<std::pair<int, double>>{{7, 0.75}, {6, 0.125}}));

    ASSERT_EQ(shape->GetControlPointsCount(), 8);
    for (int i = 0; i < 8; ++i) ExpectVector(shape->GetControlPointAt(i), CubePoint(i) * 2.0);
    const int* indices = shape->GetControlPointIndices();
    EXPECT_EQ(std::vector<int>(indices, indices + shape->GetControlPointIndicesCount()), (std::vector<int>{7, 2, 6}));
}

TEST_F(MeshUtilitiesTest, MergeOfTheTestCubeFoldsEverythingIntoOnePoint)
{
    QelMesh* cube = QelMesh::CreateTestCube(manager);
    ASSERT_TRUE(cube->BuildEdges());
    cube->InitNormals();
    ASSERT_TRUE(cube->SplitSharedControlPoints(14));
    QelArray<int> map;
    ASSERT_TRUE(cube->FindCoincidentControlPoints(map));
    cube->MergeControlPoints(map);
    EXPECT_EQ(cube->GetControlPointsCount(), 1);
    EXPECT_EQ(Vertices(cube), std::vector<int>(24, 0));
    EXPECT_EQ(cube->GetEdgeCount(), 1) << "every edge runs from point 0 to itself";
}

TEST_F(MeshUtilitiesTest, MergeCopesWithBadMapsAndDoesNothingWithoutNormals)
{
    QelMesh* plain = NewCube();
    ASSERT_TRUE(plain->SplitSharedControlPoints(14));
    QelArray<int> map;
    ASSERT_TRUE(plain->FindCoincidentControlPoints(map));
    plain->MergeControlPoints(map);
    EXPECT_EQ(plain->GetControlPointsCount(), 24) << "no normal element: nothing merges";

    struct Case {
        const char* name;
        std::vector<int> map;
        int points;
    };
    // Four points of two triangles: 0 1 2 and 3 4 5 (3 and 4 lie on 0 and 1).
    const Case cases[] = {
        {"identity", {0, 1, 2, 3, 4, 5}, 6},
        {"short map", {0, 1, 2, 0}, 5},
        {"out of range targets", {0, 1, 2, 77, -5, 5}, 6},
        {"chained target", {0, 1, 2, 0, 3, 5}, 5},
        {"forward target", {3, 1, 2, 3, 4, 5}, 5},
        {"two merges", {0, 1, 2, 0, 1, 5}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelMesh* mesh = NewMesh({P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 0),
                                 P(1, 0, 0), P(1, 1, 0)},
                                {{0, 1, 2}, {3, 4, 5}});
        ASSERT_TRUE(mesh->BuildEdges());
        ASSERT_TRUE(mesh->GenerateNormals(true, true));
        QelSkin* skin = AddSkin(mesh, {{{5, 1.0}, {4, 0.5}, {3, 0.25}, {0, 0.125}, {1000, 1.0}}});
        QelArray<int> hostileMap;
        for (int v : c.map) hostileMap.Add(v);
        mesh->MergeControlPoints(hostileMap);
        EXPECT_EQ(mesh->GetControlPointsCount(), c.points);
        EXPECT_TRUE(mesh->ValidatePolygonVertices());
        for (const auto& [index, weight] : Pairs(skin->GetCluster(0))) EXPECT_LT(index, c.points) << weight;
        for (int e = 0; e < mesh->GetEdgeCount(); ++e) {
            int a = -1, b = -1;
            mesh->GetEdgeEndpoints(e, a, b);
            EXPECT_TRUE(a >= 0 && b >= 0) << e;
        }
    }
}

TEST_F(MeshUtilitiesTest, DiagnosticsRunCleanAndLeaveNothingBehind)
{
    const int objects = ObjectCount(manager);
    using Check = void (*)(QelManager*);
    for (Check check : {QelMeshCheckEdgeQueries, QelMeshCheckSplit, QelMeshCheckMerge, QelMeshCheckEdgeSmoothing}) {
        check(manager);
        EXPECT_EQ(ObjectCount(manager), objects);
        check(nullptr);
    }
    QelMesh* cube = QelMesh::CreateTestCube(manager);
    QelMesh* other = NewCube();
    ASSERT_TRUE(cube->BuildEdges());
    EXPECT_TRUE(cube->WalkEdges());
    cube->BeginEdgeEndpointCache();
    EXPECT_TRUE(cube->WalkEdges());
    cube->CompareEdges(other);
    cube->CompareEdges(nullptr);
    EXPECT_EQ(Edges(cube), kCubeEdges);
}

} // namespace
