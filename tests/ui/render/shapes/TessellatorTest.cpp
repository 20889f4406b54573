#include "tests/ui/render/shapes/ShapesTestSupport.h"

#include <array>
#include <random>
#include <set>
#include <tuple>

using namespace Vantorium::Render;

namespace {

TestPath Square(float x, float y, float size, uint32_t left = 0, uint32_t right = 1)
{
    // Clockwise on screen (y down), so the inside is on the path's right.
    return {{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, left, right};
}

} // namespace

TEST_F(ShapesTest, SquareIsOnePieceOfFourVertices)
{
    Feed({Square(0, 0, 10)});
    Tess->Tessellate(false);
    EXPECT_EQ(Tess->GetPieceCount(), 1u);
    EXPECT_EQ(Tess->GetVertexCount(), 4u);
    EXPECT_EQ(Tess->GetMeshCount(), 1u);
    EXPECT_EQ(Tess->GetMeshTriangleCount(0), 2u);
    EXPECT_NEAR(AreaByStyle()[1], 100, 1e-6);
    // Every piece vertex list runs downwards with left nodes marked.
    const TessPiece& piece = Tess->GetPiece(0);
    float y = -1e30f;
    int left = 0;
    for (TessNode* n = piece.Head; n; n = n->Next) {
        const TessVertex& v = Tess->GetResultVertex(uint32_t(n->Ref) & 0x0FFFFFFF);
        EXPECT_GE(v.y, y);
        y = v.y;
        left += n->Ref < 0;
    }
    EXPECT_EQ(left, 2);
    EXPECT_EQ(piece.FirstTriangle, 0u);
    EXPECT_EQ(piece.TriangleCount, 2u);
    EXPECT_EQ(piece.Mesh, 0u);

    // A triangle is one piece of three nodes and one triangle.
    Tess->Clear();
    Feed({{{{0, 0}, {10, 5}, {0, 10}}, 0, 1}});
    Tess->Tessellate(false);
    ASSERT_EQ(Tess->GetPieceCount(), 1u);
    EXPECT_EQ(Tess->GetPiece(0).TriangleCount, 1u);
    EXPECT_NEAR(AreaByStyle()[1], 50, 1e-6);
}

TEST_F(ShapesTest, AreasPerStyleUnderBothRules)
{
    struct Case {
        const char* name;
        std::vector<TestPath> paths;
        uint32_t rule;
        std::map<uint32_t, double> area;
    };
    const TestPath figureEight{{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 0, 1};
    const Case cases[] = {
        {"overlap nonzero", {Square(0, 0, 10, 0, 1), Square(5, 5, 10, 0, 2)}, 0, {{1, 75}, {2, 100}}},
        {"overlap evenodd", {Square(0, 0, 10, 0, 1), Square(5, 5, 10, 0, 2)}, 1, {{1, 75}, {2, 100}}},
        {"same style nonzero", {Square(0, 0, 10), Square(5, 5, 10)}, 0, {{1, 175}}},
        {"same style evenodd", {Square(0, 0, 10), Square(5, 5, 10)}, 1, {{1, 150}}},
        {"figure eight nonzero", {figureEight}, 0, {{1, 50}}},
        {"figure eight evenodd", {figureEight}, 1, {{1, 50}}},
        {"hole nonzero", {Square(0, 0, 10), {{{3, 3}, {3, 7}, {7, 7}, {7, 3}}, 0, 1}}, 0, {{1, 84}}},
        {"nested evenodd", {Square(0, 0, 10), Square(3, 3, 4)}, 1, {{1, 84}}},
        {"nested nonzero", {Square(0, 0, 10), Square(3, 3, 4)}, 0, {{1, 100}}},
        {"shared edge", {Square(0, 0, 10, 0, 1), Square(10, 0, 10, 0, 3)}, 0, {{1, 100}, {3, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tess->Clear();
        Tess->SetFillRule(c.rule);
        Feed(c.paths);
        Tess->Tessellate(false);
        const auto area = AreaByStyle();
        EXPECT_EQ(area.size(), c.area.size());
        for (auto [style, want] : c.area) EXPECT_NEAR(area.count(style) ? area.at(style) : 0, want, 1e-3) << style;
        ExpectCoverage(c.paths, c.rule, -1, -1, 21, 16, 40);
        ExpectMonotonePieces();
    }
}

TEST_F(ShapesTest, FigureEightMeetsAtItsCrossing)
{
    Feed({{{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 0, 1}});
    Tess->SetFillRule(1);
    Tess->Tessellate(false);
    int atCrossing = 0;
    for (uint32_t i = 0; i < Tess->GetVertexCount(); ++i) {
        const TessVertex& v = Tess->GetResultVertex(i);
        atCrossing += std::fabs(v.x - 5) < 1e-4 && std::fabs(v.y - 5) < 1e-4;
    }
    EXPECT_GE(atCrossing, 1);
}

TEST_F(ShapesTest, RandomPolygonsMatchTheFillRule)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> coord(0, 50);
    for (int round = 0; round < 12; ++round) {
        std::vector<TestPath> paths;
        const int count = 1 + round % 3;
        for (int p = 0; p < count; ++p) {
            TestPath path;
            for (int i = 0; i < 7; ++i) path.Points.push_back({coord(rng), coord(rng)});
            path.Left = p % 2 ? 2 : 0;
            path.Right = 1 + p;
            paths.push_back(path);
        }
        for (uint32_t rule : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " rule " << rule);
            Tess->Clear();
            Tess->SetFillRule(rule);
            Feed(paths);
            Tess->Tessellate(false);
            AreaByStyle();
            ExpectCoverage(paths, rule, 0, 0, 50, 50, 30);
            ExpectMonotonePieces();
        }
    }
}

TEST_F(ShapesTest, PathInputRules)
{
    // One point, equal styles, a broken point or an out-of-range style drop a path; two points
    // with different styles make a segment.
    Tess->AddVertex(1, 1);
    Tess->FinalizePath(0, 1, false, false);
    Tess->AddVertex(1, 1);
    Tess->AddVertex(2, 5);
    Tess->FinalizePath(3, 3, false, false);
    Tess->AddVertex(1, 1);
    Tess->AddVertex(NAN, 5);
    Tess->AddVertex(2, 5);
    Tess->FinalizePath(0, 1, false, false);
    Tess->AddVertex(1, 1);
    Tess->AddVertex(2, 5);
    Tess->FinalizePath(0, 0xFFFF, false, false);
    EXPECT_EQ(Tess->GetLastX(), 0.0f); // nothing kept
    Tess->AddVertex(1, 1);
    Tess->AddVertex(2, 5);
    Tess->FinalizePath(0, 1, false, false);
    EXPECT_EQ(Tess->GetLastX(), 2.0f);
    Tess->AddVertex(1e30f, -1e30f);
    EXPECT_EQ(Tess->GetLastX(), Tessellator::kMaxCoordinate);
    EXPECT_EQ(Tess->GetLastY(), -Tessellator::kMaxCoordinate);

    Tessellator& t = *Tess;
    t.SetFillRule(2);
    EXPECT_TRUE(t.IsStrokerMode());
    EXPECT_EQ(t.GetFillRule(), 0u);
    t.SetFillRule(1);
    EXPECT_FALSE(t.IsStrokerMode());
    t.SetEdgeAAWidth(-1);
    EXPECT_FALSE(t.IsAAOn());
    ToleranceParams p;
    t.SetToleranceParams(p);
    EXPECT_EQ(t.GetSnapTolerance(), 1e-5f);
    EXPECT_EQ(t.GetEpsilon(), 0.001f);
}

TEST_F(ShapesTest, EmptyInputLeavesMeshZero)
{
    Tess->Tessellate(false);
    EXPECT_EQ(Tess->GetMeshCount(), 1u);
    EXPECT_EQ(Tess->GetMeshTriangleCount(0), 0u);
    EXPECT_EQ(Tess->GetVertexCount(), 0u);
}

TEST_F(ShapesTest, StrokerModeReducesStyles)
{
    Tess->SetFillRule(2);
    Feed({Square(0, 0, 4, 2, 5)}); // both filled: dropped
    Feed({Square(0, 0, 4, 0, 5)});
    Tess->Tessellate(false);
    const auto area = AreaByStyle();
    ASSERT_EQ(area.size(), 1u);
    EXPECT_NEAR(area.at(1), 16, 1e-6);
}

TEST_F(ShapesTest, ComplexStylesGetMeshesOfTheirOwn)
{
    // Two unit squares side by side given as shape edges: the left outline, the shared edge and
    // the right outline, each with the styles on its two sides.
    auto feed = [this](uint32_t left, bool leftComplex, uint32_t right, bool rightComplex) {
        for (auto [x, y] : {std::pair{10, 0}, {0, 0}, {0, 10}, {10, 10}}) Tess->AddVertex(float(x), float(y));
        Tess->FinalizePath(left, 0, leftComplex, false);
        Tess->AddVertex(10, 0);
        Tess->AddVertex(10, 10);
        Tess->FinalizePath(right, left, rightComplex, leftComplex);
        for (auto [x, y] : {std::pair{10, 0}, {20, 0}, {20, 10}, {10, 10}}) Tess->AddVertex(float(x), float(y));
        Tess->FinalizePath(0, right, false, rightComplex);
    };
    // Complex 3 next to solid 1: one extra mesh that also takes style 1's interior.
    feed(1, false, 3, true);
    Tess->Tessellate(false);
    ASSERT_EQ(Tess->GetMeshCount(), 2u);
    TessMesh m;
    Tess->GetMesh(1, &m);
    EXPECT_EQ(m.MeshIdx, 1u);
    EXPECT_EQ(m.Style1, 3u);
    EXPECT_EQ(m.Style2, 0u);
    EXPECT_EQ(m.Flags1 & 0x8000, 0x8000u);
    EXPECT_EQ(m.Flags2, 0u);
    EXPECT_EQ(Tess->GetMeshTriangleCount(0), 0u);
    EXPECT_EQ(Tess->GetMeshTriangleCount(1), 4u);
    auto area = AreaByStyle();
    EXPECT_NEAR(area[1], 100, 1e-6);
    EXPECT_NEAR(area[3], 100, 1e-6);

    // Two complex styles sharing an edge: one two-texture mesh.
    Tess->Clear();
    feed(2, true, 4, true);
    Tess->Tessellate(false);
    ASSERT_EQ(Tess->GetMeshCount(), 2u);
    Tess->GetMesh(1, &m);
    EXPECT_EQ(m.Style1, 4u);
    EXPECT_EQ(m.Style2, 2u);
    EXPECT_EQ(m.Flags1 & 0x8000, 0x8000u);
    EXPECT_EQ(m.Flags2, 0x8000u);
    area = AreaByStyle();
    EXPECT_NEAR(area[2], 100, 1e-6);
    EXPECT_NEAR(area[4], 100, 1e-6);

    // Without complex styles everything lands in mesh 0.
    Tess->Clear();
    feed(2, false, 4, false);
    Tess->Tessellate(false);
    EXPECT_EQ(Tess->GetMeshCount(), 1u);
    EXPECT_EQ(Tess->GetMeshTriangleCount(0), 4u);
}

TEST_F(ShapesTest, VerticesComeInChunksAndIndicesStayInTheirMesh)
{
    // A comb of 150 teeth: 600 vertices in mesh 0.
    TestPath comb;
    for (int i = 0; i < 150; ++i) {
        comb.Points.push_back({float(i * 4), 0});
        comb.Points.push_back({float(i * 4 + 2), 10});
    }
    comb.Points.push_back({600, 0});
    comb.Points.push_back({600, 20});
    comb.Points.push_back({0, 20});
    Feed({comb});
    Tess->Tessellate(false);
    const uint32_t count = Tess->GetMeshVertexCount(0);
    ASSERT_GT(count, 256u);
    TessMesh cursor;
    Tess->GetMesh(0, &cursor);
    std::vector<TessVertex> out(256);
    uint32_t total = 0, expectIdx = 0;
    for (uint32_t got; (got = Tess->GetVertices(&cursor, out.data(), 256)) != 0; total += got) {
        EXPECT_TRUE(got == 256 || total + got == count);
        for (uint32_t i = 0; i < got; ++i) EXPECT_EQ(out[i].Idx, expectIdx++);
    }
    EXPECT_EQ(total, count);
    std::vector<uint16_t> tris(3 * Tess->GetMeshTriangleCount(0));
    Tess->GetTrianglesI16(0, tris.data(), 0, Tess->GetMeshTriangleCount(0));
    for (uint16_t i : tris) EXPECT_LT(i, count);
}

TEST_F(ShapesTest, StretchToFitsTheBoundsAndReturnsTheInverse)
{
    Feed({Square(2, 4, 10)});
    Tess->Tessellate(false);
    const Matrix2x4 inverse = Tess->StretchTo(0, 0, 1, 1);
    float minX = 1e9f, maxX = -1e9f;
    for (uint32_t i = 0; i < Tess->GetVertexCount(); ++i) {
        minX = std::min(minX, Tess->GetResultVertex(i).x);
        maxX = std::max(maxX, Tess->GetResultVertex(i).x);
    }
    EXPECT_NEAR(minX, 0, 1e-6);
    EXPECT_NEAR(maxX, 1, 1e-6);
    float x, y;
    inverse.TransformPoint(1, 1, &x, &y);
    EXPECT_NEAR(x, 12, 1e-5);
    EXPECT_NEAR(y, 14, 1e-5);

    // A result without width stays where it is.
    Tess->Clear();
    Tess->Tessellate(false);
    EXPECT_TRUE(Tess->StretchTo(0, 0, 1, 1).IsIdentity());
}

TEST_F(ShapesTest, HugeMeshesSplitUnderTheVertexLimit)
{
    // A 2 x 50,000 grid of cells in one style: 100,000 vertices.
    TestPath ladder;
    const int n = 50000;
    for (int i = 0; i < n; ++i) ladder.Points.push_back({0, float(i)});
    for (int i = n - 1; i >= 0; --i) ladder.Points.push_back({float(1 + (i % 2)), float(i)});
    Feed({{ladder.Points, 1, 0}});
    Tess->Tessellate(true);
    ASSERT_GE(Tess->GetVertexCount(), 100000u);
    EXPECT_GE(Tess->GetMeshCount(), 3u);
    double area = 0;
    for (uint32_t m = 0; m < Tess->GetMeshCount(); ++m) {
        EXPECT_LE(Tess->GetMeshVertexCount(m), 65534u);
        std::vector<uint16_t> tris(3 * Tess->GetMeshTriangleCount(m));
        Tess->GetTrianglesI16(m, tris.data(), 0, Tess->GetMeshTriangleCount(m));
        for (uint16_t i : tris) EXPECT_LT(i, Tess->GetMeshVertexCount(m));
    }
    area = 0;
    for (auto [s, a] : AreaByStyle()) area += a;
    EXPECT_NEAR(area, 1.5 * (n - 1), 1e-2 * n);
}

TEST_F(ShapesTest, HostileInputEndsBoundedOrEmpty)
{
    // Many long crossing segments: the crossing count stays within the budget or the result is empty.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> c(-1e9f, 1e9f);
    for (int i = 0; i < 300; ++i) {
        Tess->AddVertex(c(rng), c(rng));
        Tess->AddVertex(c(rng), c(rng));
        Tess->AddVertex(c(rng), c(rng));
        Tess->FinalizePath(0, 1 + i % 3, false, false);
    }
    Tess->Tessellate(false);
    for (uint32_t m = 0; m < Tess->GetMeshCount(); ++m) {
        std::vector<uint16_t> tris(3 * Tess->GetMeshTriangleCount(m));
        Tess->GetTrianglesI16(m, tris.data(), 0, Tess->GetMeshTriangleCount(m));
        for (uint16_t i : tris) EXPECT_LT(i, Tess->GetMeshVertexCount(m));
    }
    EXPECT_LE(Tess->GetVertexCount(), Tessellator::kMaxResultVertices);

    // 1,500 segments that all cross each other: past the crossing budget, an empty result.
    Tess->Clear();
    for (int i = 0; i < 1500; ++i) {
        Tess->AddVertex(float(i), 0);
        Tess->AddVertex(float(1500 - i), 1500);
        Tess->FinalizePath(0, 1, false, false);
    }
    Tess->Tessellate(false);
    EXPECT_TRUE(Tess->OverBudget());
    EXPECT_EQ(Tess->GetMeshCount(), 1u);
    EXPECT_EQ(Tess->GetMeshTriangleCount(0), 0u);
    EXPECT_EQ(Tess->GetVertexCount(), 0u);
    // The next shape starts afresh.
    Tess->Clear();
    Feed({Square(0, 0, 3)});
    Tess->Tessellate(false);
    EXPECT_FALSE(Tess->OverBudget());
    EXPECT_EQ(Tess->GetMeshTriangleCount(0), 2u);
}

TEST_F(ShapesTest, NearlyEqualLevelsSnapUnderTheTolerance)
{
    // A quad whose top corners differ in y by far less than the default relative tolerance.
    const TestPath quad{{{0, 1000}, {10, 1000.001f}, {10, 1010}, {0, 1010}}, 0, 1};
    for (float snap : {1e-5f, 0.0f}) {
        SCOPED_TRACE(snap);
        ToleranceParams p;
        p.VertexSnap = snap;
        Tess->Clear();
        Tess->SetToleranceParams(p);
        Feed({quad});
        Tess->Tessellate(false);
        std::set<float> ys;
        for (uint32_t i = 0; i < Tess->GetVertexCount(); ++i) ys.insert(Tess->GetResultVertex(i).y);
        EXPECT_EQ(ys.size(), snap > 0 ? 2u : 3u);
    }
}

namespace {

struct MeshView {
    std::vector<TessVertex> Vertices;       // in mesh order
    std::vector<std::array<uint16_t, 3>> Triangles;
};

// A mesh as the caller reads it: vertices in chunks, triangles as 16-bit local indices.
MeshView ReadMesh(Tessellator& tess, uint32_t mesh)
{
    MeshView view;
    TessMesh cursor;
    tess.GetMesh(mesh, &cursor);
    TessVertex chunk[64];
    for (uint32_t got; (got = tess.GetVertices(&cursor, chunk, 64)) != 0;)
        view.Vertices.insert(view.Vertices.end(), chunk, chunk + got);
    std::vector<uint16_t> idx(3 * tess.GetMeshTriangleCount(mesh));
    tess.GetTrianglesI16(mesh, idx.data(), 0, tess.GetMeshTriangleCount(mesh));
    for (size_t i = 0; i < idx.size(); i += 3) view.Triangles.push_back({idx[i], idx[i + 1], idx[i + 2]});
    return view;
}

double Cross2(const TessVertex& a, const TessVertex& b, const TessVertex& c)
{
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

bool Opaque(const TessVertex& v) { return (v.Flags & 3) == 2; }

} // namespace

TEST_F(ShapesTest, FillAntiAliasingOfASquare)
{
    Tess->SetEdgeAAWidth(0.5f);
    Feed({Square(0, 0, 10)});
    Tess->Tessellate(false);
    ASSERT_EQ(Tess->GetMeshCount(), 1u);
    const MeshView m = ReadMesh(*Tess, 0);
    // Inner vertices 0.5 in from both edges, opaque; outer ones as far out, transparent: at each
    // corner the mitre and one beyond each side. The corners themselves have a quarter's alpha,
    // the share of a pixel centred on one that the square covers.
    std::set<std::pair<float, float>> inner, outer, corners;
    for (const TessVertex& v : m.Vertices) {
        EXPECT_EQ(v.Styles[0], 1u);
        const uint8_t alpha = VertexAlpha(v.Flags);
        EXPECT_TRUE(alpha == 0 || alpha == 64 || alpha == 255) << int(alpha);
        (alpha == 255 ? inner : alpha == 0 ? outer : corners).insert({v.x, v.y});
    }
    const std::set<std::pair<float, float>> wantInner{{0.5f, 0.5f}, {9.5f, 0.5f}, {9.5f, 9.5f}, {0.5f, 9.5f}};
    const std::set<std::pair<float, float>> wantOuter{
        {-0.5f, -0.5f}, {0.5f, -0.5f},  {-0.5f, 0.5f}, {10.5f, -0.5f}, {9.5f, -0.5f}, {10.5f, 0.5f},
        {10.5f, 10.5f}, {9.5f, 10.5f}, {10.5f, 9.5f}, {-0.5f, 10.5f}, {0.5f, 10.5f},  {-0.5f, 9.5f}};
    const std::set<std::pair<float, float>> wantCorners{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(inner, wantInner);
    EXPECT_EQ(outer, wantOuter);
    EXPECT_EQ(corners, wantCorners);
    EXPECT_EQ(m.Vertices.size(), 20u);
    // Two interior triangles, a two-triangle fringe per side running from opaque to clear, and a
    // fan of four round each corner.
    ASSERT_EQ(m.Triangles.size(), 26u);
    double area = 0;
    int interior = 0;
    std::map<int, int> fringePerSide, fanPerCorner; // sides 0 top, 1 right, 2 bottom, 3 left
    for (const auto& t : m.Triangles) {
        const TessVertex &a = m.Vertices[t[0]], &b = m.Vertices[t[1]], &c = m.Vertices[t[2]];
        EXPECT_GT(Cross2(a, b, c), 0);
        area += Cross2(a, b, c) / 2;
        int opaque = 0, corner = -1;
        for (const TessVertex* v : {&a, &b, &c}) {
            opaque += VertexAlpha(v->Flags) == 255;
            if (corners.count({v->x, v->y})) corner = int(v->x > 5) + 2 * int(v->y > 5);
        }
        if (corner >= 0) {
            ++fanPerCorner[corner];
            continue;
        }
        if (opaque == 3) {
            ++interior;
            continue;
        }
        EXPECT_GE(opaque, 1);
        const float cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
        const float d[4] = {cy, 10 - cx, 10 - cy, cx};
        ++fringePerSide[int(std::min_element(d, d + 4) - d)];
    }
    EXPECT_EQ(interior, 2);
    EXPECT_EQ(fringePerSide, (std::map<int, int>{{0, 2}, {1, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(fanPerCorner, (std::map<int, int>{{0, 4}, {1, 4}, {2, 4}, {3, 4}}));
    EXPECT_NEAR(area, 11.0 * 11.0, 1e-3);
}

TEST_F(ShapesTest, FillAntiAliasingBlendsTwoStylesAcrossASeam)
{
    // Two squares of styles 1 and 2 sharing the edge x = 10, given as shape edges; style 2 solid,
    // then complex (its mesh then also takes style 1, and its side of the seam fades to style 1).
    for (bool complex : {false, true}) {
        SCOPED_TRACE(complex);
        Tess->Clear();
        Tess->SetEdgeAAWidth(0.5f);
        for (auto [x, y] : {std::pair{10, 0}, {0, 0}, {0, 10}, {10, 10}}) Tess->AddVertex(float(x), float(y));
        Tess->FinalizePath(1, 0, false, false);
        Tess->AddVertex(10, 0);
        Tess->AddVertex(10, 10);
        Tess->FinalizePath(2, 1, complex, false);
        for (auto [x, y] : {std::pair{10, 0}, {20, 0}, {20, 10}, {10, 10}}) Tess->AddVertex(float(x), float(y));
        Tess->FinalizePath(0, 2, false, complex);
        Tess->Tessellate(false);
        ASSERT_EQ(Tess->GetMeshCount(), complex ? 2u : 1u);
        const uint32_t mesh = complex ? 1 : 0;
        if (complex) EXPECT_EQ(Tess->GetMeshTriangleCount(0), 0u);
        const MeshView m = ReadMesh(*Tess, mesh);
        int seam = 0;
        double area = 0;
        for (const auto& t : m.Triangles) {
            const TessVertex &a = m.Vertices[t[0]], &b = m.Vertices[t[1]], &c = m.Vertices[t[2]];
            EXPECT_GE(Cross2(a, b, c), 0);
            area += Cross2(a, b, c) / 2;
            std::set<uint32_t> styles{a.Styles[0], b.Styles[0], c.Styles[0]};
            const bool inBand = std::max({a.x, b.x, c.x}) <= 10.5f && std::min({a.x, b.x, c.x}) >= 9.5f;
            if (styles.size() != 2 || !Opaque(a) || !Opaque(b) || !Opaque(c) || !inBand) continue;
            ++seam;
            for (const TessVertex* v : {&a, &b, &c})
                if (complex && v->Styles[0] == 2) {
                    EXPECT_EQ(v->Flags, 42u);
                    EXPECT_EQ(v->Styles[1], 1u);
                }
        }
        EXPECT_EQ(seam, 2);
        // No transparent fringe along the shared edge.
        for (const TessVertex& v : m.Vertices)
            if (!Opaque(v)) EXPECT_FALSE(v.x > 9 && v.x < 11 && v.y > 1 && v.y < 9) << v.x << "," << v.y;
        EXPECT_NEAR(area, 21.0 * 11.0, 1e-3);
    }
}

TEST_F(ShapesTest, FillAntiAliasingLeavesNoInvertedInnerTriangle)
{
    // Slivers thinner than the fringe, spikes and random polygons: every interior triangle (all
    // corners opaque, one style) keeps its turn or collapses onto the outline.
    std::vector<std::vector<TestPath>> shapes = {
        {{{{0, 0}, {40, 0.4f}, {0, 0.8f}}, 0, 1}},
        {{{{0, 0}, {10, 0}, {10, 0.6f}, {5, 0.3f}, {0, 0.6f}}, 0, 1}},
        {{{{0, 0}, {30, 1}, {0, 2}, {30, 3}, {0, 4}, {30, 5}, {-5, 6}}, 0, 1}},
    };
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> coord(0, 12);
    for (int i = 0; i < 20; ++i) {
        TestPath p;
        for (int k = 0; k < 9; ++k) p.Points.push_back({coord(rng), coord(rng)});
        shapes.push_back({p});
    }
    for (size_t s = 0; s < shapes.size(); ++s) {
        SCOPED_TRACE(s);
        Tess->Clear();
        Tess->SetEdgeAAWidth(0.5f);
        Tess->SetFillRule(s % 2);
        Feed(shapes[s]);
        Tess->Tessellate(false);
        ASSERT_FALSE(Tess->OverBudget());
        for (uint32_t mi = 0; mi < Tess->GetMeshCount(); ++mi) {
            const MeshView m = ReadMesh(*Tess, mi);
            for (const auto& t : m.Triangles) {
                const TessVertex &a = m.Vertices[t[0]], &b = m.Vertices[t[1]], &c = m.Vertices[t[2]];
                for (uint16_t k : t) ASSERT_LT(k, m.Vertices.size());
                EXPECT_GE(Cross2(a, b, c), -1e-4) << a.x << "," << a.y << " " << b.x << "," << b.y << " " << c.x << ","
                                                  << c.y;
            }
        }
    }
}

TEST_F(ShapesTest, StrokeFringeCirclesTheUnion)
{
    struct Case {
        const char* name;
        std::vector<TestPath> paths;
        double area;     // of the stroke and its fringe
        size_t fringe;   // transparent vertices
    };
    const Case cases[] = {
        // One segment's outline: a closed fringe of four quads, mitred at the corners.
        {"segment", {Square(0, 0, 10)}, 12.0 * 12.0, 4},
        // The same turned by 45 degrees: its piece opens at a point, and all four sides are fringed.
        {"turned segment", {{{{20, 12.928932f}, {27.071068f, 20}, {20, 27.071068f}, {12.928932f, 20}}, 0, 1}}, 12.0 * 12.0, 4},
        // Two outlines sharing the edge (8..10, 2): it gets no fringe, the loop runs around the L
        // (six corners, and one fringe vertex where the straight side passes (10, 2)).
        {"shared edge",
         {{{{0, 0}, {10, 0}, {10, 2}, {0, 2}}, 0, 1}, {{{8, 2}, {10, 2}, {10, 12}, {8, 12}}, 0, 1}},
         88,
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tess->Clear();
        Tess->SetFillRule(2);
        Tess->SetEdgeAAWidth(0.5f);
        Feed(c.paths);
        Tess->Tessellate(false);
        ASSERT_EQ(Tess->GetMeshCount(), 1u);
        const MeshView m = ReadMesh(*Tess, 0);
        size_t clear = 0;
        for (const TessVertex& v : m.Vertices) {
            EXPECT_EQ(v.Styles[0], 1u);
            if (Opaque(v)) continue;
            ++clear;
            EXPECT_FALSE(v.x > 8.5f && v.x < 9.5f && v.y > 1 && v.y < 3) << v.x << "," << v.y;
        }
        EXPECT_EQ(clear, c.fringe);
        double area = 0;
        for (const auto& t : m.Triangles) {
            const double s = Cross2(m.Vertices[t[0]], m.Vertices[t[1]], m.Vertices[t[2]]);
            EXPECT_GE(s, 0);
            area += s / 2;
        }
        EXPECT_NEAR(area, c.area, 1e-3);
    }
}

TEST_F(ShapesTest, FillAntiAliasingCoversTheFillOnceAwayFromItsEdges)
{
    // Points farther than the whole transition (and any corner's reach) from every edge are
    // covered exactly once where the fill rule gives a style, by a triangle of that style, and
    // not at all where it gives none. Polygons without sharp notches (where the fringes of the
    // two edges overlap by design), one or two overlapping in different styles.
    std::mt19937 rng(4321);
    std::uniform_real_distribution<float> radius(12, 20), turn(0.3f, 1.0f), shift(-8, 8);
    for (int round = 0; round < 10; ++round) {
        std::vector<TestPath> paths;
        for (int p = 0; p < 1 + round % 2; ++p) {
            TestPath path;
            const float cx = 20 + shift(rng), cy = 20 + shift(rng);
            float a = 0;
            for (int i = 0; i < 9 && a < 6.0f; ++i, a += turn(rng))
                path.Points.push_back({cx + radius(rng) * std::cos(a), cy + radius(rng) * std::sin(a)});
            path.Right = 1 + p;
            paths.push_back(path);
        }
        for (uint32_t rule : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " rule " << rule);
            Tess->Clear();
            Tess->SetEdgeAAWidth(0.5f);
            Tess->SetFillRule(rule);
            Feed(paths);
            Tess->Tessellate(false);
            std::vector<std::array<TessVertex, 3>> tris;
            for (uint32_t mi = 0; mi < Tess->GetMeshCount(); ++mi) {
                const MeshView m = ReadMesh(*Tess, mi);
                for (const auto& t : m.Triangles) tris.push_back({m.Vertices[t[0]], m.Vertices[t[1]], m.Vertices[t[2]]});
            }
            int mismatches = 0;
            for (int i = 0; i < 60; ++i)
                for (int j = 0; j < 60; ++j) {
                    const double x = -5 + 50.0 * (i + 0.37) / 60, y = -5 + 50.0 * (j + 0.61) / 60;
                    double dist = 1e9;
                    for (const TestPath& p : paths)
                        for (size_t k = 0; k < p.Points.size(); ++k) {
                            const auto a = p.Points[k], b = p.Points[(k + 1) % p.Points.size()];
                            const double dx = b.x - a.x, dy = b.y - a.y;
                            const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                            dist = std::min(dist, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
                        }
                    const uint32_t want = ReferenceStyle(paths, x, y, rule);
                    if (dist < (want ? 1.0 : 2.5)) continue;
                    int covered = 0;
                    uint32_t got = 0;
                    for (const auto& t : tris) {
                        auto side = [&](const TessVertex& p, const TessVertex& q) {
                            return (double(q.x) - p.x) * (y - p.y) - (double(q.y) - p.y) * (x - p.x);
                        };
                        if (side(t[0], t[1]) > 0 && side(t[1], t[2]) > 0 && side(t[2], t[0]) > 0) {
                            ++covered;
                            got = t[0].Styles[0];
                        }
                    }
                    if (covered != (want ? 1 : 0) || (want && got != want)) ++mismatches;
                }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST_F(ShapesTest, CornersPastTheMiterLimitAreCut)
{
    // A thin wedge whose tip at (100, 5) is far sharper than the limits: filled, the gap around
    // the tip gets two outer vertices closed by one junction triangle; stroked, two fringe
    // vertices with a corner triangle from the tip. (Filled, its sides get points a smoothing
    // width apart up to the tip: the nearest lies a unit before it.)
    const TestPath wedge{{{0, 0}, {100, 5}, {0, 10}}, 0, 1};
    for (uint32_t rule : {0u, 2u}) {
        SCOPED_TRACE(rule);
        Tess->Clear();
        Tess->SetFillRule(rule);
        Tess->SetEdgeAAWidth(0.5f);
        Feed({wedge});
        Tess->Tessellate(false);
        const MeshView m = ReadMesh(*Tess, 0);
        std::set<uint16_t> tipClear;
        for (uint16_t i = 0; i < m.Vertices.size(); ++i)
            if (!Opaque(m.Vertices[i]) && m.Vertices[i].x > 99.5f) tipClear.insert(i);
        EXPECT_EQ(tipClear.size(), 2u);
        // The triangle that joins the two: both clear tip vertices and one opaque corner.
        int joining = 0;
        for (const auto& t : m.Triangles) {
            int clear = 0;
            for (uint16_t k : t) clear += tipClear.count(k);
            if (clear == 2) {
                ++joining;
                for (uint16_t k : t)
                    if (!tipClear.count(k)) EXPECT_TRUE(Opaque(m.Vertices[k]));
            }
            EXPECT_GE(Cross2(m.Vertices[t[0]], m.Vertices[t[1]], m.Vertices[t[2]]), 0);
        }
        EXPECT_EQ(joining, 1);
    }
}

TEST_F(ShapesTest, ChainsTouchingAtAPointShareOneVertex)
{
    // Two triangles meeting only at (10, 10), in one style and in two.
    for (uint32_t second : {1u, 2u}) {
        SCOPED_TRACE(second);
        Tess->Clear();
        Feed({{{{0, 0}, {10, 10}, {0, 20}}, 1, 0}, {{{20, 0}, {20, 20}, {10, 10}}, second, 0}});
        Tess->Tessellate(false);
        int atTouch = 0;
        for (uint32_t i = 0; i < Tess->GetVertexCount(); ++i) {
            const TessVertex& v = Tess->GetResultVertex(i);
            atTouch += v.x == 10 && v.y == 10 && v.Styles[0] == 1;
        }
        EXPECT_EQ(atTouch, 1);
        const auto area = AreaByStyle();
        EXPECT_NEAR(area.at(1), second == 1 ? 200 : 100, 1e-3);
        ExpectMonotonePieces();
    }
}

TEST_F(ShapesTest, CoincidentOutlinesOfTwoStylesEncloseNoSliver)
{
    // A square of style 1 under a ring of style 2 whose outer outline is the square's own (a
    // bordered box): between the two outlines no region of style 1 is left, so with smoothing the
    // fringe runs around the ring alone (the square grown by the smoothing width), and style 1
    // stays inside the ring. Both path orders, with the box ending on and between pixels.
    for (const float b : {19.0f, 18.75f})
        for (const bool ringFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << "edge " << b << (ringFirst ? ", ring first" : ""));
            const float a = 4;
            const TestPath fill{{{a, a}, {b, a}, {b, b}, {a, b}}, 0, 1};
            const TestPath outer{{{a, a}, {b, a}, {b, b}, {a, b}}, 0, 2};
            const TestPath inner{{{a + 1, a + 1}, {a + 1, b - 1}, {b - 1, b - 1}, {b - 1, a + 1}}, 0, 2};
            const std::vector<TestPath> paths = ringFirst ? std::vector<TestPath>{outer, inner, fill}
                                                          : std::vector<TestPath>{fill, outer, inner};
            for (const float aa : {0.0f, 0.5f}) {
                Tess->Clear();
                Tess->SetEdgeAAWidth(aa);
                Feed(paths);
                Tess->Tessellate(false);
                double area = 0;
                int strayFill = 0;
                for (uint32_t mi = 0; mi < Tess->GetMeshCount(); ++mi) {
                    const MeshView m = ReadMesh(*Tess, mi);
                    for (const auto& t : m.Triangles) {
                        area += Cross2(m.Vertices[t[0]], m.Vertices[t[1]], m.Vertices[t[2]]) / 2;
                        for (uint16_t k : t) {
                            const TessVertex& v = m.Vertices[k];
                            if (v.Styles[0] == 1 && v.Styles[1] == 1 &&
                                (v.x < a + 1 - 1e-3f || v.x > b - 1 + 1e-3f || v.y < a + 1 - 1e-3f || v.y > b - 1 + 1e-3f))
                                ++strayFill;
                        }
                    }
                }
                const double side = b - a + 2 * aa;
                EXPECT_NEAR(area, side * side, 1e-2) << "smoothing " << aa;
                EXPECT_EQ(strayFill, 0) << "smoothing " << aa;
            }
        }
}

// The share of a style at (x, y) as the smoothed mesh draws it: the containing triangle's corners
// weighted by where the point lies, each corner giving its style (half each when it mixes two)
// times its opacity. -1 when no triangle holds the point.
double StyleShareAt(Tessellator& tess, double x, double y, uint32_t style)
{
    for (uint32_t mi = 0; mi < tess.GetMeshCount(); ++mi) {
        const MeshView m = ReadMesh(tess, mi);
        for (const auto& t : m.Triangles) {
            const TessVertex &a = m.Vertices[t[0]], &b = m.Vertices[t[1]], &c = m.Vertices[t[2]];
            const double area = Cross2(a, b, c);
            if (area <= 0) continue;
            const auto part = [&](const TessVertex& p, const TessVertex& q) {
                return ((double(q.x) - p.x) * (y - p.y) - (double(q.y) - p.y) * (x - p.x)) / area;
            };
            const double wa = part(b, c), wb = part(c, a), wc = part(a, b);
            if (wa < 0 || wb < 0 || wc < 0) continue;
            const auto share = [style](const TessVertex& v) {
                const double own = (v.Flags & 0x10) ? 0.5 * ((v.Styles[0] == style) + (v.Styles[1] == style))
                                                    : double(v.Styles[(v.Flags & 0x20) ? 1 : 0] == style);
                return Opaque(v) ? own : 0.0;
            };
            return wa * share(a) + wb * share(b) + wc * share(c);
        }
    }
    return -1;
}

TEST_F(ShapesTest, ThinBandsBlendEvenlyAlongTheirEdges)
{
    // A box of style 1 under a one-unit ring of style 2 (a bordered box), the box ending on, half
    // way and a quarter of the way between whole units. Across the ring's inner edge the blend
    // from style 1 into style 2 is the same all along the edge: the corner insets of a band as
    // thin as the smoothing stay where they are instead of being pulled into long slivers.
    for (const float b : {18.0f, 18.5f, 18.75f, 18.15f}) {
        SCOPED_TRACE(b);
        const float a = 4, lo = a + 1, hi = b - 1;
        const TestPath fill{{{a, a}, {b, a}, {b, b}, {a, b}}, 0, 1};
        const TestPath outer{{{a, a}, {b, a}, {b, b}, {a, b}}, 0, 2};
        const TestPath inner{{{lo, lo}, {lo, hi}, {hi, hi}, {hi, lo}}, 0, 2};
        Tess->Clear();
        Tess->SetEdgeAAWidth(0.475f);
        Feed({fill, outer, inner});
        Tess->Tessellate(false);
        for (const double off : {-0.3, -0.1, 0.1, 0.3}) {
            // The ramp's value at this distance from the edge, into style 2 for off > 0.
            const double want = 0.5 - off / 0.95;
            for (double t = lo + 1; t < hi - 1; t += 0.5) {
                EXPECT_NEAR(StyleShareAt(*Tess, t, hi + off, 1), want, 0.02) << "bottom edge at x " << t << ", " << off;
                EXPECT_NEAR(StyleShareAt(*Tess, hi + off, t, 1), want, 0.02) << "right edge at y " << t << ", " << off;
            }
        }
    }
}

namespace {

// A box of style 1 from a to b under a one-unit ring of style 2 whose outer outline runs from a to r.
std::vector<TestPath> BoxUnderRing(float a, float b, float r)
{
    return {{{{a, a}, {b, a}, {b, b}, {a, b}}, 0, 1},
            {{{a, a}, {r, a}, {r, r}, {a, r}}, 0, 2},
            {{{a + 1, a + 1}, {a + 1, r - 1}, {r - 1, r - 1}, {r - 1, a + 1}}, 0, 2}};
}

} // namespace

TEST_F(ShapesTest, NearlyCoincidentOutlinesOfTwoStylesKeepTheirFringe)
{
    // A box of style 1 under a one-unit ring of style 2 whose outer outline lies a hundredth or
    // two inside or outside the box's. With smoothing the ring's colour runs out to nothing
    // across the outer edge, at the right and at the bottom alike: no sliver of style 1 between
    // the outlines takes the fringe's place, and the fringe does not end short.
    const float a = 4, b = 18.5f;
    for (const float d : {0.0f, 0.01f, -0.01f, 0.02f, -0.02f}) {
        SCOPED_TRACE(d);
        const float r = b - d;
        Tess->Clear();
        Tess->SetEdgeAAWidth(0.475f);
        Feed(BoxUnderRing(a, b, r));
        Tess->Tessellate(false);
        for (double off = -0.4; off < 0.45; off += 0.1) {
            const double want = 0.5 - off / 0.95;
            for (const auto& [x, y, side] : {std::tuple{b + off, 10.0, "right"}, std::tuple{10.0, b + off, "bottom"}}) {
                EXPECT_NEAR(StyleShareAt(*Tess, x, y, 2), want, 0.03) << side << " edge, " << off;
                EXPECT_NEAR(StyleShareAt(*Tess, x, y, 1), 0, 1e-3) << side << " edge, " << off;
            }
        }
    }
}

namespace {

// What the smoothed mesh draws at (x, y): every triangle that holds the point adds its corners'
// values weighted by where the point lies (overlapping triangles both draw).
template <class Value>
double SumAt(const std::vector<std::array<TessVertex, 3>>& tris, double x, double y, Value value)
{
    double sum = 0;
    for (const auto& t : tris) {
        const TessVertex &a = t[0], &b = t[1], &c = t[2];
        const double area = Cross2(a, b, c);
        if (area == 0) continue;
        const auto part = [&](const TessVertex& p, const TessVertex& q) {
            return ((double(q.x) - p.x) * (y - p.y) - (double(q.y) - p.y) * (x - p.x)) / area;
        };
        const double wa = part(b, c), wb = part(c, a), wc = part(a, b);
        if (wa < 0 || wb < 0 || wc < 0) continue;
        sum += wa * value(a) + wb * value(b) + wc * value(c);
    }
    return sum;
}

// The opacity the mesh draws at (x, y), whatever the style.
double InkAt(const std::vector<std::array<TessVertex, 3>>& tris, double x, double y)
{
    return SumAt(tris, x, y, [](const TessVertex& v) { return VertexAlpha(v.Flags) / 255.0; });
}

std::vector<std::array<TessVertex, 3>> SmoothedTriangles(Tessellator& tess)
{
    std::vector<std::array<TessVertex, 3>> tris;
    for (uint32_t mi = 0; mi < tess.GetMeshCount(); ++mi) {
        const MeshView m = ReadMesh(tess, mi);
        for (const auto& t : m.Triangles) tris.push_back({m.Vertices[t[0]], m.Vertices[t[1]], m.Vertices[t[2]]});
    }
    return tris;
}

} // namespace

TEST_F(ShapesTest, FeaturesThinnerThanTheSmoothingDrawTheirOwnArea)
{
    // Bars 0.1 to 1.2 units wide at several angles, smoothed over 0.95: across the middle of the
    // bar the drawn opacity adds up to the bar's width, and at its centre it stays below one.
    constexpr float w = 0.475f;
    for (const float width : {0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.9f, 1.2f})
        for (const float degrees : {0.0f, 90.0f, 30.0f, 45.0f, 73.0f, 161.0f}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " at " << degrees << " degrees");
            const float c = std::cos(degrees * 3.14159265f / 180), s = std::sin(degrees * 3.14159265f / 180);
            const float cx = 20.3f, cy = 19.7f, half = 10;
            // Along (c, s), across (-s, c); clockwise on screen.
            auto at = [&](float along, float across) {
                return TessPoint{cx + along * c - across * s, cy + along * s + across * c};
            };
            const TestPath bar{{at(-half, -width / 2), at(half, -width / 2), at(half, width / 2), at(-half, width / 2)}};
            Tess->Clear();
            Tess->SetEdgeAAWidth(w);
            Feed({bar});
            Tess->Tessellate(false);
            const auto tris = SmoothedTriangles(*Tess);
            for (const float along : {-4.1f, 0.3f, 3.7f}) {
                double ink = 0, peak = 0;
                constexpr int kSteps = 800;
                const double span = 3.0, step = span / kSteps;
                for (int i = 0; i < kSteps; ++i) {
                    const TessPoint p = at(along, float(-span / 2 + (i + 0.5) * step));
                    const double a = InkAt(tris, p.x, p.y);
                    ink += a * step;
                    peak = std::max(peak, a);
                }
                EXPECT_NEAR(ink, width, std::max(0.04 * width, 0.01)) << "at " << along;
                if (width < 2 * w) {
                    EXPECT_LT(peak, 1.0) << "at " << along;
                }
            }
        }
}

namespace {

// All the opacity a smoothed mesh draws: each triangle's area times its corners' mean alpha
// (exact, the alpha running linearly across the triangle).
double TotalInk(Tessellator& tess)
{
    double ink = 0;
    for (const auto& t : SmoothedTriangles(tess))
        ink += std::fabs(Cross2(t[0], t[1], t[2])) / 2 *
               (VertexAlpha(t[0].Flags) + VertexAlpha(t[1].Flags) + VertexAlpha(t[2].Flags)) / (3 * 255.0);
    return ink;
}

// A regular polygon around (cx, cy), clockwise on screen (the inside on its right) or, reversed,
// the hole of a ring; its exact area beside it.
std::pair<std::vector<TessPoint>, double> RegularPolygon(float cx, float cy, float r, int sides, bool reversed)
{
    std::vector<TessPoint> pts;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * 3.14159265358979 * (reversed ? sides - i : i) / sides + 0.3;
        pts.push_back({cx + float(r * std::cos(a)), cy + float(r * std::sin(a))});
    }
    double area = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const TessPoint &p = pts[i], &q = pts[(i + 1) % pts.size()];
        area += (double(p.x) * q.y - double(q.x) * p.y) / 2;
    }
    return {pts, std::fabs(area)};
}

} // namespace

TEST_F(ShapesTest, DotsAndThinRingsDrawTheirOwnArea)
{
    // Dots of radius 0.25 to 1 and rings 0.2 to 0.9 units wide made of short segments, smoothed
    // over 0.95, at places off the unit grid: all the opacity drawn adds up to the exact area.
    constexpr float w = 0.475f;
    struct Case {
        float Radius, Width; // Width 0: a dot
        int Sides;
    };
    const Case cases[] = {
        {0.25f, 0, 8},   {0.25f, 0, 16},  {0.35f, 0, 12},  {0.5f, 0, 8},     {0.5f, 0, 16},   {0.5f, 0, 32},
        {0.7f, 0, 16},   {0.85f, 0, 24},  {1.0f, 0, 16},   {1.0f, 0, 32},    {3, 0.2f, 64},   {3, 0.3f, 64},
        {3, 0.5f, 48},   {8, 0.2f, 160},  {8, 0.35f, 128}, {8, 0.5f, 100},   {8, 0.7f, 120},  {8, 0.9f, 90},
        {20, 0.2f, 400}, {20, 0.3f, 300}, {20, 0.5f, 360}, {20, 0.9f, 200},
    };
    for (const Case& c : cases)
        for (const auto& [cx, cy] : {std::pair{30.0f, 30.0f}, std::pair{30.37f, 29.81f}}) {
            SCOPED_TRACE(testing::Message() << "radius " << c.Radius << ", width " << c.Width << ", " << c.Sides
                                            << " sides, at " << cx << ", " << cy);
            const auto [outer, outerArea] = RegularPolygon(cx, cy, c.Radius, c.Sides, false);
            std::vector<TestPath> paths{{outer}};
            double area = outerArea;
            if (c.Width > 0) {
                const auto [inner, innerArea] = RegularPolygon(cx, cy, c.Radius - c.Width, c.Sides, true);
                paths.push_back({inner});
                area -= innerArea;
            }
            Tess->Clear();
            Tess->SetEdgeAAWidth(w);
            Feed(paths);
            Tess->Tessellate(false);
            EXPECT_NEAR(TotalInk(*Tess), area, 0.03 * area);
        }
    // Square corners draw their own share, not a mitre's: a small square draws its area.
    for (const float side : {1.0f, 1.5f, 2.0f, 3.0f}) {
        SCOPED_TRACE(testing::Message() << "square of " << side);
        Tess->Clear();
        Tess->SetEdgeAAWidth(w);
        Feed({Square(10.25f, 9.5f, side)});
        Tess->Tessellate(false);
        EXPECT_NEAR(TotalInk(*Tess), side * side, 0.005);
    }
}

TEST_F(ShapesTest, AWideBodyUnderThinSpikesKeepsItsOpacity)
{
    // A star of 60 spikes thinner than the smoothing round a core of radius 5: thin on average,
    // but its core is drawn opaque all over.
    std::vector<TessPoint> star;
    for (int i = 0; i < 120; ++i) {
        const double a = 2 * 3.14159265358979 * i / 120, r = i % 2 ? 5 : 15;
        star.push_back({30 + float(r * std::cos(a)), 30 + float(r * std::sin(a))});
    }
    Tess->SetEdgeAAWidth(0.475f);
    Feed({{star}});
    Tess->Tessellate(false);
    const auto tris = SmoothedTriangles(*Tess);
    for (const auto& [x, y] : {std::pair{30.1, 30.2}, std::pair{33.0, 31.0}, std::pair{27.5, 26.9}, std::pair{30.0, 34.2}})
        EXPECT_NEAR(InkAt(tris, x, y), 1.0, 1e-6) << x << ", " << y;
}

namespace {

// The opacity a style gets at (x, y) from every triangle that holds the point: each corner gives
// its style (half when it mixes two) times its alpha, weighted by where the point lies.
double StyleInkAt(const std::vector<std::array<TessVertex, 3>>& tris, double x, double y, uint32_t style)
{
    return SumAt(tris, x, y, [style](const TessVertex& v) {
        const double own = (v.Flags & 0x10) ? 0.5 * ((v.Styles[0] == style) + (v.Styles[1] == style))
                                            : double(v.Styles[(v.Flags & 0x20) ? 1 : 0] == style);
        return own * VertexAlpha(v.Flags) / 255;
    });
}

} // namespace

TEST_F(ShapesTest, FeaturesThinnerThanTheSmoothingShareTheirPlaceWithOtherFills)
{
    // A bar 0.1 to 0.9 units wide between two areas of one style, between areas of two styles,
    // or along the edge of one area, above or below them in style order, at several angles,
    // smoothed over 0.95. Across the bar each style's share adds up to what it covers, and
    // nowhere is the fill drawn twice.
    constexpr float w = 0.475f;
    struct Layout {
        uint32_t Bar, Left, Right; // Right 0: nothing beyond the bar
    };
    const Layout layouts[] = {{2, 1, 1}, {1, 2, 2}, {2, 1, 3}, {1, 3, 2}, {2, 1, 0}, {1, 2, 0}};
    for (const Layout& l : layouts)
        for (const float width : {0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.9f})
            for (const float degrees : {0.0f, 90.0f, 30.0f, 161.0f}) {
                SCOPED_TRACE(testing::Message() << "bar " << l.Bar << " between " << l.Left << " and " << l.Right
                                                << ", width " << width << " at " << degrees);
                const float c = std::cos(degrees * 3.14159265f / 180), s = std::sin(degrees * 3.14159265f / 180);
                const float cx = 20.3f, cy = 19.7f, half = 10, side = 6;
                auto at = [&](float along, float across) {
                    return TessPoint{cx + along * c - across * s, cy + along * s + across * c};
                };
                // Clockwise on screen between two offsets across.
                auto strip = [&](float from, float to, uint32_t style) {
                    return TestPath{{at(-half, from), at(half, from), at(half, to), at(-half, to)}, 0, style};
                };
                std::vector<TestPath> paths{strip(-side, -width / 2, l.Left), strip(-width / 2, width / 2, l.Bar)};
                if (l.Right) paths.push_back(strip(width / 2, side, l.Right));
                Tess->Clear();
                Tess->SetEdgeAAWidth(w);
                Feed(paths);
                Tess->Tessellate(false);
                const auto tris = SmoothedTriangles(*Tess);
                constexpr double span = 3.0;
                std::map<uint32_t, double> want{{l.Bar, width}};
                want[l.Left] += span - width / 2;
                if (l.Right) want[l.Right] += span - width / 2;
                for (const float along : {-4.1f, 0.3f, 3.7f}) {
                    std::map<uint32_t, double> ink;
                    double peak = 0;
                    constexpr int kSteps = 600;
                    const double step = 2 * span / kSteps;
                    for (int i = 0; i < kSteps; ++i) {
                        const TessPoint p = at(along, float(-span + (i + 0.5) * step));
                        double all = 0;
                        for (const auto& [style, amount] : want) {
                            const double here = StyleInkAt(tris, p.x, p.y, style);
                            ink[style] += here * step;
                            all += here;
                        }
                        peak = std::max(peak, all);
                    }
                    EXPECT_NEAR(ink[l.Bar], width, std::max(0.04 * width, 0.01)) << "at " << along;
                    for (const auto& [style, amount] : want) {
                        if (style != l.Bar) {
                            EXPECT_NEAR(ink[style], amount, 0.01) << "style " << style << " at " << along;
                        }
                    }
                    EXPECT_LT(peak, 1 + 1e-3) << "at " << along;
                }
            }
}

TEST_F(ShapesTest, SliversBetweenTwoOutlinesDrawTheirOwnWidth)
{
    // A box of style 1 under a one-unit ring of style 2 whose outer outline lies 0.05 to 0.6 inside
    // the box's: a sliver of style 1 runs round the ring. Across the right and the bottom edges,
    // away from the corners, the sliver's colour adds up to its width and the ring's to its own.
    const float a = 4, b = 18.5f;
    for (const float d : {0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 0.6f}) {
        SCOPED_TRACE(d);
        const float r = b - d;
        Tess->Clear();
        Tess->SetEdgeAAWidth(0.475f);
        Feed(BoxUnderRing(a, b, r));
        Tess->Tessellate(false);
        const auto tris = SmoothedTriangles(*Tess);
        for (const double along : {7.3, 11.0, 14.6}) {
            double sliver = 0, ring = 0, peak = 0;
            constexpr int kSteps = 500;
            const double from = r - 0.5, to = b + 1.5, step = (to - from) / kSteps;
            for (int i = 0; i < kSteps; ++i) {
                const double across = from + (i + 0.5) * step;
                for (const auto& [x, y] : {std::pair{across, along}, std::pair{along, across}}) {
                    const double one = StyleInkAt(tris, x, y, 1), two = StyleInkAt(tris, x, y, 2);
                    sliver += one * step / 2;
                    ring += two * step / 2;
                    peak = std::max(peak, one + two);
                }
            }
            EXPECT_NEAR(sliver, d, std::max(0.04 * d, 0.005)) << "at " << along;
            EXPECT_NEAR(ring, 0.5, 0.01) << "at " << along;
            EXPECT_LT(peak, 1 + 1e-3) << "at " << along;
        }
    }
}

TEST_F(ShapesTest, RingsWiderThanTheSmoothingDrawTheirOwnArea)
{
    // Rings 1 to 3 units wide, of radius 3 to 40 flattened into segments 0.7 to 3 units long (a
    // circle outline drawn as a fill), smoothed over 0.95, at places off the unit grid: all the
    // opacity drawn adds up to the exact area between the two outlines.
    constexpr float w = 0.475f;
    for (const float width : {1.0f, 1.5f, 2.0f, 3.0f})
        for (const float radius : {3.0f, 5.0f, 8.0f, 15.0f, 40.0f})
            for (const float segment : {0.7f, 1.5f, 3.0f}) {
                const int sides = std::max(12, int(2 * 3.14159265f * radius / segment));
                if (width >= radius - 1) continue;
                for (const auto& [cx, cy] : {std::pair{30.0f, 30.0f}, std::pair{30.37f, 29.81f}, std::pair{50.6f, 41.13f}}) {
                    SCOPED_TRACE(testing::Message() << "width " << width << ", radius " << radius << ", " << sides
                                                    << " sides, at " << cx << ", " << cy);
                    const auto [outer, outerArea] = RegularPolygon(cx, cy, radius, sides, false);
                    const auto [inner, innerArea] = RegularPolygon(cx, cy, radius - width, sides, true);
                    Tess->Clear();
                    Tess->SetEdgeAAWidth(w);
                    Feed({{outer}, {inner}});
                    Tess->Tessellate(false);
                    const double area = outerArea - innerArea;
                    EXPECT_NEAR(TotalInk(*Tess), area, 0.03 * area);
                }
            }
}
