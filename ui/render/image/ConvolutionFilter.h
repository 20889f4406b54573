// ConvolutionFilter: a kernel of MatrixX columns by MatrixY rows laid over each pixel, its sum
// divided by Divisor and raised by Bias (units where 1 means 255). Pixels the kernel reaches
// outside the image are the nearest edge pixel when Clamp is set, else Color. With PreserveAlpha
// only the colour channels are convolved and each pixel keeps its alpha.
#pragma once

#include "ui/render/image/Filter.h"

namespace Vantorium::Render {

class ConvolutionFilter : public Filter {
public:
    // The largest kernel side drawn: every pixel reads MatrixX x MatrixY others.
    static constexpr uint32_t kMaxSide = 15;

    uint32_t MatrixX = 0, MatrixY = 0;
    // Row by row, MatrixX to a row.
    float Matrix[kMaxSide * kMaxSide] = {};
    float Divisor = 1.0f;
    float Bias = 0.0f;
    // 0xAARRGGBB.
    uint32_t Color = 0;
    bool Clamp = true;
    bool PreserveAlpha = true;

    ConvolutionFilter() : Filter(FilterKind_Convolution) {}
    // Takes a kernel of x by y values (row by row); false, leaving the filter as it was, for a
    // side of 0 or past kMaxSide.
    bool SetMatrix(uint32_t x, uint32_t y, const float* values);
    Filter* Clone(MemoryHeap* heap) const override;
    // False without a kernel, or for one that gives every pixel back as it was.
    bool HasVisibleEffect() const override;
    // A divisor of 0 divides by 1.
    float EffectiveDivisor() const { return Divisor != 0.0f ? Divisor : 1.0f; }
};

} // namespace Vantorium::Render
