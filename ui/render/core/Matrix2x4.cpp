#include "ui/render/core/Matrix2x4.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Render {

bool Matrix2x4::operator==(const Matrix2x4& o) const
{
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            if (M[r][c] != o.M[r][c]) return false;
    return true;
}

void Matrix2x4::SetInverse(const Matrix2x4& s)
{
    const float d = s.M[0][0] * s.M[1][1] - s.M[0][1] * s.M[1][0];
    const float tx = s.M[0][3], ty = s.M[1][3];
    if (d == 0.0f) {
        M[0][0] = 1, M[0][1] = 0, M[0][2] = 0, M[0][3] = -tx;
        M[1][0] = 0, M[1][1] = 1, M[1][2] = 0, M[1][3] = -ty;
        return;
    }
    const float r = 1.0f / d;
    const float a = s.M[1][1] * r, b = -(s.M[0][1] * r), c = -(s.M[1][0] * r), e = s.M[0][0] * r;
    M[0][0] = a, M[0][1] = b;
    M[1][0] = c, M[1][1] = e;
    M[0][3] = -(tx * a + ty * b);
    M[1][3] = -(tx * c + ty * e);
}

void Matrix2x4::Invert()
{
    const Matrix2x4 copy = *this;
    SetInverse(copy);
}

void Matrix2x4::SetProduct(Matrix2x4* out, const Matrix2x4& a, const Matrix2x4& b)
{
    for (int r = 0; r < 2; ++r) {
        out->M[r][0] = a.M[r][0] * b.M[0][0] + a.M[r][1] * b.M[1][0];
        out->M[r][1] = a.M[r][0] * b.M[0][1] + a.M[r][1] * b.M[1][1];
        out->M[r][2] = 0;
        out->M[r][3] = a.M[r][0] * b.M[0][3] + a.M[r][1] * b.M[1][3] + a.M[r][3];
    }
}

void Matrix2x4::Append(const Matrix2x4& other)
{
    const Matrix2x4 self = *this;
    SetProduct(this, other, self);
}

void Matrix2x4::SetToProduct(const Matrix2x4& first, const Matrix2x4& second)
{
    Matrix2x4 r;
    SetProduct(&r, second, first);
    *this = r;
}

void Matrix2x4::SetToProduct3(const Matrix2x4& first, const Matrix2x4& second, const Matrix2x4& third)
{
    Matrix2x4 later, r;
    SetProduct(&later, third, second);
    SetProduct(&r, later, first);
    *this = r;
}

void Matrix2x4::PrependScale(float sx, float sy)
{
    M[0][0] *= sx, M[1][0] *= sx;
    M[0][1] *= sy, M[1][1] *= sy;
    M[0][2] = M[1][2] = 0;
}

void Matrix2x4::AppendRotation(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix2x4 rot;
    rot.M[0][0] = c, rot.M[0][1] = -s;
    rot.M[1][0] = s, rot.M[1][1] = c;
    Append(rot);
}

void Matrix2x4::TransformBounds(RectF* out, const RectF& r) const
{
    const float xs[4] = {r.x1, r.x2, r.x1, r.x2};
    const float ys[4] = {r.y1, r.y1, r.y2, r.y2};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const float x = M[0][0] * xs[i] + M[0][1] * ys[i];
        const float y = M[1][0] * xs[i] + M[1][1] * ys[i];
        if (i == 0 || x < minX) minX = x;
        if (i == 0 || y < minY) minY = y;
        if (i == 0 || x > maxX) maxX = x;
        if (i == 0 || y > maxY) maxY = y;
    }
    *out = RectF{minX + M[0][3], minY + M[1][3], maxX + M[0][3], maxY + M[1][3]};
}

float Matrix2x4::GetXScale() const { return std::sqrt(M[0][0] * M[0][0] + M[1][0] * M[1][0]); }

float Matrix2x4::GetYScale() const { return std::sqrt(M[0][1] * M[0][1] + M[1][1] * M[1][1]); }

Matrix2x4& Matrix2x4::Prepend(const Matrix2x4& m)
{
    const Matrix2x4 copy = *this;
    SetProduct(this, copy, m);
    return *this;
}

void SetParallelogramMap(Matrix2x4* out, const float p0[2], const float p1[2], const float p2[2], const float q0[2],
                         const float q1[2], const float q2[2])
{
    const Matrix2x4 s{{{p1[0] - p0[0], p2[0] - p0[0], 0, p0[0]}, {p1[1] - p0[1], p2[1] - p0[1], 0, p0[1]}}};
    const Matrix2x4 t{{{q1[0] - q0[0], q2[0] - q0[0], 0, q0[0]}, {q1[1] - q0[1], q2[1] - q0[1], 0, q0[1]}}};
    Matrix2x4 inverse;
    inverse.SetInverse(s);
    Matrix2x4::SetProduct(out, t, inverse);
}

} // namespace Vantorium::Render
