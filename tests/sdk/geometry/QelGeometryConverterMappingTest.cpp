// Mesh-to-mesh control-point mapping: barycentric weights of the first triangle a normal line
// crosses, neighbours standing in for points without a hit, polygons that stop the search, and
// the triangle index giving the same answers as a scan on two offset spheres.
#include "QelConverterTestSupport.h"

#include "sdk/geometry/QelTriangleLineIndex.h"
#include "sdk/rigging/QelWeightedMapping.h"

#include <cmath>
#include <limits>
#include <random>

namespace {

using Side = QelWeightedMapping::Side;
constexpr Side kDestination = QelWeightedMapping::kDestination;

class MappingTest : public ConverterTest {
protected:
    void SetNormals(QelMesh* mesh, const std::vector<QelVector4>& normals)
    {
        auto* element = AddElement<QelLayerElementNormal, QelVector4>(mesh, 0, QelMappingMode::ByControlPoint,
                                                                      QelReferenceMode::Direct, normals);
        mesh->GetLayer(0)->SetNormals(element);
    }

    static std::vector<std::pair<int, double>> Entries(const QelWeightedMapping& mapping, int point)
    {
        std::vector<std::pair<int, double>> entries;
        for (int k = 0; k < mapping.GetRelationCount(kDestination, point); ++k) {
            const QelWeightedMapping::Element* e = mapping.GetRelation(kDestination, point, k);
            entries.emplace_back(e->mIndex, e->mWeight);
        }
        return entries;
    }

    // A latitude-longitude sphere of triangles.
    QelMesh* Sphere(double radius, const QelVector4& centre, int rings, int segments, bool normals)
    {
        std::vector<QelVector4> points, directions;
        for (int r = 0; r <= rings; ++r)
            for (int s = 0; s < segments; ++s) {
                const double theta = M_PI * r / rings, phi = 2 * M_PI * s / segments;
                const QelVector4 d(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta), 0);
                directions.push_back(d);
                points.push_back(Point(centre.x + radius * d.x, centre.y + radius * d.y, centre.z + radius * d.z));
            }
        std::vector<Polygon> polygons;
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                const int a = r * segments + s, b = r * segments + (s + 1) % segments;
                polygons.push_back({a, a + segments, b});
                polygons.push_back({b, a + segments, b + segments});
            }
        QelMesh* mesh = NewMesh(points, polygons);
        if (normals) SetNormals(mesh, directions);
        return mesh;
    }
};

} // namespace

TEST(QelRayTriangleIntersect, TheWholeLineCountsAndParallelLinesMiss)
{
    const QelVector4 v0(0, 0, 0, 1), v1(1, 0, 0, 1), v2(0, 1, 0, 1);
    double t = 0, u = 0, v = 0;
    ASSERT_TRUE(QelRayTriangleIntersect(QelVector4(0.25, 0.5, 2, 1), QelVector4(0, 0, 1, 0), v0, v1, v2, t, u, v));
    EXPECT_DOUBLE_EQ(t, -2.0); // behind the origin
    EXPECT_DOUBLE_EQ(u, 0.25);
    EXPECT_DOUBLE_EQ(v, 0.5);
    EXPECT_FALSE(QelRayTriangleIntersect(QelVector4(0.25, 0.5, 2, 1), QelVector4(1, 0, 0, 0), v0, v1, v2, t, u, v));
    EXPECT_FALSE(QelRayTriangleIntersect(QelVector4(0.9, 0.9, 2, 1), QelVector4(0, 0, 1, 0), v0, v1, v2, t, u, v));
}

TEST_F(MappingTest, CentroidCornerAndBorrowedWeights)
{
    QelMesh* source = NewMesh({Point(1, 0, -1), Point(2, 0, -1), Point(1, 1, -1), Point(-3, 0, -1), Point(-2, 0, -1),
                               Point(-3, 1, -1), Point(10, 10, 5), Point(13, 10, 5), Point(10, 13, 5)},
                              {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}});
    // Point 0 runs parallel to every triangle; points 1 and 2 sit on corners 0 and 3; point 3 is
    // above the centroid of the third triangle.
    QelMesh* destination = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(-3, 0, 0), Point(11, 11, 9)}, {{0, 1, 2}, {3, 1, 2}});
    SetNormals(destination, {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}});
    QelWeightedMapping mapping(9, 4);
    ASSERT_TRUE(converter->MapMeshControlPoints(source, destination, &mapping));
    EXPECT_EQ(Entries(mapping, 1), (std::vector<std::pair<int, double>>{{0, 1.0}}));
    EXPECT_EQ(Entries(mapping, 2), (std::vector<std::pair<int, double>>{{3, 1.0}}));
    const auto centroid = Entries(mapping, 3);
    ASSERT_EQ(centroid.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(centroid[k].first, 6 + k);
        EXPECT_NEAR(centroid[k].second, 1.0 / 3, 1e-12);
    }
    // Neighbours at distances 1 and 3: the far one weighs three times as much.
    const auto borrowed = Entries(mapping, 0);
    ASSERT_EQ(borrowed.size(), 2u);
    EXPECT_EQ(borrowed[0].first, 0);
    EXPECT_DOUBLE_EQ(borrowed[0].second, 0.25);
    EXPECT_EQ(borrowed[1].first, 3);
    EXPECT_DOUBLE_EQ(borrowed[1].second, 0.75);
}

TEST_F(MappingTest, ANonTriangleStopsOnlyTheSearchesThatReachIt)
{
    QelMesh* destination = NewMesh({Point(0.2, 0.2, 1)}, {});
    SetNormals(destination, {{0, 0, -1, 0}});
    // A triangle every line crosses, then a quad: never reached.
    QelMesh* shielded = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(5, 5, 0)}, {{0, 1, 2}, {0, 1, 3, 2}});
    QelWeightedMapping first(4, 1);
    EXPECT_TRUE(converter->MapMeshControlPoints(shielded, destination, &first));
    // The quad first: the search meets it.
    QelMesh* quad = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)}, {{0, 1, 2, 3}});
    QelWeightedMapping second(4, 1);
    EXPECT_FALSE(converter->MapMeshControlPoints(quad, destination, &second));
    // A miss with a quad somewhere in the source also reaches it.
    QelMesh* aside = NewMesh({Point(5, 5, 0), Point(6, 5, 0), Point(5, 6, 0), Point(9, 9, 9)}, {{0, 1, 2}, {0, 1, 3, 2}});
    QelWeightedMapping third(4, 1);
    EXPECT_FALSE(converter->MapMeshControlPoints(aside, destination, &third));
}

TEST_F(MappingTest, RefusalsAndTheSizeOfTheMapping)
{
    QelMesh* source = NewMesh({Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)}, {{0, 1, 2}});
    QelMesh* destination = NewMesh({Point(0.2, 0.2, 1)}, {});
    QelWeightedMapping mapping(3, 1);
    EXPECT_FALSE(converter->MapMeshControlPoints(source, destination, &mapping)); // no normals
    SetNormals(destination, {{0, 0, -1, 0}});
    EXPECT_FALSE(converter->MapMeshControlPoints(nullptr, destination, &mapping));
    EXPECT_FALSE(converter->MapMeshControlPoints(source, nullptr, &mapping));
    EXPECT_FALSE(converter->MapMeshControlPoints(source, destination, nullptr));
    QelMesh* empty = QelMesh::Create(manager, "empty");
    EXPECT_FALSE(converter->MapMeshControlPoints(empty, destination, &mapping));
    QelWeightedMapping wrong(3, 5);
    EXPECT_FALSE(converter->MapMeshControlPoints(source, destination, &wrong));
    EXPECT_TRUE(converter->MapMeshControlPoints(source, destination, &mapping));
    // Normals through an index array of one entry per point.
    destination->GetLayer(0)->GetNormals()->GetDirectArray()->Add<QelVector4>(QelVector4(1, 0, 0, 0));
    destination->GetLayer(0)->GetNormals()->GetIndexArray()->Add<int>(1);
    QelWeightedMapping sideways(3, 1);
    EXPECT_TRUE(converter->MapMeshControlPoints(source, destination, &sideways));
    EXPECT_EQ(sideways.GetRelationCount(kDestination, 0), 0); // parallel: no hit, no neighbour
}

TEST_F(MappingTest, TheTriangleIndexAnswersLikeAScanOnTwoOffsetSpheres)
{
    QelMesh* source = Sphere(1.0, QelVector4(0, 0, 0, 0), 24, 32, false);
    QelMesh* destination = Sphere(1.2, QelVector4(0.1, 0.05, -0.03, 0), 17, 23, true);
    QelWeightedMapping mapping(source->GetControlPointsCount(), destination->GetControlPointsCount());
    ASSERT_TRUE(converter->MapMeshControlPoints(source, destination, &mapping));

    const QelLayerElementNormal* normals = destination->GetLayer(0)->GetNormals();
    int hits = 0;
    for (int i = 0; i < destination->GetControlPointsCount(); ++i) {
        std::vector<std::pair<int, double>> expected;
        const QelVector4 normal = const_cast<QelLayerElementNormal*>(normals)->GetDirectItem(i);
        for (int p = 0; p < source->GetPolygonCount(); ++p) {
            double t, u, v;
            const QelVector4 a = source->GetControlPointAt(source->GetPolygonVertex(p, 0));
            const QelVector4 b = source->GetControlPointAt(source->GetPolygonVertex(p, 1));
            const QelVector4 c = source->GetControlPointAt(source->GetPolygonVertex(p, 2));
            if (!QelRayTriangleIntersect(destination->GetControlPointAt(i), normal, a, b, c, t, u, v)) continue;
            const double w[3] = {1 - u - v, u, v};
            for (int k = 0; k < 3; ++k)
                if (w[k] > 1e-6) expected.emplace_back(source->GetPolygonVertex(p, k), w[k] > 0.999999 ? 1.0 : w[k]);
            break;
        }
        hits += !expected.empty();
        EXPECT_EQ(Entries(mapping, i), expected) << i;
    }
    EXPECT_GT(hits, destination->GetControlPointsCount() / 2);
}

TEST(QelTriangleLineIndex, MatchesTheScanOnScatteredTrianglesAndOddLines)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-10, 10), small(-2, 2);
    QelTriangleLineIndex index;
    std::vector<std::array<QelVector4, 3>> triangles;
    for (int n = 0; n < 400; ++n) {
        const QelVector4 c(coordinate(random), coordinate(random), coordinate(random), 1);
        std::array<QelVector4, 3> t = {c + QelVector4(small(random), small(random), small(random), 0),
                                       c + QelVector4(small(random), small(random), small(random), 0),
                                       c + QelVector4(small(random), small(random), small(random), 0)};
        if (n == 399) t[1].y = std::numeric_limits<double>::quiet_NaN();
        triangles.push_back(t);
        ASSERT_TRUE(index.Add(n, t[0], t[1], t[2]));
    }
    ASSERT_TRUE(index.Build());
    int crossings = 0;
    for (int q = 0; q < 2000; ++q) {
        QelVector4 origin(coordinate(random), coordinate(random), coordinate(random), 1);
        QelVector4 direction(small(random), small(random), small(random), 0);
        if (q % 7 == 0) direction.x = 0;
        if (q % 11 == 0) direction = QelVector4(0, 0, 1, 0);
        if (q == 5) origin.z = std::numeric_limits<double>::infinity();
        int expected = -1;
        for (int n = 0; n < 400 && expected < 0; ++n) {
            double t, u, v;
            if (QelRayTriangleIntersect(origin, direction, triangles[n][0], triangles[n][1], triangles[n][2], t, u, v))
                expected = n;
        }
        EXPECT_EQ(index.FirstHit(origin, direction).number, expected) << q;
        crossings += expected >= 0 && expected != 399;
    }
    // The triangle with a NaN corner takes every line that reaches it, as the scan does.
    EXPECT_GT(crossings, 100);
}
