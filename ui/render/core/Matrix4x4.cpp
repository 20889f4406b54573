#include "ui/render/core/Matrix4x4.h"

#include "ui/render/core/Matrix2x4.h"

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

} // namespace Vantorium::Render
