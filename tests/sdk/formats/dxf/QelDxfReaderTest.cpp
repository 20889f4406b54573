#include "QelDxfTestSupport.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMemoryFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/io/QelImporter.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/scene/QelDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace dxf;

namespace {

const std::vector<Point> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Scene points of drawing points: (x, y, z) becomes (x, z, -y).
std::array<double, 3> Scene(const Point& p) { return {p[0], p[2], -p[1]}; }

void ExpectNear(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << i;
}

// A drawing point placed by an insertion: insertion + R(S(p - base)), R about the drawing's Z.
Point Placed(const Point& p, const Point& at, const Point& scale, double rotation, const Point& base)
{
    const double x = scale[0] * (p[0] - base[0]), y = scale[1] * (p[1] - base[1]), z = scale[2] * (p[2] - base[2]);
    const double radians = rotation * 3.14159265358979323846 / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    return {at[0] + c * x - s * y, at[1] + s * x + c * y, at[2] + z};
}

} // namespace

TEST_F(DxfTest, TheThreeModesMakeNodesByLayerByEntityAndByBlock)
{
    const std::string entities = Face("Walls", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) +
                                 Pair(0, "LINE") + Pair(8, "Walls") + Coordinates(10, {0, 0, 0}) + Coordinates(11, {1, 1, 1}) +
                                 Polyface("roof", kSquare, {{{1, 2, 3, 4}}}) + Insert("Door") +
                                 Face("Walls", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    const std::string blocks = Blocks({{"Door", Face("0", {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}})}});
    struct Case {
        int derivation;
        std::vector<std::string> children;
        std::vector<int> polygons; // per child
    };
    const Case cases[] = {
        // Insertions are made as they come; layers at the end, in name order whatever the case.
        {0, {"Door", "roof", "Walls"}, {1, 1, 2}},
        {1, {"3DFACE", "POLYLINE", "Door", "3DFACE1"}, {1, 1, 1, 1}},
        // The ENTITIES node holds everything outside the insertions.
        {2, {"Door", "ENTITIES"}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.derivation);
        scene = QelScene::Create(manager, "File");
        ASSERT_TRUE(Read(Drawing(entities, "", blocks), {c.derivation})) << Status();
        EXPECT_EQ(ChildNames(Root()), c.children);
        for (int i = 0; i < Root()->GetChildCount() && i < int(c.polygons.size()); ++i) {
            QelMesh* mesh = Root()->GetChild(i)->GetMesh();
            ASSERT_NE(mesh, nullptr) << i;
            EXPECT_EQ(mesh->GetPolygonCount(), c.polygons[size_t(i)]) << i;
            EXPECT_TRUE(mesh->ValidatePolygonVertices());
        }
    }
}

TEST_F(DxfTest, DrawingsOfLinesAloneMakeNoMeshNodeInAnyMode)
{
    // A plain polyline: vertices without the polyface flags, as outlines are written.
    std::string outline = Pair(0, "POLYLINE") + Pair(8, "0") + Pair(66, 1) + Pair(70, 1);
    for (const Point& p : kSquare) outline += Pair(0, "VERTEX") + Pair(8, "0") + Coordinates(10, p) + Pair(70, 0);
    outline += Pair(0, "SEQEND");
    const std::string line = Pair(0, "LINE") + Pair(8, "0") + Coordinates(10, {0, 0, 0}) + Coordinates(11, {1, 1, 1});
    const std::pair<const char*, std::string> drawings[] = {
        {"lines", Drawing(line)},
        {"plain polylines, also in an inserted block",
         Drawing(outline + Insert("Symbol"), "", Blocks({{"Symbol", outline + line}}))},
    };
    for (const auto& [what, text] : drawings)
        for (int derivation : {0, 1, 2}) {
            scene = QelScene::Create(manager, "File");
            EXPECT_TRUE(Read(text, {derivation}));
            EXPECT_EQ(Root()->GetChildCount(), 0) << what << ", mode " << derivation;
        }
}

TEST_F(DxfTest, LayerColoursAndOwnColoursBecomeSharedPaletteMaterials)
{
    const std::string tables = Layers({{"Red", 1}, {"Off", -3}, {"Other", 1}});
    const std::string entities = Face("Red", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) +
                                 Face("Red", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, 5) +
                                 Face("Off", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) +
                                 Face("Other", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) +
                                 Face("Ghost", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_TRUE(Read(Drawing(entities, tables)));
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Ghost", "Off", "Other", "Red"}));

    QelNode* red = Find("Red");
    // Materials are made as the layers' meshes are built, in layer order: Off's first.
    EXPECT_EQ(MaterialNames(red), (std::vector<std::string>{"Material1", "Material2"}));
    EXPECT_EQ(MaterialIndices(red->GetMesh()), (std::vector<int>{0, 1}));
    ExpectNear(Diffuse(red->GetMaterial(0)), {1, 0, 0});
    ExpectNear(Diffuse(red->GetMaterial(1)), {0, 0, 1});
    // Another layer of the same colour shows the same material.
    EXPECT_EQ(Find("Other")->GetMaterial(0), red->GetMaterial(0));

    // A layer switched off (negative colour) gives a hidden node in the colour's size.
    QelNode* off = Find("Off");
    EXPECT_FALSE(off->GetVisibility());
    EXPECT_FALSE(off->Show.Get<bool>());
    ExpectNear(Diffuse(off->GetMaterial(0)), {0, 1, 0});
    EXPECT_TRUE(red->GetVisibility());

    // A layer missing from the table has colour 0: its faces get no material at all.
    EXPECT_EQ(Find("Ghost")->GetMaterialCount(), 0);
    EXPECT_EQ(MaterialIndices(Find("Ghost")->GetMesh()), std::vector<int>{-1});
}

TEST_F(DxfTest, LayerRecordsReadTheirNameFirstWordAndKeepTheColourBefore)
{
    // The second record has no colour: it keeps the one before. Names keep their first word.
    const std::string tables = Pair(0, "SECTION") + Pair(2, "TABLES") + Pair(0, "TABLE") + Pair(2, "LTYPE") +
                               Pair(0, "LTYPE") + Pair(2, "CONTINUOUS") + Pair(0, "ENDTAB") + Pair(0, "TABLE") +
                               Pair(2, "LAYER") + Pair(0, "LAYER") + Pair(2, "Two words") + Pair(62, 2) +
                               Pair(0, "LAYER") + Pair(2, "Plain") + Pair(290, 1) + Pair(0, "ENDTAB") +
                               Pair(0, "ENDSEC");
    const std::string entities =
        Face("Two", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + Face("PLAIN", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_TRUE(Read(Drawing(entities, tables)));
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"PLAIN", "Two"}));
    ExpectNear(Diffuse(Find("Two")->GetMaterial(0)), {1, 1, 0});
    // Layer names compare without case.
    ExpectNear(Diffuse(Find("PLAIN")->GetMaterial(0)), {1, 1, 0});
}

TEST_F(DxfTest, PolyfaceMeshesReadPointsAndFacesByTheirVertexFlags)
{
    const std::vector<Point> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::string entities = Polyface("P", points,
                                          {{{1, 2, 3, 4}},
                                           // A minus marks an invisible edge only.
                                           {{1, 2, -5}},
                                           // Corners not all different: dropped.
                                           {{1, 1, 2}},
                                           // A point twice, apart: no area, dropped.
                                           {{1, 2, 1, 3}},
                                           // Fewer than three corner numbers: ignored.
                                           {{1, 2}}},
                                          0);
    ASSERT_TRUE(Read(Drawing(entities)));
    QelMesh* mesh = MeshOf("P");
    ASSERT_NE(mesh, nullptr);
    std::vector<std::array<double, 3>> expected;
    for (const Point& p : points) expected.push_back(Scene(p));
    EXPECT_EQ(Points(mesh), expected);
    // The drawing's corner order.
    EXPECT_EQ(Polygons(mesh), (std::vector<std::vector<int>>{{0, 1, 2, 3}, {0, 1, 4}}));

    // By entity the faces keep their stored order (from the last corner).
    scene = QelScene::Create(manager, "File");
    ASSERT_TRUE(Read(Drawing(entities), {1}));
    EXPECT_EQ(Polygons(MeshOf("POLYLINE")), (std::vector<std::vector<int>>{{3, 2, 1, 0}, {4, 1, 0}}));
}

// Exporters write a triangle as four corners with one of them twice, in any place. Each place
// gives the triangle of the three others, turned as the plain triangle turns in that mode.
TEST_F(DxfTest, ATriangleWrittenWithARepeatedCornerIsThatTriangleWhereverTheRepeatStands)
{
    const Point a = {0, 0, 0}, b = {2, 0, 0}, c = {0, 1, 0};
    const std::vector<Point> points = {a, b, c};
    struct Case {
        const char* what;
        std::string entity;
    };
    const Case cases[] = {
        {"3DFACE third and fourth", Face("T", {a, b, c, c})},
        {"3DFACE first and second", Face("T", {a, a, b, c})},
        {"3DFACE second and third", Face("T", {a, b, b, c})},
        {"3DFACE fourth and first", Face("T", {a, b, c, a})},
        {"polyface third and fourth", Polyface("T", points, {{{1, 2, 3, 3}}})},
        {"polyface first and second", Polyface("T", points, {{{1, 1, 2, 3}}})},
        {"polyface second and third", Polyface("T", points, {{{1, 2, 2, 3}}})},
        {"polyface fourth and first", Polyface("T", points, {{{1, 2, 3, 1}}})},
        {"polyface with an invisible edge mark on the repeat", Polyface("T", points, {{{1, 2, 3, -3}}})},
    };
    auto check = [&](const std::string& entity, int derivation) {
        scene = QelScene::Create(manager, "File");
        ASSERT_TRUE(Read(Drawing(entity), {derivation}));
        QelNode* node = Root()->GetChildCount() == 1 ? Root()->GetChild(0) : nullptr;
        ASSERT_NE(node, nullptr);
        QelMesh* mesh = node->GetMesh();
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->GetPolygonCount(), 1);
        ASSERT_EQ(mesh->GetPolygonSize(0), 3);
        // The corners in the turn of a, b, c (by entity the reverse) from some start.
        std::vector<std::array<double, 3>> corners;
        for (int v = 0; v < 3; ++v) corners.push_back(Points(mesh)[size_t(mesh->GetPolygonVertex(0, v))]);
        std::vector<std::array<double, 3>> turn = {Scene(a), Scene(b), Scene(c)};
        if (derivation == 1) std::reverse(turn.begin(), turn.end());
        const auto start = std::find(turn.begin(), turn.end(), corners[0]);
        ASSERT_NE(start, turn.end());
        std::vector<std::array<double, 3>> expected(start, turn.end());
        expected.insert(expected.end(), turn.begin(), start);
        EXPECT_EQ(corners, expected);
    };
    for (const int derivation : {0, 1}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.what) + (derivation ? " by entity" : " by layer"));
            check(test.entity, derivation);
        }
    }
}

TEST_F(DxfTest, PolyfaceFacesTakeTheirOwnColourElseThePolylines)
{
    const std::string entities =
        Polyface("P", kSquare, {{{1, 2, 3}, 0}, {{1, 3, 4}, 5}}, 1) + Polyface("Q", kSquare, {{{1, 2, 3}}});
    for (int derivation : {0, 1}) {
        SCOPED_TRACE(derivation);
        scene = QelScene::Create(manager, "File");
        ASSERT_TRUE(Read(Drawing(entities), {derivation}));
        QelNode* p = Find(derivation == 0 ? "P" : "POLYLINE");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(MaterialIndices(p->GetMesh()), (std::vector<int>{0, 1}));
        ExpectNear(Diffuse(p->GetMaterial(0)), {1, 0, 0});
        ExpectNear(Diffuse(p->GetMaterial(1)), {0, 0, 1});
        // Face and polyline without colour: no material.
        QelNode* q = Find(derivation == 0 ? "Q" : "POLYLINE1");
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->GetMaterialCount(), 0);
    }
}

TEST_F(DxfTest, FacesAreTrianglesOrQuadsAndDegenerateOnesAreDropped)
{
    CollectNotes();
    const std::string entities = Face("A", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) +
                                 // Third and fourth corners within 1e-6: a triangle.
                                 Face("A", {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {1, 1, 1.0000005}}) +
                                 // First and second corners equal: a triangle of the other three.
                                 Face("A", {{5, 5, 5}, {5, 5, 5}, {6, 5, 5}, {7, 7, 7}}) +
                                 // First and third equal: likewise.
                                 Face("A", {{8, 0, 0}, {9, 0, 0}, {8, 0, 0}, {8, 1, 0}}) +
                                 // Four corners on one line: no area, skipped.
                                 Face("A", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}) +
                                 // Two points only: skipped.
                                 Face("B", {{2, 2, 2}, {2, 2, 2}, {3, 3, 3}}) +
                                 // One point only: skipped.
                                 Face("B", {{4, 4, 4}});
    ASSERT_TRUE(Read(Drawing(entities), {0, false}));
    QelMesh* mesh = MeshOf("A");
    ASSERT_NE(mesh, nullptr);
    // Points come from the last corner to the first; polygons go in the drawing's order.
    EXPECT_EQ(Polygons(mesh), (std::vector<std::vector<int>>{{3, 2, 1, 0}, {6, 5, 4}, {9, 8, 7}, {12, 11, 10}}));
    EXPECT_EQ(Points(mesh)[0], Scene({0, 1, 0}));
    EXPECT_EQ(Points(mesh)[7], Scene({7, 7, 7}));
    EXPECT_EQ(Points(mesh)[9], Scene({5, 5, 5}));
    EXPECT_EQ(Points(mesh)[10], Scene({8, 1, 0}));
    // A layer whose only faces were dropped has no node.
    EXPECT_EQ(Find("B"), nullptr);
    // The skipped faces are counted.
    EXPECT_EQ(Notes(), (std::vector<std::string>{
                           "3DFACEs without area (corners all on one point or line) were skipped: 3\n"}));

    // By entity: one node per kept face, corners from the last to the first.
    scene = QelScene::Create(manager, "File");
    ASSERT_TRUE(Read(Drawing(entities), {1}));
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"3DFACE", "3DFACE1", "3DFACE2", "3DFACE3"}));
    EXPECT_EQ(Points(MeshOf("3DFACE"))[0], Scene({0, 1, 0}));
    EXPECT_EQ(Polygons(MeshOf("3DFACE1")), (std::vector<std::vector<int>>{{0, 1, 2}}));
    EXPECT_EQ(Polygons(MeshOf("3DFACE2")), (std::vector<std::vector<int>>{{0, 1, 2}}));
}

TEST_F(DxfTest, WeldingSharesTheCornersOfFacesOnALayer)
{
    const std::string entities =
        Face("L", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}) + Face("L", {{1, 1, 0}, {1, 0, 0.0000004}, {2, 0, 0}});
    struct Case {
        bool weld;
        size_t points;
        std::vector<std::vector<int>> polygons;
    };
    const Case cases[] = {
        {true, 4, {{2, 1, 0}, {0, 1, 3}}},
        {false, 6, {{2, 1, 0}, {5, 4, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weld);
        scene = QelScene::Create(manager, "File");
        ASSERT_TRUE(Read(Drawing(entities), {0, c.weld}));
        QelMesh* mesh = MeshOf("L");
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(Points(mesh).size(), c.points);
        EXPECT_EQ(Polygons(mesh), c.polygons);
    }
}

TEST_F(DxfTest, AFaceWithoutItsFourthCornerIsATriangle)
{
    // Some programs write a triangle's three corners only: codes 13, 23 and 33 are missing.
    const std::string face = Pair(0, "3DFACE") + Pair(8, "T") + Coordinates(10, {3, 0, 0}) + Coordinates(11, {4, 0, 0}) +
                             Coordinates(12, {4, 1, 0});
    ASSERT_TRUE(Read(Drawing(face)));
    QelMesh* mesh = MeshOf("T");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Polygons(mesh), (std::vector<std::vector<int>>{{2, 1, 0}}));
    EXPECT_EQ(Points(mesh).size(), 3u);
}

TEST_F(DxfTest, CornersAlongTheClosingEdgeKeepTheStoredOrder)
{
    // The last corner lies on the line from the first to the third: added as stored.
    ASSERT_TRUE(Read(Drawing(Face("L", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 1, 0}}))));
    EXPECT_EQ(Polygons(MeshOf("L")), (std::vector<std::vector<int>>{{0, 1, 2, 3}}));
    EXPECT_EQ(Points(MeshOf("L"))[0], Scene({1, 1, 0}));
}

TEST_F(DxfTest, InsertionsPlaceTheBlockBasePointOnTheInsertionPoint)
{
    const Point base = {1, 0, 0};
    const std::string blocks = Blocks({{"Box", Face("0", {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}), base}});
    const Point at = {10, 20, 30};
    const Point scale = {2, 3, 4};
    const std::string entities = Insert("Box", at, scale, 90) + Insert("Box") + Insert("Box", {0, 0, 0}, {1, 1, 1}, 0);
    ASSERT_TRUE(Read(Drawing(entities, "", blocks)));
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Box", "Box1", "Box2"}));

    QelNode* box = Find("Box");
    const QelDouble3 scaling = box->LclScaling.Get<QelDouble3>();
    EXPECT_EQ(std::vector<double>(scaling.data, scaling.data + 3), (std::vector<double>{2, 4, 3}));
    const QelDouble3 rotation = box->LclRotation.Get<QelDouble3>();
    EXPECT_EQ(std::vector<double>(rotation.data, rotation.data + 3), (std::vector<double>{0, 90, 0}));
    // Block points p land on insertion + R(S(p - base)), in the scene's axes.
    const QelAffineMatrix& global = box->EvaluateGlobalTransform();
    const Point p = {2, 1, 5};
    const Point local = {2 * (p[0] - base[0]), 3 * (p[1] - base[1]), 4 * (p[2] - base[2])};
    const Point drawn = {at[0] - local[1], at[1] + local[0], at[2] + local[2]};
    const std::array<double, 3> s = Scene(p);
    const QelVector4 placed = global.TransformPoint(QelVector4(s[0], s[1], s[2], 1));
    ExpectNear({placed.x, placed.y, placed.z}, Scene(drawn));
    // The base point itself lands on the insertion point.
    const std::array<double, 3> b = Scene(base);
    const QelVector4 origin = global.TransformPoint(QelVector4(b[0], b[1], b[2], 1));
    ExpectNear({origin.x, origin.y, origin.z}, Scene(at));
    // Without scale and rotation the block moves by the base point's negative.
    const QelDouble3 shift = Find("Box1")->LclTranslation.Get<QelDouble3>();
    ExpectNear({shift.data[0], shift.data[1], shift.data[2]}, Scene({-1, 0, 0}));
}

TEST_F(DxfTest, NestedBlocksAreChildNodesAndEmptyBlocksVanish)
{
    const std::string blocks = Blocks({
        {"Wheel", Face("0", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})},
        // No geometry of its own, but insertions: kept as their parent.
        {"Axle", Insert("Wheel", {1, 0, 0}) + Insert("Wheel", {-1, 0, 0})},
        {"Nothing", Pair(0, "LINE") + Pair(8, "0")},
    });
    ASSERT_TRUE(Read(Drawing(Insert("Axle") + Insert("Nothing"), "", blocks), {2}));
    EXPECT_EQ(ChildNames(Root()), std::vector<std::string>{"Axle"});
    QelNode* axle = Find("Axle");
    EXPECT_EQ(axle->GetNodeAttribute(), nullptr);
    EXPECT_EQ(ChildNames(axle), (std::vector<std::string>{"Wheel", "Wheel1"}));
}

TEST_F(DxfTest, NestedInsertionsComposeAsTheDrawingDoes)
{
    struct Placement {
        Point at, scale;
        double rotation;
    };
    struct Case {
        const char* what;
        Placement outer, inner;
    };
    const Case cases[] = {
        {"uneven outer scale, rotated inner", {{10, 5, 1}, {2, -1, 3}, 60}, {{3, -1, 2}, {1, 2, 0.5}, 30}},
        {"mirrored outer, rotated inner", {{0, 0, 0}, {-1, 1, 1}, 0}, {{3, -1, 2}, {1, 1, 1}, 45}},
        {"rotated outer, uneven inner", {{1, 2, 3}, {1, 1, 1}, 90}, {{0, 0, 0}, {3, 1, 1}, 0}},
    };
    const Point outerBase = {-2, 1, 0.5}, innerBase = {1, 2, 3};
    const std::vector<Point> corners = {{1, 2, 3}, {2, 2, 3}, {1, 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene = QelScene::Create(manager, c.what);
        const std::string blocks =
            Blocks({{"Inner", Face("0", corners), innerBase},
                    {"Outer", Insert("Inner", c.inner.at, c.inner.scale, c.inner.rotation), outerBase}});
        ASSERT_TRUE(Read(Drawing(Insert("Outer", c.outer.at, c.outer.scale, c.outer.rotation), "", blocks), {2}));
        QelNode* inner = Find("Inner");
        ASSERT_NE(inner, nullptr);
        const QelAffineMatrix& global = inner->EvaluateGlobalTransform();
        const QelVector4* points = inner->GetMesh()->GetControlPoints();
        // The face's corners are stored from the last to the first.
        for (size_t k = 0; k < corners.size(); ++k) {
            const QelVector4 placed = global.TransformPoint(points[corners.size() - 1 - k]);
            const Point drawn = Placed(Placed(corners[k], c.inner.at, c.inner.scale, c.inner.rotation, innerBase),
                                       c.outer.at, c.outer.scale, c.outer.rotation, outerBase);
            ExpectNear({placed.x, placed.y, placed.z}, Scene(drawn));
        }
    }
}

TEST_F(DxfTest, BlocksDefinedAfterTheEntitiesAreFoundToo)
{
    const std::string blocks = Blocks({{"Late", Face("0", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})}});
    const std::string text = Pair(0, "SECTION") + Pair(2, "ENTITIES") + Insert("Late") + Insert("Late") +
                             Pair(0, "ENDSEC") + blocks + Pair(0, "EOF");
    ASSERT_TRUE(Read(text));
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Late", "Late1"}));
}

TEST_F(DxfTest, TheReferenceNodeTurnsTheDrawingUprightBelowQelRoot)
{
    ASSERT_TRUE(Read(Drawing(Face("L", {{0, 0, 0}, {1, 0, 0}, {0, 1, 5}})), {0, true, true}));
    EXPECT_EQ(ChildNames(Root()), std::vector<std::string>{"Qel_Root"});
    QelNode* reference = Find("Qel_Root");
    const QelDouble3 rotation = reference->LclRotation.Get<QelDouble3>();
    EXPECT_EQ(std::vector<double>(rotation.data, rotation.data + 3), (std::vector<double>{90, 0, 0}));
    EXPECT_EQ(ChildNames(reference), std::vector<std::string>{"L"});
    // The drawing's points come back where they were drawn.
    QelNode* node = Find("L");
    const QelVector4 p = node->EvaluateGlobalTransform().TransformPoint(node->GetMesh()->GetControlPoints()[0]);
    ExpectNear({p.x, p.y, p.z}, {0, 1, 5});
}

TEST_F(DxfTest, FilesFromOtherProgramsReadAlike)
{
    // The same drawing as another program would write it: CR LF, blanks around codes, subclass
    // and handle codes of three digits, a byte-order mark and sections the reader does not know.
    const std::string plain = Drawing(Face("L", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 3), Layers({{"L", 1}}));
    ASSERT_TRUE(Read(plain));
    const std::vector<std::vector<int>> expected = Polygons(MeshOf("L"));

    std::string other = "\xEF\xBB\xBF" + Pair(0, "SECTION") + Pair(2, "CLASSES") + Pair(0, "CLASS") + Pair(1, "X") +
                        Pair(0, "ENDSEC");
    std::string line;
    bool code = true;
    for (char c : plain) {
        if (c != '\n') {
            line += c;
            continue;
        }
        other += code ? "  " + line + " \r\n" : line + "\r\n";
        if (!code && line == "3DFACE") other += "  5\r\n1A\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n1001\r\nAPP\r\n";
        code = !code;
        line.clear();
    }
    other += Pair(0, "SECTION") + Pair(2, "OBJECTS") + Pair(0, "DICTIONARY") + Pair(0, "ENDSEC");
    scene = QelScene::Create(manager, "File");
    ASSERT_TRUE(Read(other)) << Status();
    ASSERT_NE(MeshOf("L"), nullptr);
    EXPECT_EQ(Polygons(MeshOf("L")), expected);
    ExpectNear(Diffuse(Find("L")->GetMaterial(0)), {0, 1, 0});

    // Old Mac line ends (CR alone) read too.
    std::string mac = plain;
    for (char& c : mac)
        if (c == '\n') c = '\r';
    scene = QelScene::Create(manager, "File");
    ASSERT_TRUE(Read(mac));
    EXPECT_EQ(Polygons(MeshOf("L")), expected);
}

TEST_F(DxfTest, BrokenPairsAndEarlyEndsFailWithTheCorruptStatus)
{
    const std::string face = Face("L", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const std::string whole = Drawing(face);
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"code not a number", Pair(0, "SECTION") + "x1\nHEADER\n" + whole},
        {"code with a tail", Pair(0, "SECTION") + "2 2\nENTITIES\n" + face + Pair(0, "ENDSEC")},
        {"value past the end", Pair(0, "SECTION") + Pair(2, "ENTITIES") + face + "  0\n"},
        {"end before ENTITIES", Pair(0, "SECTION") + Pair(2, "HEADER") + Pair(0, "ENDSEC")},
        {"end inside ENTITIES", Pair(0, "SECTION") + Pair(2, "ENTITIES") + face},
        {"end inside TABLES", Pair(0, "SECTION") + Pair(2, "TABLES") + Pair(0, "TABLE") + Pair(2, "LAYER")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        status.Clear();
        scene = QelScene::Create(manager, "File");
        EXPECT_FALSE(Read(c.text));
        EXPECT_EQ(status.GetCode(), kQelStatusFailure);
        EXPECT_EQ(Status(), "File is corrupted (or invalid)");
    }
    // An EOF pair ends a drawing early without failing.
    scene = QelScene::Create(manager, "File");
    EXPECT_TRUE(Read(Pair(0, "SECTION") + Pair(2, "HEADER") + Pair(0, "ENDSEC") + Pair(0, "EOF")));
}

TEST_F(DxfTest, OverlongLinesAreCutAndNoted)
{
    CollectNotes();
    const std::string longName(5000, 'N');
    const std::string entities = Pair(0, "TEXT") + Pair(1, std::string(100000, 'x')) +
                                 Face(longName, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_TRUE(Read(Drawing(entities)));
    ASSERT_EQ(Root()->GetChildCount(), 1);
    EXPECT_EQ(std::string(Root()->GetChild(0)->GetName()), longName.substr(0, 1239));
    EXPECT_EQ(Notes(), std::vector<std::string>{"Lines longer than 1239 characters were cut\n"});
}

TEST_F(DxfTest, FacesNamingMissingPointsAreDroppedWithANote)
{
    CollectNotes();
    const std::string entities =
        Polyface("P", kSquare, {{{1, 2, 3}}, {{1, 2, 9}}, {{1, 2, INT32_MIN}}, {{1, 2, 3, -2147483647}}});
    ASSERT_TRUE(Read(Drawing(entities)));
    EXPECT_EQ(Polygons(MeshOf("P")), (std::vector<std::vector<int>>{{0, 1, 2}}));
    EXPECT_EQ(Notes(),
              std::vector<std::string>{"A polyface face names a point the mesh does not have; the face is dropped\n"});
}

TEST_F(DxfTest, ColourNumbersOutsideThePaletteTakeTheLayersColour)
{
    CollectNotes();
    const std::string entities = Face("L", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 256) +
                                 Face("L", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, 1000) +
                                 Face("L", {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, -7) +
                                 Face("L", {{0, 0, 3}, {1, 0, 3}, {0, 1, 3}}, 6);
    ASSERT_TRUE(Read(Drawing(entities, Layers({{"L", 2}}))));
    QelNode* node = Find("L");
    EXPECT_EQ(MaterialIndices(node->GetMesh()), (std::vector<int>{0, 0, 0, 1}));
    ExpectNear(Diffuse(node->GetMaterial(0)), {1, 1, 0});
    ExpectNear(Diffuse(node->GetMaterial(1)), {1, 0, 1});
    // 256 is the drawing's own "by layer": only the others are noted.
    EXPECT_EQ(Notes(), std::vector<std::string>{"Colour numbers outside 0..255 take their layer's colour\n"});
}

TEST_F(DxfTest, BlocksInsertingThemselvesAreSkippedWithANote)
{
    CollectNotes();
    const std::string face = Face("0", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const std::string blocks = Blocks({
        {"Self", face + Insert("Self")},
        {"A", face + Insert("B")},
        {"B", face + Insert("A")},
    });
    ASSERT_TRUE(Read(Drawing(Insert("Self") + Insert("A"), "", blocks), {2}));
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"Self", "A"}));
    EXPECT_EQ(ChildNames(Find("Self")), std::vector<std::string>{});
    EXPECT_EQ(ChildNames(Find("A")), std::vector<std::string>{"B"});
    EXPECT_EQ(Find("B")->GetChildCount(), 0);
    EXPECT_EQ(Notes(), std::vector<std::string>{"A block inserts itself; the insertion is skipped\n"});
}

TEST_F(DxfTest, HostileInsertionsAreStoppedByTheInsertionBudget)
{
    const std::string face = Face("0", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    std::string lines;
    for (int i = 0; i < 600; ++i) lines += Pair(0, "LINE") + Pair(8, "0") + Coordinates(10, {0, 0, 0}) + Coordinates(11, {1, 1, 1});
    std::string manyInserts;
    for (int i = 0; i < 3000; ++i) manyInserts += Pair(0, "INSERT") + Pair(2, "Big");

    // Each level inserts the next twice: 2^30 nodes if nothing stopped it.
    std::vector<Block> levels;
    for (int i = 0; i < 30; ++i)
        levels.push_back({"L" + std::to_string(i), Insert("L" + std::to_string(i + 1)) + Insert("L" + std::to_string(i + 1))});
    levels.push_back({"L30", face});
    // Each level holds a face without area and inserts the next five times: 5^30 faces counted.
    std::vector<Block> fives;
    for (int i = 0; i < 30; ++i) {
        std::string content = Face("0", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
        for (int k = 0; k < 5; ++k) content += Insert("F" + std::to_string(i + 1));
        fives.push_back({"F" + std::to_string(i), content});
    }
    fives.push_back({"F30", Face("0", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}})});
    struct Case {
        const char* name;
        std::string drawing;
        int maxChildren;
        std::vector<std::string> notes;
    };
    const std::string tooMany = "The drawing inserts too many blocks; the rest are skipped\n";
    const std::vector<Case> cases = {
        {"doubling levels", Drawing(Insert("L0"), "", Blocks(levels)), 1, {tooMany}},
        // About 50 KB of lines and a face, read again for each of 3,000 insertions: 150 MB.
        {"a big block inserted very often", Drawing(manyInserts, "", Blocks({{"Big", face + lines}})), 2000, {tooMany}},
        // A block of lines that inserts itself makes nothing, but is read anew each time.
        {"a big block of lines inserting itself", Drawing(manyInserts, "", Blocks({{"Big", lines + Insert("Big")}})), 0,
         {"A block inserts itself; the insertion is skipped\n", tooMany}},
        {"levels of faces without area", Drawing(Insert("F0"), "", Blocks(fives)), 0,
         {"3DFACEs without area (corners all on one point or line) were skipped: 9223372036854775807\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        CollectNotes();
        ASSERT_TRUE(Read(c.drawing, {2}));
        EXPECT_LE(Root()->GetChildCount(), c.maxChildren);
        EXPECT_EQ(Notes(), c.notes);
    }
}

TEST_F(DxfTest, AThousandAndFiveHundredSeatsAreAllRead)
{
    // A seat: a 12 x 12 point polyface of 121 quads and its outline in lines, about 44 KB.
    std::vector<Point> points;
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 12; ++i) points.push_back({i * 0.05, j * 0.05, 0.4 + 0.01 * i * j});
    std::vector<PolyFace> quads;
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 11; ++i) quads.push_back({{j * 12 + i + 1, j * 12 + i + 2, j * 12 + i + 14, j * 12 + i + 13}});
    std::string seat = Polyface("Seats", points, quads);
    for (int i = 0; seat.size() < 44000; ++i)
        seat += Pair(0, "LINE") + Pair(8, "Outline") + Coordinates(10, {i * 0.001, 0, 0}) + Coordinates(11, {i * 0.001, 0.6, 0.9});
    // A hall of 30 rows of 50 seats, each insertion as a drawing program writes it.
    std::string hall;
    for (int row = 0; row < 30; ++row)
        for (int k = 0; k < 50; ++k) {
            char handle[16];
            std::snprintf(handle, sizeof handle, "%X", 0x100 + row * 50 + k);
            hall += Insert("Seat", {k * 0.6, row * 1.1, row * 0.15}, {1, 1, 1}, row % 2 ? 180 : 0) + Pair(5, handle) +
                    Pair(330, "1F") + Pair(100, "AcDbEntity") + Pair(100, "AcDbBlockReference");
        }
    const std::string drawing = Drawing(hall, "", Blocks({{"Seat", seat}}));
    CollectNotes();
    ASSERT_TRUE(Read(drawing, {2}));
    ASSERT_EQ(Root()->GetChildCount(), 1500);
    EXPECT_EQ(std::string(Root()->GetChild(1499)->GetName()), "Seat1499");
    EXPECT_EQ(Root()->GetChild(1499)->GetMesh()->GetPolygonCount(), 121);
    EXPECT_EQ(Notes(), std::vector<std::string>{});
}

TEST_F(DxfTest, BlocksThatMakeNothingAreReadOnceUnlessAnInsertionInThemWasRefused)
{
    CollectNotes();
    // About 50 KB of lines and a face without area, 3,000 times: 150 MB if each were read anew.
    std::string symbol = Face("0", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    for (int i = 0; i < 600; ++i) symbol += Pair(0, "LINE") + Pair(8, "0") + Coordinates(10, {0, 0, 0}) + Coordinates(11, {1, 1, 1});
    std::string entities;
    for (int i = 0; i < 3000; ++i) entities += Insert("Symbol", {i * 1.0, 0, 0});
    // B makes nothing inside A, where its insertion of A is refused, but holds A on its own.
    const std::string blocks = Blocks({
        {"Symbol", symbol},
        {"A", Face("0", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + Insert("B")},
        {"B", Insert("A")},
    });
    ASSERT_TRUE(Read(Drawing(entities + Insert("A") + Insert("B"), "", blocks), {2}));
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::string>{"A", "B1"}));
    EXPECT_EQ(ChildNames(Find("B1")), std::vector<std::string>{"A1"});
    EXPECT_EQ(Notes(), (std::vector<std::string>{
                           "A block inserts itself; the insertion is skipped\n",
                           "3DFACEs without area (corners all on one point or line) were skipped: 3000\n"}));
}

TEST_F(DxfTest, MissingBlocksSkipTheInsertionAndTheLoopGoesOn)
{
    CollectNotes();
    const std::string entities = Insert("Nowhere") + Face("L", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_TRUE(Read(Drawing(entities, "", Blocks({}))));
    EXPECT_EQ(ChildNames(Root()), std::vector<std::string>{"L"});
    EXPECT_EQ(Notes(), std::vector<std::string>{"A block inserted is not defined; the insertion is skipped\n"});
}

TEST_F(DxfTest, BadDocumentsAndUnopenedFilesGiveTheirStatus)
{
    QelDxfReader reader(manager, 0, &status);
    EXPECT_FALSE(reader.Read(scene));
    EXPECT_EQ(Status(), "File not opened");
    EXPECT_FALSE(reader.OpenFile(PathIn("missing.dxf").c_str()));
    EXPECT_EQ(Status(), "File not opened");
    Put("a.dxf", Drawing(""));
    ASSERT_TRUE(reader.OpenFile(PathIn("a.dxf").c_str()));
    EXPECT_FALSE(reader.Read(nullptr));
    EXPECT_EQ(Status(), "Invalid document handle");
    EXPECT_FALSE(reader.Read(QelDocument::Create(manager, "document")));
    EXPECT_EQ(Status(), "Document not supported");
}

TEST_F(DxfTest, DrawingsReadFromMemoryAndThroughTheImporter)
{
    const std::string text = Drawing(Face("Mem", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    void* block = QelMalloc(text.size());
    std::memcpy(block, text.data(), text.size());
    {
        QelMemoryFile file;
        ASSERT_TRUE(file.Open(block, text.size()));
        QelDxfReader reader(manager, 0, &status);
        ASSERT_TRUE(reader.OpenFile(&file));
        EXPECT_TRUE(reader.Read(scene));
    }
    QelFree(block);
    EXPECT_NE(MeshOf("Mem"), nullptr);

    Put("imported.dxf", text);
    QelImporter* importer = QelImporter::Create(manager, "");
    ASSERT_TRUE(importer->Initialize(PathIn("imported.dxf").c_str()));
    EXPECT_EQ(importer->GetFileFormat(), manager->GetIOPluginRegistry()->FindReaderByExtension("dxf"));
    QelScene* imported = QelScene::Create(manager, "Imported");
    EXPECT_TRUE(importer->Import(imported));
    importer->Destroy();
    // The default options: by layer, below the reference node.
    ASSERT_NE(imported->GetRootNode()->FindChild("Qel_Root"), nullptr);
    EXPECT_NE(imported->GetRootNode()->FindChild("Mem"), nullptr);
}
