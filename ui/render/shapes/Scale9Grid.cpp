#include "ui/render/shapes/Scale9Grid.h"

#include <cmath>

namespace Vantorium::Render {

Scale9GridInfo::Scale9GridInfo(const RectF& grid, const Matrix2x4& g, const Matrix2x4& s, const RectF& bounds)
    : Grid(grid), G(g), S(s), Bounds(bounds), Inner(grid)
{
    Matrix2x4 gi, si;
    gi.SetInverse(G);
    si.SetInverse(S);
    F.SetToProduct(gi, si);

    RectF& b = Bounds;
    if (b.x1 >= grid.x1) b.x1 = grid.x1 - 0.9f;
    if (b.y1 >= grid.y1) b.y1 = grid.y1 - 0.9f;
    if (grid.x2 >= b.x2) b.x2 = grid.x2 + 0.9f;
    if (grid.y2 >= b.y2) b.y2 = grid.y2 + 0.9f;

    float tl[2], tr[2], bl[2];
    G.TransformPoint(b.x1, b.y1, &tl[0], &tl[1]);
    G.TransformPoint(b.x2, b.y1, &tr[0], &tr[1]);
    G.TransformPoint(b.x1, b.y2, &bl[0], &bl[1]);
    const float t[2] = {tr[0] - tl[0], tr[1] - tl[1]}, l[2] = {bl[0] - tl[0], bl[1] - tl[1]};
    float lt = std::sqrt(t[0] * t[0] + t[1] * t[1]), ll = std::sqrt(l[0] * l[0] + l[1] * l[1]);
    if (lt == 0) lt = 0.001f;
    if (ll == 0) ll = 0.001f;
    // Margins keep their grid-space length along the transformed edges; wider than the edge,
    // they shrink together and leave a sliver of centre.
    float fl = (grid.x1 - b.x1) / lt, fr = (b.x2 - grid.x2) / lt;
    if (fl + fr > 1) {
        const float d = fl + fr + 0.05f;
        fl /= d;
        fr /= d;
    }
    float ft = (grid.y1 - b.y1) / ll, fb = (b.y2 - grid.y2) / ll;
    if (ft + fb > 1) {
        const float d = ft + fb + 0.05f;
        ft /= d;
        fb /= d;
    }
    const float X[4] = {0, fl, 1 - fr, 1}, Y[4] = {0, ft, 1 - fb, 1};
    const float cols[4] = {b.x1, grid.x1, grid.x2, b.x2}, rows[4] = {b.y1, grid.y1, grid.y2, b.y2};
    const auto dest = [&](int i, int j, float out[2]) {
        out[0] = tl[0] + X[i] * t[0] + Y[j] * l[0];
        out[1] = tl[1] + X[i] * t[1] + Y[j] * l[1];
    };
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const float p0[2] = {cols[i], rows[j]}, p1[2] = {cols[i + 1], rows[j]}, p2[2] = {cols[i + 1], rows[j + 1]};
            float q0[2], q1[2], q2[2];
            dest(i, j, q0);
            dest(i + 1, j, q1);
            dest(i + 1, j + 1, q2);
            SetParallelogramMap(&Areas[j * 3 + i], p0, p1, p2, q0, q1, q2);
        }
}

uint32_t Scale9GridInfo::AreaCode(float x, float y) const
{
    return (y < Inner.y1 ? 8u : 0u) | (x < Inner.x1 ? 4u : 0u) | (y > Inner.y2 ? 2u : 0u) | (x > Inner.x2 ? 1u : 0u);
}

uint32_t Scale9GridInfo::AreaOfCode(uint32_t code)
{
    // Codes 5, 7, 10, 11, 13, 14 and 15 cannot occur with an ordered rectangle.
    static constexpr uint8_t kAreas[16] = {4, 5, 7, 8, 3, 0, 6, 0, 1, 2, 0, 0, 0, 0, 0, 0};
    return code < 16 ? kAreas[code] : 0;
}

void Scale9GridInfo::TransformPoint(float* x, float* y) const
{
    float qx, qy;
    S.TransformPoint(*x, *y, &qx, &qy);
    const Matrix2x4& a = Areas[AreaOfCode(AreaCode(qx, qy))];
    float ax, ay;
    a.TransformPoint(qx, qy, &ax, &ay);
    F.TransformPoint(ax, ay, x, y);
}

void Scale9TransformRect(const Scale9GridInfo& info, RectF* out, const RectF& rect)
{
    const float corners[4][2] = {{rect.x1, rect.y1}, {rect.x2, rect.y1}, {rect.x2, rect.y2}, {rect.x1, rect.y2}};
    *out = {1e30f, 1e30f, -1e30f, -1e30f};
    for (const auto& c : corners) {
        float x = c[0], y = c[1];
        info.TransformPoint(&x, &y);
        out->Union({x, y, x, y});
    }
}

float Scale9Transformer::OverallScale() const
{
    float sum = 0;
    for (const Matrix2x4& a : Info.Areas) sum += MatrixTransformer(a).OverallScale();
    return sum / 9;
}

float Scale9Transformer::XScale() const
{
    return (Info.Areas[0].GetXScale() + Info.Areas[1].GetXScale() + Info.Areas[2].GetXScale()) / 3;
}

float Scale9Transformer::YScale() const
{
    return (Info.Areas[0].GetYScale() + Info.Areas[3].GetYScale() + Info.Areas[6].GetYScale()) / 3;
}

} // namespace Vantorium::Render
