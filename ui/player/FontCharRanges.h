// The text that names the character codes a font covers, for search logs and diagnostics: runs of
// consecutive codes sorted by their start, written as "0x41-0x43, 0x45-0x45". A range of one code
// reads "0x41" except the last one written; after five ranges the text ends in " (truncated)".
#pragma once

#include "ui/kernel/String.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

// Codes in the order the font keeps them; runs are gathered in that order.
String FormatCharRanges(const uint16_t* codes, size_t count);

} // namespace Vantorium::Wqo
