// Rounding shared by the heap engines and the system allocators under them.
#pragma once

#include <cstdint>

namespace Vantorium {

// v rounded up to a multiple of a, for any a above 0.
inline uint64_t AlignUpTo(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }

// v rounded up to a multiple of a, where a is a power of two.
inline uint64_t AlignUpPow2(uint64_t v, uint64_t a) { return (v + a - 1) & ~(a - 1); }

// The least power of two at or above v, at most 2^62.
inline uint64_t PowerOfTwoAtLeast(uint64_t v)
{
    uint64_t p = 1;
    while (p < v && p < (uint64_t(1) << 62)) p <<= 1;
    return p;
}

} // namespace Vantorium
