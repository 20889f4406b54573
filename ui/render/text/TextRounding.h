// TextRounding: text geometry rounds half away from zero, saturated so that hostile sizes cannot
// overflow the conversion.
#pragma once

#include <cstdint>

namespace Vantorium::Render::Text {

inline int32_t RoundHalfAway(float v)
{
    const double r = v > 0 ? double(v) + 0.5 : double(v) - 0.5;
    if (v != v) return 0;
    if (r <= -2147483648.0) return INT32_MIN;
    if (r >= 2147483647.0) return INT32_MAX;
    return int32_t(r);
}

} // namespace Vantorium::Render::Text
