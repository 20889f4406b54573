#include "ui/render/core/Matrix4x4.h"

#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/Matrix3x4.h"

#include <algorithm>

namespace Vantorium::Render {

bool Matrix4x4::operator==(const Matrix4x4& o) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (M[r][c] != o.M[r][c]) return false;
    return true;
}

void Matrix4x4::Append2D(const Matrix2x4& m)
{
    for (int row = 0; row < 4; ++row) {
        const float a = M[row][0], b = M[row][1];
        M[row][0] = a * m.M[0][0] + b * m.M[1][0];
        M[row][1] = a * m.M[0][1] + b * m.M[1][1];
        // The 2D matrix's third column is ignored: its z stays the identity's.
        M[row][3] = a * m.M[0][3] + b * m.M[1][3] + M[row][3];
    }
}

void Matrix4x4::SetProduct4(Matrix4x4* out, const Matrix4x4& a, const Matrix4x4& b)
{
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.M[i][j] = a.M[i][0] * b.M[0][j] + a.M[i][1] * b.M[1][j] + a.M[i][2] * b.M[2][j] + a.M[i][3] * b.M[3][j];
    *out = r;
}

void Matrix4x4::SetProduct(Matrix4x4* out, const Matrix4x4& a, const Matrix3x4& b)
{
    Matrix4x4 full;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) full.M[i][j] = b.M[i][j];
    SetProduct4(out, a, full);
}

void Matrix4x4::SetProduct2D(Matrix4x4* out, const Matrix2x4& a, const Matrix4x4& b)
{
    Matrix4x4 full;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j) full.M[i][j] = a.M[i][j];
    SetProduct4(out, full, b);
}

namespace {

void Project(const Matrix4x4& m, float x, float y, float out[4])
{
    for (int r = 0; r < 4; ++r) out[r] = m.M[r][0] * x + m.M[r][1] * y + m.M[r][3];
}

} // namespace

void Matrix4x4::TransformBounds(const Matrix4x4& m, RectF* out, const RectF& rect)
{
    const float xs[4] = {rect.x1, rect.x2, rect.x2, rect.x1}, ys[4] = {rect.y1, rect.y1, rect.y2, rect.y2};
    for (int k = 0; k < 4; ++k) {
        float p[4];
        Project(m, xs[k], ys[k], p);
        const float x = p[0] / p[3], y = p[1] / p[3];
        if (k == 0) {
            *out = {x, y, x, y};
        } else {
            out->x1 = std::min(out->x1, x);
            out->y1 = std::min(out->y1, y);
            out->x2 = std::max(out->x2, x);
            out->y2 = std::max(out->y2, y);
        }
    }
}

void Matrix4x4::ProjectCorners(const Matrix4x4& m, const RectF& rect, float width, float height, float out[8])
{
    const float xs[3] = {rect.x1, rect.x2, rect.x2}, ys[3] = {rect.y1, rect.y1, rect.y2};
    float p[4];
    for (int k = 0; k < 3; ++k) {
        Project(m, xs[k], ys[k], p);
        out[2 * k] = (p[0] / p[3] + 1) * width * 0.5f;
        out[2 * k + 1] = (1 - p[1] / p[3]) * height * 0.5f;
    }
    // The last corner's depth goes through the same scale and bias; it is no position.
    out[6] = (p[2] / p[3] + 1) * width * 0.5f;
    out[7] = (1 - p[2] / p[3]) * height * 0.5f;
}

} // namespace Vantorium::Render
