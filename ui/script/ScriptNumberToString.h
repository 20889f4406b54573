// The script number texts: ScriptNumberToString writes a double as scripts print it (whole 32-bit
// values as plain digits, "NaN", "Infinity", otherwise the fewest digits that read back as the
// same double: all integer digits below 1e21, the fixed form down to 1e-6, short exponents), and
// ScriptDoubleToInt32 is the modulo-2^32 conversion. Both ignore the process locale.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

// The size callers give: enough for every text this writes, with its NUL.
inline constexpr size_t ScriptNumberTextSize = 40;

// Writes the text and a NUL into buffer (size >= 40 holds every text); returns the text length.
size_t ScriptNumberToString(char* buffer, size_t size, double x);
int32_t ScriptDoubleToInt32(double x);

} // namespace Vantorium::Wqo
