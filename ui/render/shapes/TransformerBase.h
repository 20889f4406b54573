// TransformerBase: one interface over the point mappings of generation and hit tests (a plain
// matrix or a Scale9 grid), so the stroke sorter and the generators need not know which.
#pragma once

namespace Vantorium::Render {

class TransformerBase {
public:
    virtual ~TransformerBase() = default;
    virtual void TransformPoint(float* x, float* y) const = 0;
    virtual float OverallScale() const = 0;
    virtual float XScale() const = 0;
    virtual float YScale() const = 0;
};

} // namespace Vantorium::Render
