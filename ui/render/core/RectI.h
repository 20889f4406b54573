// RectI: a pixel rectangle (x1, y1) inclusive to (x2, y2) exclusive, in 32-bit integers.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

struct RectI {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t Width() const { return x2 - x1; }
    int32_t Height() const { return y2 - y1; }
    bool IsEmpty() const { return x2 <= x1 || y2 <= y1; }
    bool operator==(const RectI&) const = default;
};

} // namespace Vantorium::Render
