// Small text helpers of the kernel that work on plain NUL-terminated text.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace Vantorium {

// ASCII-case-insensitive comparison of two texts: the difference of the first differing folded
// bytes; 0 when equal. Null reads as "".
int StrCompareNoCase(const char* a, const char* b);

// Parses a floating-point number as the C library's strtod does in the "C" locale, whatever the
// process locale: leading white space, a sign, decimal or hexadecimal digits with an exponent,
// "inf", "infinity" and "nan". *end (when given) is set past the characters used, or to text when
// nothing could be read (the result is then 0). Values beyond the range give +-HUGE_VAL, values
// too small give 0.
double StrToDouble(const char* text, char** end);

// Number of 16-bit units before the 0 unit.
size_t WcsLen(const char16_t* text);

// printf-style formatting into a fixed buffer, cut to fit: the number of characters written when
// the text fits; otherwise the buffer holds its first size - 1 characters and a NUL, and the result
// is size - 1. A buffer of size 0 (or none) receives nothing and gives 0.
int32_t FormatToBuffer(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int32_t FormatToBufferV(char* buffer, size_t size, const char* format, va_list args);

} // namespace Vantorium
