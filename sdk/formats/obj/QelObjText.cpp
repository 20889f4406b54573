#include "sdk/formats/obj/QelObjText.h"

#include "sdk/core/QelMath.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace QelObjText {
namespace {

void SkipSpace(std::string_view& text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    text.remove_prefix(i);
}

// from_chars takes no "+"; a scanf conversion does.
const char* SkipPlus(const char* first, const char* last)
{
    return (first < last && *first == '+' && first + 1 < last && first[1] != '-' && first[1] != '+') ? first + 1
                                                                                                     : first;
}

// Decimal digits with an optional sign, as scanf's %d reads them; false for no digits and for a
// value outside T. Written out because the corners of every face go through here.
template <typename T> bool ParseInteger(std::string_view& text, T& value)
{
    SkipSpace(text);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const size_t first = i;
    // Accumulated as a negative number, which reaches the type's minimum too.
    T result = 0;
    constexpr T kMin = std::numeric_limits<T>::min();
    // result * 10 - digit stays at or above kMin while result is above kMin / 10, or equal to it
    // with a digit no larger than kMin's last: two compares against constants, no division.
    constexpr T kLimit = kMin / 10;
    constexpr T kLastDigit = -(kMin % 10);
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const T digit = T(text[i] - '0');
        if (result < kLimit || (result == kLimit && digit > kLastDigit)) return false;
        result = T(result * 10 - digit);
    }
    if (i == first) return false;
    if (!negative) {
        if (result == kMin) return false;
        result = T(-result);
    }
    value = result;
    text.remove_prefix(i);
    return true;
}

// The plain forms "123", "-1.25", "0.500000" (no exponent, at most 19 digits, digits on both
// sides of a point) whose value one rounding gives: the value and the length taken, which are
// what from_chars gives for them. False for every other form, left to from_chars.
bool ParsePlainDecimal(const char* first, const char* last, double& value, const char*& end)
{
    const char* p = first;
    const bool negative = p < last && *p == '-';
    if (negative) ++p;
    uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    const char* whole = p;
    for (; p < last && *p >= '0' && *p <= '9'; ++p, ++count) digits = digits * 10 + uint64_t(*p - '0');
    if (p == whole) return false;
    if (p < last && *p == '.') {
        const char* fraction = ++p;
        for (; p < last && *p >= '0' && *p <= '9'; ++p, ++count) digits = digits * 10 + uint64_t(*p - '0');
        decimals = int(p - fraction);
        if (decimals == 0) return false;
    }
    if (count > 19 || (p < last && (*p == 'e' || *p == 'E'))) return false;
    double magnitude = 0.0;
    if (!QelExactDecimalToDouble(digits, -decimals, magnitude)) return false;
    value = negative ? -magnitude : magnitude;
    end = p;
    return true;
}

} // namespace

std::string_view Strip(std::string_view text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsSpace(text[first])) ++first;
    while (last > first && IsSpace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::string_view CutComment(std::string_view text)
{
    // A "#" inside a word (a name such as "part#2") is kept.
    for (size_t i = 0; i < text.size(); ++i) {
        const void* mark = std::memchr(text.data() + i, '#', text.size() - i);
        if (!mark) break;
        i = size_t(static_cast<const char*>(mark) - text.data());
        if (i > 0 && !IsBlank(text[i - 1])) continue;
        size_t end = i;
        while (end > 0 && IsSpace(text[end - 1])) --end;
        return text.substr(0, end);
    }
    return text;
}

std::string_view NextWord(std::string_view& text)
{
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    size_t last = first;
    while (last < text.size() && !IsBlank(text[last])) ++last;
    const std::string_view word = text.substr(first, last - first);
    text.remove_prefix(last);
    return word;
}

bool ParseDouble(std::string_view& text, double& value)
{
    SkipSpace(text);
    const char* last = text.data() + text.size();
    const char* first = SkipPlus(text.data(), last);
    const char* end = nullptr;
    if (ParsePlainDecimal(first, last, value, end)) {
        text.remove_prefix(size_t(end - text.data()));
        return true;
    }
    const auto result = std::from_chars(first, last, value);
    // A value beyond double's range (1e999) counts as no number: no coordinate of a real file is.
    if (result.ec != std::errc()) return false;
    text.remove_prefix(size_t(result.ptr - text.data()));
    return true;
}

int ScanDoubles(std::string_view text, double* values, int max)
{
    int count = 0;
    while (count < max && ParseDouble(text, values[count])) ++count;
    return count;
}

bool ParseInt(std::string_view& text, int& value) { return ParseInteger(text, value); }
bool ParseInt64(std::string_view& text, int64_t& value) { return ParseInteger(text, value); }

} // namespace QelObjText
