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
    // Pixel 4 lies 1.5 pixels before the line's start: inside a square cap, outside a flat end.
    EXPECT_EQ(At(p, 4, 3 + 5 * 2).r, 0);   // square
    EXPECT_EQ(At(p, 4, 3 + 5 * 1).r, 255); // none
    EXPECT_LT(At(p, 4, 3).r, 255);         // round: partly
    EXPECT_EQ(At(p, 9, 3).r, 0);           // on every line
    // The 4-pixel line at y = 28 covers rows 26 to 29; the 1-pixel one at y = 20 only row 19/20 partly.
    for (uint32_t y = 26; y < 30; ++y) EXPECT_EQ(At(p, 15, y).r, 0) << y;
    EXPECT_EQ(At(p, 15, 25).r, 255);
    EXPECT_EQ(At(p, 15, 30).r, 255);
    ExpectGolden("strokes", p);
}
