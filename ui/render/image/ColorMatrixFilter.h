// ColorMatrixFilter: a 4x4 colour matrix in row order (rows produce red, green, blue, alpha) and
// four additive terms in units where 1 means 255; the identity with zero terms by default.
#pragma once

#include "ui/render/image/Filter.h"

namespace Vantorium::Render {

class ColorMatrixFilter : public Filter {
public:
    float Matrix[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};

    ColorMatrixFilter() : Filter(FilterKind_ColorMatrix) {}
    Filter* Clone(MemoryHeap* heap) const override;
    bool HasVisibleEffect() const override;
};

} // namespace Vantorium::Render
