#include "tests/ui/render/shapes/ShapesTestSupport.h"

#include "ui/render/shapes/StrokerAA.h"

#include <numeric>

using namespace Vantorium::Render;

namespace {

class StrokerAATest : public ShapesTest {
protected:
    void SetUp() override
    {
        ShapesTest::SetUp();
        Heap = std::make_unique<Vantorium::LinearHeap>(Vantorium::GlobalHeap);
        S = std::make_unique<StrokerAA>(Heap.get());
        S->SetToleranceParams(ToleranceParams());
    }
    void TearDown() override
    {
        S.reset();
        Heap.reset();
        ShapesTest::TearDown();
    }

    void Stroke(const std::vector<TessPoint>& points, bool close = false)
    {
        for (const TessPoint& p : points) S->AddVertex(p.x, p.y);
        if (close) S->ClosePath();
        S->FinalizePath(0, 0, false, false);
    }

    void ExpectIndicesInRange()
    {
        for (uint32_t t = 0; t < S->GetMeshTriangleCount(0); ++t)
            for (uint32_t v : S->GetTriangle(t).V) ASSERT_LT(v, S->GetVertexCount()) << "triangle " << t;
    }

    static double DistanceToPolyline(const std::vector<TessPoint>& path, bool closed, float x, float y)
    {
        double best = 1e30;
        const size_t segments = closed ? path.size() : path.size() - 1;
        for (size_t i = 0; i < segments; ++i) {
            const TessPoint a = path[i], b = path[(i + 1) % path.size()];
            const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
            const double t = std::clamp(l > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / l : 0.0, 0.0, 1.0);
            best = std::min(best, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
        }
        return best;
    }

    std::unique_ptr<Vantorium::LinearHeap> Heap;
    std::unique_ptr<StrokerAA> S;
};

} // namespace

TEST_F(StrokerAATest, StraightSegmentBandAndFlatCaps)
{
    S->SolidWidthLeft = S->SolidWidthRight = 1;
    S->EdgeWidthLeft = S->EdgeWidthRight = 0.95f;
    S->StartCap = S->EndCap = StrokerTypes::Cap_None;
    EXPECT_EQ(S->GetMeshCount(), 0u);
    Stroke({{0, 0}, {10, 0}});
    // Band: 8 vertices, 6 triangles; each cap fringe 6 vertices and 10 triangles (its two corner
    // squares fanned round their middles).
    EXPECT_EQ(S->GetVertexCount(), 20u);
    EXPECT_EQ(S->GetMeshTriangleCount(0), 26u);
    EXPECT_EQ(S->GetMeshCount(), 1u);
    ExpectIndicesInRange();
    // Each cap's ramp straddles its end as the sides' ramps straddle theirs: opaque half the
    // edge width short of the end, transparent half of it beyond. The middle of each corner
    // square, where both ramps are halfway, draws a quarter of the ink.
    const float h = 0.95f / 2;
    int middles = 0;
    for (uint32_t i = 0; i < S->GetVertexCount(); ++i) {
        const AAVertex& v = S->GetOutVertex(i);
        if (v.opaque > 1) {
            EXPECT_EQ(v.opaque >> 8, 64) << i;
            EXPECT_NEAR(std::fabs(v.y), 1 + h, 1e-5) << i;
            EXPECT_NEAR(std::min(std::fabs(v.x), std::fabs(v.x - 10)), 0, 1e-5) << i;
            ++middles;
        } else if (v.opaque) {
            EXPECT_NEAR(std::fabs(v.y), 1, 1e-5) << i;
            EXPECT_NEAR(std::min(std::fabs(v.x - h), std::fabs(v.x - (10 - h))), 0, 1e-5) << i;
        } else {
            const bool side = std::fabs(std::fabs(v.y) - 1.95f) < 1e-5f;
            const bool cap = std::min(std::fabs(v.x + h), std::fabs(v.x - (10 + h))) < 1e-5f;
            EXPECT_TRUE(side || cap) << i << ": " << v.x << "," << v.y;
            EXPECT_GE(v.x, -h - 1e-5f) << i;
            EXPECT_LE(v.x, 10 + h + 1e-5f) << i;
        }
    }
    EXPECT_EQ(middles, 4);
}

TEST_F(StrokerAATest, VerticesLieAtTheSolidAndTotalWidths)
{
    // A bent run with round joins: opaque vertices at the solid width from the centre line,
    // transparent ones at solid + edge width; the inner points of an arc a little further out
    // (under a tenth), where its chords hold the arc's area.
    S->SolidWidthLeft = S->SolidWidthRight = 2;
    S->EdgeWidthLeft = S->EdgeWidthRight = 0.95f;
    S->LineJoin = StrokerTypes::Join_Round;
    S->StartCap = S->EndCap = StrokerTypes::Cap_Round;
    const std::vector<TessPoint> path = {{0, 0}, {20, 0}, {30, 15}, {10, 30}};
    Stroke(path);
    ExpectIndicesInRange();
    int opaque = 0, transparent = 0;
    for (uint32_t i = 0; i < S->GetVertexCount(); ++i) {
        const AAVertex& v = S->GetOutVertex(i);
        const double d = DistanceToPolyline(path, false, v.x, v.y);
        if (v.opaque) {
            EXPECT_LE(d, 2 * 1.1) << i;
            ++opaque;
        } else {
            EXPECT_LE(d, 2.95 * 1.1) << i;
            EXPECT_GE(d, 2 - 1e-3) << i;
            ++transparent;
        }
    }
    EXPECT_GT(opaque, 8);
    EXPECT_GT(transparent, 8);

    // Through the mesh interface: flags 2 opaque, 0 transparent, the vertex styles.
    TessMesh mesh;
    S->GetMesh(0, &mesh);
    EXPECT_EQ(mesh.VertexCount, S->GetVertexCount());
    std::vector<TessVertex> out(mesh.VertexCount + 4);
    uint32_t got = S->GetVertices(&mesh, out.data(), 5);
    got += S->GetVertices(&mesh, out.data() + got, uint32_t(out.size()));
    ASSERT_EQ(got, S->GetVertexCount());
    for (uint32_t i = 0; i < got; ++i) {
        EXPECT_EQ(out[i].Flags, S->GetOutVertex(i).opaque ? 2 : 0);
        EXPECT_EQ(out[i].Styles[0], 1);
    }
    std::vector<uint16_t> indices(3 * S->GetMeshTriangleCount(0));
    S->GetTrianglesI16(0, indices.data(), 0, S->GetMeshTriangleCount(0));
    EXPECT_EQ(indices[3], S->GetTriangle(1).V[0]);
}

TEST_F(StrokerAATest, MeshReadsInPiecesAcrossPages)
{
    // A mesh of several storage pages read in pieces that start and end inside them gives back
    // every vertex and triangle as stored.
    S->SolidWidthLeft = S->SolidWidthRight = 1;
    S->EdgeWidthLeft = S->EdgeWidthRight = 0.95f;
    S->LineJoin = StrokerTypes::Join_Round;
    std::vector<TessPoint> path;
    for (int i = 0; i < 120; ++i) path.push_back({float(i * 6), float(i % 2 ? 9 : 0)});
    Stroke(path);
    const uint32_t vertices = S->GetVertexCount(), triangles = S->GetMeshTriangleCount(0);
    ASSERT_GT(vertices, 3 * 256u);
    ASSERT_GT(triangles, 3 * 256u);
    TessMesh mesh;
    S->GetMesh(0, &mesh);
    std::vector<TessVertex> out(vertices);
    uint32_t got = 0;
    for (uint32_t n; (n = S->GetVertices(&mesh, out.data() + got, std::min(100u, vertices - got))) != 0;) got += n;
    ASSERT_EQ(got, vertices);
    for (uint32_t i = 0; i < vertices; ++i) {
        EXPECT_EQ(out[i].x, S->GetOutVertex(i).x) << i;
        EXPECT_EQ(out[i].y, S->GetOutVertex(i).y) << i;
    }
    std::vector<uint16_t> indices(3 * triangles + 3, 0xABCD);
    for (uint32_t t = 0; t < triangles; t += 77) S->GetTrianglesI16(0, indices.data() + 3 * t, t, 77);
    for (uint32_t t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(indices[3 * t + k], uint16_t(S->GetTriangle(t).V[k])) << t;
    EXPECT_EQ(indices[3 * triangles], 0xABCD); // nothing past the last triangle
}

TEST_F(StrokerAATest, WideRoundJoinPointsStayOnTheirCircle)
{
    // A wide round join at the most steps: its arc points, turned step by step, sit evenly on
    // one circle (the inner ones moved out alike) to well under a 256th of a pixel, and the arc
    // ends where the outgoing side starts. Both sides, turning either way.
    for (const float turn : {-170.0f, 170.0f}) {
        SCOPED_TRACE(testing::Message() << "turning " << turn << " degrees");
        S->Clear();
        S->SolidWidthLeft = S->SolidWidthRight = 2000;
        S->EdgeWidthLeft = S->EdgeWidthRight = 1;
        S->LineJoin = StrokerTypes::Join_Round;
        S->StartCap = S->EndCap = StrokerTypes::Cap_None;
        S->CurveTolerance = 0.01f;
        const double a = turn * 3.14159265358979 / 180;
        Stroke({{-5000, 0}, {0, 0}, {float(5000 * std::cos(a)), float(5000 * std::sin(a))}});
        // The outer ring's points round the joint, further than the band's sides reach there.
        std::vector<double> radii, angles;
        for (uint32_t i = 0; i < S->GetVertexCount(); ++i) {
            const AAVertex& v = S->GetOutVertex(i);
            const double r = std::hypot(double(v.x), double(v.y));
            if (v.opaque || std::abs(r - 2001) > 20) continue;
            radii.push_back(r);
            angles.push_back(std::atan2(double(v.y), double(v.x)));
        }
        ASSERT_GE(radii.size(), 40u);
        std::vector<double> inner;
        for (double r : radii)
            if (r > 2001 + 1e-2) inner.push_back(r);
        ASSERT_GE(inner.size(), 30u);
        const auto [lo, hi] = std::minmax_element(inner.begin(), inner.end());
        EXPECT_LT(*hi - *lo, 1.0 / 1024);
        // From the arc's middle, away from where the angles wrap.
        double mx = 0, my = 0;
        for (double t : angles) mx += std::cos(t), my += std::sin(t);
        for (double& t : angles) t = std::remainder(t - std::atan2(my, mx), 2 * 3.14159265358979);
        std::sort(angles.begin(), angles.end());
        // The arc spans the turn; the ring's other points lie past its ends.
        std::vector<double> gaps;
        for (size_t i = 1; i < angles.size(); ++i)
            if (angles[i] - angles[i - 1] > 1e-4 && std::abs(angles[i]) <= std::abs(a) / 2 + 1e-6 &&
                std::abs(angles[i - 1]) <= std::abs(a) / 2 + 1e-6)
                gaps.push_back(angles[i] - angles[i - 1]);
        ASSERT_EQ(gaps.size(), size_t(StrokerTypes::kMaxArcSteps));
        const auto [g0, g1] = std::minmax_element(gaps.begin(), gaps.end());
        EXPECT_LT((*g1 - *g0) * 2001, 1.0 / 1024);
        EXPECT_NEAR(std::accumulate(gaps.begin(), gaps.end(), 0.0), std::abs(a), 1.0 / (1024 * 2001));
    }
}

TEST_F(StrokerAATest, RoundEndsHoldTheirArea)
{
    // A straight run with round caps, its alpha summed over the mesh: the band's ramps hold the
    // width out to their middles, and each cap the half disc out to the middle of its ramp (plus
    // e^2/12 of a radial ramp e wide). Arc points on the circle cut every chord's segment off.
    struct Case {
        float Solid, Edge, Tolerance;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{1, 0.95f, 1}, Case{3, 0.95f, 1}, Case{3, 0.95f, 0.25f}}) {
        SCOPED_TRACE(testing::Message() << "solid " << c.Solid << ", edge " << c.Edge << ", tolerance " << c.Tolerance);
        S->Clear();
        S->SolidWidthLeft = S->SolidWidthRight = c.Solid;
        S->EdgeWidthLeft = S->EdgeWidthRight = c.Edge;
        S->StartCap = S->EndCap = StrokerTypes::Cap_Round;
        S->CurveTolerance = c.Tolerance;
        Stroke({{0, 0}, {10, 0}});
        double ink = 0;
        for (uint32_t t = 0; t < S->GetMeshTriangleCount(0); ++t) {
            const AAVertex *a = &S->GetOutVertex(S->GetTriangle(t).V[0]), *b = &S->GetOutVertex(S->GetTriangle(t).V[1]),
                           *d = &S->GetOutVertex(S->GetTriangle(t).V[2]);
            const double area = std::fabs((b->x - a->x) * (d->y - a->y) - (b->y - a->y) * (d->x - a->x)) / 2;
            ink += area * (a->opaque + b->opaque + d->opaque) / 3.0;
        }
        const double r = c.Solid + c.Edge / 2, pi = 3.14159265358979;
        const double want = 10 * 2 * r + pi * (r * r + c.Edge * c.Edge / 12);
        EXPECT_NEAR(ink, want, 0.002 * want);
    }
}

TEST_F(StrokerAATest, ZeroSolidWidthSharesOneCentreVertex)
{
    S->SolidWidthLeft = S->SolidWidthRight = 0;
    S->EdgeWidthLeft = S->EdgeWidthRight = 1;
    S->StartCap = S->EndCap = StrokerTypes::Cap_None;
    S->LineJoin = StrokerTypes::Join_Miter;
    Stroke({{0, 0}, {10, 0}, {20, 0}});
    ExpectIndicesInRange();
    int centre = 0;
    for (uint32_t i = 0; i < S->GetVertexCount(); ++i) {
        const AAVertex& v = S->GetOutVertex(i);
        if (v.opaque == 1) {
            EXPECT_EQ(v.y, 0);
            ++centre;
        } else if (!v.opaque && v.x >= 0 && v.x <= 20) {
            EXPECT_NEAR(std::fabs(v.y), 1, 1e-5);
        }
    }
    EXPECT_GE(centre, 3);
}

TEST_F(StrokerAATest, RightAngleJoins)
{
    // (0,0) -> (10,0) -> (10,10): the right side is outside the corner. Measured along the
    // bisector (1, -1)/sqrt2 from the corner: the miter reaches sqrt2 times the total width; a
    // bevel's fringe is centred on the stroke's own bevel, which cuts at 1/sqrt2 of the half
    // width (the solid width and half the fringe's), and reaches half the fringe's width beyond
    // it; the round join keeps every point at the total width from the corner, its
    // arc's inner points a little further out (under a tenth), where its chords hold its area.
    struct Case {
        const char* name;
        StrokerTypes::LineJoin join;
        float limit;
        double reach;
    };
    const double total = 1.95, solid = 1;
    const double bevel = (solid + total) / 2 / std::sqrt(2.0) + (total - solid) / 2;
    const Case cases[] = {
        {"miter", StrokerTypes::Join_Miter, 3, std::sqrt(2.0) * total},
        {"miter bevel", StrokerTypes::Join_MiterBevel, 1, bevel},
        {"bevel", StrokerTypes::Join_Bevel, 3, bevel},
        {"round", StrokerTypes::Join_Round, 3, total},
        {"clipped", StrokerTypes::Join_Miter, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S->Clear();
        S->SolidWidthLeft = S->SolidWidthRight = float(solid);
        S->EdgeWidthLeft = S->EdgeWidthRight = float(total - solid);
        S->LineJoin = c.join;
        S->MiterLimit = c.limit;
        S->StartCap = S->EndCap = StrokerTypes::Cap_None;
        S->CurveTolerance = 0.1f;
        Stroke({{0, 0}, {10, 0}, {10, 10}});
        ExpectIndicesInRange();
        double reach = 0, farthest = 0;
        for (uint32_t i = 0; i < S->GetVertexCount(); ++i) {
            const AAVertex& v = S->GetOutVertex(i);
            const double along = ((v.x - 10) - v.y) / std::sqrt(2.0);
            if (std::hypot(v.x - 10, v.y) > 4 || along <= 0) continue;
            reach = std::max(reach, along);
            farthest = std::max<double>(farthest, std::hypot(v.x - 10, v.y));
        }
        if (c.join == StrokerTypes::Join_Round) {
            EXPECT_GE(farthest, total - 1e-3);
            EXPECT_LE(farthest, total * 1.1);
        } else if (c.reach < 0) {
            // Clipped: between the bevel and the full miter.
            EXPECT_GT(reach, bevel + 1e-3);
            EXPECT_LT(reach, std::sqrt(2.0) * total - 1e-3);
        } else {
            EXPECT_NEAR(reach, c.reach, 1e-3);
        }
    }
}

TEST_F(StrokerAATest, ClosedPathsLeaveNoPlaceholder)
{
    struct Case {
        const char* name;
        StrokerTypes::LineJoin join;
        float solid;
    };
    const Case cases[] = {{"miter", StrokerTypes::Join_Miter, 1},
                          {"round", StrokerTypes::Join_Round, 3},
                          {"bevel", StrokerTypes::Join_Bevel, 1},
                          {"hairline", StrokerTypes::Join_Miter, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S->Clear();
        S->SolidWidthLeft = S->SolidWidthRight = c.solid;
        S->LineJoin = c.join;
        Stroke({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
        ASSERT_GT(S->GetMeshTriangleCount(0), 0u);
        ExpectIndicesInRange();
        // No cap: no vertex lies off the band around the square.
        for (uint32_t i = 0; i < S->GetVertexCount(); ++i) {
            const AAVertex& v = S->GetOutVertex(i);
            EXPECT_LE(DistanceToPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, v.x, v.y),
                      std::sqrt(2.0) * (c.solid + 0.5) + 1e-3);
        }
    }
    // A closed path of two points draws nothing.
    S->Clear();
    Stroke({{0, 0}, {10, 0}}, true);
    EXPECT_EQ(S->GetMeshCount(), 0u);
}

TEST_F(StrokerAATest, TurnBackPutsTheOuterPointFarOut)
{
    S->SolidWidthLeft = S->SolidWidthRight = 1;
    S->LineJoin = StrokerTypes::Join_Miter;
    S->MiterLimit = 1e6f;
    S->StartCap = S->EndCap = StrokerTypes::Cap_None;
    Stroke({{0, 0}, {10, 0}, {5, 0}});
    ExpectIndicesInRange();
    // 1024 times the distance of (10, 0) from the midpoint (2.75, 0) of its neighbours, the ends
    // without caps brought in by half the edge width to (0.25, 0) and (5.25, 0).
    bool far = false;
    for (uint32_t i = 0; i < S->GetVertexCount(); ++i) {
        const AAVertex& v = S->GetOutVertex(i);
        far |= std::fabs(v.x - (10 + 1024 * 7.25f)) < 1e-2f && std::fabs(v.y) < 1e-3f;
    }
    EXPECT_TRUE(far);
}

TEST_F(StrokerAATest, HostileWidthsAndBoundedArcs)
{
    for (float width : {NAN, INFINITY, -INFINITY}) {
        S->Clear();
        S->SolidWidthLeft = width;
        Stroke({{0, 0}, {10, 0}, {10, 10}});
        EXPECT_EQ(S->GetVertexCount(), 0u);
    }
    struct Case {
        float solid, tolerance;
    };
    for (const Case& c : {Case{1e7f, 1}, Case{1, 0}, Case{1, NAN}, Case{5, -3}}) {
        S->Clear();
        S->SolidWidthLeft = S->SolidWidthRight = c.solid;
        S->CurveTolerance = c.tolerance;
        S->LineJoin = StrokerTypes::Join_Round;
        S->StartCap = S->EndCap = StrokerTypes::Cap_Round;
        Stroke({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {50, 50}});
        ExpectIndicesInRange();
        EXPECT_LE(S->GetVertexCount(), 5u * 4 * (StrokerTypes::kMaxArcSteps + 8));
    }
}

TEST_F(StrokerAATest, StretchAndTransform)
{
    EXPECT_TRUE(S->StretchTo(0, 0, 1, 1).IsIdentity());
    S->SolidWidthLeft = S->SolidWidthRight = 1;
    S->StartCap = S->EndCap = StrokerTypes::Cap_None;
    Stroke({{10, 10}, {30, 10}});
    const AAVertex before = S->GetOutVertex(0);
    const Matrix2x4 back = S->StretchTo(0, 0, 1, 1);
    for (uint32_t i = 0; i < S->GetVertexCount(); ++i) {
        const AAVertex& v = S->GetOutVertex(i);
        EXPECT_GE(v.x, -1e-6f);
        EXPECT_LE(v.x, 1 + 1e-6f);
        EXPECT_GE(v.y, -1e-6f);
        EXPECT_LE(v.y, 1 + 1e-6f);
    }
    float x, y;
    back.TransformPoint(S->GetOutVertex(0).x, S->GetOutVertex(0).y, &x, &y);
    EXPECT_NEAR(x, before.x, 1e-4);
    EXPECT_NEAR(y, before.y, 1e-4);
    S->Transform(Matrix2x4::Translation(5, 0));
    EXPECT_NEAR(S->GetBounds()[0], 5, 1e-5);
}
