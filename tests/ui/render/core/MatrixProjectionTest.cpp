#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/Matrix3x4.h"
#include "ui/render/core/Matrix4x4.h"
#include "ui/render/core/VertexConvert.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Vantorium::Render;

namespace {

Matrix4x4 Sample4x4()
{
    Matrix4x4 m;
    float v = 1;
    for (auto& row : m.M)
        for (float& x : row) x = v++ * 0.5f;
    return m;
}

} // namespace

TEST(MatrixProjection, ProductsAgreeWithTheFullForm)
{
    const Matrix4x4 a = Sample4x4();
    Matrix3x4 b;
    b.M[0][3] = 5;
    b.M[1][1] = 2;
    b.M[2][0] = 3;
    Matrix4x4 full;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) full.M[i][j] = b.M[i][j];
    Matrix4x4 p, q;
    Matrix4x4::SetProduct(&p, a, b);
    Matrix4x4::SetProduct4(&q, a, full);
    EXPECT_EQ(p, q);
    // In place, and against a hand-worked element.
    Matrix4x4 c = a;
    Matrix4x4::SetProduct4(&c, c, Matrix4x4());
    EXPECT_EQ(c, a);
    EXPECT_FLOAT_EQ(q.M[0][3], a.M[0][0] * 5 + a.M[0][3]);

    const Matrix2x4 m2 = Matrix2x4::Translation(3, 4);
    Matrix4x4::SetProduct2D(&p, m2, a);
    for (int j = 0; j < 4; ++j) {
        EXPECT_FLOAT_EQ(p.M[0][j], a.M[0][j] + 3 * a.M[3][j]);
        EXPECT_FLOAT_EQ(p.M[2][j], a.M[2][j]);
        EXPECT_FLOAT_EQ(p.M[3][j], a.M[3][j]);
    }
}

TEST(MatrixProjection, BoundsAndCornersDivideByW)
{
    Matrix4x4 m;
    m.M[3][3] = 2; // w = 2 halves everything
    RectF out;
    Matrix4x4::TransformBounds(m, &out, {-2, -4, 6, 8});
    EXPECT_EQ(out, (RectF{-1, -2, 3, 4}));
    float c[8];
    Matrix4x4::ProjectCorners(Matrix4x4(), {-1, -1, 1, 1}, 100, 50, c);
    EXPECT_FLOAT_EQ(c[0], 0);
    EXPECT_FLOAT_EQ(c[1], 50);
    EXPECT_FLOAT_EQ(c[2], 100);
    EXPECT_FLOAT_EQ(c[3], 50);
    EXPECT_FLOAT_EQ(c[4], 100);
    EXPECT_FLOAT_EQ(c[5], 0);
}

TEST(MatrixProjection, VertexConverters)
{
    struct Case {
        uint32_t source, dest;
        bool found;
        uint32_t entry;
    };
    const Case cases[] = {
        {0x132, 0x133, true, 0}, {0x132, 0x162, true, 1}, {0x251, 0x214, true, 2}, {0x251, 0x7214, true, 2},
        {0x214, 0x251, true, 3}, {0x999, 0x10421, true, 0}, {0x133, 0x133, false, 0}, {0x132, 0x134, false, 0},
    };
    for (const Case& c : cases) {
        const VertexConversionEntry* e = FindVertexConversion(kVertexConversions, c.source, c.dest);
        EXPECT_EQ(e != nullptr, c.found) << std::hex << c.source << " " << c.dest;
        if (e && c.found) EXPECT_EQ(e, &kVertexConversions[c.entry]);
    }
    // Two vertices of stride 8 (element at offset 2) into stride 12 targets.
    uint8_t src[16] = {};
    const int16_t in[4] = {-3, 7, 100, -200};
    std::memcpy(src + 2, in, 4);
    std::memcpy(src + 10, in + 2, 4);
    uint8_t dst[24];
    std::memset(dst, 0xAA, sizeof dst);
    kVertexConversions[0].Convert(src + 2, 8, dst, 12, 2, 0);
    int16_t out[3];
    std::memcpy(out, dst + 12, 6);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1], -200);
    EXPECT_EQ(out[2], 0);
    kVertexConversions[1].Convert(src + 2, 8, dst, 12, 2, 0);
    float f[2];
    std::memcpy(f, dst, 8);
    EXPECT_EQ(f[0], -3.0f);
    EXPECT_EQ(f[1], 7.0f);
    const uint8_t colour[4] = {1, 2, 3, 4};
    uint8_t swapped[4];
    kVertexConversions[2].Convert(colour, 4, swapped, 4, 1, 0);
    EXPECT_EQ(swapped[0], 3);
    EXPECT_EQ(swapped[2], 1);
    EXPECT_EQ(swapped[3], 4);
    kVertexConversions[4].Convert(nullptr, 0, dst, 12, 2, 0x5C);
    EXPECT_EQ(dst[0], 0x5C);
    EXPECT_EQ(dst[12], 0x5C);
    EXPECT_EQ(kVertexConversions[5].Convert, nullptr);
}
