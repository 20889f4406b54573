#include "ui/render/image/ConvolutionFilter.h"

#include <cstring>
#include <new>

namespace Vantorium::Render {

bool ConvolutionFilter::SetMatrix(uint32_t x, uint32_t y, const float* values)
{
    if (x == 0 || y == 0 || x > kMaxSide || y > kMaxSide || !values) return false;
    MatrixX = x;
    MatrixY = y;
    std::memset(Matrix, 0, sizeof Matrix);
    std::memcpy(Matrix, values, sizeof(float) * x * y);
    return true;
}

Filter* ConvolutionFilter::Clone(MemoryHeap* heap) const
{
    void* block = heap ? RefCountDetail::AllocInHeap(sizeof(ConvolutionFilter), heap, 2)
                       : RefCountDetail::AllocBeside(sizeof(ConvolutionFilter), this, 2);
    if (!block) return nullptr;
    auto* copy = new (block) ConvolutionFilter();
    copy->MatrixX = MatrixX;
    copy->MatrixY = MatrixY;
    std::memcpy(copy->Matrix, Matrix, sizeof Matrix);
    copy->Divisor = Divisor;
    copy->Bias = Bias;
    copy->Color = Color;
    copy->Clamp = Clamp;
    copy->PreserveAlpha = PreserveAlpha;
    return copy;
}

bool ConvolutionFilter::HasVisibleEffect() const
{
    if (MatrixX == 0 || MatrixY == 0) return false;
    if (Bias != 0.0f) return true;
    // The identity: the centre tap equal to the divisor and no other.
    const uint32_t centre = (MatrixY / 2) * MatrixX + MatrixX / 2;
    const float divisor = EffectiveDivisor();
    for (uint32_t i = 0; i < MatrixX * MatrixY; ++i)
        if (Matrix[i] != (i == centre ? divisor : 0.0f)) return true;
    return false;
}

} // namespace Vantorium::Render
