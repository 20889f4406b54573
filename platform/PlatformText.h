// UTF-8 <-> UTF-16 (char16_t) conversion. Both directions measure and convert in one call: the
// result is the number of output units the whole input needs, and at most capacity units are
// written (a character is never split). Ill-formed UTF-8 (each maximal ill-formed subpart,
// overlong forms, encoded surrogates, values above U+10FFFF, truncated sequences) and unpaired
// surrogates become U+FFFD. Inputs are read only within their given length, NULs included.
// Bounds: one UTF-8 byte yields at most one UTF-16 unit; one UTF-16 unit at most 3 UTF-8 bytes.
#pragma once

#include <cstddef>

namespace Platform {

// Output may be null when capacity is 0 (measuring only).
size_t Utf8ToUtf16(const char* input, size_t length, char16_t* output, size_t capacity);
size_t Utf16ToUtf8(const char16_t* input, size_t length, char* output, size_t capacity);

// Units before the first 0 unit.
size_t Utf16Length(const char16_t* text);

// Whether the character is a letter of any script (Unicode's alphabetic class), independent of
// the process locale.
bool IsAlphabetic(char32_t c);

// Character classes and case mappings of Unicode (the C library's C.UTF-8 rules), independent of
// the process locale.
enum class CharClass { Upper, Lower, Digit, HexDigit, Space, Control, Alnum, Punct, Print, Graph };
bool IsCharClass(char32_t c, CharClass cls);
char32_t ToUpperCase(char32_t c);
char32_t ToLowerCase(char32_t c);

} // namespace Platform
