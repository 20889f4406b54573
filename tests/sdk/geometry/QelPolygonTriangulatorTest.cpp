#include "sdk/geometry/QelPolygonTriangulator.h"

#include "sdk/geometry/QelConversionTraits.h"
#include "sdk/geometry/QelHalfEdgeMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<QelPoint2d>;
using Triangles = std::vector<std::array<int32_t, 3>>;

double Cross(const QelPoint2d& a, const QelPoint2d& b, const QelPoint2d& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double PolygonArea(const Points& p)
{
    double area = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const QelPoint2d& a = p[i];
        const QelPoint2d& b = p[(i + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return 0.5 * area;
}

// Runs the triangulator the way the mesh triangulation does: one closed contour 0..n-1, 0.
struct Outcome {
    bool ok = false;
    Triangles triangles;
};

Outcome Triangulate(const Points& points, bool counterClockwise = true, int32_t spread = -1)
{
    std::vector<uint32_t> contour;
    for (size_t i = 0; i < points.size(); ++i) contour.push_back(uint32_t(i));
    if (!points.empty()) contour.push_back(0);
    const int32_t length = int32_t(contour.size());
    QelTypedArrayView view;
    view.InitView(points.data(), int32_t(points.size()));
    QelTypedArray result;
    result.Init(&QelIntTraits);
    QelPolygonTriangulator triangulator;
    Outcome run;
    run.ok = triangulator.Triangulate(view, spread < 0 ? int32_t(points.size()) : spread, contour.data(), &length, 1,
                                      counterClockwise, result);
    EXPECT_EQ(result.count % 3, 0);
    for (int32_t i = 0; i + 2 < result.count; i += 3) {
        const int32_t* t = result.Items<int32_t>() + i;
        run.triangles.push_back({t[0], t[1], t[2]});
    }
    result.Free();
    return run;
}

// What every successful run must satisfy: corners are input indices, triangles keep the working
// orientation, and they cover the polygon's area.
void CheckCover(const Points& p, const Outcome& run, bool counterClockwise = true)
{
    double area = 0;
    double scale = 0;
    for (const QelPoint2d& q : p) scale = std::max({scale, std::fabs(q.x), std::fabs(q.y)});
    for (const auto& t : run.triangles) {
        for (int32_t i : t) {
            ASSERT_GE(i, 0);
            ASSERT_LT(i, int32_t(p.size()));
        }
        const double signedArea = 0.5 * Cross(p[t[0]], p[t[1]], p[t[2]]);
        if (counterClockwise)
            EXPECT_GE(signedArea, -1e-12 * scale * scale);
        else
            EXPECT_LE(signedArea, 1e-12 * scale * scale);
        area += std::fabs(signedArea);
    }
    EXPECT_NEAR(area, std::fabs(PolygonArea(p)), 1e-9 * std::max(1.0, scale * scale) * double(p.size()));
}

bool HasEdge(const Triangles& triangles, int32_t a, int32_t b)
{
    for (const auto& t : triangles)
        for (int k = 0; k < 3; ++k)
            if ((t[k] == a && t[(k + 1) % 3] == b) || (t[k] == b && t[(k + 1) % 3] == a)) return true;
    return false;
}

// Constrained Delaunay: across every inner edge that is not a contour edge, the far corner lies
// on or outside the circle of the triangle.
void CheckConstrainedDelaunay(const Points& p, const Triangles& triangles)
{
    auto isContour = [&](int32_t a, int32_t b) {
        const int32_t n = int32_t(p.size());
        return (a + 1) % n == b || (b + 1) % n == a;
    };
    for (const auto& t : triangles) {
        for (int k = 0; k < 3; ++k) {
            const int32_t a = t[k], b = t[(k + 1) % 3], c = t[(k + 2) % 3];
            if (isContour(a, b)) continue;
            for (const auto& u : triangles) {
                for (int j = 0; j < 3; ++j) {
                    if (u[j] != b || u[(j + 1) % 3] != a) continue;
                    const int32_t d = u[(j + 2) % 3];
                    const double det = QelPolygonTriangulator::InCircle(p[a], p[b], p[c], p[d]);
                    EXPECT_LE(det, 1e-9) << "edge " << a << "-" << b;
                }
            }
        }
    }
}

Points Regular(int n, double radius = 1.0, double phase = 0.1)
{
    Points p;
    for (int i = 0; i < n; ++i) {
        const double a = phase + 2 * M_PI * i / n;
        p.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return p;
}

Points Star(int spikes)
{
    Points p;
    for (int i = 0; i < 2 * spikes; ++i) {
        const double a = M_PI * i / spikes;
        const double r = i % 2 ? 0.4 : 1.0;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

Points Comb(int teeth)
{
    // Base along y = 0 from right to left under teeth pointing up.
    Points p{{double(2 * teeth), 0.0}, {double(2 * teeth), -1.0}, {0.0, -1.0}};
    Points top;
    for (int i = 0; i < teeth; ++i) {
        p.push_back({2.0 * i, 0.0});
        p.push_back({2.0 * i, 5.0});
        p.push_back({2.0 * i + 1, 5.0});
        p.push_back({2.0 * i + 1, 0.0});
    }
    std::reverse(p.begin(), p.end());
    if (PolygonArea(p) < 0) std::reverse(p.begin(), p.end());
    return p;
}

Points Spiral(int turns, int perTurn)
{
    // A thick spiral band: out along the inner edge, back along the outer one.
    Points inner, outer;
    const int n = turns * perTurn;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * i / perTurn;
        const double r = 1.0 + 0.5 * a;
        inner.push_back({r * std::cos(a), r * std::sin(a)});
        outer.push_back({(r + 1.2) * std::cos(a), (r + 1.2) * std::sin(a)});
    }
    Points p = inner;
    for (int i = n; i >= 0; --i) p.push_back(outer[size_t(i)]);
    if (PolygonArea(p) < 0) std::reverse(p.begin(), p.end());
    return p;
}

Points SquareWithCollinearRuns(int perSide)
{
    Points p;
    const QelPoint2d corners[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (int s = 0; s < 4; ++s) {
        const QelPoint2d a = corners[s], b = corners[(s + 1) % 4];
        for (int i = 0; i < perSide; ++i) {
            const double f = double(i) / perSide;
            p.push_back({a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)});
        }
    }
    return p;
}

struct SimpleCase {
    const char* name;
    std::function<Points()> make;
    bool delaunay; // no four corners on a circle, so the triangulation is unique
};

} // namespace

TEST(QelPolygonTriangulator, SimplePolygonsGiveNMinusTwoTrianglesOverTheirArea)
{
    const SimpleCase cases[] = {
        {"square", [] { return Points{{0, 0}, {1, 0}, {1, 1}, {0, 1}}; }, false},
        {"convex quad", [] { return Points{{0, 0}, {3, 0}, {3.5, 2}, {0.2, 1}}; }, true},
        {"hexagon", [] { return Regular(6); }, false},
        {"arrow", [] { return Points{{0, 0}, {4, 2}, {0, 4}, {1, 2}}; }, true},
        {"L shape", [] { return Points{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}; }, false},
        {"star", [] { return Star(7); }, false},
        {"comb", [] { return Comb(6); }, false},
        {"spiral", [] { return Spiral(3, 24); }, false},
        {"collinear runs", [] { return SquareWithCollinearRuns(5); }, false},
        {"thin sliver", [] { return Points{{0, 0}, {1000, 0}, {1000, 1e-3}, {500, 2e-3}, {0, 1e-3}}; }, false},
        {"large offset", [] { Points p = Star(5); for (auto& q : p) q = {q.x + 1e6, q.y - 1e6}; return p; }, false},
        {"big circle", [] { return Regular(2000, 50.0); }, false},
    };
    for (const SimpleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Points p = c.make();
        ASSERT_GT(PolygonArea(p), 0);
        const Outcome run = Triangulate(p);
        ASSERT_TRUE(run.ok);
        EXPECT_EQ(run.triangles.size(), p.size() - 2);
        CheckCover(p, run);
        for (size_t i = 0; i < p.size(); ++i)
            EXPECT_TRUE(HasEdge(run.triangles, int32_t(i), int32_t((i + 1) % p.size()))) << "contour edge " << i;
        if (c.delaunay) CheckConstrainedDelaunay(p, run.triangles);
    }
}

TEST(QelPolygonTriangulator, ResultIsConstrainedDelaunayForScatteredCorners)
{
    // A concave polygon with jittered corners: no cocircular quadruples.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(0.8, 1.2);
    Points p;
    for (int i = 0; i < 40; ++i) {
        const double a = 2 * M_PI * i / 40;
        const double r = (i % 3 == 0 ? 0.6 : 1.0) * jitter(random);
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    const Outcome run = Triangulate(p);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.triangles.size(), p.size() - 2);
    CheckCover(p, run);
    CheckConstrainedDelaunay(p, run.triangles);
}

TEST(QelPolygonTriangulator, ThreePointsGiveTheirOwnTriangle)
{
    for (const Points& p : {Points{{0, 0}, {1, 0}, {0, 1}}, Points{{0, 0}, {0, 1}, {1, 0}}, Points{{0, 0}, {1, 1}, {2, 2}}}) {
        const Outcome run = Triangulate(p);
        EXPECT_TRUE(run.ok);
        ASSERT_EQ(run.triangles.size(), 1u);
        EXPECT_EQ(run.triangles[0], (std::array<int32_t, 3>{0, 1, 2}));
    }
}

TEST(QelPolygonTriangulator, DegenerateInputSucceedsWithNothing)
{
    const Points cases[] = {
        {},
        {{1, 1}},
        {{0, 0}, {1, 1}},
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}},            // collinear
        {{0, 0}, {2, 2}, {1, 1}, {3, 3}, {0.5, 0.5}}, // collinear, out of order
        {{5, 5}, {5, 5}, {5, 5}, {5, 5}},             // one point four times
        {{0, 0}, {1, 0}, {0, 0}, {1, 0}},             // two distinct points
        {{0, 0}, {1, 1e-13}, {2, 0}, {3, 0}},         // within 1e-12 of the line
    };
    for (const Points& p : cases) {
        const Outcome run = Triangulate(p);
        EXPECT_TRUE(run.ok) << p.size();
        EXPECT_TRUE(run.triangles.empty());
    }
}

TEST(QelPolygonTriangulator, ConvexQuadKeepsTheDiagonalTheFlipTestLikes)
{
    // The angles at 1 and 3 sum to more than 180 degrees: the diagonal 1-3 is the Delaunay one.
    const Points p{{0, 0}, {2, -0.5}, {4, 0}, {2, 0.5}};
    const Outcome run = Triangulate(p);
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.triangles.size(), 2u);
    EXPECT_TRUE(HasEdge(run.triangles, 1, 3));
    EXPECT_FALSE(HasEdge(run.triangles, 0, 2));
    CheckCover(p, run);
}

TEST(QelPolygonTriangulator, ConcavityIsNotFilled)
{
    // A U shape: the notch between the arms must stay empty.
    const Points p{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    const Outcome run = Triangulate(p);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.triangles.size(), 6u);
    CheckCover(p, run);
    for (const auto& t : run.triangles) {
        const double cx = (p[t[0]].x + p[t[1]].x + p[t[2]].x) / 3;
        const double cy = (p[t[0]].y + p[t[1]].y + p[t[2]].y) / 3;
        EXPECT_FALSE(cx > 1 && cx < 2 && cy > 1) << "triangle in the notch";
    }
}

TEST(QelPolygonTriangulator, ClockwiseWorkingFacesGiveClockwiseTriangles)
{
    Points p{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    std::reverse(p.begin(), p.end());
    const Outcome run = Triangulate(p, false);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.triangles.size(), p.size() - 2);
    CheckCover(p, run, false);
}

TEST(QelPolygonTriangulator, ClockwiseOuterContourWithTheFlagSetLeavesNothing)
{
    Points p{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.2}};
    p = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const Outcome run = Triangulate(p, true);
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.triangles.empty());
}

TEST(QelPolygonTriangulator, DuplicateAndSelfTouchingCornersStaySane)
{
    const Points cases[] = {
        // A square with a corner repeated.
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}},
        // Two squares touching at one corner, the shared corner given twice.
        {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}},
        // A near-duplicate corner.
        {{0, 0}, {1, 0}, {1 + 1e-13, 1e-13}, {1, 1}, {0, 1}},
        // A zero-area spike out of a square.
        {{0, 0}, {1, 0}, {1, 0.5}, {3, 0.5}, {1, 0.5}, {1, 1}, {0, 1}},
    };
    for (const Points& p : cases) {
        SCOPED_TRACE(p.size());
        const Outcome run = Triangulate(p);
        if (run.ok) CheckCover(p, run);
        else EXPECT_TRUE(run.triangles.empty());
    }
    // The repeated corner and the touching squares are ordinary enough to succeed.
    EXPECT_TRUE(Triangulate(cases[0]).ok);
    EXPECT_TRUE(Triangulate(cases[1]).ok);
}

TEST(QelPolygonTriangulator, EveryInsertionOrderGivesAValidTriangulation)
{
    const Points p = Star(9);
    for (int32_t s : {0, 1, 5, 7, 17, 18}) {
        SCOPED_TRACE(s);
        const Outcome run = Triangulate(p, true, s);
        ASSERT_TRUE(run.ok);
        EXPECT_EQ(run.triangles.size(), p.size() - 2);
        CheckCover(p, run);
    }
}

TEST(QelPolygonTriangulator, BadCallerDataIsRefused)
{
    const Points p{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    QelTypedArrayView view;
    view.InitView(p.data(), 4);
    QelTypedArray result;
    result.Init(&QelIntTraits);
    QelPolygonTriangulator triangulator;
    const uint32_t outOfRange[] = {0, 1, 2, 9, 0};
    const int32_t five = 5;
    EXPECT_FALSE(triangulator.Triangulate(view, 4, outOfRange, &five, 1, true, result));
    const uint32_t contour[] = {0, 1, 2, 3, 0};
    EXPECT_FALSE(triangulator.Triangulate(view, 5, contour, &five, 1, true, result)); // spread > n
    EXPECT_FALSE(triangulator.Triangulate(view, -1, contour, &five, 1, true, result));
    const int32_t negative = -1;
    EXPECT_FALSE(triangulator.Triangulate(view, 4, contour, &negative, 1, true, result));
    const Points bad{{0, 0}, {1, 0}, {NAN, 1}, {0, 1}};
    view.InitView(bad.data(), 4);
    EXPECT_FALSE(triangulator.Triangulate(view, 4, contour, &five, 1, true, result));
    EXPECT_EQ(result.count, 0);
    // The object stays usable.
    view.InitView(p.data(), 4);
    EXPECT_TRUE(triangulator.Triangulate(view, 4, contour, &five, 1, true, result));
    EXPECT_EQ(result.count, 6);
    result.Free();
}

TEST(QelPolygonTriangulator, HolesAndOpenContours)
{
    // A square with a square hole (clockwise) inside.
    const Points p{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {1, 3}, {3, 3}, {3, 1}};
    const uint32_t contours[] = {0, 1, 2, 3, 0, 4, 5, 6, 7, 4};
    const int32_t lengths[] = {5, 5};
    QelTypedArrayView view;
    view.InitView(p.data(), 8);
    QelTypedArray result;
    result.Init(&QelIntTraits);
    QelPolygonTriangulator triangulator;
    ASSERT_TRUE(triangulator.Triangulate(view, 8, contours, lengths, 2, true, result));
    double area = 0;
    for (int32_t i = 0; i < result.count; i += 3) {
        const int32_t* t = result.Items<int32_t>() + i;
        area += 0.5 * Cross(p[t[0]], p[t[1]], p[t[2]]);
    }
    EXPECT_NEAR(area, 12.0, 1e-12);
    EXPECT_EQ(result.count, 8 * 3);

    // An open contour inserts its edge but deletes nothing: the convex hull of the points stays.
    const uint32_t open[] = {0, 5};
    const int32_t two = 2;
    ASSERT_TRUE(triangulator.Triangulate(view, 8, open, &two, 1, true, result));
    area = 0;
    std::vector<std::pair<int32_t, int32_t>> edges;
    for (int32_t i = 0; i < result.count; i += 3) {
        const int32_t* t = result.Items<int32_t>() + i;
        area += 0.5 * Cross(p[t[0]], p[t[1]], p[t[2]]);
    }
    EXPECT_NEAR(area, 16.0, 1e-12);
    EXPECT_NE(triangulator.Mesh()->FindEdge(triangulator.VertexOfIndex(0), triangulator.VertexOfIndex(5)), nullptr);

    // The same with a corner given twice, which makes the run merge it: still nothing deleted.
    Points twice = p;
    twice.push_back(p[0]);
    view.InitView(twice.data(), 9);
    const uint32_t openAgain[] = {8, 5};
    ASSERT_TRUE(triangulator.Triangulate(view, 9, openAgain, &two, 1, true, result));
    area = 0;
    for (int32_t i = 0; i < result.count; i += 3) {
        const int32_t* t = result.Items<int32_t>() + i;
        for (int k = 0; k < 3; ++k) EXPECT_NE(t[k], 8) << "the later copy of a corner";
        area += 0.5 * Cross(twice[t[0]], twice[t[1]], twice[t[2]]);
    }
    EXPECT_NEAR(area, 16.0, 1e-12);
    result.Free();
}

TEST(QelPolygonTriangulator, ConstraintThroughAPointIsLeftOutAndTwoEntryFailuresAreIgnored)
{
    // Point 2 lies exactly between 0 and 1: the constraint 0->1 runs along the spoke 0->2.
    const Points p{{0, 0}, {2, 0}, {1, 0}, {1, 1}, {1, -1}};
    const uint32_t contour[] = {0, 1};
    const int32_t two = 2;
    QelTypedArrayView view;
    view.InitView(p.data(), 5);
    QelTypedArray result;
    result.Init(&QelIntTraits);
    QelPolygonTriangulator triangulator;
    EXPECT_TRUE(triangulator.Triangulate(view, 5, contour, &two, 1, true, result));
    EXPECT_EQ(result.count, 4 * 3);
    result.Free();
}

TEST(QelPolygonTriangulator, PlanarEntryProjectsTiltedPolygons)
{
    // An L shape in a tilted plane, and the same shape walked the other way round.
    const QelPoint2d flat[] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    for (bool reversed : {false, true}) {
        std::vector<QelPoint3d> space;
        for (const QelPoint2d& q : flat) space.push_back({q.x, q.y * 0.6, q.y * 0.8 + 5});
        if (reversed) std::reverse(space.begin(), space.end());
        const uint32_t contour[] = {0, 1, 2, 3, 4, 5, 0};
        const int32_t seven = 7;
        QelTypedArrayView view;
        view.InitView(space.data(), int32_t(space.size()));
        QelTypedArray result;
        result.Init(&QelIntTraits);
        ASSERT_TRUE(QelPolygonTriangulator::TriangulatePlanar(view, contour, &seven, 1, result));
        ASSERT_EQ(result.count, 12);
        double area = 0;
        for (int32_t i = 0; i < result.count; i += 3) {
            const int32_t* t = result.Items<int32_t>() + i;
            const QelPoint3d a = space[size_t(t[0])], b = space[size_t(t[1])], c = space[size_t(t[2])];
            area += 0.5 * (b - a).Cross(c - a).Length();
        }
        EXPECT_NEAR(area, 5.0, 1e-9);
        result.Free();
    }
    // A collinear "polygon" has no normal.
    const QelPoint3d line[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    const uint32_t contour[] = {0, 1, 2, 3, 0};
    const int32_t five = 5;
    QelTypedArrayView view;
    view.InitView(line, 4);
    QelTypedArray result;
    result.Init(&QelIntTraits);
    EXPECT_FALSE(QelPolygonTriangulator::TriangulatePlanar(view, contour, &five, 1, result));
    result.Free();
}

TEST(QelPolygonTriangulator, KitHelpers)
{
    // Orientation is exactly antisymmetric.
    const QelPoint2d a{0.1, 0.7}, b{1e8 + 0.3, -2.9}, c{0.3, 1e-9};
    EXPECT_EQ(QelPolygonTriangulator::Orientation(a, b, {0, 1}), 1);
    EXPECT_EQ(QelPolygonTriangulator::Orientation(b, a, {0, 1}), 2);
    EXPECT_EQ(QelPolygonTriangulator::Orientation(a, b, c) + QelPolygonTriangulator::Orientation(b, a, c), 3);
    EXPECT_EQ(QelPolygonTriangulator::Orientation({0, 0}, {2, 2}, {1, 1}), 0);

    QelTypedArray out;
    out.Init(&QelIntTraits);
    const int32_t list[] = {4, 7, 9, 2};
    ASSERT_TRUE(QelPolygonTriangulator::FanTriangulate(list, 4, out));
    ASSERT_EQ(out.count, 6);
    EXPECT_EQ(std::vector<int32_t>(out.Items<int32_t>(), out.Items<int32_t>() + 6), (std::vector<int32_t>{4, 7, 9, 4, 9, 2}));
    EXPECT_FALSE(QelPolygonTriangulator::FanTriangulate(list, 2, out));
    EXPECT_EQ(out.count, 0);
    for (int32_t v : list) out.Append(&v);
    EXPECT_EQ(QelPolygonTriangulator::SumOfCounts(out), 22);
    int32_t position = 0;
    EXPECT_TRUE(QelPolygonTriangulator::FindIndex(out, 9, 1, 4, &position));
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(QelPolygonTriangulator::FindIndex(out, 4, 1, 4, &position));
    EXPECT_EQ(position, -1);
    out.Free();

    // Square corners are cocircular: neither diagonal asks for a flip.
    EXPECT_FALSE(QelPolygonTriangulator::SwapTest({0, 0}, {1, 1}, {1, 0}, {0, 1}));
    EXPECT_FALSE(QelPolygonTriangulator::SwapTest({1, 0}, {0, 1}, {1, 1}, {0, 0}));
    EXPECT_TRUE(QelPolygonTriangulator::SwapTest({0, 0}, {4, 0}, {2, 0.5}, {2, -0.5}));
    EXPECT_EQ(QelPolygonTriangulator::InCircleClass({0, 0}, {1, 0}, {0, 1}, {0.3, 0.3}, 1e-9), 1);
    EXPECT_EQ(QelPolygonTriangulator::InCircleClass({0, 0}, {1, 0}, {0, 1}, {1, 1}, 1e-9), 12);
    EXPECT_EQ(QelPolygonTriangulator::InCircleClass({0, 0}, {1, 0}, {0, 1}, {3, 3}, 1e-9), 11);
}

TEST(QelPolygonTriangulator, WorkingMeshQueriesAfterARun)
{
    const Points p{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}};
    const uint32_t contour[] = {0, 1, 2, 3, 0};
    const int32_t five = 5;
    QelTypedArrayView view;
    view.InitView(p.data(), 5);
    QelTypedArray result;
    result.Init(&QelIntTraits);
    QelPolygonTriangulator triangulator;
    ASSERT_TRUE(triangulator.Triangulate(view, 5, contour, &five, 1, true, result));
    EXPECT_EQ(result.count, 12); // the centre point splits the square into four
    const QelHalfEdgeMesh* mesh = triangulator.Mesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(QelPolygonTriangulator::AllTriangles(*mesh));
    QelMeshVertex* centre = triangulator.VertexOfIndex(4);
    EXPECT_TRUE(QelPolygonTriangulator::ContainsVertex(*mesh, centre));
    EXPECT_EQ(triangulator.IndexOfVertex(centre), 4);
    EXPECT_EQ(QelPolygonTriangulator::VertexValence(centre), 4);
    // The first contour edge is a constraint, the diagonal to the centre is not.
    QelMeshHalfEdge* side = mesh->FindEdge(triangulator.VertexOfIndex(0), triangulator.VertexOfIndex(1));
    QelMeshHalfEdge* spoke = mesh->FindEdge(centre, triangulator.VertexOfIndex(1));
    ASSERT_NE(side, nullptr);
    ASSERT_NE(spoke, nullptr);
    EXPECT_TRUE(triangulator.IsConstraintEdge(side, contour, &five, 1));
    EXPECT_FALSE(triangulator.IsConstraintEdge(spoke, contour, &five, 1));
    EXPECT_TRUE(QelPolygonTriangulator::IsConvexPair(spoke));
    result.Free();
}

TEST(QelPolygonTriangulator, RandomPolygonsNeverBreakTheInvariants)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 60; ++round) {
        std::uniform_int_distribution<int> count(4, 60);
        const int n = count(random);
        Points p;
        // Star-shaped around the origin with random radii (simple), snapped to a coarse grid now and
        // then so that collinear and duplicate corners turn up.
        const bool snap = round % 3 == 0;
        std::uniform_real_distribution<double> radius(0.05, 1.0);
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            const double r = radius(random);
            double x = r * std::cos(a), y = r * std::sin(a);
            if (snap) x = std::round(x * 4) / 4, y = std::round(y * 4) / 4;
            p.push_back({x, y});
        }
        SCOPED_TRACE(round);
        const Outcome run = Triangulate(p);
        if (!run.ok) {
            EXPECT_TRUE(run.triangles.empty());
            EXPECT_TRUE(snap) << "a plain star polygon must triangulate";
            continue;
        }
        for (const auto& t : run.triangles)
            for (int32_t i : t) ASSERT_TRUE(i >= 0 && i < n);
        if (!snap) {
            EXPECT_EQ(run.triangles.size(), size_t(n - 2));
            CheckCover(p, run);
        }
    }
    // Pure noise: anything but a crash or an index outside the input.
    for (int round = 0; round < 40; ++round) {
        std::uniform_real_distribution<double> coordinate(-3, 3);
        Points p(size_t(4 + round % 40));
        for (auto& q : p) q = {std::round(coordinate(random) * 2) / 2, std::round(coordinate(random) * 2) / 2};
        const Outcome run = Triangulate(p);
        for (const auto& t : run.triangles)
            for (int32_t i : t) ASSERT_TRUE(i >= 0 && i < int32_t(p.size()));
    }
}

TEST(QelPolygonTriangulator, AStackOfDuplicateCornersNeverYieldsATurnedOverTriangle)
{
    // A self-crossing outline with fifteen copies of the origin: forcing the contour through the flat
    // triangles around the copies turns one triangle over, so the run must fail instead.
    const Points p{{0, 0},     {-128, -128}, {-128, -128}, {-128, -128}, {40, 0},  {40, 30},  {35, -31}, {35, 1},
                   {0, 0},     {16, 30},     {25, 30},     {25, 5},      {20, 5},  {0, 0},    {0, 0},    {0, 115},
                   {0, 0},     {0, 0},       {0, 0},       {0, 102},     {0, 0},   {0, 119},  {119, 119}, {119, 119},
                   {0, 5},     {0, 0},       {0, 0},       {0, 0},       {0, 0},   {0, 0},    {0, 0},    {0, -4},
                   {-87, -15}, {-46, 77},    {98, 80},     {113, 113},   {113, 113}, {0, 5}};
    const Outcome run = Triangulate(p, true, 0);
    for (const auto& t : run.triangles) EXPECT_GE(Cross(p[t[0]], p[t[1]], p[t[2]]), 0);
    EXPECT_FALSE(run.ok);
}

TEST(QelPolygonTriangulator, BridgedHolesComeOutWithTheHoleLeftOpen)
{
    // An outline of k corners and a hole of h corners, joined at their first corners by a cut that
    // is walked both ways: k + h + 2 corners, two of them repeated, k + h triangles.
    for (const auto& [k, h] : {std::pair{4, 4}, std::pair{40, 24}}) {
        SCOPED_TRACE(k + h + 2);
        Points p;
        for (int i = 0; i < k; ++i) p.push_back({4 * std::cos(2 * M_PI * i / k), 4 * std::sin(2 * M_PI * i / k)});
        p.push_back(p[0]);
        const size_t hole = p.size();
        // The hole runs clockwise, around (1, 0).
        for (int i = 0; i < h; ++i) p.push_back({1 + std::cos(-2 * M_PI * i / h), std::sin(-2 * M_PI * i / h)});
        p.push_back(p[hole]);
        const Outcome run = Triangulate(p);
        ASSERT_TRUE(run.ok);
        EXPECT_EQ(run.triangles.size(), size_t(k + h));
        double area = 0;
        for (const auto& t : run.triangles) {
            for (int32_t i : t) EXPECT_TRUE(i != int32_t(k) && i != int32_t(p.size() - 1)) << "a repeated corner";
            const double twice = Cross(p[t[0]], p[t[1]], p[t[2]]);
            EXPECT_GT(twice, 0);
            area += twice / 2;
            const QelPoint2d c{(p[t[0]].x + p[t[1]].x + p[t[2]].x) / 3, (p[t[0]].y + p[t[1]].y + p[t[2]].y) / 3};
            EXPECT_GT(std::hypot(c.x - 1, c.y), std::cos(M_PI / h) - 1e-9) << "inside the hole";
        }
        EXPECT_NEAR(area, PolygonArea(p), 1e-9);
    }
}

TEST(QelPolygonTriangulator, ManyRepeatedCornersAreOneVertexAndLargeOutlinesFitTheBudget)
{
    // One triangle walked thousands of times: coincident corners are one vertex, so the run does
    // not stack thousands of vertices on three points.
    Points p;
    for (int i = 0; i < 20000; ++i) p.push_back(i % 3 == 0 ? QelPoint2d{0, 0} : i % 3 == 1 ? QelPoint2d{1, 0} : QelPoint2d{0, 1});
    Outcome run = Triangulate(p);
    ASSERT_TRUE(run.ok);
    // The contour winds round it many times: it is inside.
    ASSERT_EQ(run.triangles.size(), 1u);
    std::array<int32_t, 3> corners = run.triangles[0];
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::array<int32_t, 3>{0, 1, 2}));
    // A large ordinary outline stays well inside the budget.
    const Points star = Star(4000);
    run = Triangulate(star);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.triangles.size(), star.size() - 2);
}

TEST(QelPolygonTriangulator, AContourEdgeThatCannotBeMadeFailsAWindingRun)
{
    // A repeated corner makes the run count windings; a corner lying exactly on a later contour
    // edge leaves that edge out, so the windings disagree and the run fails rather than guess.
    const Points p{{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}, {0, 4}};
    const Outcome run = Triangulate(p);
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.triangles.empty());
}

// A run the way the mesh triangulation makes it, on a triangulator the caller keeps.
bool RunOn(QelPolygonTriangulator& triangulator, const Points& p, QelTypedArray& result)
{
    std::vector<uint32_t> contour;
    for (size_t i = 0; i < p.size(); ++i) contour.push_back(uint32_t(i));
    contour.push_back(0);
    const int32_t length = int32_t(contour.size());
    QelTypedArrayView view;
    view.InitView(p.data(), int32_t(p.size()));
    return triangulator.Triangulate(view, view.count, contour.data(), &length, 1, true, result);
}

TEST(QelPolygonTriangulator, ARunPastItsWorkBudgetFails)
{
    QelPolygonTriangulator triangulator;
    QelTypedArray result;
    result.Init(&QelIntTraits);
    // Ordinary outlines use a small part of their budget.
    for (const Points& p : {Star(2000), Comb(500)}) {
        ASSERT_TRUE(RunOn(triangulator, p, result));
        const int64_t budget = QelPolygonTriangulator::kWorkPerPoint * int64_t(p.size()) + QelPolygonTriangulator::kWorkBase;
        EXPECT_GT(triangulator.WorkLeft(), budget / 2) << p.size();
    }
    // Three corners walked thousands of times, each copy moved by a few subnormal steps: the
    // points are distinct, yet every orientation test among a stack is flat, so each insertion
    // would search every face. The run stops at its budget instead of taking quadratic time.
    Points p;
    for (int i = 0; i < 6000; ++i) {
        const double nudge = (i / 3 + 1) * 4.9406564584124654e-324;
        p.push_back(i % 3 == 0 ? QelPoint2d{nudge, 0} : i % 3 == 1 ? QelPoint2d{1, nudge} : QelPoint2d{nudge, 1});
    }
    EXPECT_FALSE(RunOn(triangulator, p, result));
    EXPECT_LT(triangulator.WorkLeft(), 0);
    EXPECT_EQ(result.count, 0);
    result.Free();
}
