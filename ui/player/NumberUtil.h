// NumberUtil: the number constants and the number text readers of the script strings, and the
// URI and escape encoders. Nothing here depends on the process locale: decimal text always uses
// '.', and the readers never go through the C library's locale-aware conversions. Texts are UTF-8
// byte ranges; white space is U+0009-U+000D, U+0020, U+2000-U+200B, U+2028, U+2029, U+205F and
// U+3000.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantorium {
class StringBuffer;
}

namespace Vantorium::Wqo {

class NumberUtil {
public:
    // The quiet NaN of bits 0xFFF8000000000000.
    static double NaN();
    static double PositiveInfinity();
    static double NegativeInfinity();
    static double PositiveZero() { return 0.0; }
    static double NegativeZero() { return -0.0; }

    static bool IsNaN(double value);
    // By bit pattern: -0 is 0x8000000000000000, +0 all zero.
    static bool IsNegativeZero(double value);
    static bool IsPositiveZero(double value);

    static bool IsWhiteSpace(uint32_t ch);
    // Leading white-space characters of a text.
    static size_t SkipWhiteSpace(const char* text, size_t size);
    // Bytes taken by those characters (U+2000 and up take three each).
    static size_t WhiteSpaceBytes(const char* text, size_t size);
    // Bytes taken by the first count characters (at most size).
    static size_t CharCountToByteCount(const char* text, size_t size, size_t count);

    // The decimal reader: skips white space; "Infinity", "+Infinity" and "-Infinity" give the
    // infinities; otherwise the longest prefix that reads as a decimal number (an optional sign,
    // digits with an optional '.', an optional exponent). NaN when nothing reads; *consumed gets
    // the byte position after the number (after the white space when nothing read).
    static double StringToNumber(const char* text, size_t size, size_t* consumed);
    // The integer reader: radix 0 is 10, where "0x" or "0X" switches to 16; radix 16 also takes
    // the prefix; radixes outside 2-36 give NaN. White space and one sign are skipped; no digit
    // gives NaN. From 2^53 up, values of radixes 2, 4, 8, 16 and 32 are rounded exactly to nearest
    // (ties to even). *consumed gets the byte position after the digits (0 when nothing read).
    static double StringToInt(const char* text, size_t size, int radix, size_t* consumed);

    // Characters kept as they are by the encoders (every code from 128 up is encoded).
    enum class EscapeSet { Escape, Uri, UriComponent };
    // Appends the encoded text: kept ASCII copied, other ASCII as "%XX"; in byte mode every byte of
    // any other code point's UTF-8 form as "%XX"; otherwise code points below 256 as "%XX", up to
    // U+FFFF as "%uXXXX" and above that as their UTF-8 bytes.
    static void EscapeText(const char* text, size_t size, StringBuffer& out, EscapeSet set, bool byteMode);
    // Appends the decoded text: "%uXXXX" gives that code point in UTF-8, "%XX" the byte (byte mode)
    // or the code point in UTF-8 (plain mode), other bytes are copied; with keepReserved the escape
    // of a URI's reserved character (;/?:@&=+$,#) stays as it is. A '%' without enough hex digits,
    // or in byte mode escaped bytes that are no valid UTF-8 sequence, answers false; out then holds
    // only what had left the 512-byte working buffer. With keepInvalid a '%' without enough hex
    // digits is copied as it stands instead (unescape's reading) and decoding goes on.
    static bool UnescapeText(const char* text, size_t size, StringBuffer& out, bool byteMode,
                             bool keepReserved = false, bool keepInvalid = false);
};

} // namespace Vantorium::Wqo
