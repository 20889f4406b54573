// Mesh triangulation: both routines on quads with every kind of element, concave and holed
// polygons in every orientation, degenerate and short polygons, folded polygons, the strip
// routine's edge remapping, material references and the triangulator fallback.
#include "QelConverterTestSupport.h"

#include "sdk/object/QelColor.h"
#include "sdk/geometry/QelConversionTraits.h"
#include "sdk/geometry/QelPoint.h"
#include "sdk/geometry/QelPolygonTriangulator.h"

#include <cmath>

namespace {

class TriangulateTest : public ConverterTest {
protected:
    QelMesh* Run(QelMesh* mesh, bool strip, int* skipped = nullptr)
    {
        return strip ? converter->TriangulateMeshByStrip(mesh, skipped) : converter->TriangulateMesh(mesh, skipped);
    }
};

struct Frame {
    const char* name;
    QelVector4 u, v; // the polygon's 2D axes in space; u x v is its normal
};

const Frame kFrames[] = {
    {"+Z", {1, 0, 0, 0}, {0, 1, 0, 0}},     {"-Z", {0, 1, 0, 0}, {1, 0, 0, 0}},
    {"+X", {0, 1, 0, 0}, {0, 0, 1, 0}},     {"-X", {0, 0, 1, 0}, {0, 1, 0, 0}},
    {"+Y", {0, 0, 1, 0}, {1, 0, 0, 0}},     {"-Y", {1, 0, 0, 0}, {0, 0, 1, 0}},
    {"tilted", {0.6, 0.8, 0, 0}, {-0.48, 0.36, 0.8, 0}},
    // Normal exactly between X and Y: treated as X-dominant.
    {"XY", {0.0, 0.0, 1.0, 0}, {-std::sqrt(0.5), std::sqrt(0.5), 0, 0}},
};

QelVector4 Embed(const Frame& f, double x, double y)
{
    return Point(f.u.x * x + f.v.x * y + 5, f.u.y * x + f.v.y * y - 3, f.u.z * x + f.v.z * y + 1);
}

// 2D coordinates of a point back in the frame.
void Flatten(const Frame& f, const QelVector4& p, double& x, double& y)
{
    const QelVector4 d = p - Point(5, -3, 1);
    x = d.DotProduct(f.u) / f.u.DotProduct(f.u);
    y = d.DotProduct(f.v) / f.v.DotProduct(f.v);
}

bool Inside(const std::vector<std::pair<double, double>>& outline, double x, double y)
{
    bool inside = false;
    const size_t n = outline.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const auto& a = outline[i];
        const auto& b = outline[j];
        if ((a.second > y) != (b.second > y) && x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first)
            inside = !inside;
    }
    return inside;
}

double Area(const std::vector<std::pair<double, double>>& outline)
{
    double area = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const auto& a = outline[i];
        const auto& b = outline[(i + 1) % outline.size()];
        area += a.first * b.second - b.first * a.second;
    }
    return area / 2;
}

} // namespace

TEST(QelStripTriangleIndices, ZigZagsFromBothEnds)
{
    const struct {
        int n;
        std::vector<int> expected;
    } cases[] = {
        {3, {0, 1, 2}},
        {4, {0, 1, 2, 2, 3, 0}},
        {5, {0, 1, 2, 2, 3, 0, 0, 3, 4}},
        {6, {0, 1, 2, 2, 3, 0, 0, 3, 5, 3, 4, 5}},
        {7, {0, 1, 2, 2, 3, 0, 0, 3, 6, 3, 4, 6, 6, 4, 5}},
        {8, {0, 1, 2, 2, 3, 0, 0, 3, 7, 3, 4, 7, 7, 4, 6, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        std::vector<int> out(3 * c.n - 6, -1);
        EXPECT_EQ(QelStripTriangleIndices(out.data(), c.n), 3 * c.n - 6);
        EXPECT_EQ(out, c.expected) << c.n;
    }
    int none[3] = {-1, -1, -1};
    EXPECT_EQ(QelStripTriangleIndices(none, 2), 0);
    EXPECT_EQ(QelStripTriangleIndices(nullptr, 5), 0);
}

TEST_F(TriangulateTest, QuadCarriesEveryElementInBothRoutines)
{
    for (bool strip : {false, true}) {
        SCOPED_TRACE(strip ? "strip" : "triangulator");
        QelMesh* quad = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)}, {{0, 1, 2, 3}});
        // Values that name their polygon vertex, so each corner shows where its value came from.
        auto* normals = AddElement<QelLayerElementNormal, QelVector4>(
            quad, 0, QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct,
            {{0, 0, 1, 0}, {0, 0, 1, 1}, {0, 0, 1, 2}, {0, 0, 1, 3}});
        quad->GetLayer(0)->SetNormals(normals);
        auto* uv = AddElement<QelLayerElementUV, QelVector2>(quad, 0, QelMappingMode::ByPolygonVertex,
                                                             QelReferenceMode::IndexToDirect,
                                                             {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {3, 2, 1, 0});
        quad->GetLayer(0)->SetUVs(uv, 14);
        auto* colors = AddElement<QelLayerElementVertexColor, QelColor>(
            quad, 0, QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct,
            {QelColor(0, 0, 0), QelColor(0.25, 0, 0), QelColor(0.5, 0, 0), QelColor(0.75, 0, 0)});
        quad->GetLayer(0)->SetVertexColors(colors);
        auto* groups = AddElement<QelLayerElementPolygonGroup, int>(quad, 0, QelMappingMode::ByPolygon,
                                                                    QelReferenceMode::Direct, {7});
        quad->GetLayer(0)->SetPolygonGroups(groups);
        auto* smoothing = AddElement<QelLayerElementSmoothing, int>(quad, 0, QelMappingMode::ByPolygon,
                                                                    QelReferenceMode::Direct, {5});
        quad->GetLayer(0)->SetSmoothing(smoothing);
        auto* tangents = AddElement<QelLayerElementTangent, QelVector4>(quad, 0, QelMappingMode::ByControlPoint,
                                                                       QelReferenceMode::Direct,
                                                                       {{1, 0, 0, 0}, {1, 0, 0, 1}, {1, 0, 0, 2}, {1, 0, 0, 3}});
        quad->GetLayer(0)->SetTangents(tangents);
        QelLayerElementMaterial* materials = SetPolygonMaterials(quad, {1});
        auto* secondUV = AddElement<QelLayerElementUV, QelVector2>(quad, 1, QelMappingMode::ByPolygonVertex,
                                                                   QelReferenceMode::Direct,
                                                                   {{10, 0}, {11, 0}, {12, 0}, {13, 0}});
        quad->GetLayer(1)->SetUVs(secondUV, 15);

        QelMesh* result = Run(quad, strip);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->GetPolygonCount(), 2);
        ASSERT_TRUE(result->IsTriangleMesh());
        const std::vector<int> corners = Triangles(result);
        if (strip) {
            EXPECT_EQ(corners, (std::vector<int>{0, 1, 2, 2, 3, 0}));
        }

        // Both triangles turn counter-clockwise about +Z and together cover the quad.
        double area = 0;
        for (int t = 0; t < 2; ++t) {
            const QelVector4 a = result->GetControlPointAt(corners[3 * t]);
            const QelVector4 b = result->GetControlPointAt(corners[3 * t + 1]);
            const QelVector4 c = result->GetControlPointAt(corners[3 * t + 2]);
            const double z = (b - a).CrossProduct(c - a).z;
            EXPECT_GT(z, 0);
            area += z / 2;
        }
        EXPECT_DOUBLE_EQ(area, 1.0);

        const QelLayer* layer = result->GetLayer(0);
        ASSERT_NE(layer, nullptr);
        for (int q = 0; q < 6; ++q) {
            const int c = corners[q];
            EXPECT_DOUBLE_EQ(layer->GetNormals()->GetDirectItem(q).w, c) << q;
            EXPECT_EQ(layer->GetUVs(14)->GetIndexArray()->GetAt<int>(q), 3 - c) << q;
            EXPECT_DOUBLE_EQ(layer->GetVertexColors()->GetDirectItem(q).GetRed(), 0.25 * c) << q;
            EXPECT_DOUBLE_EQ(result->GetLayer(1)->GetUVs(15)->GetDirectItem(q).x, 10 + c) << q;
        }
        EXPECT_EQ(layer->GetNormals()->GetDirectCount(), 6);
        EXPECT_EQ(layer->GetUVs(14)->GetDirectCount(), 4); // the UV values themselves stay
        EXPECT_EQ(Items(layer->GetPolygonGroups()->GetDirectArray()), (std::vector<int>{7, 7}));
        EXPECT_EQ(Items(layer->GetSmoothing()->GetDirectArray()), (std::vector<int>{5, 5}));
        EXPECT_EQ(Items(layer->GetMaterials()->GetIndexArray()), (std::vector<int>{1, 1}));
        EXPECT_EQ(layer->GetTangents()->GetDirectCount(), 4); // by control point: untouched
        EXPECT_EQ(result->GetControlPointsCount(), 4);

        // The source is as it was.
        EXPECT_EQ(quad->GetPolygonCount(), 1);
        EXPECT_EQ(Items(materials->GetIndexArray()), (std::vector<int>{1}));
        EXPECT_EQ(result->GetNodeCount(), 0);
        EXPECT_EQ(result->GetRootProperty().GetDestinationObjectCount(), 0);
    }
}

TEST_F(TriangulateTest, ConcaveAndHoledPolygonsGiveCounterClockwiseTrianglesInside)
{
    const std::vector<std::pair<double, double>> outlines[] = {
        // An L-shaped hexagon.
        {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
        // A square with a square hole, reached through a thin slit.
        {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2.1}, {1, 2.1}, {1, 3}, {3, 3}, {3, 1}, {1, 1}, {1, 1.9}, {0, 1.9}},
        // A comb.
        {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},
    };
    for (const Frame& frame : kFrames) {
        for (const auto& outline : outlines) {
            SCOPED_TRACE(std::string(frame.name) + " " + std::to_string(outline.size()));
            std::vector<QelVector4> points;
            Polygon polygon;
            for (const auto& xy : outline) {
                polygon.push_back(int(points.size()));
                points.push_back(Embed(frame, xy.first, xy.second));
            }
            QelMesh* mesh = NewMesh(points, {polygon});
            QelMesh* result = converter->TriangulateMesh(mesh);
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->GetPolygonCount(), int(outline.size()) - 2);
            const QelVector4 normal = frame.u.CrossProduct(frame.v);
            double area = 0;
            for (int t = 0; t < result->GetPolygonCount(); ++t) {
                double x[3], y[3];
                for (int k = 0; k < 3; ++k)
                    Flatten(frame, result->GetControlPointAt(result->GetPolygonVertex(t, k)), x[k], y[k]);
                const double turn = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
                EXPECT_GT(turn, 0) << t;
                area += turn / 2;
                EXPECT_TRUE(Inside(outline, (x[0] + x[1] + x[2]) / 3, (y[0] + y[1] + y[2]) / 3)) << t;
                const QelVector4 a = result->GetControlPointAt(result->GetPolygonVertex(t, 0));
                const QelVector4 b = result->GetControlPointAt(result->GetPolygonVertex(t, 1));
                const QelVector4 c = result->GetControlPointAt(result->GetPolygonVertex(t, 2));
                EXPECT_GT((b - a).CrossProduct(c - a).DotProduct(normal), 0) << t;
            }
            EXPECT_NEAR(area, Area(outline), 1e-9);
        }
    }
}

TEST_F(TriangulateTest, ShortAndDegeneratePolygonsKeepTheElementsAligned)
{
    // A triangle, a two-corner polygon, four collinear points, an empty polygon, a quad.
    std::vector<QelVector4> points = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 0), Point(1, 0, 0),
                                      Point(2, 0, 0), Point(3, 0, 0), Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0),
                                      Point(0, 1, 0)};
    for (bool strip : {false, true}) {
        SCOPED_TRACE(strip ? "strip" : "triangulator");
        QelMesh* mesh = NewMesh(points, {{0, 1, 2}, {0, 1}, {3, 4, 5, 6}, {}, {7, 8, 9, 10}});
        std::vector<QelVector4> normals;
        for (int pv = 0; pv < mesh->GetPolygonVertexCount(); ++pv) normals.emplace_back(0, 0, 1, pv);
        auto* n = AddElement<QelLayerElementNormal, QelVector4>(mesh, 0, QelMappingMode::ByPolygonVertex,
                                                                QelReferenceMode::Direct, normals);
        mesh->GetLayer(0)->SetNormals(n);
        auto* groups = AddElement<QelLayerElementPolygonGroup, int>(mesh, 0, QelMappingMode::ByPolygon,
                                                                    QelReferenceMode::Direct, {0, 1, 2, 3, 4});
        mesh->GetLayer(0)->SetPolygonGroups(groups);

        int skipped = 0;
        QelMesh* result = Run(mesh, strip, &skipped);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(skipped, 2);
        // The collinear polygon: nothing from the triangulator, two flat triangles from the strip.
        std::vector<int> expectedGroups = strip ? std::vector<int>{0, 2, 2, 4, 4} : std::vector<int>{0, 4, 4};
        EXPECT_EQ(Items(result->GetLayer(0)->GetPolygonGroups()->GetDirectArray()), expectedGroups);
        ASSERT_EQ(result->GetLayer(0)->GetNormals()->GetDirectCount(), 3 * int(expectedGroups.size()));
        // Every corner's normal names a polygon vertex of its own polygon with the same point.
        for (int t = 0; t < result->GetPolygonCount(); ++t) {
            const int group = expectedGroups[t];
            const int start = mesh->GetPolygonStart(group);
            for (int k = 0; k < 3; ++k) {
                const int pv = int(result->GetLayer(0)->GetNormals()->GetDirectItem(3 * t + k).w);
                EXPECT_GE(pv, start);
                EXPECT_LT(pv, start + mesh->GetPolygonSize(group));
                EXPECT_EQ(mesh->GetPolygonVertices()[pv], result->GetPolygonVertex(t, k));
            }
        }
    }
}

TEST_F(TriangulateTest, AFoldedPolygonTakesTheFirstCornerValuesOnlyThroughTheTriangulator)
{
    // The closing corner repeats the first control point.
    for (bool strip : {false, true}) {
        QelMesh* mesh = NewMesh({Point(0, 0, 0), Point(2, 0, 0), Point(2, 1, 0), Point(0, 1, 0)}, {{0, 1, 2, 3, 0}});
        auto* n = AddElement<QelLayerElementNormal, QelVector4>(
            mesh, 0, QelMappingMode::ByPolygonVertex, QelReferenceMode::Direct,
            {{0, 0, 1, 0}, {0, 0, 1, 1}, {0, 0, 1, 2}, {0, 0, 1, 3}, {0, 0, 1, 4}});
        mesh->GetLayer(0)->SetNormals(n);
        QelMesh* result = Run(mesh, strip);
        ASSERT_NE(result, nullptr);
        bool sawFifth = false;
        for (int q = 0; q < result->GetPolygonVertexCount(); ++q) {
            const double w = result->GetLayer(0)->GetNormals()->GetDirectItem(q).w;
            if (result->GetPolygonVertices()[q] == 0) {
                EXPECT_TRUE(w == 0 || (strip && w == 4)) << q;
            }
            sawFifth = sawFifth || w == 4;
        }
        EXPECT_EQ(sawFifth, strip);
    }
}

TEST_F(TriangulateTest, StripRemapsTheSourceEdgesAndAppendsTheDiagonals)
{
    QelMesh* mesh = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(2, 0, 0), Point(2, 1, 0)},
                            {{0, 1, 2}, {1, 3, 4, 2}});
    ASSERT_TRUE(mesh->BuildEdges());
    ASSERT_EQ(Edges(mesh), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    QelMesh* result = converter->TriangulateMeshByStrip(mesh);
    ASSERT_NE(result, nullptr);
    // The quad starts at F = 3: its edges go to F, F + 1, F + 3, F + 4; the diagonal F + 2 follows.
    EXPECT_EQ(Edges(result), (std::vector<int>{0, 1, 2, 3, 4, 6, 5}));
    int start = -1, end = -1;
    result->GetEdgeEndpoints(6, start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 1);

    // The triangulator's routine rebuilds the edges from its own triangles; no source edges, none.
    QelMesh* rebuilt = converter->TriangulateMesh(mesh);
    EXPECT_EQ(rebuilt->GetEdgeCount(), 7);
    QelMesh* bare = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)}, {{0, 1, 2, 3}});
    auto* smoothing = AddElement<QelLayerElementSmoothing, int>(bare, 0, QelMappingMode::ByEdge, QelReferenceMode::Direct,
                                                                {1, 1, 1, 1});
    bare->GetLayer(0)->SetSmoothing(smoothing);
    for (bool strip : {false, true}) {
        QelMesh* made = Run(bare, strip);
        EXPECT_EQ(made->GetEdgeCount(), 0);
        // The edge flags became a smoothing group of the polygon, handed to both triangles.
        EXPECT_EQ(made->GetLayer(0)->GetSmoothing()->GetMappingMode(), QelMappingMode::ByPolygon);
        EXPECT_EQ(Items(made->GetLayer(0)->GetSmoothing()->GetDirectArray()), (std::vector<int>{1, 1}));
    }
}

TEST_F(TriangulateTest, DirectMaterialsComeOutIndexedAndTheSourceIsRestored)
{
    for (bool strip : {false, true}) {
        QelMesh* mesh = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)}, {{0, 1, 2, 3}});
        QelLayerElementMaterial* materials = SetPolygonMaterials(mesh, {});
        materials->SetReferenceMode(QelReferenceMode::Direct);
        QelMesh* result = Run(mesh, strip);
        ASSERT_NE(result, nullptr);
        const QelLayerElementMaterial* made = result->GetLayer(0)->GetMaterials();
        EXPECT_EQ(made->GetReferenceMode(), QelReferenceMode::IndexToDirect);
        EXPECT_EQ(Items(made->GetIndexArray()), (std::vector<int>{0, 0}));
        EXPECT_EQ(materials->GetReferenceMode(), QelReferenceMode::Direct);
        EXPECT_EQ(materials->GetIndexArray()->GetCount(), 0);
    }
}

TEST_F(TriangulateTest, APolygonTheTriangulatorRefusesFallsBackToTheStripOrder)
{
    // Self-overlapping with a repeated position: the constrained triangulation fails.
    const double xy[5][2] = {{3, 0}, {0, 4}, {1, 2}, {4, 2}, {1, 2}};
    QelPoint2d projected[5];
    std::vector<QelVector4> points;
    for (int i = 0; i < 5; ++i) {
        projected[i] = QelPoint2d(xy[i][0], xy[i][1]);
        points.push_back(Point(xy[i][0], xy[i][1], 0));
    }
    QelPolygonTriangulator triangulator;
    QelTypedArray result;
    result.Init(&QelIntTraits);
    QelTypedArrayView view;
    view.InitView(projected, 5);
    const uint32_t contour[] = {0, 1, 2, 3, 4, 0};
    const int32_t length = 6;
    EXPECT_FALSE(triangulator.Triangulate(view, 5, contour, &length, 1, true, result));
    result.Free();

    QelMesh* mesh = NewMesh(points, {{0, 1, 2, 3, 4}});
    QelMesh* made = converter->TriangulateMesh(mesh);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Triangles(made), (std::vector<int>{0, 1, 2, 2, 3, 0, 0, 3, 4}));
}

TEST_F(TriangulateTest, DamagedMeshesAreHandledWithoutReadingOutside)
{
    // Corners naming no control point and a null mesh.
    QelMesh* mesh = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0)}, {{0, 1, 2, 7}, {0, -4, 2, 1, 9}});
    auto* n = AddElement<QelLayerElementNormal, QelVector4>(mesh, 0, QelMappingMode::ByPolygonVertex,
                                                            QelReferenceMode::IndexToDirect, {{0, 0, 1, 0}}, {0, 5});
    mesh->GetLayer(0)->SetNormals(n);
    for (bool strip : {false, true}) {
        QelMesh* made = Run(mesh, strip);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->IsTriangleMesh());
        EXPECT_EQ(made->GetLayer(0)->GetNormals()->GetIndexCount(), made->GetPolygonVertexCount());
    }
    EXPECT_EQ(converter->TriangulateMesh(nullptr), nullptr);
    EXPECT_EQ(converter->TriangulateMeshByStrip(nullptr), nullptr);
}

namespace {

// Twice the vector area of a closed loop of points (Newell's sum), which is also what the strip
// order's triangles add up to.
QelVector4 LoopArea(const std::vector<QelVector4>& loop)
{
    QelVector4 sum(0, 0, 0, 0);
    for (size_t j = 0; j < loop.size(); ++j) {
        const QelVector4& a = loop[j];
        const QelVector4& b = loop[(j + 1) % loop.size()];
        sum += QelVector4((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y), 0);
    }
    return sum;
}

struct PolygonCase {
    const char* name;
    std::vector<QelVector4> points;
    std::vector<int> corners;
    bool triangulated; // the triangulator's answer is kept (else: strip order, counted as skipped)
    int triangles = -1; // the count expected, when it is checked
};

// A 40-corner outline and a 24-corner hole joined by a cut walked both ways: 66 corners.
PolygonCase BridgedRing()
{
    PolygonCase c{"bridged ring", {}, {}, true, 64};
    for (int i = 0; i < 40; ++i) c.points.push_back(Point(4 * std::cos(2 * M_PI * i / 40), 4 * std::sin(2 * M_PI * i / 40), 2));
    for (int i = 0; i < 24; ++i) c.points.push_back(Point(1 + std::cos(-2 * M_PI * i / 24), std::sin(-2 * M_PI * i / 24), 2));
    for (int i = 0; i < 40; ++i) c.corners.push_back(i);
    c.corners.push_back(0);
    for (int i = 0; i < 24; ++i) c.corners.push_back(40 + i);
    c.corners.push_back(40);
    return c;
}

} // namespace

TEST_F(TriangulateTest, TrianglesCoverThePolygonOrItFallsBackCounted)
{
    const std::vector<QelVector4> bridged = {Point(0, 0, 0), Point(4, 0, 0), Point(4, 4, 0), Point(0, 4, 0),
                                             Point(1, 1, 0), Point(1, 3, 0), Point(3, 3, 0), Point(3, 1, 0)};
    const std::vector<QelVector4> square = {Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)};
    std::vector<int> fourTimes;
    for (int k = 0; k < 16; ++k) fourTimes.push_back(k % 4);
    const PolygonCase cases[] = {
        // A hole joined to its outline by a zero-width bridge, as exporters write them.
        {"bridged hole", bridged, {0, 1, 2, 3, 0, 4, 5, 6, 7, 4}, true},
        // A square walked four times: its corners are repeated, its area counted four times.
        {"square walked four times", square, fourTimes, false},
        {"folded quad", {Point(0.5, 0.5, 0.5), Point(0.5, 0.5, -0.5), Point(0.5, -0.5, -0.5), Point(-0.5, -0.5, -0.5)},
         {0, 1, 2, 3}, false},
        // A bow tie: the outline crosses itself.
        {"twisted quad", {Point(0, 0, 0), Point(2, 2, 0), Point(2, 0, 0), Point(0, 2, 0)}, {0, 1, 2, 3}, false},
        {"collinear run", {Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0), Point(3, 0, 0), Point(3, 1, 0), Point(0, 1, 0)},
         {0, 1, 2, 3, 4, 5}, true},
        {"zero-area sliver", {Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0), Point(3, 0, 0)}, {0, 1, 2, 3, 2, 1}, true},
        {"repeated corner", {Point(0, 0, 0), Point(2, 0, 0), Point(2, 2, 0), Point(0, 2, 0)}, {0, 1, 1, 2, 3}, true},
        BridgedRing(),
    };
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(c.name);
        QelMesh* mesh = NewMesh(c.points, {c.corners});
        int skipped = 0;
        QelMesh* result = converter->TriangulateMesh(mesh, &skipped);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(skipped, c.triangulated ? 0 : 1);
        ASSERT_TRUE(result->IsTriangleMesh());
        EXPECT_LE(result->GetPolygonCount(), int(c.corners.size()) - 2);
        if (c.triangles >= 0) EXPECT_EQ(result->GetPolygonCount(), c.triangles);
        std::vector<QelVector4> loop;
        for (int k : c.corners) loop.push_back(c.points[size_t(k)]);
        const QelVector4 expected = LoopArea(loop);
        QelVector4 area(0, 0, 0, 0);
        for (int t = 0; t < result->GetPolygonCount(); ++t) {
            std::vector<QelVector4> triangle;
            for (int k = 0; k < 3; ++k) {
                const int point = result->GetPolygonVertex(t, k);
                EXPECT_NE(std::find(c.corners.begin(), c.corners.end(), point), c.corners.end()) << t;
                triangle.push_back(result->GetControlPointAt(point));
            }
            area += LoopArea(triangle);
        }
        EXPECT_NEAR(area.x, expected.x, 1e-9);
        EXPECT_NEAR(area.y, expected.y, 1e-9);
        EXPECT_NEAR(area.z, expected.z, 1e-9);
        if (!c.triangulated) {
            std::vector<int> strip(3 * c.corners.size() - 6);
            QelStripTriangleIndices(strip.data(), int(c.corners.size()));
            for (int& k : strip) k = c.corners[size_t(k)];
            EXPECT_EQ(Triangles(result), strip);
        }
    }
}

TEST_F(TriangulateTest, ABridgedHoleInASceneIsTriangulatedWithoutOverrunningTheBuffer)
{
    // The OBJ statement "f 1 2 3 4 1 5 6 7 8 5" over a square and its square hole.
    QelMesh* mesh = NewMesh({Point(0, 0, 0), Point(4, 0, 0), Point(4, 4, 0), Point(0, 4, 0), Point(1, 1, 0),
                             Point(1, 3, 0), Point(3, 3, 0), Point(3, 1, 0)},
                            {{0, 1, 2, 3, 0, 4, 5, 6, 7, 4}});
    QelNode* node = AddNode("holed", mesh);
    int skipped = 0;
    ASSERT_TRUE(converter->TriangulateScene(scene, true, false, &skipped));
    const QelMesh* made = node->GetMesh();
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsTriangleMesh());
    EXPECT_EQ(skipped, 0);
    EXPECT_EQ(made->GetPolygonCount(), 8);
    double area = 0;
    for (int t = 0; t < made->GetPolygonCount(); ++t) {
        const QelVector4 a = made->GetControlPointAt(made->GetPolygonVertex(t, 0));
        const QelVector4 b = made->GetControlPointAt(made->GetPolygonVertex(t, 1));
        const QelVector4 c = made->GetControlPointAt(made->GetPolygonVertex(t, 2));
        const double twice = (b - a).CrossProduct(c - a).z;
        EXPECT_GT(twice, 0) << t;
        area += twice / 2;
        // No triangle lies in the hole.
        const double x = (a.x + b.x + c.x) / 3, y = (a.y + b.y + c.y) / 3;
        EXPECT_FALSE(x > 1 && x < 3 && y > 1 && y < 3) << t;
    }
    EXPECT_NEAR(area, 12.0, 1e-9);
}

TEST_F(TriangulateTest, EdgeSmoothingBecomesTheTrianglesGroups)
{
    // Four quads in a row, smooth everywhere but across the edge between the second and the third.
    std::vector<QelVector4> points;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 5; ++i) points.push_back(Point(i, row, 0));
    for (bool strip : {false, true}) {
        SCOPED_TRACE(strip ? "strip" : "triangulator");
        QelMesh* mesh = NewMesh(points, {{0, 1, 6, 5}, {1, 2, 7, 6}, {2, 3, 8, 7}, {3, 4, 9, 8}});
        ASSERT_TRUE(mesh->BuildEdges());
        std::vector<int> flags;
        for (int e = 0; e < mesh->GetEdgeCount(); ++e) {
            int a = -1, b = -1;
            mesh->GetEdgeEndpoints(e, a, b);
            flags.push_back(std::min(a, b) == 2 && std::max(a, b) == 7 ? 0 : 1);
        }
        auto* smoothing = AddElement<QelLayerElementSmoothing, int>(mesh, 0, QelMappingMode::ByEdge,
                                                                    QelReferenceMode::Direct, flags);
        mesh->GetLayer(0)->SetSmoothing(smoothing);
        QelMesh* result = Run(mesh, strip);
        ASSERT_NE(result, nullptr);
        const QelLayerElementSmoothing* made = result->GetLayer(0)->GetSmoothing();
        EXPECT_EQ(made->GetMappingMode(), QelMappingMode::ByPolygon);
        EXPECT_EQ(Items(made->GetDirectArray()), (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2}));
        // The source keeps its edge flags.
        EXPECT_EQ(smoothing->GetMappingMode(), QelMappingMode::ByEdge);
        EXPECT_EQ(Items(smoothing->GetDirectArray()), flags);
    }
}

TEST_F(TriangulateTest, APolygonOfManyRepeatedCornersEndsInTheStripOrder)
{
    // "f 1 2 3 1 2 3 ...": one triangle walked thousands of times. Each run has a work budget per
    // corner, so this ends quickly instead of taking quadratic time.
    std::vector<int> corners;
    for (int k = 0; k < 3 * 7000; ++k) corners.push_back(k % 3);
    QelMesh* mesh = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)}, {corners});
    int skipped = 0;
    QelMesh* result = converter->TriangulateMesh(mesh, &skipped);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(result->GetPolygonCount(), int(corners.size()) - 2);
}
