// Matrix2x4: the renderer's 2D affine matrix, two rows of four floats, row-major, acting on column
// vectors: row 0 = (m00, m01, z0, tx), row 1 = (m10, m11, z1, ty); x' = m00 x + m01 y + tx and
// y' = m10 x + m11 y + ty. The third column belongs to the 3D form (Matrix3x4's first two rows):
// 2D operations ignore it and products set it to 0.
#pragma once

#include "ui/render/core/RectF.h"

namespace Vantorium::Render {

struct Matrix2x4 {
    float M[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};

    static Matrix2x4 Identity() { return {}; }
    static Matrix2x4 Translation(float tx, float ty) { return {{{1, 0, 0, tx}, {0, 1, 0, ty}}}; }
    static Matrix2x4 Scaling(float sx, float sy) { return {{{sx, 0, 0, 0}, {0, sy, 0, 0}}}; }

    void SetIdentity() { *this = Matrix2x4(); }
    bool IsIdentity() const { return *this == Matrix2x4(); }
    bool operator==(const Matrix2x4& o) const;

    float Tx() const { return M[0][3]; }
    float Ty() const { return M[1][3]; }
    void TransformPoint(float x, float y, float* outX, float* outY) const
    {
        *outX = M[0][0] * x + M[0][1] * y + M[0][3];
        *outY = M[1][0] * x + M[1][1] * y + M[1][3];
    }

    // The inverse of source; a determinant of exactly 0 gives the identity with the source's
    // translation negated (a NaN determinant counts as non-zero). z0 and z1 are left as they were.
    void SetInverse(const Matrix2x4& source);
    void Invert();
    // this := other x this (this acts first, other last); the third column becomes 0.
    void Append(const Matrix2x4& other);
    // this := first, then second.
    void SetToProduct(const Matrix2x4& first, const Matrix2x4& second);
    // this := first, then second, then third.
    void SetToProduct3(const Matrix2x4& first, const Matrix2x4& second, const Matrix2x4& third);
    // this := this applied after a scaling by (sx, sy).
    void PrependScale(float sx, float sy);
    // this := R x this with R the rotation by angle radians (counter-clockwise for y up).
    void AppendRotation(float angle);
    // The smallest rectangle holding the four transformed corners of rect.
    void TransformBounds(RectF* out, const RectF& rect) const;

    // out = a x b (b acts first); out may not share storage with a or b.
    static void SetProduct(Matrix2x4* out, const Matrix2x4& a, const Matrix2x4& b);

    float GetXScale() const;
    float GetYScale() const;
    // this := this x m (m acts first); the third column becomes 0.
    Matrix2x4& Prepend(const Matrix2x4& m);
};

// out maps p0 to q0, p1 to q1 and p2 to q2 (points as x, y pairs); a degenerate source gives the
// fallback of SetInverse.
void SetParallelogramMap(Matrix2x4* out, const float p0[2], const float p1[2], const float p2[2], const float q0[2],
                         const float q1[2], const float q2[2]);

} // namespace Vantorium::Render
