#include "ui/kernel/StringUtil.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <limits>

namespace Vantorium {
namespace {

unsigned char FoldAsciiByte(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigitOf(char c, bool hex)
{
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// A number whose magnitude from_chars cannot hold: decides overflow against underflow from the
// position of the first significant digit and the exponent.
bool IsHugeMagnitude(const char* p, const char* end, bool hex)
{
    int64_t scale = 0;
    bool seenPoint = false, significant = false;
    for (; p < end && (IsDigitOf(*p, hex) || *p == '.'); ++p) {
        if (*p == '.') {
            seenPoint = true;
            continue;
        }
        if (*p != '0') significant = true;
        if (!significant && seenPoint) --scale;
        if (significant && !seenPoint) ++scale;
    }
    int64_t exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E' || *p == 'p' || *p == 'P')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-')) ++p;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
        if (negative) exponent = -exponent;
    }
    return scale + (hex ? exponent / 4 : exponent) > 0;
}

} // namespace

int StrCompareNoCase(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const auto* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++x, ++y) {
        const int d = int(FoldAsciiByte(*x)) - int(FoldAsciiByte(*y));
        if (d || *x == 0) return d;
    }
}

double StrToDouble(const char* text, char** end)
{
    if (end) *end = const_cast<char*>(text);
    if (!text) return 0.0;
    const char* p = text;
    while (IsCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char* limit = p;
    while (*limit) ++limit;
    bool hex = false;
    std::chars_format format = std::chars_format::general;
    const char* digits = p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && (IsDigitOf(p[2], true) || (p[2] == '.' && IsDigitOf(p[3], true)))) {
        hex = true;
        format = std::chars_format::hex;
        digits = p + 2;
    }
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(digits, limit, value, format);
    if (r.ec == std::errc::invalid_argument) return 0.0;
    if (r.ec == std::errc::result_out_of_range)
        value = IsHugeMagnitude(digits, r.ptr, hex) ? std::numeric_limits<double>::infinity() : 0.0;
    if (end) *end = const_cast<char*>(r.ptr);
    return negative ? -value : value;
}

size_t WcsLen(const char16_t* text)
{
    size_t n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

int32_t FormatToBufferV(char* buffer, size_t size, const char* format, va_list args)
{
    if (!buffer || size == 0) return 0;
    if (size > size_t(INT32_MAX)) size = size_t(INT32_MAX);
    const int n = std::vsnprintf(buffer, size, format ? format : "", args);
    if (n < 0) {
        buffer[0] = 0;
        return 0;
    }
    if (size_t(n) >= size) return int32_t(size - 1);
    return n;
}

int32_t FormatToBuffer(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int32_t n = FormatToBufferV(buffer, size, format, args);
    va_end(args);
    return n;
}

} // namespace Vantorium
