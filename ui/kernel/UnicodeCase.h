// Simple case mapping over 16-bit code points: a two-level bit set tells whether a code point has
// a mapping, and a binary search over sorted (code point, mapped) pairs finds it. Code points
// without a mapping are returned unchanged.
#pragma once

#include <cstdint>

namespace Vantorium {

uint16_t ToLowerChar(uint16_t ch);
uint16_t ToUpperChar(uint16_t ch);

} // namespace Vantorium
