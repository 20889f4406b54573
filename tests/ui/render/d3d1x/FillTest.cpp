#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

using namespace BackEndTest;

TEST_F(BackEnd, SolidFillsOverTheBackground)
{
    Root->SetBackgroundColor(0xFF000040);
    Shape(Root, Rect(4, 4, 20, 20, 0xFFFF0000));
    Shape(Root, Rect(12, 12, 28, 28, 0x8000FF00));
    const std::vector<Rgba> p = Frame();
    // Interior pixels by the normal blend: source x alpha + destination x (1 - alpha).
    EXPECT_EQ(At(p, 1, 1), (Rgba{0, 0, 64, 255}));
    EXPECT_EQ(At(p, 8, 8), (Rgba{255, 0, 0, 255}));
    const Rgba over = At(p, 16, 16);
    EXPECT_NEAR(over.r, 127, 2);
    EXPECT_NEAR(over.g, 128, 2);
    EXPECT_EQ(over.b, 0);
    const Rgba overBackground = At(p, 24, 24);
    EXPECT_NEAR(overBackground.g, 128, 2);
    EXPECT_NEAR(overBackground.b, 32, 2);
    ExpectGolden("solid", p);
}
