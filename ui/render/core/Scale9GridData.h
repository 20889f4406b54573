// Scale9GridData: what a mesh drawn under a Scale9 grid knows of the grid: the grid rectangle and
// the owner's bounds (grid space), the shape-to-grid matrix, the grid owner's own matrix and the
// view matrix the result is drawn with. The shape mesh provider builds its grid transforms from it.
#pragma once

#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/RectF.h"

namespace Vantorium::Render {

struct Scale9GridData {
    RectF Rect;
    RectF Bounds;
    Matrix2x4 ShapeMatrix; // shape coordinates to grid space
    Matrix2x4 GridMatrix;  // the grid owner's matrix, whose scaling the grid compensates
    Matrix2x4 ViewMatrix;
};

} // namespace Vantorium::Render
