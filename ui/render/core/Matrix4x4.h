// Matrix4x4: the renderer's full projective matrix, four rows of four floats, row-major, acting
// on column vectors; the fourth row produces w.
#pragma once

namespace Vantorium::Render {

struct Matrix2x4;

struct Matrix4x4 {
    float M[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    void SetIdentity() { *this = Matrix4x4(); }
    bool operator==(const Matrix4x4& o) const;

    // this := this x m, m taken as 4x4 with identity rows 2 and 3 (m acts first): a 2D matrix
    // placed inside a 3D one, as glyph layers inside a 3D text node.
    void Append2D(const Matrix2x4& m);
};

} // namespace Vantorium::Render
