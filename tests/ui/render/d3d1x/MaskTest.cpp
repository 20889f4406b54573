#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

using namespace BackEndTest;

TEST_F(BackEnd, NestedMasksClipToTheirIntersectionAndEndCleanly)
{
    Root->SetBackgroundColor(0xFF000000);
    auto mask = [&](TreeNode* node, float x0, float y0, float x1, float y1) {
        TreeShape* m = Keep(TreeShape::Create(Context));
        m->SetMeshProvider(Rect(x0, y0, x1, y1, 0xFFFFFFFF));
        node->SetMaskNode(m);
    };
    TreeContainer* outer = Keep(TreeContainer::Create(Context));
    Root->Add(outer);
    mask(outer, 2, 2, 30, 14);
    TreeContainer* inner = Keep(TreeContainer::Create(Context));
    outer->Add(inner);
    mask(inner, 10, 0, 22, 16);
    Shape(inner, Rect(0, 0, 32, 16, 0xFF0000FF));
    // Drawn in the outer mask after the inner one ended, over part of the inner mask's area: the
    // outer mask holds there again.
    Shape(outer, Rect(0, 0, 16, 16, 0xFFFF0000));
    // Drawn after both: no mask left.
    Shape(Root, Rect(0, 20, 32, 32, 0xFF00FF00));
    const std::vector<Rgba> p = Frame();
    const Rgba black{0, 0, 0, 255}, blue{0, 0, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const bool inOuter = x >= 2 && x < 30 && y >= 2 && y < 14;
            const bool inInner = x >= 10 && x < 22;
            const Rgba want = !inOuter ? black : x < 16 ? red : inInner ? blue : black;
            EXPECT_EQ(At(p, x, y), want) << x << "," << y;
        }
    for (uint32_t x = 0; x < 32; ++x) EXPECT_EQ(At(p, x, 25), green) << x;
    EXPECT_EQ(Hal->GetMaskDepth(), 0u);
    ExpectGolden("masks", p);
}
