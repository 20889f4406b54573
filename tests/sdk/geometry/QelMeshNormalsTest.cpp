#include "QelMeshTestSupport.h"

#include <cmath>

namespace {

const std::vector<QelVector4> kSquare = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};

QelLayerElementNormal* Normals(QelMesh* mesh) { return mesh->GetLayer(0) ? mesh->GetLayer(0)->GetNormals() : nullptr; }

QelVector4 Cross(const QelVector4& a, const QelVector4& b) { return a.CrossProduct(b); }

QelVector4 Unit(QelVector4 v)
{
    v.Normalize();
    return v;
}

// Counter-clockwise corner normal at c between p (previous) and n (next), not normalised.
QelVector4 Corner(const QelVector4& p, const QelVector4& c, const QelVector4& n) { return Cross(n - c, p - c); }

// The stored normal of each polygon vertex, through the element's own mapping.
std::vector<QelVector4> CornerNormals(QelMesh* mesh)
{
    QelArray<QelVector4> normals;
    EXPECT_TRUE(mesh->GetPolygonVertexNormals(normals));
    return std::vector<QelVector4>(normals.GetArray(), normals.GetArray() + normals.GetCount());
}

TEST_F(MeshTest, SquareNormalsFollowTheWindingConvention)
{
    struct Case {
        bool byControlPoint;
        bool clockwise;
        double z;
    };
    const Case cases[] = {{false, false, 1.0}, {false, true, -1.0}, {true, false, 1.0}, {true, true, -1.0}};
    for (const Case& c : cases) {
        QelMesh* mesh = NewMesh(kSquare, {{0, 1, 2, 3}});
        ASSERT_TRUE(mesh->GenerateNormals(false, c.byControlPoint, c.clockwise));
        QelLayerElementNormal* normals = Normals(mesh);
        ASSERT_NE(normals, nullptr);
        EXPECT_EQ(normals->GetMappingMode(), QelMappingMode::ByControlPoint) << "four corners, four points";
        EXPECT_EQ(normals->GetReferenceMode(), QelReferenceMode::Direct);
        ASSERT_EQ(normals->GetDirectCount(), 4);
        for (int i = 0; i < 4; ++i) ExpectVector(normals->GetDirectItem(i), QelVector4(0, 0, c.z, 1));
        EXPECT_EQ(mesh->CheckCounterClockwiseNormals(), !c.clockwise);
    }
}

TEST_F(MeshTest, NormalsByControlPointAndDegenerateCorners)
{
    std::vector<QelVector4> points = kSquare;
    points.emplace_back(5, 5, 5, 1);  // used by no polygon
    QelMesh* mesh = NewMesh(points, {{0, 1, 2, 3}});
    ASSERT_TRUE(mesh->GenerateNormals(false, true, false));
    QelLayerElementNormal* normals = Normals(mesh);
    ASSERT_EQ(normals->GetDirectCount(), 5);
    ExpectVector(normals->GetDirectItem(3), QelVector4(0, 0, 1, 1));
    ExpectVector(normals->GetDirectItem(4), QelVector4(0, 0, 0, 1));

    // Coincident points: both edges of corner 0 are degenerate.
    QelMesh* flat = NewMesh({{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 0, 1}, {0, 0, 0, 1}, {9, 9, 9, 1}}, {{0, 1, 2, 3}});
    ASSERT_TRUE(flat->GenerateNormals());
    ExpectVector(CornerNormals(flat)[0], QelVector4(0, 0, 0, 1));
}

TEST_F(MeshTest, ExistingNormalsStayAndMissingLayersFail)
{
    QelMesh* mesh = NewMesh(kSquare, {{0, 1, 2, 3}});
    ASSERT_TRUE(mesh->GenerateNormals(false, false, true));
    EXPECT_TRUE(mesh->GenerateNormals(false, false, false));
    ExpectVector(Normals(mesh)->GetDirectItem(0), QelVector4(0, 0, -1, 1), "kept without overwrite");
    EXPECT_TRUE(mesh->GenerateNormals(true, false, false));
    ExpectVector(Normals(mesh)->GetDirectItem(0), QelVector4(0, 0, 1, 1));

    QelMesh* bare = NewMesh(kSquare, {});
    EXPECT_FALSE(bare->GenerateNormals());
    EXPECT_FALSE(bare->CheckCounterClockwiseNormals());
}

TEST_F(MeshTest, CornerNormalsOfPermutedPointsLandAtTheirControlPoints)
{
    // Six corners over six points, each point used once but not in order: the element maps by
    // control point, so each normal must sit at its point, not at its polygon vertex.
    const std::vector<QelVector4> points = {{1, 0, 0, 1}, {0, 0, 2, 1}, {0, 1, 2, 1},
                                            {0, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 2, 1}};
    QelMesh* mesh = NewMesh(points, {{3, 0, 4}, {1, 2, 5}});
    ASSERT_TRUE(mesh->GenerateNormals());
    QelLayerElementNormal* normals = Normals(mesh);
    ASSERT_EQ(normals->GetMappingMode(), QelMappingMode::ByControlPoint);
    const QelVector4 up(0, 0, 1, 1), down(0, 0, -1, 1);
    for (int c : {3, 0, 4}) ExpectVector(normals->GetDirectItem(c), up, "first triangle");
    for (int c : {1, 2, 5}) ExpectVector(normals->GetDirectItem(c), down, "second triangle");
    const std::vector<QelVector4> corners = CornerNormals(mesh);
    for (int k = 0; k < 6; ++k) ExpectVector(corners[k], k < 3 ? up : down);

    // The same counts with shared points cannot be stored per point: the element maps by corner.
    const std::vector<QelVector4> folded = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}, {}, {}};
    QelMesh* shared = NewMesh(folded, {{0, 1, 2}, {2, 1, 3}});
    ASSERT_TRUE(shared->GenerateNormals());
    EXPECT_EQ(Normals(shared)->GetMappingMode(), QelMappingMode::ByPolygonVertex);
    const std::vector<QelVector4> sharedCorners = CornerNormals(shared);
    ExpectVector(sharedCorners[1], up);
    ExpectVector(sharedCorners[4], Unit(Corner(folded[2], folded[1], folded[3])), "point 1 in the second triangle");
}

TEST_F(MeshTest, BadControlPointIndicesGiveNoNormalsOrTangents)
{
    QelMesh* mesh = NewMesh(kSquare, {{0, 1, 2, 3}, {3, 2, 40}});
    EXPECT_FALSE(mesh->GenerateNormals(false, false, false));
    EXPECT_FALSE(mesh->GenerateNormals(false, true, false));
    EXPECT_EQ(Normals(mesh), nullptr);
    mesh->InitNormals(4);
    EXPECT_FALSE(mesh->CheckCounterClockwiseNormals());
    QelLayerElementUV* uvs = mesh->CreateElementUV("uv");
    EXPECT_FALSE(mesh->GenerateTangentsForElement(uvs, 0, true));
    EXPECT_EQ(mesh->GetLayer(0)->GetTangents(), nullptr);
}

class SmoothingTest : public MeshTest {
protected:
    // Two triangles folded along the shared edge 1-2.
    const std::vector<QelVector4> points = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}};

    QelVector4 FaceA(int corner) const
    {
        const int t[3] = {0, 1, 2};
        return Unit(Corner(points[t[(corner + 2) % 3]], points[t[corner]], points[t[(corner + 1) % 3]]));
    }
    QelVector4 FaceB(int corner) const
    {
        const int t[3] = {2, 1, 3};
        return Unit(Corner(points[t[(corner + 2) % 3]], points[t[corner]], points[t[(corner + 1) % 3]]));
    }
    QelVector4 Averaged(int point) const
    {
        QelVector4 sum;
        if (point == 1) sum = Corner(points[0], points[1], points[2]) + Corner(points[2], points[1], points[3]);
        if (point == 2) sum = Corner(points[1], points[2], points[0]) + Corner(points[3], points[2], points[1]);
        sum = sum / 2.0;
        sum.Normalize();
        return sum;
    }
};

TEST_F(SmoothingTest, ByPolygonSmoothingAveragesOnlySmoothPolygons)
{
    QelMesh* mesh = NewMesh(points, {{0, 1, 2}, {2, 1, 3}});
    auto* smoothing = static_cast<QelLayerElementSmoothing*>(mesh->CreateElementSmoothing());
    smoothing->SetMappingMode(QelMappingMode::ByPolygon);
    smoothing->GetDirectArray()->Add<int>(1);
    smoothing->GetDirectArray()->Add<int>(0);
    ASSERT_TRUE(mesh->GenerateNormals());
    const std::vector<QelVector4> n = CornerNormals(mesh);
    ExpectVector(n[0], FaceA(0), "smooth, but nothing shared at point 0");
    ExpectVector(n[1], Averaged(1));
    ExpectVector(n[2], Averaged(2));
    for (int k = 0; k < 3; ++k) ExpectVector(n[3 + k], FaceB(k), "hard polygon");
}

TEST_F(SmoothingTest, ByEdgeSmoothingUsesTheEdgeMapAndReleasesIt)
{
    QelMesh* mesh = NewMesh(points, {{0, 1, 2}, {2, 1, 3}});
    ASSERT_TRUE(mesh->BuildEdges());
    EXPECT_EQ(Edges(mesh), (std::vector<int>{0, 1, 2, 4, 5}));
    auto* smoothing = static_cast<QelLayerElementSmoothing*>(mesh->CreateElementSmoothing());
    smoothing->SetMappingMode(QelMappingMode::ByEdge);
    for (int value : {0, 1, 0, 0, 0}) smoothing->GetDirectArray()->Add<int>(value);  // edge 1-2 smooth
    mesh->BeginEdgeLookup();
    ASSERT_TRUE(mesh->GenerateNormals());
    EXPECT_FALSE(mesh->IsEdgeLookupActive());
    EXPECT_FALSE(mesh->IsEdgeEndpointCacheActive());
    const std::vector<QelVector4> n = CornerNormals(mesh);
    ExpectVector(n[0], FaceA(0));
    ExpectVector(n[1], Averaged(1));
    ExpectVector(n[2], Averaged(2));
    ExpectVector(n[3], Averaged(2));
    ExpectVector(n[4], Averaged(1));
    ExpectVector(n[5], FaceB(2));
}

// ---- tangents ----

class TangentTest : public MeshTest {
protected:
    QelLayerElementUV* AddUVs(QelMesh* mesh, const char* name, const std::vector<QelVector2>& uvs, int layer = 0,
                              int channel = 14)
    {
        while (mesh->GetLayerCount() <= layer) mesh->CreateLayer();
        QelLayerElementUV* element = QelLayerElementUV::Create(mesh, name);
        mesh->GetLayer(layer)->SetUVs(element, channel);
        element->SetMappingMode(QelMappingMode::ByPolygonVertex);
        element->SetReferenceMode(QelReferenceMode::Direct);
        for (const QelVector2& uv : uvs) element->GetDirectArray()->Add<QelVector2>(uv);
        return element;
    }
    static QelVector4 Item(QelLayerElement* element, int i)
    {
        return element->GetDirectArray()->GetAt<QelVector4>(i);
    }
};

TEST_F(TangentTest, TriangleFrameFollowsTheUVDirection)
{
    struct Case {
        std::vector<QelVector2> uvs;
        QelVector4 tangent;
        QelVector4 binormal;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {0, 1}}, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {{{0, 0}, {-1, 0}, {0, 1}}, {-1, 0, 0, -1}, {0, 1, 0, 1}},  // mirrored in u
    };
    for (const Case& c : cases) {
        QelMesh* mesh = NewMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}});
        ASSERT_TRUE(mesh->GenerateNormals());
        AddUVs(mesh, "map", c.uvs);
        ASSERT_TRUE(mesh->GenerateTangents("map"));
        QelLayer* layer = mesh->GetLayer(0);
        ASSERT_NE(layer->GetTangents(), nullptr);
        EXPECT_STREQ(layer->GetTangents()->GetName(), "map");
        for (int i = 0; i < 3; ++i) {
            ExpectVector(Item(layer->GetTangents(), i), c.tangent, "tangent");
            ExpectVector(Item(layer->GetBinormals(), i), c.binormal, "binormal");
        }
    }
    EXPECT_FALSE(NewMesh({}, {})->GenerateTangents("map"));
}

TEST_F(TangentTest, TangentsOfPermutedPointsLandAtTheirControlPoints)
{
    // Two coplanar triangles, one mirrored in u, over six points used once each out of order.
    const std::vector<QelVector4> points = {{1, 0, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1},
                                            {0, 0, 0, 1}, {0, 1, 0, 1}, {3, 0, 0, 1}};
    QelMesh* mesh = NewMesh(points, {{3, 0, 4}, {1, 5, 2}});
    ASSERT_TRUE(mesh->GenerateNormals());
    AddUVs(mesh, "map", {{0, 0}, {1, 0}, {0, 1}, {0, 0}, {-1, 0}, {-1, 1}});
    ASSERT_TRUE(mesh->GenerateTangents(0));
    QelLayerElement* tangents = mesh->GetLayer(0)->GetTangents();
    ASSERT_EQ(tangents->GetMappingMode(), QelMappingMode::ByControlPoint);
    for (int c : {3, 0, 4}) ExpectVector(Item(tangents, c), QelVector4(1, 0, 0, 1));
    for (int c : {1, 5, 2}) ExpectVector(Item(tangents, c), QelVector4(-1, 0, 0, -1));
    for (int c = 0; c < 6; ++c) ExpectVector(Item(mesh->GetLayer(0)->GetBinormals(), c), QelVector4(0, 1, 0, 1));
}

TEST_F(TangentTest, ShortPolygonsAndSharedCornersAreAveraged)
{
    // A quad split into a fan, and a two-corner polygon left at zero.
    QelMesh* mesh = NewMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2, 3}, {0, 1}});
    ASSERT_TRUE(mesh->GenerateNormals());
    AddUVs(mesh, "map", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}});
    ASSERT_TRUE(mesh->GenerateTangentsForAllUVSets());
    QelLayerElement* tangents = mesh->GetLayer(0)->GetTangents();
    EXPECT_EQ(tangents->GetMappingMode(), QelMappingMode::ByPolygonVertex);
    for (int k = 0; k < 4; ++k) ExpectVector(Item(tangents, k), QelVector4(1, 0, 0, 1));
    ExpectVector(Item(tangents, 4), QelVector4());
    ExpectVector(Item(mesh->GetLayer(0)->GetBinormals(), 5), QelVector4());
}

TEST_F(TangentTest, AllUVSetsStopAtLayerZerosTangents)
{
    QelMesh* mesh = NewMesh({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {{0, 1, 2}});
    ASSERT_TRUE(mesh->GenerateNormals());
    AddUVs(mesh, "first", {{0, 0}, {1, 0}, {0, 1}});
    AddUVs(mesh, "second", {{0, 0}, {-1, 0}, {0, 1}}, 0, 15);
    ASSERT_TRUE(mesh->GenerateTangentsForAllUVSets(false));
    EXPECT_STREQ(mesh->GetLayer(0)->GetTangents()->GetName(), "first");
    ExpectVector(Item(mesh->GetLayer(0)->GetTangents(), 0), QelVector4(1, 0, 0, 1));
    EXPECT_FALSE(mesh->GenerateTangentsForElement(nullptr, 0));
    EXPECT_FALSE(NewMesh({}, {})->GenerateTangentsForAllUVSets());

    // With overwrite the last set wins.
    ASSERT_TRUE(mesh->GenerateTangentsForAllUVSets(true));
    ExpectVector(Item(mesh->GetLayer(0)->GetTangents(), 0), QelVector4(-1, 0, 0, -1));
}

TEST_F(TangentTest, CornerQueriesResolveThroughTheElementsModes)
{
    QelMesh* mesh = NewMesh(kSquare, {{0, 1, 2}, {0, 2, 3}});
    QelLayerElementUV* uvs = AddUVs(mesh, "map", {{0.5, 0.5}, {1, 1}});
    uvs->SetReferenceMode(QelReferenceMode::IndexToDirect);
    for (int index : {0, 1, -1, 1, 0, 7}) uvs->GetIndexArray()->Add<int>(index);

    struct Case {
        QelMappingMode mapping;
        QelReferenceMode reference;
        int p, v;
        bool ok;
        int index;
    };
    const Case cases[] = {
        {QelMappingMode::ByPolygonVertex, QelReferenceMode::IndexToDirect, 1, 2, true, 7},
        {QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct, 1, 2, true, 5},
        {QelMappingMode::ByControlPoint, QelReferenceMode::IndexToDirect, 1, 2, true, 1},
        {QelMappingMode::ByPolygon, QelReferenceMode::IndexToDirect, 1, 0, true, 1},
        {QelMappingMode::AllSame, QelReferenceMode::Direct, 0, 0, false, -1},
        {QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct, 1, 3, false, -1},
        {QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct, 2, 0, false, -1},
    };
    for (const Case& c : cases) {
        uvs->SetMappingMode(c.mapping);
        uvs->SetReferenceMode(c.reference);
        int index = 99;
        EXPECT_EQ(mesh->ResolveElementIndex(uvs, c.p, c.v, index), c.ok);
        EXPECT_EQ(index, c.index);
    }

    uvs->SetMappingMode(QelMappingMode::ByPolygonVertex);
    uvs->SetReferenceMode(QelReferenceMode::IndexToDirect);
    QelVector2 uv(9, 9);
    bool unmapped = false;
    EXPECT_TRUE(mesh->GetPolygonVertexUV(0, 2, "map", uv, unmapped));
    EXPECT_TRUE(unmapped);
    EXPECT_EQ(uv.x, 9.0) << "left unchanged";
    EXPECT_TRUE(mesh->GetPolygonVertexUV(0, 1, "map", uv, unmapped));
    EXPECT_FALSE(unmapped);
    EXPECT_EQ(uv.x, 1.0);
    EXPECT_FALSE(mesh->GetPolygonVertexUV(1, 2, "map", uv, unmapped)) << "index 7 past the direct array";
    EXPECT_FALSE(mesh->GetPolygonVertexUV(0, 0, "other", uv, unmapped));

    QelArray<QelVector2> all;
    QelArray<int> listed;
    EXPECT_FALSE(mesh->GetPolygonVertexUVs("map", all, &listed));
    EXPECT_EQ(all.GetCount(), 0);
    uvs->GetIndexArray()->SetAt<int>(5, 0);
    ASSERT_TRUE(mesh->GetPolygonVertexUVs("map", all, &listed));
    ASSERT_EQ(all.GetCount(), 6);
    EXPECT_EQ(all[2].x, 0.0);
    EXPECT_EQ(all[1].x, 1.0);
    ASSERT_EQ(listed.GetCount(), 1);
    EXPECT_EQ(listed[0], 2);

    QelVector4 normal;
    EXPECT_FALSE(mesh->GetPolygonVertexNormal(0, 0, normal)) << "no normals yet";
}

} // namespace
