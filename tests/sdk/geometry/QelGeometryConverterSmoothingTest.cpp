// Smoothing conversion: edge flags into group masks (regions, conflicts, shared bits, running out
// of bits) and masks into edge flags, both ways round on a grid, and the refusals.
#include "QelConverterTestSupport.h"

#include <random>

namespace {

class SmoothingConversionTest : public ConverterTest {
protected:
    QelLayerElementSmoothing* SetSmoothing(QelMesh* mesh, QelMappingMode mapping, const std::vector<int>& values)
    {
        auto* element =
            AddElement<QelLayerElementSmoothing, int>(mesh, 0, mapping, QelReferenceMode::Direct, values);
        mesh->GetLayer(0)->SetSmoothing(element);
        return element;
    }

    // Edge flags: every edge hard except the listed control-point pairs.
    std::vector<int> Flags(QelMesh* mesh, const std::vector<std::pair<int, int>>& smooth)
    {
        std::vector<int> flags(mesh->GetEdgeCount(), 0);
        for (const auto& pair : smooth) {
            bool reversed = false;
            const int e = mesh->FindEdge(pair.first, pair.second, reversed);
            EXPECT_GE(e, 0) << pair.first << "-" << pair.second;
            if (e >= 0) flags[e] = 1;
        }
        return flags;
    }

    // A row of quads along x.
    QelMesh* NewRow(int quads)
    {
        std::vector<QelVector4> points;
        for (int i = 0; i <= quads; ++i) {
            points.push_back(Point(i, 0, 0));
            points.push_back(Point(i, 1, 0));
        }
        std::vector<Polygon> polygons;
        for (int i = 0; i < quads; ++i) polygons.push_back({2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
        QelMesh* mesh = NewMesh(points, polygons);
        mesh->BuildEdges();
        return mesh;
    }
};

} // namespace

TEST_F(SmoothingConversionTest, AllHardGivesNoGroupsAndAllSmoothOne)
{
    for (int value : {0, 1}) {
        QelMesh* cube = NewCube();
        ASSERT_TRUE(cube->BuildEdges());
        ASSERT_EQ(cube->GetEdgeCount(), 12);
        QelLayerElementSmoothing* element = SetSmoothing(cube, QelMappingMode::ByEdge, std::vector<int>(12, value));
        ASSERT_TRUE(converter->EdgeSmoothingToSmoothingGroups(cube, 0));
        EXPECT_EQ(element->GetMappingMode(), QelMappingMode::ByPolygon);
        EXPECT_EQ(Items(element->GetDirectArray()), std::vector<int>(6, value));
    }
}

TEST_F(SmoothingConversionTest, PatchesTakeTheLowestFreeBitConflictsSplitAndSharedEdgesShareABit)
{
    // Two smooth patches joined by a hard edge: bit 0, then bit 1.
    QelMesh* row = NewRow(4);
    QelLayerElementSmoothing* element = SetSmoothing(row, QelMappingMode::ByEdge, Flags(row, {{2, 3}, {6, 7}}));
    ASSERT_TRUE(converter->EdgeSmoothingToSmoothingGroups(row, 0));
    EXPECT_EQ(Items(element->GetDirectArray()), (std::vector<int>{1, 1, 2, 2}));

    // Three quads around one corner: A-B and B-C smooth, C-A hard. C is reached through B but is
    // hard against A of the same region: it leaves, gets its own bit, and B shares it.
    QelMesh* corner = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0), Point(-1, 1, 0),
                               Point(-1, 0, 0), Point(-1, -1, 0), Point(0, -1, 0)},
                              {{0, 1, 2, 3}, {0, 3, 4, 5}, {0, 5, 6, 7, 1}});
    corner->BuildEdges();
    element = SetSmoothing(corner, QelMappingMode::ByEdge, Flags(corner, {{0, 3}, {0, 5}}));
    ASSERT_TRUE(converter->EdgeSmoothingToSmoothingGroups(corner, 0));
    EXPECT_EQ(Items(element->GetDirectArray()), (std::vector<int>{1, 3, 2}));
    // And back: the masks give the same edges.
    ASSERT_TRUE(converter->SmoothingGroupsToEdgeSmoothing(corner, 0));
    std::vector<int> expected = Flags(corner, {{0, 3}, {0, 5}});
    for (int e = 0; e < corner->GetEdgeCount(); ++e) {
        int s = -1, t = -1;
        corner->GetEdgeEndpoints(e, s, t);
        const bool border = !(s == 0 || t == 0); // the outer edges belong to one quad each
        if (border) expected[e] = 1;             // their one mask is not zero
    }
    EXPECT_EQ(Items(element->GetDirectArray()), expected);
}

TEST_F(SmoothingConversionTest, ThirtyThreeMutuallyHardRegionsRunOutOfBits)
{
    // Region k: two triangles joined by a smooth edge; every region's first triangle sits on the one
    // hard edge 0-1, so each region is hard against all earlier ones.
    for (int regions : {32, 33}) {
        std::vector<QelVector4> points = {Point(0, 0, 0), Point(1, 0, 0)};
        std::vector<Polygon> polygons;
        for (int k = 0; k < regions; ++k) {
            const int a = int(points.size());
            points.push_back(Point(0.5, 1, k));
            points.push_back(Point(1.5, 1, k));
            polygons.push_back({0, 1, a});
            polygons.push_back({a, 1, a + 1});
        }
        QelMesh* mesh = NewMesh(points, polygons);
        mesh->BuildEdges();
        std::vector<std::pair<int, int>> smooth;
        for (int k = 0; k < regions; ++k) smooth.emplace_back(1, 2 + 2 * k);
        QelLayerElementSmoothing* element = SetSmoothing(mesh, QelMappingMode::ByEdge, Flags(mesh, smooth));
        if (regions == 33) {
            EXPECT_FALSE(converter->EdgeSmoothingToSmoothingGroups(mesh, 0));
            EXPECT_EQ(element->GetMappingMode(), QelMappingMode::ByEdge);
            EXPECT_EQ(element->GetDirectArray()->GetCount(), mesh->GetEdgeCount());
            continue;
        }
        ASSERT_TRUE(converter->EdgeSmoothingToSmoothingGroups(mesh, 0));
        const std::vector<int> masks = Items(element->GetDirectArray());
        for (int k = 0; k < regions; ++k) {
            EXPECT_EQ(masks[2 * k], int(1u << k)) << k;
            EXPECT_EQ(masks[2 * k + 1], int(1u << k)) << k;
        }
    }
}

TEST_F(SmoothingConversionTest, MasksBecomeEdgeFlags)
{
    // Masks 1, 3, 2 and 0 along a row; an extra edge that starts at no polygon vertex.
    QelMesh* row = NewRow(4);
    const int edges = row->GetEdgeCount();
    row->SetEdgeCount(edges + 1);
    row->SetEdgeStart(edges, row->GetPolygonVertexCount());
    QelLayerElementSmoothing* element = SetSmoothing(row, QelMappingMode::ByPolygon, {1, 3, 2, 0});
    ASSERT_TRUE(converter->SmoothingGroupsToEdgeSmoothing(row, 0));
    EXPECT_EQ(element->GetMappingMode(), QelMappingMode::ByEdge);
    const std::vector<int> flags = Items(element->GetDirectArray());
    ASSERT_EQ(int(flags.size()), edges + 1);
    const struct {
        int a, b, flag;
    } cases[] = {
        {2, 3, 1}, // 1 & 3
        {4, 5, 1}, // 3 & 2
        {6, 7, 0}, // 2 & 0
        {0, 1, 1}, // border of mask 1
        {8, 9, 0}, // border of mask 0
        {6, 8, 0}, // border of mask 0
        {4, 6, 1}, // border of mask 2
    };
    for (const auto& c : cases) {
        bool reversed = false;
        const int e = row->FindEdge(c.a, c.b, reversed);
        ASSERT_GE(e, 0);
        EXPECT_EQ(flags[e], c.flag) << c.a << "-" << c.b;
    }
    EXPECT_EQ(flags[edges], 1); // used by no polygon
}

TEST_F(SmoothingConversionTest, EdgesSurviveARoundTripThroughGroups)
{
    // A 6 x 6 grid with random edge flags: groups made from them give back the same flags.
    std::mt19937 random(7);
    const int side = 6;
    std::vector<QelVector4> points;
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x) points.push_back(Point(x, y, 0));
    std::vector<Polygon> polygons;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int a = y * (side + 1) + x;
            polygons.push_back({a, a + 1, a + side + 2, a + side + 1});
        }
    for (int round = 0; round < 20; ++round) {
        QelMesh* grid = NewMesh(points, polygons);
        grid->BuildEdges();
        std::vector<int> flags(grid->GetEdgeCount());
        for (int& f : flags) f = random() % 3 == 0 ? 0 : 1;
        // Border edges count as smooth once they become groups (their one mask is not zero) unless
        // the polygon is isolated; only the shared edges must come back as they were.
        QelLayerElementSmoothing* element = SetSmoothing(grid, QelMappingMode::ByEdge, flags);
        ASSERT_TRUE(converter->EdgeSmoothingToSmoothingGroups(grid, 0));
        ASSERT_TRUE(converter->SmoothingGroupsToEdgeSmoothing(grid, 0));
        const std::vector<int> back = Items(element->GetDirectArray());
        QelMeshComponentMap edgeToPolygons, polygonToEdges;
        grid->BuildEdgePolygonMaps(edgeToPolygons, polygonToEdges);
        for (int e = 0; e < grid->GetEdgeCount(); ++e) {
            if (edgeToPolygons.offsets[e + 1] - edgeToPolygons.offsets[e] != 2) continue;
            EXPECT_EQ(back[e], flags[e]) << "round " << round << " edge " << e;
        }
    }
}

TEST_F(SmoothingConversionTest, WrongLayerMappingOrReferenceChangesNothing)
{
    QelMesh* row = NewRow(2);
    EXPECT_FALSE(converter->EdgeSmoothingToSmoothingGroups(row, 0)); // no smoothing element
    QelLayerElementSmoothing* element = SetSmoothing(row, QelMappingMode::ByPolygon, {1, 2});
    EXPECT_FALSE(converter->EdgeSmoothingToSmoothingGroups(row, 0));
    EXPECT_FALSE(converter->SmoothingGroupsToEdgeSmoothing(row, 1));
    element->SetReferenceMode(QelReferenceMode::IndexToDirect);
    EXPECT_FALSE(converter->SmoothingGroupsToEdgeSmoothing(row, 0));
    EXPECT_EQ(element->GetMappingMode(), QelMappingMode::ByPolygon);
    EXPECT_EQ(Items(element->GetDirectArray()), (std::vector<int>{1, 2}));
    EXPECT_FALSE(converter->EdgeSmoothingToSmoothingGroups(nullptr, 0));
    EXPECT_FALSE(converter->SmoothingGroupsToEdgeSmoothing(nullptr, 0));
}
