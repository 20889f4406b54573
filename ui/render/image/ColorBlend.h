// ColorBlend: the one per-byte blend of two 32-bit colours that morphs, gradients and pixel copies
// share, so a blended colour is the same byte wherever it is made.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

// Per byte: truncate((end - start) x ratio + start + 0.5).
uint32_t ColorBlend(uint32_t start, uint32_t end, float ratio);

} // namespace Vantorium::Render
