// Conversions between UTF-8, wide text (UTF-16 in char16_t) and the system 8-bit code page, which
// is UTF-8 on this platform. Each sets *output to null, returns at once on a null input, otherwise
// allocates the output with QelMalloc (the caller frees it with QelFree) and writes its capacity in
// output units, terminator included, into the optional size. Capacities are bounds fixed by the
// input length, so no measuring pass is needed (QelAnsiToUTF8 alone allocates the exact size).
// Invalid UTF-8 and unpaired surrogates come out as U+FFFD. On allocation failure the output stays
// null and the size reads 0.
#pragma once

#include <cstddef>

// strlen(input) + 1 units, zero-filled before the conversion.
void QelUTF8ToWideChar(const char* input, char16_t** output, size_t* size = nullptr);
// 8 x (length + 1) bytes.
void QelWideCharToUTF8(const char16_t* input, char** output, size_t* size = nullptr);
// strlen(input) + 1 units.
void QelAnsiToWideChar(const char* input, char16_t** output, size_t* size = nullptr);
// 2 x (length + 1) bytes, or the exact converted size when the UTF-8 form needs more.
void QelWideCharToAnsi(const char16_t* input, char** output, size_t* size = nullptr);
// Exactly the converted size.
void QelAnsiToUTF8(const char* input, char** output, size_t* size = nullptr);
// strlen(input) + 1 bytes, or the converted size when invalid input makes it longer.
void QelUTF8ToAnsi(const char* input, char** output, size_t* size = nullptr);
