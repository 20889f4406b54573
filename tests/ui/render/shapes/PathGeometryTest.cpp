#include "tests/ui/render/shapes/ShapesTestSupport.h"

#include "ui/render/shapes/CurveMath.h"
#include "ui/render/shapes/TessSort.h"
#include "ui/render/shapes/VertexPath.h"

#include <algorithm>
#include <random>

using namespace Vantorium::Render;

TEST_F(ShapesTest, PagedArrayKeepsElementsInPlace)
{
    PagedArray<TessPoint> a(Work.get());
    std::vector<const TessPoint*> addresses;
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(a.Push({float(i), 0}));
        addresses.push_back(&a[i]);
    }
    EXPECT_EQ(a.GetPageCount(), 1u);
    ASSERT_TRUE(a.Push({16, 0}));
    EXPECT_EQ(a.GetPageCount(), 2u);
    for (int i = 17; i < 16 * 16; ++i) ASSERT_TRUE(a.Push({float(i), 0}));
    EXPECT_EQ(a.GetTableCapacity(), 16u);
    ASSERT_TRUE(a.Push({256, 0})); // page 17 doubles the table
    EXPECT_EQ(a.GetTableCapacity(), 32u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(addresses[i], &a[i]);
    for (int i = 0; i <= 256; ++i) EXPECT_EQ(a[i].x, float(i));
    PagedArray<int> noHeap;
    EXPECT_FALSE(noHeap.Push(1));
}

TEST_F(ShapesTest, PagedArrayRunsCoverARangeInOrder)
{
    // Ranges starting and ending inside pages, on page bounds and across several: every element
    // is visited once, in order, in runs that never pass a page's end.
    PagedArray<int> a(Work.get());
    for (int i = 0; i < 16 * 5 + 3; ++i) ASSERT_TRUE(a.Push(i));
    struct Case {
        uint64_t First, Count;
    };
    for (const Case& c : {Case{0, 83}, Case{0, 0}, Case{5, 3}, Case{5, 11}, Case{5, 12}, Case{16, 16}, Case{15, 2},
                          Case{7, 70}, Case{80, 3}, Case{82, 1}}) {
        SCOPED_TRACE(testing::Message() << "from " << c.First << ", " << c.Count);
        std::vector<int> seen;
        a.ForEachRun(c.First, c.Count, [&](const int* run, uint64_t n) {
            EXPECT_GT(n, 0u);
            EXPECT_LE((c.First + seen.size()) % 16 + n, 16u);
            seen.insert(seen.end(), run, run + n);
        });
        std::vector<int> want(c.Count);
        for (uint64_t i = 0; i < c.Count; ++i) want[i] = int(c.First + i);
        EXPECT_EQ(seen, want);
    }
}

TEST_F(ShapesTest, SortOrdersEveryLength)
{
    std::mt19937 rng(3);
    for (int n : {0, 1, 2, 9, 10, 11, 100, 1000}) {
        for (int range : {3, 1000000}) {
            std::vector<int> v(n);
            for (int& x : v) x = int(rng() % range);
            std::vector<int> want = v;
            std::sort(want.begin(), want.end());
            TessSort(v, 0, v.size(), [](int a, int b) { return a < b; });
            EXPECT_EQ(v, want) << n;
        }
    }
    std::vector<int> sorted(5000), reversed(5000);
    for (int i = 0; i < 5000; ++i) sorted[i] = i, reversed[i] = 5000 - i;
    TessSort(reversed, 0, reversed.size(), [](int a, int b) { return a < b; });
    EXPECT_EQ(reversed.front(), 1);
    EXPECT_TRUE(std::is_sorted(reversed.begin(), reversed.end()));
}

TEST_F(ShapesTest, GeometryHelpers)
{
    float x = 7, y = 7;
    EXPECT_FALSE(IntersectLines(0, 0, 1, 1, 2, 2, 3, 3, 0.001f, &x, &y)); // collinear
    EXPECT_FALSE(IntersectLines(0, 0, 1, 0, 0, 1, 1, 1, 0.001f, &x, &y)); // parallel
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);
    // Infinite lines: the crossing lies outside both segments.
    ASSERT_TRUE(IntersectLines(0, 0, 1, 0, 5, 1, 5, 2, 0.001f, &x, &y));
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_FLOAT_EQ(y, 0);
    EXPECT_FLOAT_EQ(PointLineDistance(0, 0, 10, 0, 3, 4), -4);
    EXPECT_FLOAT_EQ(PointLineDistance(0, 0, 10, 0, 3, -4), 4);
    EXPECT_FLOAT_EQ(PointLineDistance(1, 1, 1, 1, 4, 5), 5);
    EXPECT_FLOAT_EQ(TurnValue(0, 0, 1, 0, 2, 0, 1, 1), 0);
    EXPECT_FLOAT_EQ(std::fabs(TurnValue(0, 0, 1, 0, 0, 0, 1, 1)), 1);
    EXPECT_FLOAT_EQ(TurnValue(0, 0, 1, 0, 1, 1, 1, 1), -TurnValue(0, 0, 1, 0, 1, -1, 1, 1));
}

TEST_F(ShapesTest, VertexPathRecordsSpans)
{
    VertexPath path(Work.get());
    // Three points whose last equals the first: closing adds nothing.
    for (auto [px, py] : {std::pair{0, 0}, {1, 0}, {0, 0}}) path.AddVertex(float(px), float(py));
    path.ClosePath();
    EXPECT_EQ(path.Vertices.GetSize(), 3u);
    path.FinalizePath(0, 0, false, false);
    ASSERT_EQ(path.Spans.GetSize(), 1u);
    // A differing last point is closed with a copy of the first.
    for (auto [px, py] : {std::pair{5, 5}, {6, 5}, {6, 6.0001}}) path.AddVertex(float(px), float(py));
    path.ClosePath();
    EXPECT_EQ(path.GetLastX(), 5);
    path.FinalizePath(0, 0, false, false);
    ASSERT_EQ(path.Spans.GetSize(), 2u);
    EXPECT_EQ(path.Spans[1].Start, 3u);
    EXPECT_EQ(path.Spans[1].Count, 4u);
    // Two points are rolled back.
    path.AddVertex(9, 9);
    path.AddVertex(8, 8);
    path.ClosePath();
    path.FinalizePath(0, 0, false, false);
    EXPECT_EQ(path.Spans.GetSize(), 2u);
    EXPECT_EQ(path.Vertices.GetSize(), 7u);
    EXPECT_TRUE(path.StretchTo(0, 0, 1, 1).IsIdentity());
    path.Clear();
    EXPECT_EQ(path.Vertices.GetSize(), 0u);
}

namespace {

// Records what a flattener emits after a start point.
std::vector<TessPoint> Flatten(VertexPath& path, float x0, float y0, auto&& emit)
{
    path.Clear();
    path.AddVertex(x0, y0);
    emit();
    std::vector<TessPoint> pts;
    for (uint64_t i = 1; i < path.Vertices.GetSize(); ++i) pts.push_back(path.Vertices[i]);
    return pts;
}

TessPoint Cubic(const float p[8], float t)
{
    const float u = 1 - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p[0] + b * p[2] + c * p[4] + d * p[6], a * p[1] + b * p[3] + c * p[5] + d * p[7]};
}

} // namespace

TEST_F(ShapesTest, QuadraticFlattening)
{
    VertexPath path(Work.get());
    const ToleranceParams tol;
    // Control on the chord: the end point only.
    auto pts = Flatten(path, 0, 0, [&] { TessellateQuadCurve(&path, tol, 5, 0, 10, 0); });
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].x, 10);
    // Flat, control beyond the end: the point at |P0Q| / (|P0Q| + |QP1|), then the end.
    pts = Flatten(path, 0, 0, [&] { TessellateQuadCurve(&path, tol, 20, 0, 10, 0); });
    ASSERT_EQ(pts.size(), 2u);
    const float t = 20.f / 30.f;
    EXPECT_NEAR(pts[0].x, 2 * (1 - t) * t * 20 + t * t * 10, 1e-4);
    EXPECT_EQ(pts[1].x, 10);
    // A curved quadratic stays within a quarter unit of the curve and ends at its end.
    pts = Flatten(path, 0, 0, [&] { TessellateQuadCurve(&path, tol, 50, 100, 100, 0); });
    ASSERT_GT(pts.size(), 4u);
    EXPECT_EQ(pts.back().x, 100);
    EXPECT_EQ(pts.back().y, 0);
    for (const TessPoint& p : pts) {
        // Distance to the curve, sampled finely.
        float best = 1e9f;
        for (int i = 0; i <= 2000; ++i) {
            const float s = i / 2000.f, u = 1 - s;
            const float cx = 2 * u * s * 50 + s * s * 100, cy = 2 * u * s * 100;
            best = std::min(best, std::hypot(cx - p.x, cy - p.y));
        }
        EXPECT_LT(best, 0.05f);
    }
}

TEST_F(ShapesTest, CubicFlattening)
{
    VertexPath path(Work.get());
    const ToleranceParams tol;
    const float c[8] = {0, 0, 0, 100, 100, 100, 100, 0};
    auto pts = Flatten(path, 0, 0, [&] { TessellateCubicCurve(&path, tol, 0, 100, 100, 100, 100, 0); });
    ASSERT_GT(pts.size(), 4u);
    EXPECT_EQ(pts.back().x, 100);
    // The polyline through the emitted points stays within the tolerance of the curve.
    std::vector<TessPoint> poly{{0, 0}};
    poly.insert(poly.end(), pts.begin(), pts.end());
    for (int i = 0; i <= 500; ++i) {
        const TessPoint q = Cubic(c, i / 500.f);
        float best = 1e9f;
        for (size_t k = 0; k + 1 < poly.size(); ++k) {
            const float dx = poly[k + 1].x - poly[k].x, dy = poly[k + 1].y - poly[k].y;
            const float l = dx * dx + dy * dy;
            const float s = l > 0 ? std::clamp(((q.x - poly[k].x) * dx + (q.y - poly[k].y) * dy) / l, 0.f, 1.f) : 0;
            best = std::min(best, std::hypot(poly[k].x + s * dx - q.x, poly[k].y + s * dy - q.y));
        }
        EXPECT_LT(best, 1.0f);
    }
    // A closed cubic is split until flat.
    pts = Flatten(path, 0, 0, [&] { TessellateCubicCurve(&path, tol, 50, 50, -50, 50, 0, 0); });
    EXPECT_GT(pts.size(), 4u);
    EXPECT_EQ(pts.back().x, 0);
    // A curve that never flattens (a zero tolerance) still ends at its end point, bounded.
    ToleranceParams zero;
    zero.CurveTolerance = 0;
    pts = Flatten(path, 0, 0, [&] { TessellateCubicCurve(&path, zero, 0, 100, 100, 100, 100, 0); });
    EXPECT_LE(pts.size(), 4097u);
    EXPECT_EQ(pts.back().x, 100);
    EXPECT_EQ(pts.back().y, 0);
    pts = Flatten(path, 0, 0, [&] { TessellateQuadCurve(&path, zero, 50, 100, 100, 0); });
    EXPECT_LE(pts.size(), 4097u);
    EXPECT_EQ(pts.back().x, 100);
}

TEST_F(ShapesTest, CubicExtremesAndQuadApproximation)
{
    float t1, t2;
    CubicExtremes(0, 1, 2, 3, &t1, &t2);
    EXPECT_EQ(t1, -1);
    EXPECT_EQ(t2, -1);
    CubicExtremes(0, 1, 1, 0, &t1, &t2); // symmetric hump: one extremum at 0.5
    EXPECT_NEAR(std::max(t1, t2), 0.5f, 1e-5);
    CubicExtremes(0, 3, -3, 0, &t1, &t2);
    for (float t : {t1, t2}) {
        ASSERT_GT(t, 0);
        ASSERT_LT(t, 1);
        const float u = 1 - t;
        EXPECT_NEAR(3 * u * u * 3 + 6 * u * t * (-3 - 3) + 3 * t * t * (0 + 3), 0, 1e-3); // derivative
    }

    for (const auto& c : {std::array<float, 8>{0, 0, 0, 100, 100, 100, 100, 0},
                          std::array<float, 8>{0, 0, 100, 100, 0, 100, 100, 0}, // S curve: split at inflection
                          std::array<float, 8>{0, 0, 0, 0, 0, 0, 0, 0}}) {
        PagedArray<QuadPiece> quads(Work.get());
        ASSERT_TRUE(ApproximateCubicByQuads(c.data(), quads));
        ASSERT_GE(quads.GetSize(), 1u);
        EXPECT_LT(quads.GetSize(), 5000u);
        EXPECT_EQ(quads.Back().ex, c[6]);
        EXPECT_EQ(quads.Back().ey, c[7]);
        for (uint64_t i = 0; i < quads.GetSize(); ++i) {
            EXPECT_TRUE(std::isfinite(quads[i].cx) && std::isfinite(quads[i].cy));
        }
    }
}

TEST_F(ShapesTest, MatrixHelpers)
{
    const float p0[2] = {1, 2}, p1[2] = {5, 2}, p2[2] = {5, 9};
    Matrix2x4 m;
    SetParallelogramMap(&m, p0, p1, p2, p0, p1, p2);
    for (int r = 0; r < 2; ++r)
        for (int c : {0, 1, 3}) EXPECT_NEAR(m.M[r][c], Matrix2x4().M[r][c], 1e-6) << r << c;
    const float q0[2] = {0, 0}, q1[2] = {2, 1}, q2[2] = {0, 5};
    SetParallelogramMap(&m, p0, p1, p2, q0, q1, q2);
    const float* src[3] = {p0, p1, p2};
    const float* dst[3] = {q0, q1, q2};
    for (int i = 0; i < 3; ++i) {
        float x, y;
        m.TransformPoint(src[i][0], src[i][1], &x, &y);
        EXPECT_NEAR(x, dst[i][0], 1e-5);
        EXPECT_NEAR(y, dst[i][1], 1e-5);
    }
    Matrix2x4 s = Matrix2x4::Scaling(3, 4);
    EXPECT_FLOAT_EQ(s.GetXScale(), 3);
    EXPECT_FLOAT_EQ(s.GetYScale(), 4);
    s.Prepend(Matrix2x4::Translation(1, 1));
    float x, y;
    s.TransformPoint(0, 0, &x, &y);
    EXPECT_FLOAT_EQ(x, 3);
    EXPECT_FLOAT_EQ(y, 4);
}
