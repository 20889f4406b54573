// TextRounding: text geometry rounds half away from zero. Every conversion here saturates, so that
// hostile sizes (a huge image width, a far tab stop) give clamped positions instead of overflows.
#pragma once

#include <cstdint>

namespace Vantorium::Render::Text {

inline int32_t SaturateInt32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

// Truncation toward zero; NaN gives 0.
inline int32_t TruncToInt32(double v)
{
    if (v != v) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return int32_t(v);
}

inline uint32_t TruncToUInt32(double v)
{
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return UINT32_MAX;
    return uint32_t(v);
}

inline int32_t RoundHalfAway(double v) { return TruncToInt32(v > 0 ? v + 0.5 : v - 0.5); }

} // namespace Vantorium::Render::Text
