#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/shapes/ShapeBuilders.h"

#include "ui/render/shapes/ShapeData.h"
#include "ui/render/shapes/ShapeDataFloat.h"
#include "ui/render/shapes/ShapeHitTest.h"
#include "ui/render/shapes/TessellationWorkspace.h"
#include "ui/render/shapes/TransformerBase.h"

#include <memory>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

using Pt = ShapePt;

class ShapeHitTestTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Kit = std::make_unique<PathKit>(GlobalHeap);
    }
    void TearDown() override
    {
        Kit.reset();
        KernelTest::TearDown();
    }

    struct Probe {
        float x, y;
        bool Hit;
    };
    void ExpectProbes(const ShapeDataInterface& s, const TransformerBase& t, const std::vector<Probe>& probes,
                      const char* name)
    {
        for (const Probe& p : probes)
            EXPECT_EQ(HitTestShapePoint(s, t, p.x, p.y, Kit.get(), Tol), p.Hit)
                << name << " at (" << p.x << ", " << p.y << ")";
    }

    std::unique_ptr<PathKit> Kit;
    ToleranceParams Tol;
};

TEST_F(ShapeHitTestTest, FillsByParity)
{
    const MatrixTransformer identity{Matrix2x4()};

    ShapeDataFloat hole; // a square with a square hole, both one-sided paths of fill 1
    Polygon(hole, 1, 0, 0, Square(0, 0, 100, 100));
    Polygon(hole, 1, 0, 0, Square(25, 25, 75, 75));
    hole.EndShape();
    ExpectProbes(hole, identity, {{10, 10, true}, {50, 50, false}, {80, 50, true}, {150, 50, false}}, "hole");

    ShapeDataFloat seam; // the shared edge of two fills has both sides filled and never counts
    Polygon(seam, 1, 0, 0, {{0, 0}, {50, 0}, {50, 100}, {0, 100}});
    Polygon(seam, 2, 0, 0, {{50, 0}, {100, 0}, {100, 100}, {50, 100}});
    seam.StartPath(1, 2, 0);
    seam.MoveTo(50, 0);
    seam.LineTo(50, 100);
    seam.EndShape();
    ExpectProbes(seam, identity, {{25, 50, true}, {75, 50, true}, {150, 50, false}}, "seam");

    // Half-open in y: a point level with an edge's lower end counts, level with its upper end not.
    ShapeDataFloat bar;
    Polygon(bar, 1, 0, 0, Square(0, 0, 10, 10));
    bar.EndShape();
    ExpectProbes(bar, identity, {{5, 0, true}, {5, 10, false}, {5, 9.99f, true}}, "half-open");

    // A quadratic bulge to the right and a cubic one to the left.
    ShapeDataFloat curves;
    curves.StartPath(1, 0, 0);
    curves.MoveTo(0, 0);
    curves.QuadTo(200, 50, 0, 100); // reaches x = 100 at y = 50
    curves.CubicTo(-40, 100, -40, 0, 0, 0); // reaches x = -30 at y = 50
    curves.EndShape();
    ExpectProbes(curves, identity,
                 {{95, 50, true}, {105, 50, false}, {-25, 50, true}, {-35, 50, false}, {50, 5, false}, {5, 5, true}},
                 "curves");

    // The matrix maps the shape before the test.
    ExpectProbes(bar, MatrixTransformer(Matrix2x4::Scaling(10, 1)), {{95, 5, true}, {105, 5, false}}, "scaled");
}

TEST_F(ShapeHitTestTest, SubShapesStopAtTheFirstHit)
{
    // The second sub-shape repeats the square: read through, it would cancel the first.
    ShapeDataFloat s;
    Polygon(s, 1, 0, 0, Square(0, 0, 10, 10));
    s.NewSubShape();
    Polygon(s, 1, 0, 0, Square(0, 0, 10, 10));
    s.EndShape();
    EXPECT_TRUE(HitTestFills(s, MatrixTransformer(Matrix2x4()), 5, 5));
    EXPECT_TRUE(ShapeHitTestPlain(s, Matrix2x4(), 5, 5));
    EXPECT_FALSE(ShapeHitTestPlain(s, Matrix2x4(), 15, 5));
}

TEST_F(ShapeHitTestTest, StrokesByOutlineOrDistance)
{
    struct Case {
        const char* Name;
        uint32_t Flags;
        Matrix2x4 M;
        std::vector<Probe> Probes;
    };
    // A horizontal line from (0, 0) to (100, 0), width 10 before scaling.
    const Case cases[] = {
        {"round, by distance", 0, Matrix2x4(), {{50, 4, true}, {50, 6, false}, {103, 3, true}, {104, 4, false}}},
        {"square caps", 0x80 | 0x200, Matrix2x4(), {{104, 4, true}, {-4, -4, true}, {50, 6, false}, {106, 0, false}}},
        {"no caps", 0x40 | 0x100, Matrix2x4(), {{50, 4, true}, {103, 0, false}, {-3, 0, false}}},
        // A round start cap with a square end cap still goes by distance.
        {"end cap ignored", 0x200, Matrix2x4(), {{104, 4, false}, {103, 3, true}}},
        {"normal scaling", 0, Matrix2x4::Scaling(2, 2), {{100, 9, true}, {100, 11, false}}},
        {"no scaling", 6, Matrix2x4::Scaling(2, 2), {{100, 4, true}, {100, 6, false}}},
        {"horizontal scaling", 2, Matrix2x4::Scaling(3, 1), {{100, 14, true}, {100, 16, false}}},
    };
    for (const Case& c : cases) {
        ShapeDataFloat s;
        StrokeStyle st;
        st.Width = 10;
        st.Flags = c.Flags;
        s.AddStrokeStyle(st);
        s.StartPath(0, 0, 1);
        s.MoveTo(0, 0);
        s.LineTo(100, 0);
        s.EndShape();
        ExpectProbes(s, MatrixTransformer(c.M), c.Probes, c.Name);
        // Without a path kit strokes are not tested.
        EXPECT_FALSE(HitTestShapePoint(s, MatrixTransformer(c.M), 50, 0, nullptr, Tol)) << c.Name;
    }
}

TEST_F(ShapeHitTestTest, StrokesOfEachSubShapeAreTestedOnce)
{
    // Stroke 1 in two sub-shapes, each an L of two paths the sorter chains; stroke index 9 has
    // no style and reads as none.
    ShapeDataFloat s;
    StrokeStyle st;
    st.Width = 2;
    st.Flags = 0x20 | 0x80 | 0x200; // miter, square caps: the outline test
    s.AddStrokeStyle(st);
    s.StartPath(0, 0, 1);
    s.MoveTo(0, 0);
    s.LineTo(50, 0);
    s.EndPath();
    s.StartPath(0, 0, 1);
    s.MoveTo(50, 0);
    s.LineTo(50, 50);
    s.EndPath();
    s.NewSubShape();
    s.StartPath(0, 0, 9);
    s.MoveTo(200, 0);
    s.LineTo(300, 0);
    s.EndPath();
    s.StartPath(0, 0, 1);
    s.MoveTo(0, 100);
    s.LineTo(50, 100);
    s.EndShape();
    ExpectProbes(s, MatrixTransformer(Matrix2x4()),
                 {{25, 0.5f, true}, {50.5f, 25, true}, {50.8f, -0.8f, true}, {25, 100, true}, {250, 0, false},
                  {25, 50, false}},
                 "sub-shapes");
}

TEST_F(ShapeHitTestTest, PreciseStrokeBoundsFollowTheOutline)
{
    // An L of width 10: (0, 0) -> (100, 0) -> (100, 100). The plain extents pad the path by half
    // the width times the reach (the miter limit for miter joins); the outline is exact.
    struct Case {
        const char* Name;
        uint32_t Flags;
        Matrix2x4 M;
        RectF Precise;
    };
    const Case cases[] = {
        {"no caps, bevel", 0x10 | 0x40 | 0x100, Matrix2x4(), {0, -5, 105, 100}},
        {"square caps, bevel", 0x10 | 0x80 | 0x200, Matrix2x4(), {-5, -5, 105, 105}},
        // The miter point of a right angle lies on the corner of the outer square.
        {"no caps, miter", 0x20 | 0x40 | 0x100, Matrix2x4(), {0, -5, 105, 100}},
        {"doubled, no caps", 0x10 | 0x40 | 0x100, Matrix2x4::Scaling(2, 2), {0, -10, 210, 200}},
    };
    for (const Case& c : cases) {
        ShapeDataFloat s;
        StrokeStyle st;
        st.Width = 10;
        st.Flags = c.Flags;
        st.MiterLimit = 4;
        s.AddStrokeStyle(st);
        s.StartPath(0, 0, 1);
        s.MoveTo(0, 0);
        s.LineTo(100, 0);
        s.LineTo(100, 100);
        s.EndShape();
        RectF precise = OpenBounds();
        ShapePreciseStrokeBounds(s, c.M, *Kit, Tol, &precise);
        EXPECT_NEAR(precise.x1, c.Precise.x1, 0.01f) << c.Name;
        EXPECT_NEAR(precise.y1, c.Precise.y1, 0.01f) << c.Name;
        EXPECT_NEAR(precise.x2, c.Precise.x2, 0.01f) << c.Name;
        EXPECT_NEAR(precise.y2, c.Precise.y2, 0.01f) << c.Name;
        RectF plain = OpenBounds();
        ShapeStrokeExtents(s, c.M, &plain);
        EXPECT_TRUE(plain.x1 <= precise.x1 && plain.y1 <= precise.y1 && plain.x2 >= precise.x2 &&
                    plain.y2 >= precise.y2)
            << c.Name;
    }

    // A rectangle already holding something is only grown; a shape without strokes leaves it.
    ShapeDataFloat none;
    Polygon(none, 1, 0, 0, Square(0, 0, 10, 10));
    none.EndShape();
    RectF held{-50, -50, -40, -40};
    ShapePreciseStrokeBounds(none, Matrix2x4(), *Kit, Tol, &held);
    EXPECT_EQ(held, (RectF{-50, -50, -40, -40}));
}

TEST_F(ShapeHitTestTest, OutlineWindingAndPolylineDistance)
{
    LinearHeap heap(GlobalHeap);
    VertexPath path(&heap);
    // Two squares wound the same way: their overlap has winding 2, still inside.
    for (auto sq : {Square(0, 0, 10, 10), Square(5, 5, 15, 15)}) {
        for (const Pt& p : sq) path.AddVertex(p.x, p.y);
        path.ClosePath();
        path.FinalizePath(0, 1, false, false);
    }
    const std::pair<Pt, bool> probes[] = {{{2, 2}, true}, {{7, 7}, true}, {{12, 12}, true}, {{12, 2}, false}};
    for (auto [p, hit] : probes) EXPECT_EQ(OutlineContains(path, p.x, p.y), hit) << p.x << "," << p.y;

    VertexPath line(&heap);
    line.AddVertex(0, 0);
    line.AddVertex(10, 0);
    const std::pair<Pt, bool> near[] = {{{5, 1}, true}, {{5, -1.1f}, false}, {{11, 0}, true}, {{10.8f, 0.8f}, false}};
    for (auto [p, hit] : near) EXPECT_EQ(PolylineNear(line, 2, p.x, p.y), hit) << p.x << "," << p.y;
}

TEST_F(ShapeHitTestTest, CrossingsOfCurvesAgainstTheirSplitPieces)
{
    // A quadratic that turns in y is the two monotonic halves de Casteljau gives.
    const float probes[][2] = {{10, 5}, {30, 5}, {50, 9}, {90, 1}, {-5, 5}, {60, 0}};
    for (const auto& p : probes) {
        const int whole = QuadCrossing(0, 0, 0, 50, 20, 100, 0, p[0], p[1]);
        const int halves = QuadCrossing(QuadCrossing(0, 0, 0, 25, 10, 50, 10, p[0], p[1]), 50, 10, 75, 10, 100, 0,
                                        p[0], p[1]);
        EXPECT_EQ(whole, halves) << p[0] << "," << p[1];
    }
    // A cubic that is a raised quadratic crosses where the quadratic does.
    const float cubic[8] = {0, 0, 200.0f / 3, 100.0f / 3, 200.0f / 3, 200.0f / 3, 0, 100};
    const std::pair<Pt, int> sides[] = {{{60, 50}, 1}, {{40, 50}, 0}, {{10, 5}, 1}, {{5, 95}, 0}, {{60, 100}, 0}};
    for (auto [p, parity] : sides) {
        EXPECT_EQ(QuadCrossing(0, 0, 0, 100, 50, 0, 100, p.x, p.y), parity) << p.x << "," << p.y;
        EXPECT_EQ(CubicCrossing(0, cubic, p.x, p.y), parity) << p.x << "," << p.y;
    }
}

} // namespace
