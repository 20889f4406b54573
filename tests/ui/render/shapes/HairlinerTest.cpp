#include "tests/ui/render/shapes/ShapesTestSupport.h"

#include <random>

#include "ui/render/shapes/Hairliner.h"

#include <set>

using namespace Vantorium::Render;

namespace {

class HairlinerTest : public ShapesTest {
protected:
    void SetUp() override
    {
        ShapesTest::SetUp();
        Heap = std::make_unique<Vantorium::LinearHeap>(Vantorium::GlobalHeap);
        H = std::make_unique<Hairliner>(Heap.get());
        H->SetToleranceParams(ToleranceParams());
    }
    void TearDown() override
    {
        H.reset();
        Heap.reset();
        ShapesTest::TearDown();
    }

    void Line(const std::vector<TessPoint>& points, bool close = false)
    {
        for (const TessPoint& p : points) H->AddVertex(p.x, p.y);
        if (close) H->ClosePath();
        H->FinalizePath(0, 0, false, false);
    }

    // The graph's vertices (not the apexes of split corners, which carry an alpha).
    std::vector<uint32_t> Opaque() const
    {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < H->GetVertexCount(); ++i)
            if (H->GetOutVertex(i).opaque == 1) out.push_back(i);
        return out;
    }

    void ExpectIndicesInRange() const
    {
        for (uint32_t t = 0; t < H->GetMeshTriangleCount(0); ++t)
            for (uint32_t v : H->GetTriangle(t).V) ASSERT_LT(v, H->GetVertexCount());
    }

    std::unique_ptr<Vantorium::LinearHeap> Heap;
    std::unique_ptr<Hairliner> H;
};

} // namespace

TEST_F(HairlinerTest, SingleLineGetsAFringeAllRound)
{
    H->StartCap = H->EndCap = StrokerTypes::Cap_Square;
    Line({{0, 0}, {10, 10}});
    H->Generate();
    ExpectIndicesInRange();
    EXPECT_EQ(Opaque().size(), 2u);
    EXPECT_EQ(H->GetGraphEdgeCount(), 1u);
    EXPECT_EQ(H->GetMeshCount(), 1u);
    // Fringe vertices lie Width from the line or, at the square ends, Width beyond them: across
    // it and on it.
    int beyondEnds = 0, onLine = 0;
    for (uint32_t i = 0; i < H->GetVertexCount(); ++i) {
        const HairlineVertex& v = H->GetOutVertex(i);
        if (v.opaque) continue;
        const float across = std::fabs(v.x - v.y) / std::sqrt(2.0f);
        const float along = (v.x + v.y) / std::sqrt(2.0f);
        EXPECT_NEAR(std::min(std::fabs(across - 0.5f), across), 0, 1e-4f);
        onLine += across < 1e-4f;
        if (along < -1e-4f || along > std::sqrt(200.0f) + 1e-4f) {
            ++beyondEnds;
            EXPECT_NEAR(std::min(std::fabs(along + 0.5f), std::fabs(along - std::sqrt(200.0f) - 0.5f)), 0, 1e-4f);
        }
    }
    EXPECT_EQ(beyondEnds, 6);
    EXPECT_EQ(onLine, 2);
}

TEST_F(HairlinerTest, CrossingLinesShareOneVertexAmongFourFaces)
{
    Line({{0, 0}, {10, 10}});
    Line({{10, 0}, {0, 10}});
    H->Generate();
    ExpectIndicesInRange();
    const auto opaque = Opaque();
    ASSERT_EQ(opaque.size(), 5u);
    EXPECT_EQ(H->GetGraphEdgeCount(), 4u);
    int centre = -1;
    for (uint32_t i : opaque)
        if (std::fabs(H->GetOutVertex(i).x - 5) < 1e-4f && std::fabs(H->GetOutVertex(i).y - 5) < 1e-4f) centre = int(i);
    ASSERT_GE(centre, 0);
    // Fringes wrap each of the four angles between the arms around the shared vertex.
    std::set<int> wedges;
    for (uint32_t t = 0; t < H->GetMeshTriangleCount(0); ++t) {
        const AATriangle& tri = H->GetTriangle(t);
        if (tri.V[0] != uint32_t(centre) && tri.V[1] != uint32_t(centre) && tri.V[2] != uint32_t(centre)) continue;
        for (uint32_t v : tri.V) {
            const HairlineVertex& p = H->GetOutVertex(v);
            if (p.opaque == 1) continue;
            const float dx = p.x - 5, dy = p.y - 5;
            wedges.insert(std::fabs(dx) > std::fabs(dy) ? (dx > 0 ? 0 : 1) : (dy > 0 ? 2 : 3));
        }
    }
    EXPECT_EQ(wedges.size(), 4u);
}

TEST_F(HairlinerTest, ClosedSquareFadesToBothSides)
{
    Line({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    H->Generate();
    ExpectIndicesInRange();
    EXPECT_EQ(Opaque().size(), 4u);
    EXPECT_EQ(H->GetGraphEdgeCount(), 4u);
    // Outside, each corner split: the mitre and the ends of both sides' fringes, and an apex half
    // the fringe out on the diagonal, as opaque as a right angle's corner pixel is covered (a
    // quarter). Inside, the mitre, the two points on the lines where the other side's fringe
    // ends (solid), and an apex between the mitre and the corner at three quarters.
    int inside = 0, outside = 0, apexes = 0, innerApexes = 0, solid = 0;
    for (uint32_t i = 0; i < H->GetVertexCount(); ++i) {
        const HairlineVertex& v = H->GetOutVertex(i);
        if (v.opaque == 1) continue;
        const float dx = std::fabs(v.x - 5), dy = std::fabs(v.y - 5), d = std::max(dx, dy);
        if (v.opaque >> 8 == 255) {
            ++solid;
            EXPECT_NEAR(d, 5, 1e-4f);
            EXPECT_NEAR(std::min(dx, dy), 4.5f, 1e-4f);
        } else if (v.opaque >> 8 == 191) {
            ++innerApexes;
            EXPECT_NEAR(dx, 4.75f, 1e-4f);
            EXPECT_NEAR(dy, 4.75f, 1e-4f);
        } else if (v.opaque) {
            ++apexes;
            EXPECT_EQ(v.opaque >> 8, 64u);
            EXPECT_NEAR(dx, 5.25f, 1e-4f);
            EXPECT_NEAR(dy, 5.25f, 1e-4f);
        } else if (std::fabs(d - 4.5f) < 1e-4f) {
            ++inside;
        } else if (std::fabs(d - 5.5f) < 1e-4f) {
            ++outside;
        } else {
            ADD_FAILURE() << v.x << "," << v.y;
        }
    }
    EXPECT_EQ(inside, 4);
    EXPECT_EQ(outside, 12);
    EXPECT_EQ(apexes, 4);
    EXPECT_EQ(innerApexes, 4);
    EXPECT_EQ(solid, 8);
}

TEST_F(HairlinerTest, ScanlineSnappingAndEmptyInput)
{
    H->Generate();
    EXPECT_EQ(H->GetMeshCount(), 0u);
    Line({{3, 3}}); // one point: dropped
    H->Generate();
    EXPECT_EQ(H->GetMeshCount(), 0u);
    EXPECT_EQ(H->GetVertexCount(), 0u);

    H->Clear();
    Line({{0, 100}, {10, 100.0005f}});
    H->Generate();
    const auto opaque = Opaque();
    ASSERT_EQ(opaque.size(), 2u);
    EXPECT_EQ(H->GetOutVertex(opaque[0]).y, H->GetOutVertex(opaque[1]).y);

    // NaN points never enter; a second Generate gives the same mesh.
    H->Clear();
    H->AddVertex(NAN, 1);
    Line({{0, 0}, {5, 8}, {9, 1}});
    H->Generate();
    const uint32_t vertices = H->GetVertexCount(), triangles = H->GetMeshTriangleCount(0);
    EXPECT_EQ(Opaque().size(), 3u);
    H->Generate();
    EXPECT_EQ(H->GetVertexCount(), vertices);
    EXPECT_EQ(H->GetMeshTriangleCount(0), triangles);
    EXPECT_FALSE(H->OverBudget());

    for (float width : {NAN, INFINITY}) {
        H->Width = width;
        H->Generate();
        EXPECT_EQ(H->GetVertexCount(), 0u);
        EXPECT_EQ(H->GetMeshCount(), 0u);
    }
    H->Width = 0.5f;
    H->Generate();
    TessMesh mesh;
    H->GetMesh(0, &mesh);
    std::vector<TessVertex> out(vertices);
    ASSERT_EQ(H->GetVertices(&mesh, out.data(), vertices), vertices);
    // Graph vertices opaque, fringe ones transparent, a split corner's apex with its own alpha.
    for (uint32_t i = 0; i < vertices; ++i) {
        const uint32_t opaque = H->GetOutVertex(i).opaque;
        EXPECT_EQ(VertexAlpha(out[i].Flags), opaque == 1 ? 255u : opaque >> 8);
    }
}

TEST_F(HairlinerTest, TangledLinesStayInRange)
{
    // A star of lines through shared and nearly shared points, with horizontals and turns.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(0, 12);
    for (int round = 0; round < 20; ++round) {
        H->Clear();
        for (int p = 0; p < 6; ++p) {
            std::vector<TessPoint> pts;
            for (int k = 0; k < 5; ++k) pts.push_back({float(coord(rng)), float(coord(rng))});
            Line(pts, p % 2 == 0);
        }
        H->Generate();
        ExpectIndicesInRange();
        for (uint32_t i = 0; i < H->GetVertexCount(); ++i) {
            const HairlineVertex& v = H->GetOutVertex(i);
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
            EXPECT_GE(v.x, -6);
            EXPECT_LE(v.x, 18);
        }
    }
}

TEST_F(HairlinerTest, InsideCornersLeaveNoTJunctions)
{
    // An inside corner puts solid points on the lines between graph vertices; every triangle side
    // running through one, on either side of the line, must be split there.
    struct Case {
        const char* name;
        std::vector<std::vector<TessPoint>> lines;
        bool closed;
    };
    const Case cases[] = {
        {"open right angle", {{{0, 0}, {10, 0}, {10, 10}}}, false},
        {"open acute turn", {{{0, 0}, {12, 1}, {2, 7}}}, false},
        {"closed triangle", {{{1, 1}, {13, 2}, {4, 11}}}, true},
        {"closed square", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, true},
        {"cross with a bent arm", {{{0, 0}, {10, 10}, {14, 3}}, {{10, 0}, {0, 10}}}, false},
        {"zigzag", {{{0, 0}, {4, 6}, {8, 0}, {12, 6}, {16, 0}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        H->Clear();
        for (const auto& l : c.lines) Line(l, c.closed);
        H->Generate();
        ExpectIndicesInRange();
        int solid = 0;
        for (uint32_t i = 0; i < H->GetVertexCount(); ++i) solid += H->GetOutVertex(i).opaque >> 8 == 255;
        EXPECT_GT(solid, 0);
        for (uint32_t t = 0; t < H->GetMeshTriangleCount(0); ++t) {
            const AATriangle& tri = H->GetTriangle(t);
            for (int k = 0; k < 3; ++k) {
                const HairlineVertex &a = H->GetOutVertex(tri.V[k]), &b = H->GetOutVertex(tri.V[(k + 1) % 3]);
                const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, len2 = dx * dx + dy * dy;
                if (len2 < 1e-8) continue;
                for (uint32_t i = 0; i < H->GetVertexCount(); ++i) {
                    const HairlineVertex& p = H->GetOutVertex(i);
                    const double px = double(p.x) - a.x, py = double(p.y) - a.y;
                    const double along = (px * dx + py * dy) / len2, across = (px * dy - py * dx) / std::sqrt(len2);
                    if (std::fabs(across) < 1e-4 && along * std::sqrt(len2) > 1e-4 && (1 - along) * std::sqrt(len2) > 1e-4)
                        ADD_FAILURE() << "vertex " << i << " (" << p.x << ", " << p.y << ") inside side of triangle "
                                      << t;
                }
            }
        }
    }
}
