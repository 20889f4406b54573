#include "sdk/formats/obj/QelObjText.h"

#include <charconv>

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

template <typename T> bool ParseInteger(std::string_view& text, T& value)
{
    SkipSpace(text);
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(SkipPlus(text.data(), last), last, value);
    if (result.ec != std::errc()) return false;
    text.remove_prefix(size_t(result.ptr - text.data()));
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
    const auto result = std::from_chars(SkipPlus(text.data(), last), last, value);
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
