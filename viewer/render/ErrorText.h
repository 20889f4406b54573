// The viewer's one error text: a process-wide buffer of 1024 bytes that the renderer and the
// start-up code fill with the reason of the last failure. Formatting truncates and never overflows;
// the text is always terminated. Used from the UI thread only.
#pragma once

namespace Tessarin {

constexpr int kErrorTextSize = 1024;

// printf-style; returns the number of characters kept (a truncated text gives kErrorTextSize - 1).
int FormatErrorText(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* GetErrorText();

} // namespace Tessarin
