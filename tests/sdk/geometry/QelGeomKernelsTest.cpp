#include "sdk/geometry/QelBox.h"
#include "sdk/geometry/QelGeomKernels.h"
#include "sdk/geometry/QelSegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kTau = 1e-6; // the triangulator's tolerance

struct SegmentCase {
    const char* name;
    QelPoint2d a0, a1, b0, b1;
    bool meets;
    double parameter; // -1 when they do not meet
    bool isPoint;
    QelPoint2d point; // checked when isPoint
};

const SegmentCase kSegmentCases[] = {
    {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, 0.5, true, {1, 1}},
    {"shared end at an angle", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true, 1.0, true, {1, 0}},
    {"shared start at an angle", {0, 0}, {1, 0}, {0, 0}, {0, 1}, true, 0.0, true, {0, 0}},
    {"T junction", {0, 0}, {2, 0}, {1, 0}, {1, 1}, true, 0.5, true, {1, 0}},
    {"crossing just past the end within tolerance", {0, 0}, {1, 0}, {1 + 5e-7, -1}, {1 + 5e-7, 1}, true, 1 + 5e-7, true,
     {1 + 5e-7, 0}},
    {"crossing past the end beyond tolerance", {0, 0}, {1, 0}, {1 + 2e-6, -1}, {1 + 2e-6, 1}, false, -1, true,
     {1 + 2e-6, 0}},
    {"lines cross outside both", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false, -1, true, {2, 0}},
    {"parallel apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, -1, false, {}},
    {"zero-length first", {0, 0}, {0, 0}, {0, 1}, {1, 0}, false, -1, false, {}},
    {"zero-length second", {0, 0}, {1, 1}, {0.5, 0.5}, {0.5, 0.5}, false, -1, false, {}},
    {"near-zero length (1e-13)", {0, 0}, {1e-13, 0}, {0, -1}, {0, 1}, false, -1, false, {}},
    {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true, 0.5, false, {}},
    {"collinear overlap, second reversed", {0, 0}, {2, 0}, {3, 0}, {1, 0}, true, 0.5, false, {}},
    {"collinear overlap from before the start", {0, 0}, {2, 0}, {-1, 0}, {1, 0}, true, 0.0, false, {}},
    {"duplicate segments", {0, 0}, {1, 0}, {0, 0}, {1, 0}, true, 0.0, false, {}},
    {"duplicate segments, reversed", {0, 0}, {1, 0}, {1, 0}, {0, 0}, true, 0.0, false, {}},
    {"near-duplicate shared end", {0, 0}, {1, 0}, {1 + 1e-9, 1e-9}, {1, 1}, true, 1 + 1e-9, true, {1 + 1e-9, 0}},
    {"collinear end to end", {0, 0}, {1, 0}, {1, 0}, {2, 0}, false, -1, false, {}},
    {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false, -1, false, {}},
    {"nearly collinear within tolerance", {0, 0}, {1, 0}, {0.5, 5e-7}, {2, -5e-7}, true, 0.5, false, {}},
    // A sliver of overlap shorter than the tolerance collapses to one point: x from the
    // overlap's start, y from its end.
    {"collinear sliver", {0, 0}, {1, 1}, {0.9999995, 0.9999995}, {2, 2}, true, 0.9999995, true, {0.9999995, 1.0}},
};

} // namespace

TEST(QelGeomKernels, IntersectSegments2dTable)
{
    for (const SegmentCase& c : kSegmentCases) {
        SCOPED_TRACE(c.name);
        double parameter = 123.0;
        QelPoint2d point{77, 77};
        bool isPoint = !c.isPoint;
        EXPECT_EQ(QelIntersectSegments2d(c.a0, c.a1, c.b0, c.b1, parameter, point, isPoint, kTau), c.meets);
        EXPECT_NEAR(parameter, c.parameter, 1e-12);
        EXPECT_EQ(isPoint, c.isPoint);
        if (c.isPoint) {
            EXPECT_NEAR(point.x, c.point.x, 1e-12);
            EXPECT_NEAR(point.y, c.point.y, 1e-12);
        }
    }
}

TEST(QelGeomKernels, IntersectSegments2dIsSymmetricForProperCrossings)
{
    // Rounding must not make a crossing seen from one segment vanish from the other.
    const QelPoint2d a0{0.1, 0.3}, a1{7.7, 2.9}, b0{3.3, -4.1}, b1{2.2, 9.5};
    double p = 0, q = 0;
    QelPoint2d x, y;
    bool px = false, py = false;
    EXPECT_TRUE(QelIntersectSegments2d(a0, a1, b0, b1, p, x, px, kTau));
    EXPECT_TRUE(QelIntersectSegments2d(b0, b1, a0, a1, q, y, py, kTau));
    EXPECT_TRUE(x.IsEqual(y, 1e-9));
}

TEST(QelGeomKernels, IntersectSegments2dRejectsNonFiniteInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double parameter = 0;
    QelPoint2d point;
    bool isPoint = true;
    EXPECT_FALSE(QelIntersectSegments2d({0, 0}, {nan, 1}, {0, 1}, {1, 0}, parameter, point, isPoint, kTau));
    EXPECT_EQ(parameter, -1.0);
}

TEST(QelGeomKernels, OutCodeAndClassifySegment)
{
    const QelBox2d box = QelBox2d::FromCorners({0, 0}, {1, 1});
    const struct {
        QelPoint2d p;
        int code;
    } codes[] = {{{-1, 0.5}, 1}, {{2, 0.5}, 2}, {{0.5, -1}, 4}, {{0.5, 2}, 8}, {{-1, -1}, 5},
                 {{2, -1}, 6},   {{-1, 2}, 9},  {{2, 2}, 10},   {{0, 1}, 0},    {{0.5, 0.5}, 0}};
    for (const auto& c : codes) EXPECT_EQ(box.OutCode(c.p), c.code) << c.p.x << "," << c.p.y;

    const struct {
        const char* name;
        QelPoint2d p, q;
        int kind;
    } segments[] = {
        {"inside", {0.2, 0.2}, {0.8, 0.8}, 1},
        {"on the boundary", {0, 0}, {1, 1}, 1},
        {"first end inside", {0.5, 0.5}, {2, 0.5}, 2},
        {"second end inside", {2, 0.5}, {0.5, 0.5}, 2},
        {"both left", {-1, 0}, {-1, 1}, 0},
        {"both in the lower-left corner region", {-1, -1}, {-2, -0.5}, 0},
        {"left to right", {-1, 0.5}, {2, 0.5}, 3},
        {"above to below", {0.5, 2}, {0.5, -1}, 3},
        {"lower-left to upper-right", {-1, -1}, {2, 2}, 4},
        {"left to above", {-1, 0.5}, {0.5, 2}, 4},
    };
    for (const auto& s : segments) EXPECT_EQ(box.ClassifySegment(s.p, s.q), s.kind) << s.name;
}

TEST(QelGeomKernels, RayAgainstRectangle)
{
    const QelBox2d box = QelBox2d::FromCorners({0, 0}, {1, 1});
    const double far = 1e30;
    const struct {
        const char* name;
        QelPoint2d origin, direction;
        double tMin, tMax;
        bool hit;
    } cases[] = {
        {"straight through", {-1, 0.5}, {1, 0}, 0, far, true},
        {"pointing away", {2, 0.5}, {1, 0}, 0, far, false},
        {"diagonal through", {-1, -1}, {1, 1}, 0, far, true},
        {"diagonal past", {-1, -1}, {1, -1}, 0, far, false},
        {"range ends before the box", {-1, 0.5}, {1, 0}, 0, 0.5, false},
        {"from inside", {0.5, 0.5}, {-1, 3}, 0, far, true},
        {"vertical through", {0.5, 5}, {0, -1}, 0, far, true},
        // A ray parallel to a slab stays at its origin's coordinate: outside the slab it misses.
        {"vertical beside", {5, 5}, {0, -1}, 0, far, false},
        {"horizontal above", {-1, 2}, {1, 0}, 0, far, false},
        {"zero direction inside", {0.5, 0.5}, {0, 0}, 0, far, true},
        {"zero direction outside", {3, 0.5}, {0, 0}, 0, far, false},
    };
    for (const auto& c : cases) EXPECT_EQ(box.IsHitByRay(c.origin, c.direction, c.tMin, c.tMax), c.hit) << c.name;
    EXPECT_TRUE(QelBox2d().IsHitByRay({9, 9}, {1, 0}, 0, 1)) << "an empty rectangle answers true";
}

TEST(QelGeomKernels, SegmentIntersectionParameters)
{
    double t = -1, u = -1;
    bool within = false;
    const QelSegment2d first({0, 0}, {2, 0});
    EXPECT_TRUE(first.IntersectionParameters(QelSegment2d({1, -1}, {1, 1}), t, u, within));
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_DOUBLE_EQ(u, 0.5);
    EXPECT_TRUE(within);
    EXPECT_TRUE(first.IntersectionParameters(QelSegment2d({3, -1}, {3, 1}), t, u, within));
    EXPECT_DOUBLE_EQ(t, 1.5);
    EXPECT_FALSE(within);
    EXPECT_TRUE(first.IntersectionParameters(QelSegment2d({2, 0}, {2, 1}), t, u, within));
    EXPECT_TRUE(within) << "the bounds are inclusive";
    EXPECT_FALSE(first.IntersectionParameters(QelSegment2d({0, 1}, {5, 1}), t, u, within));
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(u, 0.0);
    EXPECT_FALSE(within);
}

TEST(QelGeomKernels, RayAgainstSegmentTable)
{
    const struct {
        const char* name;
        QelPoint2d a, b;
        bool meets, determinate;
        double s, u;
    } cases[] = {
        {"crossing ahead", {2, -1}, {2, 1}, true, true, 2, 0.5},
        {"crossing behind", {-2, -1}, {-2, 1}, false, true, -2, 0.5},
        {"beside the segment's end", {2, 1}, {2, 3}, false, true, 2, -0.5},
        {"parallel off the line", {0, 1}, {1, 1}, false, true, 0, 0},
        {"collinear, touching the origin through a", {0, 0}, {-1, 0}, true, true, 0, 0},
        {"collinear, touching the origin through b", {-1, 0}, {0, 0}, true, true, 0, 1},
        {"collinear overlap ahead", {1, 0}, {2, 0}, true, false, 0, 0},
        {"collinear behind", {-2, 0}, {-1, 0}, false, true, 0, 0},
        {"degenerate segment", {1, 0}, {1, 0}, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double s = 9, u = 9;
        bool determinate = !c.determinate;
        EXPECT_EQ(QelIntersectRaySegment2d({0, 0}, {1, 0}, c.a, c.b, s, u, determinate), c.meets);
        EXPECT_EQ(determinate, c.determinate);
        if (c.determinate) {
            EXPECT_DOUBLE_EQ(s, c.s);
            EXPECT_DOUBLE_EQ(u, c.u);
        }
    }
    double s, u;
    bool determinate = true;
    EXPECT_FALSE(QelIntersectRaySegment2d({0, 0}, {0, 0}, {1, -1}, {1, 1}, s, u, determinate));
    EXPECT_FALSE(determinate);
}

TEST(QelGeomKernels, DegenerateTriangleTable)
{
    const struct {
        const char* name;
        QelPoint3d p0, p1, p2;
        bool degenerate;
    } cases[] = {
        {"right triangle", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false},
        {"two corners equal", {0, 0, 0}, {0, 0, 0}, {1, 1, 0}, true},
        {"two corners within tolerance", {1, 1, 1}, {0, 0, 0}, {1 + 5e-7, 1 - 5e-7, 1}, true},
        {"all equal", {2, 2, 2}, {2, 2, 2}, {2, 2, 2}, true},
        {"collinear", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, true},
        {"collinear, longest edge last", {1, 1, 1}, {2, 2, 2}, {0, 0, 0}, true},
        {"apex within tolerance of the longest edge", {0, 0, 0}, {2, 0, 0}, {1, 1e-7, 0}, true},
        {"apex beyond it", {0, 0, 0}, {2, 0, 0}, {1, 1e-5, 0}, false},
        {"tolerance scales with the longest edge", {0, 0, 0}, {1e6, 0, 0}, {5e5, 0.5, 0}, true},
        {"small but well shaped", {0, 0, 0}, {1e-4, 0, 0}, {0, 1e-4, 0}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(QelIsDegenerateTriangle(c.p0, c.p1, c.p2, 1e-6), c.degenerate) << c.name;
}

TEST(QelGeomKernels, TriangleAgainstRectangleInSinglePrecision)
{
    const QelPoint2f centre{0, 0}, half{1, 1};
    const struct {
        const char* name;
        QelPoint2f t1, t2, t3;
        bool overlaps;
    } cases[] = {
        {"inside", {-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}, true},
        {"enclosing", {-10, -10}, {10, -10}, {0, 10}, true},
        {"apart on x", {5, 5}, {6, 5}, {5, 6}, false},
        {"touching a side", {1, 0}, {2, 0}, {2, 1}, true},
        {"cut off by its slanted edge", {2.5f, 0}, {0, 2.5f}, {3, 3}, false},
        {"slanted edge touching a corner", {2, 0}, {0, 2}, {3, 3}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(QelTriangleOverlapsRect2f(centre, half, c.t1, c.t2, c.t3), c.overlaps) << c.name;
    // Translated by the centre first.
    EXPECT_TRUE(QelTriangleOverlapsRect2f({10, 10}, half, {9.5f, 9.5f}, {10.5f, 9.5f}, {10, 10.5f}));
    EXPECT_TRUE(QelRangeOverlapsExtent1f(3, -3, 0, 1));
    EXPECT_FALSE(QelRangeOverlapsExtent1f(2, 3, 1.5f, 1));
    EXPECT_TRUE(QelRangeOverlapsExtent1f(-1, -2, -3, 1)) << "touching counts";
    EXPECT_FALSE(QelEdgeAxisOverlaps2f({1, -1}, {2.5f, 0}, {3, 3}, half));
}

TEST(QelGeomKernels, SolveQuadraticTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double a, b, c;
        int count;
        double r0, r1;
    } cases[] = {
        {"two roots", 1, -3, 2, 2, 1, 2},
        {"linear", 0, 2, -4, 1, 2, 0},
        {"no real roots", 1, 0, 1, 0, 0, 0},
        {"constant", 0, 0, 5, 0, 0, 0},
        {"double root reported twice", 1, -2, 1, 2, 1, 1},
        {"no linear term", 1, 0, -4, 2, -2, 2},
        {"zero roots", 1, 0, 0, 2, 0, 0},
        // With a negative leading term the sign of c/a decides, not that of c.
        {"negative a, no linear term", -1, 0, 4, 2, -2, 2},
        {"negative a, no real roots", -1, 0, -4, 0, 0, 0},
        {"negative a", -2, 6, -4, 2, 1, 2},
        {"NaN", nan, 1, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double roots[2] = {-99, -99};
        ASSERT_EQ(QelSolveQuadratic(c.a, c.b, c.c, roots), c.count);
        if (c.count >= 1) {
            EXPECT_NEAR(roots[0], c.r0, 1e-12);
        }
        if (c.count == 2) {
            EXPECT_NEAR(roots[1], c.r1, 1e-12);
        }
    }
    // The small root of a badly conditioned equation keeps its relative precision.
    double roots[2];
    ASSERT_EQ(QelSolveQuadratic(1, -1e8, 1, roots), 2);
    EXPECT_NEAR(roots[0], 1e-8, 1e-20);
    EXPECT_NEAR(roots[1], 1e8, 1e-4);
}
