#include "ui/script/ScriptNumberToString.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace Vantorium::Wqo {

namespace {

size_t Emit(char* buffer, size_t size, const char* text, size_t length)
{
    if (size == 0) return 0;
    if (length >= size) length = size - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    return length;
}

// Truncation to int32 as the hardware does it: NaN and out-of-range values give INT32_MIN.
int32_t TruncateToInt32(double x)
{
    if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
    return int32_t(x);
}

} // namespace

int32_t ScriptDoubleToInt32(double x)
{
    if (std::isnan(x) || std::isinf(x) || x == 0) return 0;
    double v = std::floor(std::fabs(x));
    if (v > 4294967295.0) v = std::fmod(v, 4294967296.0);
    uint32_t bits;
    if (v >= 2147483648.0) {
        const uint32_t r = uint32_t(v - 2147483648.0);
        bits = x > 0 ? 2147483648u + r : 2147483648u - r;
    } else {
        bits = uint32_t(v);
        if (x < 0) bits = 0u - bits;
    }
    return int32_t(bits);
}

size_t ScriptNumberToString(char* buffer, size_t size, double x)
{
    char text[64];
    const int32_t whole = TruncateToInt32(x);
    if (x == double(whole)) {
        const auto r = std::to_chars(text, text + sizeof(text), whole);
        return Emit(buffer, size, text, size_t(r.ptr - text));
    }
    if (std::isnan(x)) return Emit(buffer, size, "NaN", 3);
    if (std::isinf(x)) return x > 0 ? Emit(buffer, size, "Infinity", 8) : Emit(buffer, size, "-Infinity", 9);

    // The fewest digits that read back as x ("d.ddde+N"), laid out as scripts expect: plain
    // digits while the point falls within 21 places, a fixed fraction down to 1e-6, else an
    // exponent with its sign and no leading zeros.
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof(sci), std::fabs(x), std::chars_format::scientific);
    char digits[24];
    int count = 0;
    const char* p = sci;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && count < int(sizeof(digits))) digits[count++] = *p;
    int exponent = 0;
    bool negativeExponent = false;
    if (p < r.ptr) ++p;
    if (p < r.ptr && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
    for (; p < r.ptr; ++p) exponent = exponent * 10 + (*p - '0');
    if (negativeExponent) exponent = -exponent;
    const int point = exponent + 1; // digits before the decimal point

    size_t n = 0;
    if (x < 0) text[n++] = '-';
    if (count <= point && point <= 21) {
        for (int i = 0; i < count; ++i) text[n++] = digits[i];
        for (int i = count; i < point; ++i) text[n++] = '0';
    } else if (point > 0 && point <= 21) {
        for (int i = 0; i < count; ++i) {
            if (i == point) text[n++] = '.';
            text[n++] = digits[i];
        }
    } else if (point > -6 && point <= 0) {
        text[n++] = '0';
        text[n++] = '.';
        for (int i = point; i < 0; ++i) text[n++] = '0';
        for (int i = 0; i < count; ++i) text[n++] = digits[i];
    } else {
        text[n++] = digits[0];
        if (count > 1) {
            text[n++] = '.';
            for (int i = 1; i < count; ++i) text[n++] = digits[i];
        }
        text[n++] = 'e';
        text[n++] = exponent < 0 ? '-' : '+';
        const auto e = std::to_chars(text + n, text + sizeof(text), exponent < 0 ? -exponent : exponent);
        n = size_t(e.ptr - text);
    }
    return Emit(buffer, size, text, n);
}

} // namespace Vantorium::Wqo
