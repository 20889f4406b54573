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

    // 16 significant digits; every integer digit from 1e16 up to 1e21.
    int precision = 16;
    const double magnitude = std::fabs(x);
    if (magnitude >= 1e16 && magnitude < 1e21) precision = 17 + int(std::floor(std::log10(magnitude))) - 16;
    if (precision > 21) precision = 21;
    const auto r = std::to_chars(text, text + sizeof(text) - 1, x, std::chars_format::general, precision);
    size_t length = size_t(r.ptr - text);
    text[length] = 0;

    // Trailing noise: "123.4000000000001" loses its zero run and the last digit. Only a text
    // that uses every digit of the precision has noise; "2.505" is exact and stays.
    size_t digits = 0;
    bool leading = true;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') continue;
        if (leading && text[i] == '0') continue;
        leading = false;
        ++digits;
    }
    if (digits >= size_t(precision) && !std::memchr(text, 'e', length)) {
        const char* sepAt = static_cast<const char*>(std::memchr(text, '.', length));
        if (!sepAt) sepAt = static_cast<const char*>(std::memchr(text, ',', length));
        if (sepAt && length >= 2 && text[length - 1] != '0') {
            const size_t sep = size_t(sepAt - text);
            size_t i = length - 2;
            size_t passed = 0;
            while (i > sep && text[i] == '0') {
                --i;
                ++passed;
            }
            if (passed > 0 && i > sep) length = i + 1;
        }
    }

    // Copy: '.' as the separator, the exponent without its leading zeros.
    char out[64];
    size_t n = 0;
    bool negativeExponent = false;
    int exponent = 0;
    bool hasExponent = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == 'e') {
            hasExponent = true;
            out[n++] = 'e';
            ++i;
            if (i < length && (text[i] == '+' || text[i] == '-')) {
                negativeExponent = text[i] == '-';
                out[n++] = text[i++];
            }
            while (i < length && text[i] == '0') ++i;
            for (; i < length; ++i) {
                out[n++] = text[i];
                exponent = exponent * 10 + (text[i] - '0');
            }
            break;
        }
        out[n++] = c == ',' ? '.' : c;
    }

    // Small negative exponents read better in fixed form: 1.5e-5 is "0.000015".
    if (hasExponent && negativeExponent && exponent >= 1 && exponent <= 6) {
        size_t m = out[0] == '-' ? 1 : 0;
        if (out[m] >= '1' && out[m] <= '9' && out[m + 1] == '.') {
            char fixed[64];
            size_t f = 0;
            if (m) fixed[f++] = '-';
            fixed[f++] = '0';
            fixed[f++] = '.';
            for (int z = 1; z < exponent; ++z) fixed[f++] = '0';
            for (size_t i = m; i < n && out[i] != 'e'; ++i)
                if (out[i] != '.') fixed[f++] = out[i];
            return Emit(buffer, size, fixed, f);
        }
    }
    return Emit(buffer, size, out, n);
}

} // namespace Vantorium::Wqo
