#include "ui/render/image/ColorBlend.h"

namespace Vantorium::Render {

uint32_t ColorBlend(uint32_t start, uint32_t end, float ratio)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float s = float((start >> shift) & 0xFF), e = float((end >> shift) & 0xFF);
        const double v = double((e - s) * ratio + s) + 0.5;
        // Ratios outside 0..1 (or no number) stay within a byte.
        const uint32_t b = v >= 255.0 ? 255u : v > 0 ? uint32_t(v) : 0u;
        out |= b << shift;
    }
    return out;
}

} // namespace Vantorium::Render
