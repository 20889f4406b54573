// CharClassTable: membership of 16-bit characters in a class, as a two-level bit table: one byte
// per high byte of the character (0 no member, 1 every member, else a 256-bit page of the low
// byte). Two classes: white space (U+0009-000D, U+001C-0020, U+0085, U+1680, U+180E,
// U+2000-200A, U+2028, U+2029, U+205F, U+3000; not U+00A0) and the letters and digits.
#pragma once

#include <cstdint>

namespace Vantorium {

class CharClassTable {
public:
    constexpr CharClassTable(const uint8_t* pages, const uint16_t (*bits)[16]) : pPages(pages), pBits(bits) {}
    bool Contains(uint16_t ch) const;

    static const CharClassTable WhiteSpace;
    static const CharClassTable WordChars;

private:
    const uint8_t* pPages;
    const uint16_t (*pBits)[16];
};

} // namespace Vantorium
