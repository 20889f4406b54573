// UTF8Util: the kernel's UTF-8 codec. Sequences of 1 to 6 bytes are accepted; a malformed or
// overlong sequence decodes as U+FFFD; surrogates and values above U+10FFFF are returned as
// decoded. Text is given as a pointer and a byte length, where -1 means "up to the first NUL";
// with a length nothing past it is ever read, and a sequence cut off by the end of the range is
// malformed. 16-bit text is UTF-16 code units in char16_t, converted unit by unit (a surrogate
// pair becomes two 3-byte sequences; decoded code points of 0xFFFF and above become U+FFFD).
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorium {

class UTF8Util {
public:
    // The code point at *text; advances past it. At a NUL: returns 0 with the pointer past the NUL.
    // A NUL where a continuation byte was expected returns 0 with the pointer on that NUL; any
    // other byte there returns 0xFFFD with the pointer on that byte.
    static uint32_t DecodeNextChar(const char** text);
    // The same within [*text, end): a sequence cut off by end returns 0xFFFD with the pointer at
    // end, and a NUL inside a sequence returns 0xFFFD with the pointer on it. *text must be below end.
    static uint32_t DecodeNextChar(const char** text, const char* end);

    // Writes the code point at buffer[*position] (1 to 6 bytes) and advances the position;
    // values with bit 31 set write nothing.
    static void EncodeChar(char* buffer, intptr_t* position, uint32_t ch);
    // 1 to 6; 0 for values with bit 31 set.
    static intptr_t GetEncodeCharSize(uint32_t ch);

    // Bytes the 16-bit units need (1, 2 or 3 per unit); count -1 means up to the 0 unit.
    static intptr_t GetEncodeStringSize(const char16_t* text, intptr_t count = -1);
    // Writes the UTF-8 form of the units and a NUL (GetEncodeStringSize + 1 bytes).
    static void EncodeString(char* dest, const char16_t* text, intptr_t count = -1);
    // Writes 16-bit units and a terminating 0; returns the number of units written (the 0 not
    // counted). dest needs room for one unit per byte plus the terminator.
    static intptr_t DecodeString(char16_t* dest, const char* text, intptr_t length = -1);

    static intptr_t GetLength(const char* text, intptr_t length = -1);
    // The byte offset reached after charIndex characters, or at the end of the text.
    static intptr_t GetByteIndex(intptr_t charIndex, const char* text, intptr_t length = -1);
    // The code point at a character index; 0 past the end.
    static uint32_t GetCharAt(intptr_t charIndex, const char* text, intptr_t length = -1);
};

} // namespace Vantorium
