// WideText: UTF-8 to and from the 16-bit units of styled text. Characters above U+FFFF become
// surrogate pairs and pairs become one 4-byte sequence again, so text survives a round trip; a
// malformed sequence is one U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorium {
class String;
class StringBuffer;
} // namespace Vantorium

namespace Vantorium::Render::Text {

class WideText {
public:
    // Units up to the first 0.
    static uint64_t Length(const char16_t* text)
    {
        uint64_t n = 0;
        while (text[n]) ++n;
        return n;
    }
    // Writes at most 2 x size units (no terminator) and returns the count; stops at a NUL byte.
    static size_t Decode(char16_t* dest, const char* text, size_t size);
    // The code point of the unit (or pair) at text[i], advancing i past it.
    static uint32_t NextCodePoint(const char16_t* text, size_t count, size_t* i);
    static void Append(StringBuffer& out, const char16_t* text, size_t count);
    static void Append(String& out, const char16_t* text, size_t count);
};

} // namespace Vantorium::Render::Text
