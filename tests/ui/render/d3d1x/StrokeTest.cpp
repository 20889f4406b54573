#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

using namespace BackEndTest;

namespace {

// An open path (pixels) stroked in black with the given width and flags.
ShapeDataFloatMP* Polyline(std::vector<MeshProvider_RCImpl*>& keep, const std::vector<ShapePt>& pts, float width,
                           uint32_t flags)
{
    auto* p = new ShapeDataFloatMP();
    ShapeDataFloat& s = *p->GetShapeData();
    StrokeStyle ss;
    ss.Width = width * 20;
    ss.Color = 0xFF000000;
    ss.Flags = flags;
    s.AddStrokeStyle(ss);
    s.StartPath(0, 0, 1);
    s.MoveTo(pts[0].x * 20, pts[0].y * 20);
    for (size_t i = 1; i < pts.size(); ++i) s.LineTo(pts[i].x * 20, pts[i].y * 20);
    s.EndPath();
    p->Finish();
    keep.push_back(p);
    return p;
}

} // namespace

TEST_F(BackEnd, StrokesOfEachWidthJoinAndCap)
{
    Root->SetBackgroundColor(0xFFFFFFFF);
    Root->SetEdgeMode(TreeNode::Flag_EdgeOn); // edge coverage through the vertices' factor 0
    // Row 1: caps (round, none, square) on 4-pixel lines from x = 6 to 12.
    const uint32_t caps[] = {0, 0x140, 0x280};
    for (int i = 0; i < 3; ++i) Shape(Root, Polyline(Providers, {{6, 3.0f + 5 * i}, {12, 3.0f + 5 * i}}, 4, caps[i]));
    // Row 2: joins (round, bevel, miter) on 3-pixel V shapes.
    const uint32_t joins[] = {0, 0x10, 0x20};
    for (int i = 0; i < 3; ++i) {
        const float x = 16 + 5.0f * i;
        Shape(Root, Polyline(Providers, {{x, 4}, {x + 2, 12}, {x + 4, 4}}, 2, joins[i] | 0x300));
    }
    // Row 3: widths 1, 2 and 4 on horizontal lines.
    const float widths[] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) Shape(Root, Polyline(Providers, {{2, 20.0f + 4 * i}, {28, 20.0f + 4 * i}}, widths[i], 0x140));
    const std::vector<Rgba> p = Frame();
    // Pixel 4 lies 1.5 pixels before the line's start: inside a square cap (its outer half pixel
    // in the cap's smoothed edge), outside a flat end.
    EXPECT_LT(At(p, 4, 3 + 5 * 2).r, 96);  // square
    EXPECT_EQ(At(p, 4, 3 + 5 * 1).r, 255); // none
    EXPECT_LT(At(p, 4, 3).r, 255);         // round: partly
    EXPECT_EQ(At(p, 9, 3).r, 0);           // on every line
    // The 4-pixel line at y = 28 covers rows 26 to 29, its edges smoothed over about a pixel:
    // rows 27 and 28 wholly, 26 and 29 mostly, 25 and 30 a little, 31 not at all (row 24 is the
    // 2-pixel line's).
    for (uint32_t y : {27u, 28u}) EXPECT_EQ(At(p, 15, y).r, 0) << y;
    for (uint32_t y : {26u, 29u}) EXPECT_LT(At(p, 15, y).r, 96) << y;
    for (uint32_t y : {25u, 30u}) {
        EXPECT_GT(At(p, 15, y).r, 128) << y;
        EXPECT_LT(At(p, 15, y).r, 255) << y;
    }
    EXPECT_EQ(At(p, 15, 31).r, 255);
    ExpectGolden("strokes", p);
}

// Edge smoothing is measured in pixels whatever the tree's twips: a pixel whose centre lies a
// quarter pixel inside a fill edge is only partly covered, one further in or out all or nothing.
TEST_F(BackEnd, FillEdgesAreSmoothedOverAboutAPixel)
{
    Root->SetBackgroundColor(0xFFFFFFFF);
    Root->SetEdgeMode(TreeNode::Flag_EdgeOn);
    Shape(Root, Rect(4.25f, 4, 20.75f, 28, 0xFF000000));
    const std::vector<Rgba> p = Frame();
    for (uint32_t x : {4u, 20u}) {
        EXPECT_GT(At(p, x, 16).r, 16) << x;
        EXPECT_LT(At(p, x, 16).r, 160) << x;
    }
    for (uint32_t x : {6u, 12u, 18u}) EXPECT_EQ(At(p, x, 16).r, 0) << x;
    for (uint32_t x : {2u, 22u}) EXPECT_EQ(At(p, x, 16).r, 255) << x;
}
