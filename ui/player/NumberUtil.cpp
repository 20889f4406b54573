#include "ui/player/NumberUtil.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/kernel/UTF8Util.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Vantorium::Wqo {

double NumberUtil::NaN() { return std::bit_cast<double>(uint64_t(0xFFF8000000000000ull)); }
double NumberUtil::PositiveInfinity() { return std::bit_cast<double>(uint64_t(0x7FF0000000000000ull)); }
double NumberUtil::NegativeInfinity() { return std::bit_cast<double>(uint64_t(0xFFF0000000000000ull)); }

bool NumberUtil::IsNaN(double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (bits & 0x000FFFFFFFFFFFFFull) != 0;
}

bool NumberUtil::IsNegativeZero(double value) { return std::bit_cast<uint64_t>(value) == 0x8000000000000000ull; }
bool NumberUtil::IsPositiveZero(double value) { return std::bit_cast<uint64_t>(value) == 0; }

bool NumberUtil::IsWhiteSpace(uint32_t ch)
{
    return ch == 0x20 || (ch >= 0x09 && ch <= 0x0D) || (ch >= 0x2000 && ch <= 0x200B) || ch == 0x2028 ||
           ch == 0x2029 || ch == 0x205F || ch == 0x3000;
}

size_t NumberUtil::SkipWhiteSpace(const char* text, size_t size)
{
    size_t count = 0;
    const char* p = text;
    const char* end = text + size;
    while (p < end) {
        if (!IsWhiteSpace(UTF8Util::DecodeNextChar(&p, end))) break;
        ++count;
    }
    return count;
}

size_t NumberUtil::CharCountToByteCount(const char* text, size_t size, size_t count)
{
    const char* p = text;
    const char* end = text + size;
    for (size_t i = 0; i < count && p < end; ++i) UTF8Util::DecodeNextChar(&p, end);
    return size_t(p - text);
}

size_t NumberUtil::WhiteSpaceBytes(const char* text, size_t size)
{
    return CharCountToByteCount(text, size, SkipWhiteSpace(text, size));
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The magnitude a decimal text would have had when from_chars found it out of range: positive
// decimal exponents overflow, the others underflow.
bool OverflowsUp(const char* p, const char* end)
{
    long long exponent = 0;
    bool seenNonZero = false, afterPoint = false;
    for (; p < end && (IsDigit(*p) || *p == '.'); ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        if (!seenNonZero) {
            if (*p != '0') {
                seenNonZero = true;
                if (!afterPoint) ++exponent;
            } else if (afterPoint) {
                --exponent;
            }
        } else if (!afterPoint) {
            ++exponent;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        long long e = 0;
        for (; p < end && IsDigit(*p); ++p)
            if (e < 100000000) e = e * 10 + (*p - '0');
        exponent += negative ? -e : e;
    }
    return exponent > 0;
}

} // namespace

double NumberUtil::StringToNumber(const char* text, size_t size, size_t* consumed)
{
    if (consumed) *consumed = 0;
    size_t i = NumberUtil::WhiteSpaceBytes(text, size);
    const size_t remaining = size - i;
    static const char infinity[] = "Infinity";
    if (remaining >= 2) {
        const char* p = text + i;
        size_t at = 0;
        double sign = 1;
        if (*p == '+' || *p == '-') {
            sign = *p == '-' ? -1 : 1;
            at = 1;
        }
        if (remaining - at >= 8 && std::memcmp(p + at, infinity, 8) == 0) {
            if (consumed) *consumed = i + at + 8;
            return sign * PositiveInfinity();
        }
    }
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // from_chars would also take "inf", "nan" and hexadecimal forms: only digits or a '.' before a
    // digit start a number here.
    if (i >= size || !(IsDigit(text[i]) || (text[i] == '.' && i + 1 < size && IsDigit(text[i + 1])))) {
        // Nothing reads: the position stands after the white space (a blank text is all consumed).
        if (consumed) *consumed = NumberUtil::WhiteSpaceBytes(text, size);
        return NaN();
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text + i, text + size, value, std::chars_format::general);
    if (ec == std::errc::invalid_argument) return NaN();
    if (ec == std::errc::result_out_of_range) value = OverflowsUp(text + i, ptr) ? PositiveInfinity() : 0.0;
    if (consumed) *consumed = size_t(ptr - text);
    return negative ? -value : value;
}

namespace {

int DigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

} // namespace

double NumberUtil::StringToInt(const char* text, size_t size, int radix, size_t* consumed)
{
    if (consumed) *consumed = 0;
    if (radix != 0 && (radix < 2 || radix > 36)) return NaN();
    size_t i = NumberUtil::WhiteSpaceBytes(text, size);
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if ((radix == 0 || radix == 16) && i + 1 < size && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        radix = 16;
        i += 2;
    }
    if (radix == 0) radix = 10;
    const size_t first = i;
    int bitsPerDigit = 0;
    if ((radix & (radix - 1)) == 0) bitsPerDigit = std::countr_zero(unsigned(radix));

    double value = 0;
    // Power-of-two radixes: the first 54 significant bits exactly, the rest as a sticky bit.
    uint64_t mantissa = 0;
    int64_t bitCount = 0;
    bool sticky = false;
    for (; i < size; ++i) {
        const int d = DigitValue(text[i]);
        if (d >= radix) break;
        if (bitsPerDigit == 0) {
            value = value * radix + d;
            continue;
        }
        for (int b = bitsPerDigit - 1; b >= 0; --b) {
            const unsigned bit = (unsigned(d) >> b) & 1;
            if (bitCount == 0 && bit == 0) continue;
            if (bitCount < 54) mantissa = (mantissa << 1) | bit;
            else sticky |= bit != 0;
            ++bitCount;
        }
    }
    if (i == first) return NaN();
    if (radix == 10 && i - first > 15) {
        // Long decimal runs round once, to the nearest double, rather than at every digit.
        double exact = 0;
        if (std::from_chars(text + first, text + i, exact).ec == std::errc()) value = exact;
        else value = PositiveInfinity();
    }
    if (bitsPerDigit != 0) {
        if (bitCount <= 53) {
            value = double(mantissa);
        } else {
            const int64_t kept = bitCount < 54 ? bitCount : 54;
            uint64_t top = mantissa >> (kept - 53);
            const bool round = (mantissa & 1) != 0 && kept == 54;
            if (round && (sticky || (top & 1))) ++top;
            const int64_t shift = bitCount - 53;
            value = shift > 2000 ? PositiveInfinity() : std::ldexp(double(top), int(shift));
        }
    }
    if (consumed) *consumed = i;
    return negative ? -value : value;
}

namespace {

// 128-bit sets of the ASCII codes kept by each encoder.
struct AsciiSet {
    uint64_t Bits[2] = {0, 0};
    constexpr AsciiSet(const char* kept)
    {
        for (unsigned c = 'A'; c <= 'Z'; ++c) Add(c);
        for (unsigned c = 'a'; c <= 'z'; ++c) Add(c);
        for (unsigned c = '0'; c <= '9'; ++c) Add(c);
        for (; *kept; ++kept) Add(unsigned(*kept));
    }
    constexpr void Add(unsigned c) { Bits[c >> 6] |= uint64_t(1) << (c & 63); }
    constexpr bool Has(uint32_t c) const { return c < 128 && (Bits[c >> 6] >> (c & 63)) & 1; }
};

constexpr AsciiSet EscapeKept("@*_+-./");
constexpr AsciiSet UriKept("!#$&'()*+,-./:;=?@_~");
constexpr AsciiSet UriComponentKept("!'()*-._~");

constexpr char HexDigits[] = "0123456789ABCDEF";

// The encoders' and decoder's 512-byte working buffer, appended to the output when nearly full.
class WorkBuffer {
public:
    explicit WorkBuffer(StringBuffer& out) : Out(out) {}
    void MakeRoom()
    {
        if (sizeof(Bytes) - Used < 8) Flush();
    }
    void Put(char c) { Bytes[Used++] = c; }
    void PutHex(unsigned value)
    {
        Put('%');
        Put(HexDigits[(value >> 4) & 15]);
        Put(HexDigits[value & 15]);
    }
    void PutChar(uint32_t ch)
    {
        intptr_t n = intptr_t(Used);
        UTF8Util::EncodeChar(Bytes, &n, ch);
        Used = size_t(n);
    }
    void Flush()
    {
        if (!Used) return;
        // The output grows by half its capacity when full: appending alone grows it by 512
        // bytes at a time, each growth maybe a copy, which made long texts take quadratic time.
        const size_t need = Out.GetSize() + Used;
        if (need >= Out.GetCapacity()) Out.Reserve(std::max(need, Out.GetCapacity() + Out.GetCapacity() / 2));
        Out.AppendString(Bytes, intptr_t(Used));
        Used = 0;
    }

private:
    StringBuffer& Out;
    char Bytes[512];
    size_t Used = 0;
};

// The length of the UTF-8 sequence a lead byte starts (0 for a byte no sequence starts with).
size_t UTF8SequenceLength(unsigned lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Whether the bytes after a lead byte continue it into a shortest form of a code point that is
// neither a surrogate nor above U+10FFFF.
bool UTF8ContinuationsValid(const unsigned* bytes, size_t count)
{
    unsigned low = 0x80, high = 0xBF;
    if (bytes[0] == 0xE0) low = 0xA0;
    else if (bytes[0] == 0xED) high = 0x9F;
    else if (bytes[0] == 0xF0) low = 0x90;
    else if (bytes[0] == 0xF4) high = 0x8F;
    for (size_t k = 1; k < count; ++k) {
        if (bytes[k] < low || bytes[k] > high) return false;
        low = 0x80;
        high = 0xBF;
    }
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

void NumberUtil::EscapeText(const char* text, size_t size, StringBuffer& out, EscapeSet set, bool byteMode)
{
    const AsciiSet& kept = set == EscapeSet::Escape ? EscapeKept : set == EscapeSet::Uri ? UriKept : UriComponentKept;
    WorkBuffer buffer(out);
    const char* p = text;
    const char* end = text + size;
    while (p < end) {
        buffer.MakeRoom();
        const char* start = p;
        const uint32_t ch = UTF8Util::DecodeNextChar(&p, end);
        if (kept.Has(ch)) {
            buffer.Put(char(ch));
        } else if (ch < 128 || (!byteMode && ch < 256)) {
            buffer.PutHex(ch);
        } else if (byteMode || ch > 0xFFFF) {
            // Every byte of the source's sequence, as it stands.
            for (const char* b = start; b < p; ++b) {
                buffer.MakeRoom();
                buffer.PutHex(uint8_t(*b));
            }
        } else {
            buffer.Put('%');
            buffer.Put('u');
            for (int shift = 12; shift >= 0; shift -= 4) buffer.Put(HexDigits[(ch >> shift) & 15]);
        }
    }
    buffer.Flush();
}

bool NumberUtil::UnescapeText(const char* text, size_t size, StringBuffer& out, bool byteMode, bool keepReserved,
                              bool keepInvalid)
{
    WorkBuffer buffer(out);
    size_t i = 0;
    while (i < size) {
        buffer.MakeRoom();
        const char c = text[i];
        if (c != '%') {
            buffer.Put(c);
            ++i;
            continue;
        }
        if (i + 1 < size && text[i + 1] == 'u') {
            uint32_t ch = 0;
            bool ok = i + 6 <= size;
            for (size_t k = 2; ok && k < 6; ++k) {
                const int h = HexValue(text[i + k]);
                if (h < 0) ok = false;
                else ch = (ch << 4) | unsigned(h);
            }
            if (ok) {
                buffer.PutChar(ch);
                i += 6;
                continue;
            }
            if (!keepInvalid) return false;
        }
        const int hi = i + 1 < size ? HexValue(text[i + 1]) : -1;
        const int lo = i + 2 < size ? HexValue(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
            if (!keepInvalid) return false;
            // The '%' stands for itself; what follows is read as ordinary text.
            buffer.Put(c);
            ++i;
            continue;
        }
        const unsigned value = unsigned(hi * 16 + lo);
        if (byteMode && value >= 0x80) {
            // The decoded text is UTF-8: escaped bytes must spell whole, shortest sequences of
            // characters outside the surrogate range.
            unsigned bytes[4] = {value, 0, 0, 0};
            const size_t count = UTF8SequenceLength(value);
            if (count == 0) return false;
            for (size_t k = 1; k < count; ++k) {
                const size_t at = i + 3 * k;
                if (at + 2 >= size || text[at] != '%') return false;
                const int h = HexValue(text[at + 1]), l = HexValue(text[at + 2]);
                if (h < 0 || l < 0) return false;
                bytes[k] = unsigned(h * 16 + l);
            }
            if (!UTF8ContinuationsValid(bytes, count)) return false;
            for (size_t k = 0; k < count; ++k) buffer.Put(char(bytes[k]));
            i += 3 * count;
            continue;
        }
        if (keepReserved && value != 0 && value < 128 && std::strchr(";/?:@&=+$,#", int(value))) {
            // A reserved character stays escaped, as encoding would have left it.
            buffer.Put(text[i]);
            buffer.Put(text[i + 1]);
            buffer.Put(text[i + 2]);
        } else if (byteMode) buffer.Put(char(value));
        else buffer.PutChar(value);
        i += 3;
    }
    buffer.Flush();
    return true;
}

} // namespace Vantorium::Wqo
