// TransformerBase: one interface over the point mappings of generation and hit tests (a plain
// matrix or a Scale9 grid), so the stroke sorter and the generators need not know which.
#pragma once

#include "ui/render/core/Matrix2x4.h"

#include <cmath>

namespace Vantorium::Render {

class TransformerBase {
public:
    virtual ~TransformerBase() = default;
    virtual void TransformPoint(float* x, float* y) const = 0;
    virtual float OverallScale() const = 0;
    virtual float XScale() const = 0;
    virtual float YScale() const = 0;
};

// The plain mapping by a matrix; its overall scale is the length of the unit diagonal mapped.
class MatrixTransformer final : public TransformerBase {
public:
    explicit MatrixTransformer(const Matrix2x4& m) : M(m) {}
    void TransformPoint(float* x, float* y) const override { M.TransformPoint(*x, *y, x, y); }
    float OverallScale() const override
    {
        const float dx = (M.M[0][0] + M.M[0][1]) * 0.70710677f, dy = (M.M[1][0] + M.M[1][1]) * 0.70710677f;
        return std::sqrt(dx * dx + dy * dy);
    }
    float XScale() const override { return M.GetXScale(); }
    float YScale() const override { return M.GetYScale(); }

    Matrix2x4 M;
};

} // namespace Vantorium::Render
