// Matrix4x4: the renderer's full projective matrix, four rows of four floats, row-major, acting
// on column vectors; the fourth row produces w.
#pragma once

#include "ui/render/core/RectF.h"

namespace Vantorium::Render {

struct Matrix2x4;
struct Matrix3x4;

struct Matrix4x4 {
    float M[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    void SetIdentity() { *this = Matrix4x4(); }
    bool operator==(const Matrix4x4& o) const;

    // this := this x m, m taken as 4x4 with identity rows 2 and 3 (m acts first): a 2D matrix
    // placed inside a 3D one, as glyph layers inside a 3D text node.
    void Append2D(const Matrix2x4& m);

    // out = a x b (b acts first); out may be a or b.
    static void SetProduct4(Matrix4x4* out, const Matrix4x4& a, const Matrix4x4& b);
    // out = a x b with b's fourth row taken as (0, 0, 0, 1).
    static void SetProduct(Matrix4x4* out, const Matrix4x4& a, const Matrix3x4& b);
    // Rows 0 and 1 = a's rows x b; rows 2 and 3 = b's (a taken as 4x4 with identity rows 2, 3).
    static void SetProduct2D(Matrix4x4* out, const Matrix2x4& a, const Matrix4x4& b);
    // The four corners (x, y, 0, 1) through m, each divided by its w; out spans them.
    static void TransformBounds(const Matrix4x4& m, RectF* out, const RectF& rect);
    // Corners (x1, y1), (x2, y1), (x2, y2) through m and w into pixels ((x + 1) w / 2,
    // (1 - y) h / 2): out[0..5] the three corners, out[6..7] the third corner's depth term
    // through the same scale and bias.
    static void ProjectCorners(const Matrix4x4& m, const RectF& rect, float width, float height, float out[8]);
};

} // namespace Vantorium::Render
