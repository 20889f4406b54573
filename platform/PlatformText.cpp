#include "platform/PlatformText.h"

#include <cstdint>
#include <locale.h>
#include <wctype.h>

namespace Platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Counts what the whole input needs and writes the prefix that fits, whole characters only.
template <typename Unit> struct Sink {
    Unit* out;
    size_t capacity;
    size_t needed = 0;
    bool full = false;

    void Put(const Unit* units, size_t n)
    {
        if (!full && needed + n <= capacity) {
            for (size_t i = 0; i < n; ++i) out[needed + i] = units[i];
        } else {
            full = true;
        }
        needed += n;
    }
};

void PutUtf16(Sink<char16_t>& sink, char32_t c)
{
    if (c < 0x10000) {
        const char16_t u = char16_t(c);
        sink.Put(&u, 1);
    } else {
        c -= 0x10000;
        const char16_t pair[2] = {char16_t(0xD800 + (c >> 10)), char16_t(0xDC00 + (c & 0x3FF))};
        sink.Put(pair, 2);
    }
}

void PutUtf8(Sink<char>& sink, char32_t c)
{
    char b[4];
    size_t n;
    if (c < 0x80) {
        b[0] = char(c);
        n = 1;
    } else if (c < 0x800) {
        b[0] = char(0xC0 | (c >> 6));
        b[1] = char(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        b[0] = char(0xE0 | (c >> 12));
        b[1] = char(0x80 | ((c >> 6) & 0x3F));
        b[2] = char(0x80 | (c & 0x3F));
        n = 3;
    } else {
        b[0] = char(0xF0 | (c >> 18));
        b[1] = char(0x80 | ((c >> 12) & 0x3F));
        b[2] = char(0x80 | ((c >> 6) & 0x3F));
        b[3] = char(0x80 | (c & 0x3F));
        n = 4;
    }
    sink.Put(b, n);
}

} // namespace

size_t Utf8ToUtf16(const char* input, size_t length, char16_t* output, size_t capacity)
{
    Sink<char16_t> sink{output, output ? capacity : 0};
    const auto* s = reinterpret_cast<const unsigned char*>(input);
    if (!s) return 0;
    size_t i = 0;
    while (i < length) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            PutUtf16(sink, b);
            ++i;
            continue;
        }
        // Trail count and the range allowed for the first trail byte, which excludes overlong
        // forms, encoded surrogates and values above U+10FFFF.
        size_t trail;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t c;
        if (b >= 0xC2 && b <= 0xDF) {
            trail = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            trail = 2;
            c = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            trail = 3;
            c = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            PutUtf16(sink, kReplacement);
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= trail; ++k) {
            if (k >= length - i) break;
            const unsigned char t = s[i + k];
            if (t < lo || t > hi) break;
            c = (c << 6) | (t & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        if (k <= trail) {
            // The maximal ill-formed subpart (lead plus the trail bytes that were valid) is one U+FFFD.
            PutUtf16(sink, kReplacement);
            i += k;
        } else {
            PutUtf16(sink, c);
            i += trail + 1;
        }
    }
    return sink.needed;
}

size_t Utf16ToUtf8(const char16_t* input, size_t length, char* output, size_t capacity)
{
    Sink<char> sink{output, output ? capacity : 0};
    if (!input) return 0;
    size_t i = 0;
    while (i < length) {
        const char32_t u = input[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < length && input[i + 1] >= 0xDC00 && input[i + 1] <= 0xDFFF) {
                PutUtf8(sink, 0x10000 + ((u - 0xD800) << 10) + (char32_t(input[i + 1]) - 0xDC00));
                i += 2;
                continue;
            }
            PutUtf8(sink, kReplacement);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            PutUtf8(sink, kReplacement);
        } else {
            PutUtf8(sink, u);
        }
        ++i;
    }
    return sink.needed;
}

size_t Utf16Length(const char16_t* text)
{
    if (!text) return 0;
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

namespace {

// C.UTF-8 is built into the C library, so this needs no installed locale; made once and kept.
locale_t Utf8Locale()
{
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK | LC_COLLATE_MASK, "C.UTF-8", locale_t(0));
    return utf8;
}

} // namespace

bool IsAlphabetic(char32_t c)
{
    const locale_t utf8 = Utf8Locale();
    if (!utf8) return c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
    return iswalpha_l(wint_t(c), utf8) != 0;
}

bool IsCharClass(char32_t c, CharClass cls)
{
    const locale_t utf8 = Utf8Locale();
    // Without the locale object the classes stay those of ASCII.
    if (!utf8 && c >= 0x80) return false;
    const locale_t use = utf8 ? utf8 : LC_GLOBAL_LOCALE;
    const wint_t w = wint_t(c);
    switch (cls) {
    case CharClass::Upper: return iswupper_l(w, use) != 0;
    case CharClass::Lower: return iswlower_l(w, use) != 0;
    case CharClass::Digit: return iswdigit_l(w, use) != 0;
    case CharClass::HexDigit: return iswxdigit_l(w, use) != 0;
    case CharClass::Space: return iswspace_l(w, use) != 0;
    case CharClass::Control: return iswcntrl_l(w, use) != 0;
    case CharClass::Alnum: return iswalnum_l(w, use) != 0;
    case CharClass::Punct: return iswpunct_l(w, use) != 0;
    case CharClass::Print: return iswprint_l(w, use) != 0;
    case CharClass::Graph: return iswgraph_l(w, use) != 0;
    }
    return false;
}

char32_t ToUpperCase(char32_t c)
{
    const locale_t utf8 = Utf8Locale();
    if (!utf8) return c >= 'a' && c <= 'z' ? c - 32 : c;
    return char32_t(towupper_l(wint_t(c), utf8));
}

char32_t ToLowerCase(char32_t c)
{
    const locale_t utf8 = Utf8Locale();
    if (!utf8) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return char32_t(towlower_l(wint_t(c), utf8));
}

} // namespace Platform
