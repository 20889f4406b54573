// Matrix3x4: the renderer's 3D affine matrix, three rows of four floats, row-major, acting on
// column vectors: a 3x3 linear part and the translation in the fourth column. Its first two rows
// have a Matrix2x4's layout.
#pragma once

#include "ui/render/core/RectF.h"

namespace Vantorium::Render {

struct Matrix2x4;

struct Matrix3x4 {
    float M[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    void SetIdentity() { *this = Matrix3x4(); }
    bool IsIdentity() const { return *this == Matrix3x4(); }
    bool operator==(const Matrix3x4& o) const;

    // The 2D matrix taken as 3D: its two rows and the third row (0, 0, 1, 0).
    static Matrix3x4 From2D(const Matrix2x4& m);

    // The bounding rectangle of the four corners (x, y) mapped by
    // x' = m00 x + m01 y + m02 + m03, y' = m10 x + m11 y + m12 + m13.
    void TransformBounds(RectF* out, const RectF& rect) const;
    // this := this x other (other acts first).
    void Prepend(const Matrix3x4& other);

    // The affine inverse of source (row 3 taken as 0, 0, 0, 1); a determinant of exactly 0 gives
    // the identity with the source's translation negated.
    void SetInverse(const Matrix3x4& source);
    // Rotations about x, y and z (radians, single precision) of the upper 3x3 block, the columns'
    // scales divided out; near +-90 degrees about z the angle about x folds into the one about y.
    void GetEulerAngles(float* x, float* y, float* z) const;

    // out = a x b (b acts first); out may be a or b.
    static void SetProduct(Matrix3x4* out, const Matrix3x4& a, const Matrix3x4& b);
    // out = a x b with b a Matrix2x4 taken as 3x4.
    static void SetProductWith2D(Matrix3x4* out, const Matrix3x4& a, const Matrix2x4& b);
};

} // namespace Vantorium::Render
