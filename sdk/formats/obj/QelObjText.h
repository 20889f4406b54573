// QelObjText: the small text conversions of the OBJ and MTL readers. Numbers are read the way the
// formats' own tools write them, with std::from_chars, so the process locale never matters: an
// optional sign (a "+" too), digits, fraction and exponent, "inf" and "nan". Like a scanf
// conversion sequence, scanning stops at the first text that is not a number.
#pragma once

#include <cstdint>
#include <string_view>

namespace QelObjText {

// Blank, tab, LF, VT, FF and CR.
inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Strip(std::string_view text);
// The text before a comment that closes the line (a word beginning with "#"), stripped at its right.
std::string_view CutComment(std::string_view text);
// The next word separated by blanks or tabs; text keeps what follows it. Empty when none is left.
std::string_view NextWord(std::string_view& text);

// Reads up to max numbers separated by white space from the start of the text; the count read.
int ScanDoubles(std::string_view text, double* values, int max);
// One number at the start of text (white space first skipped); text keeps what follows it.
bool ParseDouble(std::string_view& text, double& value);
// One decimal integer at the start of text; text keeps what follows it. False for no digits and
// for a value outside 32 bits.
bool ParseInt(std::string_view& text, int& value);
// As ParseInt in 64 bits, for indices that may lie far out of range.
bool ParseInt64(std::string_view& text, int64_t& value);

// An OBJ index against the count declared so far, zero-based: i in 1..count gives i - 1, -count..-1
// gives count + i; 0 and every index out of range give -1.
inline int ResolveIndex(int64_t index, int count)
{
    if (index > 0 && index <= count) return int(index - 1);
    if (index < 0 && index >= -int64_t(count)) return int(count + index);
    return -1;
}

} // namespace QelObjText
