// The viewer's one error text: a process-wide buffer of 1024 bytes that the renderer and the
// start-up code fill with the reason of the last failure. Formatting truncates and never overflows;
// the text is always terminated. Used from the UI thread only.
#pragma once

namespace Tessarin {

constexpr int kErrorTextSize = 1024;

// printf-style; returns the number of characters kept (a truncated text gives kErrorTextSize - 1).
int FormatErrorText(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* GetErrorText();

// A warning about something left out that stops nothing else (a texture that cannot be read): on
// the error stream as "Orvanta: <text>", and kept as the last warning. Same buffer size and rules.
void ReportWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* GetLastWarning();

} // namespace Tessarin
