#include "platform/PlatformText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::u16string ToUtf16(const std::string& in)
{
    // An exact-size heap copy, so the sanitizer catches any read past the given length.
    std::unique_ptr<char[]> bytes(new char[in.size() + 1]);
    std::memcpy(bytes.get(), in.data(), in.size());
    const size_t n = Platform::Utf8ToUtf16(bytes.get(), in.size(), nullptr, 0);
    std::u16string out(n, u'?');
    EXPECT_EQ(Platform::Utf8ToUtf16(bytes.get(), in.size(), out.data(), n), n);
    return out;
}

std::string ToUtf8(const std::u16string& in)
{
    std::unique_ptr<char16_t[]> units(new char16_t[in.size() + 1]);
    std::memcpy(units.get(), in.data(), in.size() * sizeof(char16_t));
    const size_t n = Platform::Utf16ToUtf8(units.get(), in.size(), nullptr, 0);
    std::string out(n, '?');
    EXPECT_EQ(Platform::Utf16ToUtf8(units.get(), in.size(), out.data(), n), n);
    return out;
}

} // namespace

TEST(PlatformText, Utf8DecodingReplacesEachMaximalIllFormedSubpart)
{
    struct Case {
        std::string in;
        std::u16string want;
    };
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\x80", u"\uFFFD"},
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},             // overlong
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},   // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},   // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xE2\x82", u"\uFFFD"},                    // truncated at the end
        {"\xE2\x82" "A", u"\uFFFDA"},
        {"\xF0\x9F\x98", u"\uFFFD"},
        {"\xF0\x9F\x98\xF0\x9F\x98\x80", u"\uFFFD\U0001F600"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(ToUtf16(cases[i].in), cases[i].want) << "case " << i;
}

TEST(PlatformText, Utf16EncodingReplacesUnpairedSurrogates)
{
    struct Case {
        std::u16string in;
        std::string want;
    };
    const Case cases[] = {
        {u"", ""},
        {u"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD83D)), "\xEF\xBF\xBD"},
        {std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::u16string{char16_t(0xD83D), u'x'}, "\xEF\xBF\xBDx"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(ToUtf8(cases[i].in), cases[i].want) << "case " << i;
}

TEST(PlatformText, EveryScalarValueRoundTrips)
{
    std::u16string wide;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (c < 0x10000) {
            wide += char16_t(c);
        } else {
            wide += char16_t(0xD800 + ((c - 0x10000) >> 10));
            wide += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    const std::string utf8 = ToUtf8(wide);
    EXPECT_EQ(ToUtf16(utf8), wide);
}

TEST(PlatformText, ShortOutputGetsWholeCharactersAndTheFullNeed)
{
    char16_t wide[4] = {u'#', u'#', u'#', u'#'};
    // "a" + U+1F600: the pair does not fit in 2 units, so only "a" is written.
    EXPECT_EQ(Platform::Utf8ToUtf16("a\xF0\x9F\x98\x80", 5, wide, 2), 3u);
    EXPECT_EQ(wide[0], u'a');
    EXPECT_EQ(wide[1], u'#');

    char narrow[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(Platform::Utf16ToUtf8(u"\u20AC\u20AC", 2, narrow, 4), 6u);
    EXPECT_EQ(std::string(narrow, 4), "\xE2\x82\xAC#");

    EXPECT_EQ(Platform::Utf8ToUtf16(nullptr, 5, wide, 4), 0u);
    EXPECT_EQ(Platform::Utf16ToUtf8(nullptr, 5, narrow, 4), 0u);
    EXPECT_EQ(Platform::Utf16Length(u"abc"), 3u);
    EXPECT_EQ(Platform::Utf16Length(nullptr), 0u);
}

TEST(PlatformText, RandomBytesStayWithinTheBounds)
{
    std::mt19937 random(1234);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 24, '\0');
        for (char& b : bytes) b = char(random() & 0xFF);
        const std::u16string wide = ToUtf16(bytes);
        // One byte gives at most one unit; one unit at most three bytes.
        EXPECT_LE(wide.size(), bytes.size());
        const std::string back = ToUtf8(wide);
        EXPECT_LE(back.size(), 3 * wide.size());
        // The re-encoded text is well-formed, so it converts back unchanged.
        EXPECT_EQ(ToUtf16(back), wide);
    }
}

TEST(PlatformText, LettersOfEveryScriptAreAlphabeticAndNothingElse)
{
    for (char32_t c : {U'a', U'Z', U'\u00E9', U'\u0416', U'\u4E2D', U'\u05D0'}) EXPECT_TRUE(Platform::IsAlphabetic(c)) << uint32_t(c);
    for (char32_t c : {U'0', U'_', U' ', U':', U'\u2603', U'\u2014', char32_t(0xD800)})
        EXPECT_FALSE(Platform::IsAlphabetic(c)) << uint32_t(c);
}

TEST(PlatformText, CharacterClassesAndCasesFollowUnicode)
{
    using Platform::CharClass;
    struct Case {
        char32_t c;
        CharClass cls;
        bool expected;
    };
    const Case cases[] = {
        {U'\u00C9', CharClass::Upper, true},  {U'\u00E9', CharClass::Lower, true},  {U'7', CharClass::Digit, true},
        {U'f', CharClass::HexDigit, true},    {U'g', CharClass::HexDigit, false},  {U'\u3000', CharClass::Space, true},
        {U'\t', CharClass::Control, true},    {U'\u0416', CharClass::Alnum, true}, {U'!', CharClass::Punct, true},
        {U'\t', CharClass::Print, false},     {U' ', CharClass::Graph, false},     {U'\u4E2D', CharClass::Graph, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Platform::IsCharClass(c.c, c.cls), c.expected) << uint32_t(c.c);
    EXPECT_EQ(Platform::ToUpperCase(U'\u00E9'), U'\u00C9');
    EXPECT_EQ(Platform::ToLowerCase(U'\u0416'), U'\u0436');
    EXPECT_EQ(Platform::ToUpperCase(U'1'), U'1');
}
