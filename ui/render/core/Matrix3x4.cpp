#include "ui/render/core/Matrix3x4.h"

#include <cmath>

#include "ui/render/core/Matrix2x4.h"

namespace Vantorium::Render {

bool Matrix3x4::operator==(const Matrix3x4& o) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (M[r][c] != o.M[r][c]) return false;
    return true;
}

Matrix3x4 Matrix3x4::From2D(const Matrix2x4& m)
{
    Matrix3x4 r;
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 4; ++c) r.M[row][c] = m.M[row][c];
    return r;
}

void Matrix3x4::TransformBounds(RectF* out, const RectF& r) const
{
    const float xs[4] = {r.x1, r.x2, r.x1, r.x2};
    const float ys[4] = {r.y1, r.y1, r.y2, r.y2};
    RectF b;
    for (int i = 0; i < 4; ++i) {
        const float x = M[0][0] * xs[i] + M[0][1] * ys[i] + M[0][2] + M[0][3];
        const float y = M[1][0] * xs[i] + M[1][1] * ys[i] + M[1][2] + M[1][3];
        if (i == 0) {
            b = RectF{x, y, x, y};
            continue;
        }
        if (x < b.x1) b.x1 = x;
        if (y < b.y1) b.y1 = y;
        if (x > b.x2) b.x2 = x;
        if (y > b.y2) b.y2 = y;
    }
    *out = b;
}

void Matrix3x4::SetProduct(Matrix3x4* out, const Matrix3x4& a, const Matrix3x4& b)
{
    Matrix3x4 r;
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 4; ++c) {
            float v = a.M[row][0] * b.M[0][c] + a.M[row][1] * b.M[1][c] + a.M[row][2] * b.M[2][c];
            if (c == 3) v += a.M[row][3];
            r.M[row][c] = v;
        }
    }
    *out = r;
}

void Matrix3x4::SetProductWith2D(Matrix3x4* out, const Matrix3x4& a, const Matrix2x4& b)
{
    SetProduct(out, a, From2D(b));
}

void Matrix3x4::Prepend(const Matrix3x4& other) { SetProduct(this, *this, other); }

void Matrix3x4::SetInverse(const Matrix3x4& source)
{
    const auto& m = source.M;
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    Matrix3x4 r;
    if (det == 0) {
        for (int i = 0; i < 3; ++i) r.M[i][3] = -m[i][3];
        *this = r;
        return;
    }
    const float k = 1.0f / det;
    r.M[0][0] = c00 * k;
    r.M[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
    r.M[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
    r.M[1][0] = c01 * k;
    r.M[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
    r.M[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
    r.M[2][0] = c02 * k;
    r.M[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
    r.M[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
    for (int i = 0; i < 3; ++i)
        r.M[i][3] = -(r.M[i][0] * m[0][3] + r.M[i][1] * m[1][3] + r.M[i][2] * m[2][3]);
    *this = r;
}

void Matrix3x4::GetEulerAngles(float* x, float* y, float* z) const
{
    const auto& m = M;
    const float l0 = std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0]);
    const float l1 = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1] + m[2][1] * m[2][1]);
    const float l2 = std::sqrt(m[0][2] * m[0][2] + m[1][2] * m[1][2] + m[2][2] * m[2][2]);
    const float s = m[1][0] / l0;
    if (s > 0.998f || s < -0.998f) {
        *z = s > 0 ? 1.5707964f : -1.5707964f;
        *x = 0;
        *y = std::atan2(m[0][2] / l2, m[2][2] / l2);
        return;
    }
    *z = std::asin(s);
    *x = std::atan2(-m[1][2] / l2, m[1][1] / l1);
    *y = std::atan2(-m[2][0] / l0, m[0][0] / l0);
}

} // namespace Vantorium::Render
