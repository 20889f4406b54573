// Scale9GridInfo: a grid rectangle cuts its owner's space into nine areas; under the owner's
// matrix the corner areas keep their size, the edge areas stretch along their edge and the
// centre takes the rest. One affine matrix per area (row by row: 0 top-left ... 8 bottom-right)
// maps grid-space points; a point on a grid line belongs to the inner area. Degenerate grids keep
// finite matrices: edge lengths have a floor and margins wider than an edge shrink with slack.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/RectF.h"
#include "ui/render/shapes/TransformerBase.h"

#include <cstdint>

namespace Vantorium::Render {

class Scale9GridInfo : public RefCountBase<Scale9GridInfo, 71> {
public:
    // grid: the rectangle in grid space; g: the owner's matrix; s: shape to grid space; bounds:
    // the owner's bounds in grid space. The final matrix undoes s and g.
    Scale9GridInfo(const RectF& grid, const Matrix2x4& g, const Matrix2x4& s, const RectF& bounds);

    // Area code of a grid-space point: bit 3 above, bit 2 left, bit 1 below, bit 0 right.
    uint32_t AreaCode(float x, float y) const;
    static uint32_t AreaOfCode(uint32_t code);
    // q = S p, then F (A_k q) with k the area of q.
    void TransformPoint(float* x, float* y) const;

    RectF Grid;
    Matrix2x4 G, S;
    RectF Bounds; // clamped to hold the grid rectangle with 0.9 to spare
    RectF Inner;
    Matrix2x4 F;
    Matrix2x4 Areas[9];
};

// The bounding box of a rectangle's four corners through the grid.
void Scale9TransformRect(const Scale9GridInfo& info, RectF* out, const RectF& rect);

class Scale9Transformer final : public TransformerBase {
public:
    explicit Scale9Transformer(const Scale9GridInfo& info) : Info(info) {}
    void TransformPoint(float* x, float* y) const override { Info.TransformPoint(x, y); }
    float OverallScale() const override;
    float XScale() const override;
    float YScale() const override;

    const Scale9GridInfo& Info;
};

} // namespace Vantorium::Render
