// Scale9GridData: what a mesh needs to know of the Scale9 grid it is drawn under. The tree cache
// fills it when a shape layer sits below a node with a Scale9 grid: the grid rectangle and the
// owner's bounds, the matrix from the shape to the owner, the owner's own matrix and the view
// matrix the mesh is made for. A mesh made under a Scale9 key keeps a counted copy.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/RectF.h"

#include <cstdint>

namespace Vantorium::Render {

class Scale9GridData : public RefCountBase<Scale9GridData, 2> {
public:
    static constexpr uint32_t KeySize = 13;

    Scale9GridData() = default;
    // A copy starts with its own count of 1.
    Scale9GridData(const Scale9GridData& other)
        : Scale9Rect(other.Scale9Rect), OwnerBounds(other.OwnerBounds), ShapeToOwner(other.ShapeToOwner),
          OwnerMatrix(other.OwnerMatrix), ViewMatrix(other.ViewMatrix)
    {
    }
    Scale9GridData& operator=(const Scale9GridData&) = delete;

    // The mesh key values: the grid rectangle, the owner's bounds, the view matrix's three key
    // values and the shape's translation within the owner. False when the view matrix gives no
    // key values.
    bool GetKey(float out[KeySize]) const;

    RectF Scale9Rect;
    RectF OwnerBounds;
    Matrix2x4 ShapeToOwner;
    Matrix2x4 OwnerMatrix;
    Matrix2x4 ViewMatrix;
};

} // namespace Vantorium::Render
