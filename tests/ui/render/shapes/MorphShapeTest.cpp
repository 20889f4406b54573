#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/shapes/ShapeBuilders.h"

#include "ui/render/shapes/MorphShape.h"
#include "ui/render/shapes/ShapeHitTest.h"
#include "ui/render/shapes/TransformerBase.h"

#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

using MorphShapeTest = KernelTest;

// A path as read back: styles, start point, then kind and points of each edge.
struct MorphPath {
    uint32_t Styles[3];
    std::vector<float> Start;
    std::vector<std::pair<int, std::vector<float>>> Edges;
};

std::vector<MorphPath> Paths(const ShapeDataInterface& s)
{
    std::vector<MorphPath> out;
    ShapeReadState st(s.FirstPathPosition());
    float pt[2], e[6];
    MorphPath p;
    while (s.ReadPathHeader(&st, pt, p.Styles) != 0) {
        p.Start.assign(pt, pt + 2);
        p.Edges.clear();
        for (int k; (k = s.ReadPathEdge(&st, e)) != 0;) p.Edges.push_back({k, std::vector<float>(e, e + 2 * k)});
        out.push_back(p);
    }
    return out;
}

Ptr<ShapeDataFloat> NewShape() { return Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat); }

TEST_F(MorphShapeTest, LinesFacingQuadraticsBecomeQuadratics)
{
    auto a = NewShape(), b = NewShape();
    a->StartPath(1, 0, 0);
    a->MoveTo(0, 0);
    a->LineTo(10, 0);
    a->LineTo(10, 10);
    a->LineTo(0, 0);
    a->EndShape();
    b->StartPath(2, 0, 0);
    b->MoveTo(0, 0);
    b->LineTo(20, 0);
    b->QuadTo(30, 10, 20, 20);
    b->QuadTo(10, 10, 0, 0);
    b->EndShape();
    auto m = Ptr<MorphShapeData>::Adopt(new MorphShapeData(b.Get()));
    m->Build(*a);
    EXPECT_EQ(m->StartStream.GetSize(), m->EndStream.GetSize());
    const auto s = Paths(m->StartShape), e = Paths(m->EndShape);
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(e.size(), 1u);
    using Edge = std::pair<int, std::vector<float>>;
    EXPECT_EQ(s[0].Edges, (std::vector<Edge>{{1, {10, 0}}, {2, {10, 5, 10, 10}}, {2, {5, 5, 0, 0}}}));
    EXPECT_EQ(e[0].Edges, (std::vector<Edge>{{1, {20, 0}}, {2, {30, 10, 20, 20}}, {2, {10, 10, 0, 0}}}));
    // Both streams carry the start shape's styles.
    EXPECT_EQ(e[0].Styles[0], 1u);
}

TEST_F(MorphShapeTest, AShorterStartPathSplitsTheEndPath)
{
    auto a = NewShape(), b = NewShape();
    a->StartPath(1, 0, 0);
    a->MoveTo(0, 0);
    a->LineTo(10, 0);
    a->EndPath();
    a->StartPath(2, 0, 3);
    a->MoveTo(10, 0);
    a->LineTo(10, 10);
    a->EndShape();
    b->StartPath(1, 0, 0);
    b->MoveTo(0, 0);
    b->LineTo(50, 0);
    b->LineTo(50, 50);
    b->EndShape();
    auto m = Ptr<MorphShapeData>::Adopt(new MorphShapeData(b.Get()));
    m->Build(*a);
    const auto s = Paths(m->StartShape), e = Paths(m->EndShape);
    ASSERT_EQ(s.size(), 2u);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].Styles[0], 2u);
    EXPECT_EQ(e[1].Styles[2], 3u);
    EXPECT_EQ(e[1].Start, (std::vector<float>{50, 0})); // where the first half stopped
    EXPECT_EQ(e[1].Edges[0].second, (std::vector<float>{50, 50}));
    EXPECT_EQ(m->StartStream.GetSize(), m->EndStream.GetSize());
}

TEST_F(MorphShapeTest, CubicsRaiseTheOtherEdgeAndRatiosEndExactly)
{
    auto a = NewShape(), b = NewShape();
    StrokeStyle st;
    st.Width = 2;
    st.Color = 0x10203040;
    a->AddFillStyle({0xFF000000, {}});
    a->AddStrokeStyle(st);
    a->StartPath(1, 0, 1);
    a->MoveTo(0.1f, 0.3f);
    a->CubicTo(1, 1, 2, 1, 3.7f, 0);
    a->LineTo(0.1f, 0.3f);
    a->EndShape();
    st.Width = 6;
    st.Color = 0x30405060;
    b->AddFillStyle({0x80FFFFFF, {}});
    b->AddStrokeStyle(st);
    b->StartPath(1, 0, 1);
    b->MoveTo(10.3f, 20.7f);
    b->LineTo(40.1f, 20.9f);
    b->QuadTo(30, 50, 10.3f, 20.7f);
    b->EndShape();
    auto m = Ptr<MorphShapeData>::Adopt(new MorphShapeData(b.Get()));
    m->Build(*a);
    EXPECT_EQ(m->StartStream.GetSize(), m->EndStream.GetSize());
    const auto e = Paths(m->EndShape);
    ASSERT_EQ(e[0].Edges.size(), 2u);
    EXPECT_EQ(e[0].Edges[0].first, 3);
    EXPECT_EQ(e[0].Edges[1].first, 2);

    struct Case {
        float Ratio;
        const ShapeDataInterface* Points;
        uint32_t Fill, Stroke;
        float Width;
    } cases[] = {
        {0, &m->StartShape, 0xFF000000, 0x10203040, 2},
        {1, &m->EndShape, 0x80FFFFFF, 0x30405060, 6},
    };
    for (const Case& c : cases) {
        MorphInterpolator in(a.Get(), m.Get(), c.Ratio);
        const auto got = Paths(in), want = Paths(*c.Points);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(got[0].Start, want[0].Start) << c.Ratio;
        EXPECT_EQ(got[0].Edges, want[0].Edges) << c.Ratio;
        FillStyle f;
        ASSERT_TRUE(in.ReadFillStyle(1, &f));
        EXPECT_EQ(f.Color, c.Fill);
        StrokeStyle s;
        ASSERT_TRUE(in.ReadStrokeStyle(1, &s));
        EXPECT_EQ(s.Color, c.Stroke);
        EXPECT_EQ(s.Width, c.Width);
    }
    // Half way: points and widths halfway, colours blended per byte to the nearest.
    MorphInterpolator half(a.Get(), m.Get(), 0.5f);
    StrokeStyle s;
    half.ReadStrokeStyle(1, &s);
    EXPECT_EQ(s.Width, 4);
    EXPECT_EQ(s.Color, 0x20304050u);
    EXPECT_EQ(ColorBlend(0x000000FF, 0x00000000, 0.5f), 0x00000080u); // 127.5 + 0.5 truncated
    EXPECT_EQ(ColorBlend(0x00000001, 0x00000002, 0.5f), 0x00000002u);
    const auto mid = Paths(half);
    EXPECT_FLOAT_EQ(mid[0].Start[0], (0.1f + 10.3f) / 2);
}

TEST_F(MorphShapeTest, MorphsAreHitTestedAtTheirRatio)
{
    auto a = NewShape(), b = NewShape();
    Polygon(*a, 1, 0, 0, Square(0, 0, 10, 10));
    a->EndShape();
    Polygon(*b, 1, 0, 0, Square(100, 0, 110, 10));
    b->EndShape();
    auto m = Ptr<MorphShapeData>::Adopt(new MorphShapeData(b.Get()));
    m->Build(*a);
    const MatrixTransformer identity{Matrix2x4()};
    const std::pair<float, float> probes[] = {{0, 5}, {0.5f, 55}, {1, 105}};
    for (auto [ratio, x] : probes) {
        MorphInterpolator in(a.Get(), m.Get(), ratio);
        EXPECT_TRUE(HitTestFills(in, identity, x, 5)) << ratio;
        EXPECT_FALSE(HitTestFills(in, identity, x + 20, 5)) << ratio;
    }
    // Without morph data the start shape is read as it is.
    MorphInterpolator plain(a.Get(), nullptr, 0.7f);
    EXPECT_TRUE(HitTestFills(plain, identity, 5, 5));
}

} // namespace
