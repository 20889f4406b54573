#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/render/core/MatrixState.h"
#include "ui/render/core/Viewport.h"

#include <cmath>

using namespace Vantorium::Render;

namespace {

class MatrixStateTest : public KernelTest {};

Viewport MakeViewport(int32_t bw, int32_t bh, int32_t l, int32_t t, int32_t w, int32_t h, int32_t flags = 0)
{
    Viewport v;
    v.BufferWidth = bw, v.BufferHeight = bh, v.Left = l, v.Top = t, v.Width = w, v.Height = h, v.Flags = flags;
    return v;
}

} // namespace

TEST_F(MatrixStateTest, QuarterTurnMapsCornersAndViewport)
{
    MatrixState ms;
    Viewport out;
    ms.SetViewport(&out, MakeViewport(800, 600, 10, 20, 100, 50, 0x10));
    float x, y;
    ms.Orient.TransformPoint(10, 20, &x, &y);
    EXPECT_EQ(x, 780.0f);
    EXPECT_EQ(y, 10.0f);
    EXPECT_TRUE(ms.Rotated);
    // Corners (10, 20) and (110, 70) land on (780, 10) and (730, 110).
    EXPECT_EQ(out.Left, 730);
    EXPECT_EQ(out.Top, 10);
    EXPECT_EQ(out.Width, 50);
    EXPECT_EQ(out.Height, 100);
    EXPECT_EQ(out.BufferWidth, 800);
    EXPECT_EQ(out.ScissorWidth, 0);
    EXPECT_EQ(ms.Orient3D.M[0][1], 1.0f);
    EXPECT_EQ(ms.Orient3D.M[1][0], -1.0f);

    // 0x20 keeps the previous matrices but no longer counts as rotated.
    ms.SetViewport(&out, MakeViewport(800, 600, 0, 0, 10, 10, 0x20));
    ms.Orient.TransformPoint(10, 20, &x, &y);
    EXPECT_EQ(x, 780.0f);
    EXPECT_FALSE(ms.Rotated);
    ms.SetViewport(&out, MakeViewport(800, 600, 0, 0, 10, 10, 0x30));
    ms.Orient.TransformPoint(10, 20, &x, &y);
    EXPECT_EQ(x, 20.0f);
    EXPECT_EQ(y, 590.0f);
}

TEST_F(MatrixStateTest, UserMatrixFor3DTranslationFollowsTheViewRectangle)
{
    MatrixState ms;
    const Matrix2x4 user = Matrix2x4::Translation(10, 20);
    ms.ViewRect = {0, 0, 200, 100};
    ms.SetUserMatrix(user);
    EXPECT_FLOAT_EQ(ms.User3D.M[0][3], 10.0f * 2.0f / 200.0f);
    EXPECT_FLOAT_EQ(ms.User3D.M[1][3], 20.0f * -2.0f / 100.0f);
    EXPECT_TRUE(ms.Changed);
    ms.ViewRect = {0, 0, 0, 100};
    ms.SetUserMatrix(user);
    EXPECT_EQ(ms.User3D.M[0][3], 0.0f);
    EXPECT_EQ(ms.User3D.M[1][3], 0.0f);
    EXPECT_EQ(ms.Composed2D.M[0][3], 10.0f);
}

TEST_F(MatrixStateTest, ViewportAdjustmentUsesTruncatedCentres)
{
    MatrixState ms;
    ms.FullViewport = {0, 0, 100, 100};
    ms.ViewRect = {0, 0, 100, 100};
    ms.Changed = true;
    ms.UpdateUVPO();
    EXPECT_EQ(ms.ViewportAdjust, Matrix4x4());
    EXPECT_FALSE(ms.Changed);

    ms.FullViewport = {1, 1, 100, 100}; // centre (101 / 2) = 50
    ms.ViewRect = {0, 0, 50, 40};       // centre (25, 20)
    ms.Changed = true;
    ms.UpdateUVPO();
    EXPECT_FLOAT_EQ(ms.ViewportAdjust.M[0][0], 99.0f / 50.0f);
    EXPECT_FLOAT_EQ(ms.ViewportAdjust.M[1][1], 99.0f / 40.0f);
    EXPECT_FLOAT_EQ(ms.ViewportAdjust.M[0][3], -((25.0f - 50.0f) * 2.0f / 50.0f));
    EXPECT_FLOAT_EQ(ms.ViewportAdjust.M[1][3], (20.0f - 50.0f) * 2.0f / 40.0f);
    // With everything else identity the UVPO is the adjustment.
    EXPECT_EQ(ms.UVPO, ms.ViewportAdjust);
}

TEST_F(MatrixStateTest, CopyKeepsStereoObjectAndMarksChanged)
{
    MatrixState a, b;
    auto* stereo = new StereoImplBase();
    a.SetStereoImpl(stereo);
    stereo->Release();
    a.StereoEye = 2;
    a.View = Matrix2x4::Translation(3, 4);
    b.Changed = false;
    b.CopyFrom(a);
    EXPECT_EQ(b.GetStereoImpl(), stereo);
    EXPECT_EQ(stereo->GetRefCount(), 2);
    EXPECT_TRUE(b.Changed);
    EXPECT_EQ(b.StereoEye, 2u);
    EXPECT_EQ(b.View, a.View);

    // A source without a stereo object leaves the destination's.
    MatrixState plain;
    b.CopyFrom(plain);
    EXPECT_EQ(b.GetStereoImpl(), stereo);
    MatrixState copy(a);
    EXPECT_EQ(copy.GetStereoImpl(), stereo);
    EXPECT_EQ(stereo->GetRefCount(), 3);
}

TEST_F(MatrixStateTest, StereoProjectionPerEye)
{
    MatrixState ms;
    ms.Projection.M[0][0] = 2.0f;
    ms.Projection.M[3][2] = -1.0f;
    ms.View3D.M[2][3] = -10.0f;
    ms.StereoEye = 1;
    EXPECT_EQ(ms.GetProjection(1.0f), ms.Projection); // no stereo object

    auto* stereo = new StereoImplBase();
    ms.SetStereoImpl(stereo);
    stereo->Release();
    // Width 0 (never set): the plain projection for each eye rather than a division by zero.
    EXPECT_EQ(ms.GetProjection(1.0f), ms.Projection);

    StereoParams p;
    p.ScreenWidth = 50.0f;
    stereo->SetParams(p);
    const float b = 0.75f * 6.4f / 50.0f;
    const float e = std::fabs(b * 10.0f * -1.0f / 2.0f);
    const Matrix4x4 left = ms.GetProjection(1.0f);
    // Tx(-b) . P . Tx(e): m03 = 2 e - b, m33 unchanged.
    EXPECT_FLOAT_EQ(left.M[0][3], 2.0f * e - b * left.M[3][3]);
    ms.StereoEye = 2;
    const Matrix4x4 right = ms.GetProjection(1.0f);
    EXPECT_FLOAT_EQ(right.M[0][3], -2.0f * e + b * right.M[3][3]);
}

TEST_F(MatrixStateTest, ClipToTargetCases)
{
    struct Case {
        int32_t x, w, flags, sx, sw;
        bool rotate;
        bool ok;
        RectI r;
    } cases[] = {
        {-10, 50, 0, 0, 0, false, true, {0, 0, 40, 10}},
        {100, 20, 0, 0, 0, false, true, {100, 0, 100, 10}}, // touching: empty and true
        {101, 20, 0, 0, 0, false, false, {}},
        {10, 50, 4, 70, 10, false, false, {}}, // scissor wholly beside
        {10, 50, 4, 20, 10, false, true, {20, 0, 30, 10}},
        {10, 50, 0x10, 0, 0, true, true, {10, 0, 20, 50}}, // width and height exchanged
    };
    for (const Case& c : cases) {
        Viewport v = MakeViewport(100, 60, c.x, 0, c.w, 10, c.flags);
        v.ScissorLeft = c.sx, v.ScissorWidth = c.sw, v.ScissorTop = 0, v.ScissorHeight = 60;
        RectI r{1, 1, 1, 1};
        EXPECT_EQ(v.ClipToTarget(&r, c.rotate), c.ok) << c.x;
        EXPECT_EQ(r, c.r) << c.x;
    }
}
