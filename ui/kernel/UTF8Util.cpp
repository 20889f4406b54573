#include "ui/kernel/UTF8Util.h"

namespace Vantorium {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Length of the form a lead byte selects: 1 for ASCII, NUL and bytes that cannot lead.
unsigned FormLength(unsigned char lead)
{
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    if (lead < 0xFC) return 5;
    if (lead < 0xFE) return 6;
    return 1;
}

// The smallest value each form may carry; below it the form is overlong.
constexpr uint32_t kFormMinimum[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

// Decodes one character. end is null for NUL-terminated text. malformed tells a bad sequence apart
// from an encoded U+FFFD.
uint32_t DecodeOne(const char** text, const char* end, bool* malformed)
{
    *malformed = false;
    const auto* p = reinterpret_cast<const unsigned char*>(*text);
    const unsigned char lead = *p++;
    *text = reinterpret_cast<const char*>(p);
    if (lead < 0x80) return lead;
    const unsigned n = FormLength(lead);
    if (n == 1) {
        *malformed = true;
        return kReplacement;
    }
    uint32_t value = lead & (0x7Fu >> n);
    for (unsigned i = 1; i < n; ++i) {
        if (end && reinterpret_cast<const char*>(p) >= end) {
            *malformed = true;
            return kReplacement;
        }
        const unsigned char c = *p;
        if (c == 0 && !end) return 0;
        if ((c & 0xC0) != 0x80) {
            *malformed = true;
            return kReplacement;
        }
        value = (value << 6) | (c & 0x3F);
        *text = reinterpret_cast<const char*>(++p);
    }
    if (value < kFormMinimum[n]) {
        *malformed = true;
        return kReplacement;
    }
    return value;
}

// Length of the character starting at text[i] by the counting rule: the lead's form, cut short
// by the first byte that is not a continuation byte or by the end of the range.
size_t CountedLength(const unsigned char* text, size_t i, size_t length)
{
    const unsigned n = FormLength(text[i]);
    size_t j = i + 1;
    for (unsigned k = 1; k < n && j < length && (text[j] & 0xC0) == 0x80; ++k) ++j;
    return j - i;
}

} // namespace

uint32_t UTF8Util::DecodeNextChar(const char** text)
{
    bool malformed;
    return DecodeOne(text, nullptr, &malformed);
}

uint32_t UTF8Util::DecodeNextChar(const char** text, const char* end)
{
    bool malformed;
    return DecodeOne(text, end, &malformed);
}

intptr_t UTF8Util::GetEncodeCharSize(uint32_t ch)
{
    if (ch & 0x80000000u) return 0;
    if (ch < 0x80) return 1;
    if (ch < 0x800) return 2;
    if (ch < 0x10000) return 3;
    if (ch < 0x200000) return 4;
    if (ch < 0x4000000) return 5;
    return 6;
}

void UTF8Util::EncodeChar(char* buffer, intptr_t* position, uint32_t ch)
{
    const intptr_t n = GetEncodeCharSize(ch);
    if (n == 0) return;
    auto* out = reinterpret_cast<unsigned char*>(buffer + *position);
    if (n == 1) {
        out[0] = static_cast<unsigned char>(ch);
    } else {
        static constexpr unsigned char kLead[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
        for (intptr_t i = n - 1; i > 0; --i) {
            out[i] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
            ch >>= 6;
        }
        out[0] = static_cast<unsigned char>(kLead[n] | ch);
    }
    *position += n;
}

intptr_t UTF8Util::GetEncodeStringSize(const char16_t* text, intptr_t count)
{
    if (!text) return 0;
    intptr_t size = 0;
    for (intptr_t i = 0; count < 0 ? text[i] != 0 : i < count; ++i) size += GetEncodeCharSize(text[i]);
    return size;
}

void UTF8Util::EncodeString(char* dest, const char16_t* text, intptr_t count)
{
    intptr_t position = 0;
    if (text)
        for (intptr_t i = 0; count < 0 ? text[i] != 0 : i < count; ++i) EncodeChar(dest, &position, text[i]);
    dest[position] = 0;
}

intptr_t UTF8Util::DecodeString(char16_t* dest, const char* text, intptr_t length)
{
    intptr_t units = 0;
    if (text) {
        const char* p = text;
        const char* end = length < 0 ? nullptr : text + length;
        while (end ? p < end : *p != 0) {
            const char* lead = p;
            bool malformed;
            uint32_t ch = DecodeOne(&p, end, &malformed);
            if (!end && ch == 0) break;
            if (malformed) {
                // The bytes after a bad lead are read again as characters of their own.
                p = lead + 1;
                ch = kReplacement;
            }
            dest[units++] = char16_t(ch >= 0xFFFF ? kReplacement : ch);
        }
    }
    dest[units] = 0;
    return units;
}

intptr_t UTF8Util::GetLength(const char* text, intptr_t length)
{
    if (!text) return 0;
    intptr_t count = 0;
    if (length < 0) {
        while (DecodeNextChar(&text) != 0) ++count;
        return count;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < size_t(length); i += CountedLength(bytes, i, size_t(length))) ++count;
    return count;
}

intptr_t UTF8Util::GetByteIndex(intptr_t charIndex, const char* text, intptr_t length)
{
    if (!text || charIndex <= 0) return 0;
    if (length < 0) {
        const char* p = text;
        for (intptr_t i = 0; i < charIndex; ++i) {
            const char* at = p;
            if (DecodeNextChar(&p) == 0) return at - text;
        }
        return p - text;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    for (intptr_t c = 0; c < charIndex && i < size_t(length); ++c) i += CountedLength(bytes, i, size_t(length));
    return intptr_t(i);
}

uint32_t UTF8Util::GetCharAt(intptr_t charIndex, const char* text, intptr_t length)
{
    if (!text || charIndex < 0) return 0;
    const intptr_t at = GetByteIndex(charIndex, text, length);
    const char* p = text + at;
    if (length < 0) return DecodeNextChar(&p);
    if (at >= length) return 0;
    return DecodeNextChar(&p, text + length);
}

} // namespace Vantorium
