#include "QelMeshTestSupport.h"

namespace {

const std::vector<int> kCubeEdges = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 15};

TEST_F(MeshTest, BuildEdgesNamesEachPairOnceInPolygonOrder)
{
    QelMesh* cube = NewCube();
    ASSERT_TRUE(cube->BuildEdges());
    EXPECT_EQ(Edges(cube), kCubeEdges);
    const int pairs[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {3, 5}, {5, 4},
                              {4, 2}, {5, 7}, {7, 6}, {6, 4}, {7, 1}, {0, 6}};
    for (int e = 0; e < 12; ++e) {
        int s = -1, t = -1;
        cube->GetEdgeEndpoints(e, s, t);
        EXPECT_EQ(s, pairs[e][0]) << e;
        EXPECT_EQ(t, pairs[e][1]) << e;
    }

    // Two quads sharing two corners: seven edges. No polygons: none.
    QelMesh* quads = NewMesh(std::vector<QelVector4>(6), {{0, 1, 4, 3}, {1, 2, 5, 4}});
    ASSERT_TRUE(quads->BuildEdges());
    EXPECT_EQ(quads->GetEdgeCount(), 7);
    QelMesh* empty = NewMesh({}, {});
    EXPECT_TRUE(empty->BuildEdges());
    EXPECT_EQ(empty->GetEdgeCount(), 0);

    // A corner followed by the same point gives one edge from that point to itself.
    QelMesh* repeated = NewMesh(std::vector<QelVector4>(2), {{0, 1, 1}});
    ASSERT_TRUE(repeated->BuildEdges());
    EXPECT_EQ(Edges(repeated), (std::vector<int>{0, 1})) << "0-1, 1-1; 1-0 is 0-1 again";
}

TEST_F(MeshTest, BuildEdgesRefusesCornersThatNameNoControlPoint)
{
    QelMesh* mesh = NewMesh(std::vector<QelVector4>(3), {{0, 1, 2}, {2, 1, 9}});
    mesh->SetEdgeCount(2);
    EXPECT_FALSE(mesh->BuildEdges());
    EXPECT_EQ(mesh->GetEdgeCount(), 0);
    mesh->BeginEdgeLookup();
    EXPECT_FALSE(mesh->IsEdgeLookupActive());
    mesh->BeginPolygonVertexEdgeMap();
    EXPECT_FALSE(mesh->IsEdgeLookupActive());
    QelMeshComponentMap toPolygons, toEdges;
    mesh->BuildEdgePolygonMaps(toPolygons, toEdges);
    EXPECT_EQ(toPolygons.offsets.GetCount(), 0);
}

TEST_F(MeshTest, FindEdgeAndEndpoints)
{
    QelMesh* cube = NewCube();
    cube->BuildEdges();
    bool reversed = false;
    EXPECT_EQ(cube->FindEdge(1, 0, reversed), 0);
    EXPECT_TRUE(reversed);
    EXPECT_EQ(cube->FindEdge(0, 1, reversed), 0);
    EXPECT_FALSE(reversed);
    reversed = true;
    EXPECT_EQ(cube->FindEdge(0, 5, reversed), -1);
    EXPECT_TRUE(reversed) << "left unchanged";
    EXPECT_EQ(cube->FindEdge(8, 0, reversed), -1);
    EXPECT_EQ(cube->FindEdge(0, -1, reversed), -1);
    EXPECT_EQ(cube->FindEdge(0, 6, reversed, 11), -1) << "edge 11 lies past the limit";
    EXPECT_EQ(cube->FindEdge(0, 6, reversed, 12), 11);
    EXPECT_EQ(cube->FindEdge(0, 6, reversed, 13), -1) << "limit above the count";

    int s = 0, t = 0;
    cube->GetEdgeEndpoints(12, s, t);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(t, -1);
    // The end cache gives the same ends; an edge start outside the corners names nothing.
    std::vector<std::pair<int, int>> plain, cached;
    for (int e = 0; e < 12; ++e) {
        cube->GetEdgeEndpoints(e, s, t);
        plain.emplace_back(s, t);
    }
    cube->BeginEdgeEndpointCache();
    EXPECT_TRUE(cube->IsEdgeEndpointCacheActive());
    for (int e = 0; e < 12; ++e) {
        cube->GetEdgeEndpoints(e, s, t);
        cached.emplace_back(s, t);
    }
    EXPECT_EQ(plain, cached);
    cube->EndEdgeEndpointCache();
    cube->SetEdgeStart(0, 24);
    cube->GetEdgeEndpoints(0, s, t);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(cube->GetEdgePolygon(0), -1);
    EXPECT_EQ(cube->GetEdgePolygon(11), 3);
    EXPECT_EQ(cube->GetEdgeStart(12), -1);
}

TEST_F(MeshTest, EdgeOfPolygonVertexWithAndWithoutTheEdgeMap)
{
    QelMesh* cube = NewCube();
    cube->BuildEdges();
    std::vector<int> scanned;
    for (int p = 0; p < 6; ++p)
        for (int v = 0; v < 4; ++v) scanned.push_back(cube->GetEdgeOfPolygonVertex(p, v));
    EXPECT_EQ(scanned[3], 3) << "corner at point 2, followed by 0";
    EXPECT_EQ(cube->GetEdgeOfPolygonVertex(0, 4), -1);
    EXPECT_EQ(cube->GetEdgeOfPolygonVertex(6, 0), -1);

    cube->BeginPolygonVertexEdgeMap();
    ASSERT_TRUE(cube->IsEdgeLookupActive());
    std::vector<int> mapped;
    for (int p = 0; p < 6; ++p)
        for (int v = 0; v < 4; ++v) mapped.push_back(cube->GetEdgeOfPolygonVertex(p, v));
    EXPECT_EQ(mapped, scanned);
    cube->EndPolygonVertexEdgeMap();
    EXPECT_FALSE(cube->IsEdgeLookupActive());
}

TEST_F(MeshTest, EdgeEditingChecksExistingEdges)
{
    QelMesh* cube = NewCube();
    cube->BuildEdges();
    EXPECT_EQ(cube->AppendEdge(0, 1, true), -1);
    EXPECT_EQ(cube->AppendEdge(0, 5, false), -1) << "no polygon has that pair";
    EXPECT_EQ(cube->GetEdgeCount(), 12);
    EXPECT_EQ(cube->AppendEdgeOfPolygonVertex(0, 0), -1) << "already an edge";
    EXPECT_FALSE(cube->SetEdgeOfPolygonVertex(0, 0, 0));
    EXPECT_EQ(cube->SetEdge(12, 0, 1, false), -1);
    EXPECT_EQ(cube->SetEdge(0, 0, 8, false), -1);

    // Without the lookup: the first corner holding the pair, in either order.
    EXPECT_EQ(cube->SetEdge(2, 2, 3, true), -2);
    EXPECT_EQ(cube->SetEdge(2, 2, 3, false), 2);
    EXPECT_EQ(cube->GetEdgeStart(2), 2);

    // Drop edge 0-1 and put it back by corner; then through the lookup.
    QelMesh* mesh = NewCube();
    mesh->BuildEdges();
    mesh->SetEdgeCount(11);
    mesh->SetEdgeStart(0, 15);  // 0-6 moved first, the array now lacks 0-1
    EXPECT_EQ(mesh->AppendEdgeOfPolygonVertex(3, 2), 11) << "1-0 starts at the first corner holding it";
    EXPECT_EQ(mesh->GetEdgeStart(11), 0);
    EXPECT_TRUE(mesh->SetEdgeOfPolygonVertex(11, 3, 2) == false);

    QelMesh* looked = NewCube();
    looked->BuildEdges();
    looked->BeginEdgeLookup();
    ASSERT_TRUE(looked->IsEdgeLookupActive());
    EXPECT_EQ(looked->SetEdge(0, 1, 0, true), -2) << "found in the end-point sets";
    EXPECT_EQ(looked->SetEdge(0, 1, 0, false), 0);
    EXPECT_EQ(looked->GetEdgeStart(0), 0) << "corner 0 of polygon 0 runs 0 -> 1";
    EXPECT_EQ(looked->SetEdge(0, 0, 5, false), -1);
    looked->EndEdgeLookup();
}

TEST_F(MeshTest, EdgeLookupStatesFollowBeginAndEnd)
{
    QelMesh* cube = NewCube();
    cube->BuildEdges();
    cube->BeginEdgeEndpointCache();
    cube->BeginEdgeLookup();
    EXPECT_TRUE(cube->IsEdgeLookupActive());
    EXPECT_FALSE(cube->IsEdgeEndpointCacheActive()) << "begin releases the end cache";
    cube->BeginEdgeLookup();
    EXPECT_TRUE(cube->IsEdgeLookupActive());
    cube->EndEdgeLookup();
    EXPECT_FALSE(cube->IsEdgeLookupActive());
    cube->EndEdgeLookup();
}

TEST_F(MeshTest, EdgePolygonMapsOfTheCube)
{
    QelMesh* cube = NewCube();
    cube->BuildEdges();
    QelMeshComponentMap toPolygons, toEdges;
    cube->BuildEdgePolygonMaps(toPolygons, toEdges);
    EXPECT_FALSE(cube->IsEdgeLookupActive());
    ASSERT_EQ(toPolygons.offsets.GetCount(), 13);
    for (int e = 0; e < 12; ++e) EXPECT_EQ(toPolygons.offsets[e + 1] - toPolygons.offsets[e], 2) << e;
    // Edge 0 (0-1) lies between quads 0 and 3; edge 3 (2-0) between 0 and 5.
    EXPECT_EQ(toPolygons.items[0], 0);
    EXPECT_EQ(toPolygons.items[1], 3);
    EXPECT_EQ(toPolygons.items[6], 0);
    EXPECT_EQ(toPolygons.items[7], 5);
    ASSERT_EQ(toEdges.offsets.GetCount(), 7);
    std::vector<int> edgesOfQuad0(toEdges.items.GetArray(), toEdges.items.GetArray() + 4);
    EXPECT_EQ(edgesOfQuad0, (std::vector<int>{0, 1, 2, 3}));
    std::vector<int> counts(6, 0);
    for (int e = 0; e < 12; ++e)
        for (int i = toPolygons.offsets[e]; i < toPolygons.offsets[e + 1]; ++i) ++counts[toPolygons.items[i]];
    EXPECT_EQ(counts, std::vector<int>(6, 4));
}

TEST_F(MeshTest, EdgePolygonMapsSurviveDuplicatedAndStrayEdgeData)
{
    // Edge data as a file may hold it: pairs repeated in both directions, starts past the corners.
    QelMesh* cube = NewCube();
    cube->SetEdgeCount(16);
    const int starts[16] = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 15, 14, 0, 1000, -5};
    for (int e = 0; e < 16; ++e) cube->SetEdgeStart(e, starts[e]);
    QelMeshComponentMap toPolygons, toEdges;
    cube->BuildEdgePolygonMaps(toPolygons, toEdges);
    ASSERT_EQ(toPolygons.offsets.GetCount(), 17);
    for (int e = 12; e < 16; ++e)
        EXPECT_EQ(toPolygons.offsets[e + 1], toPolygons.offsets[e]) << "edge " << e << " gets no polygons";
    std::vector<int> edgesOfQuad3(toEdges.items.GetArray() + 12, toEdges.items.GetArray() + 16);
    EXPECT_EQ(edgesOfQuad3, (std::vector<int>{0, 8, 10, 11})) << "each quad still gets its four edges once";
    for (int k = 0; k < toEdges.items.GetCount(); ++k) EXPECT_LT(toEdges.items[k], 12);
}

} // namespace
